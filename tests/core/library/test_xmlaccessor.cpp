/*
 * Tests opening a library through XMLAccessor. A folder opens the library file inside it. A failed
 * open reports a readable reason and keeps the library that was opened before. Playlist names come
 * only from entries whose Name is a string.
 */
#include "core/library/XMLAccessor.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString libraryName = u"iTunes Music Library.xml"_s;

// Creates the folder if needed, writes the bytes there under the library file name and returns the
// full path; the bytes default to the sample library.
QString placeLibrary(const QString &folder, const QByteArray &bytes = readFileBytes(sampleLibraryPath()))
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + libraryName;
    writeFileBytes(path, bytes);
    return path;
}

// The sample library's playlist names in file order; "Downloaded" appears twice, so names are not
// deduplicated.
const QStringList sampleNames = { u"Library"_s, u"Road Trip"_s, u"Jazz Favourites"_s, u"Downloaded"_s, u"Tango Night"_s,
    u"Rock/Pop"_s, u"Chansons & Cafés"_s, u"Downloaded"_s, u"Empty Playlist"_s, u"90s"_s, u"Paths"_s };

} // namespace

TEST(LibraryOpen, AFolderOpensTheLibraryFileInItAndAnUnreadableOneSaysWhy)
{
    // No settings store and no interaction is installed: opening reaches for neither (one that did would stop
    // the test); remembering what was opened is the caller's.
    QTemporaryDir dir;
    const QString good = placeLibrary(dir.filePath(u"good"_s));
    XMLAccessor library;
    EXPECT_FALSE(library.hasDocument());
    ASSERT_TRUE(library.open(dir.filePath(u"good"_s)));
    const QString damaged = dir.filePath(u"damaged.xml"_s);
    writeFileBytes(damaged, readFileBytes(QStringLiteral(SETLISTRY_FIXTURES_DIR "/library/damaged.xml")));

    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        { damaged, u"line 12: a key without its value"_s },
        { dir.filePath(u"missing.xml"_s), u"no such file"_s },
        { dir.path(), u"no \u201CiTunes Music Library.xml\u201D or \u201CLibrary.xml\u201D in the folder"_s },
    };
    // Each failed open must leave the earlier library in place, with the same data path and the
    // same names; only readError changes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_FALSE(library.open(c.path));
        EXPECT_EQ(library.readError(), c.reason);
        EXPECT_EQ(library.dataFilePath(), good);
        EXPECT_EQ(library.getPlaylistNames(), sampleNames);
    }
    // The same reason when the damaged file is the one read from the start.
    const XMLAccessor direct(damaged);
    EXPECT_FALSE(direct.hasDocument());
    EXPECT_EQ(direct.readError(), u"line 12: a key without its value"_s);
    EXPECT_EQ(library.songCount(), 44);
}

TEST(LibraryNames, EntriesWithoutANameContributeNothing)
{
    CoreEnvironment env;
    const QString path = placeLibrary(env.path(u"lib"_s), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Tracks</key><dict/>
<key>Playlists</key><array>
  <dict><key>Name</key><string>One</string></dict>
  <dict><key>Playlist ID</key><integer>2</integer></dict>
  <dict><key>Name</key><integer>3</integer></dict>
  <dict><key>Name</key><string></string></dict>
</array></dict></plist>)");
    const XMLAccessor library(path);
    // The entry without a Name and the one whose Name is an integer add nothing, while an empty
    // string name is still listed.
    EXPECT_EQ(library.getPlaylistNames(), (QStringList { u"One"_s, u""_s }));
    // Reading the library stores no user settings.
    EXPECT_TRUE(env.store().userValues().isEmpty());

    // Without "Tracks" and "Playlists" there is simply nothing.
    const XMLAccessor bare(placeLibrary(env.path(u"bare"_s), "<plist version=\"1.0\"><dict/></plist>"));
    // A plist with neither key still counts as a document; it simply has no playlists.
    EXPECT_TRUE(bare.hasDocument());
    EXPECT_TRUE(bare.getPlaylistNames().isEmpty());
}
