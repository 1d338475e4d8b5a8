/*
 * Checks how saveHTML splits a playlist into numbered pages beside the chosen file, and when it
 * refuses to write anything. Each test works in a fresh "site" folder made by the fixture, sets
 * the page-size preferences, and calls saveHTML. It then checks the folder's entries, the written
 * bytes, and the alerts and beeps recorded by the scripted interaction. Expected page text comes
 * from songPages over the paths that HTML::pagePaths gives, so page naming and page content are
 * checked through the same path list. Refusals are checked by taking a snapshot of the folder
 * before the save and requiring it to be unchanged after.
 */
#include "HTMLTestSupport.h"
#include "core/html/HTML.h"
#include "core/library/Playlist.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "core/text/kwStringMethods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Builds count songs named S1, S2 and so on, all on the given album; the default empty album
// leaves them without an album title, which the "no album titles" refusal relies on.
SongList songsNamed(int count, const QString &album = QString())
{
    SongList songs;
    for (int i = 1; i <= count; ++i)
        songs.append(makeSong({ .album = album, .name = u"S"_s + QString::number(i) }));
    return songs;
}

// Expected alert texts are built from the localized strings, not fixed English, so they match
// whatever the string table holds.
QString loc(const char *key)
{
    return Localization::localizedString(QLatin1StringView(key));
}

class HTMLSaveTest : public HTMLTest
{
protected:
    // Every test starts with only the Name column shown and iTunes ordering on; tests that need
    // other settings change them after this runs.
    void SetUp() override
    {
        setFields({ u"Name"_s });
        set(Preferences::priTunesOrdering, true);
        // Saves go into this folder, so folderEntries(dir) sees only what the test set up and what
        // saveHTML wrote.
        dir = env.path(u"site"_s);
        QDir().mkpath(dir);
    }

    QString file(const QString &name) const { return dir + u'/' + name; }

    QString dir;
};

TEST_F(HTMLSaveTest, PagePathsBesideTheChosenFile)
{
    // The first path is the chosen file as given, and page k (from 2 on) gets k inserted before
    // the last dot, so My.Mix.html becomes My.Mix2.html. With no extension, the number is followed
    // by a bare dot (Mix2.), and a count of 0 gives no paths.
    EXPECT_EQ(HTML::pagePaths(u"/a/Sites/Mix.html"_s, 3),
        (QStringList { u"/a/Sites/Mix.html"_s, u"/a/Sites/Mix2.html"_s, u"/a/Sites/Mix3.html"_s }));
    EXPECT_EQ(HTML::pagePaths(u"/a/My.Mix.html"_s, 2), (QStringList { u"/a/My.Mix.html"_s, u"/a/My.Mix2.html"_s }));
    EXPECT_EQ(HTML::pagePaths(u"/a/Mix"_s, 2), (QStringList { u"/a/Mix"_s, u"/a/Mix2."_s }));
    EXPECT_EQ(HTML::pagePaths(u"/a/Mix.html"_s, 1), (QStringList { u"/a/Mix.html"_s }));
    EXPECT_TRUE(HTML::pagePaths(u"/a/Mix.html"_s, 0).isEmpty());
}

TEST_F(HTMLSaveTest, WritesEveryPageInUtf8)
{
    set(Preferences::prHTMLMaxSongsPerFile, 2);
    // The name mixes Latin-1, CJK and a character outside the BMP (a surrogate pair in QString),
    // so a wrong encoding anywhere would change the bytes.
    const Playlist playlist(u"Caf\u00e9 \u6771\u4eac \U0001F3B5"_s, songsNamed(5));
    saveHTML(file(u"Mix.html"_s), playlist, false);

    EXPECT_TRUE(env.interaction().alerts.isEmpty());
    // Five songs at two per page give pages of 2, 2 and 1 songs, hence three files.
    ASSERT_EQ(folderEntries(dir), (QStringList { u"Mix.html"_s, u"Mix2.html"_s, u"Mix3.html"_s }));
    const QStringList expected
        = songPages(playlist.getSongs(), HTML::pagePaths(file(u"Mix.html"_s), 3), playlist.getName());
    ASSERT_EQ(expected.size(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QByteArray bytes = readFileBytes(HTML::pagePaths(file(u"Mix.html"_s), 3)[k]);
        // Pages are plain UTF-8 with no byte-order mark in front.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(bytes, expected[k].toUtf8());
    }
}

TEST_F(HTMLSaveTest, ReplacesTheChosenFileWithoutAsking)
{
    writeFileBytes(file(u"Mix.html"_s), "old");
    saveHTML(file(u"Mix.html"_s), Playlist(u"P"_s, songsNamed(2)), false);
    EXPECT_TRUE(env.interaction().alerts.isEmpty());
    // The existing chosen file was overwritten with no FileExists alert.
    EXPECT_TRUE(readFileBytes(file(u"Mix.html"_s)).startsWith("<!DOCTYPE"));
}

TEST_F(HTMLSaveTest, SeventyFivePagesAreWritten)
{
    set(Preferences::prHTMLMaxSongsPerFile, 10);
    // 750 songs at 10 per page make 75 pages, which is still accepted; numbering of further pages
    // starts at 2, so no Mix1.html appears.
    saveHTML(file(u"Mix.html"_s), Playlist(u"P"_s, songsNamed(750)), false);
    EXPECT_TRUE(env.interaction().alerts.isEmpty());
    const QStringList entries = folderEntries(dir);
    EXPECT_EQ(entries.size(), 75);
    EXPECT_TRUE(entries.contains(u"Mix75.html"_s));
    EXPECT_FALSE(entries.contains(u"Mix1.html"_s));
}

// The refusals: nothing is written, and every file that was there stays as it was.
TEST_F(HTMLSaveTest, RefusalsWriteNothing)
{
    // perFile goes to the song or the album preference depending on albumBased, and the other
    // preference is set to 0.
    struct Case
    {
        const char *label;
        Playlist playlist;
        bool albumBased;
        int perFile; // songs or albums per file
        QStringList existingFiles;
        bool existingFolder; // Mix2.html as a folder
        QString alertTitle; // empty: no alert at all
        QString alertMessage;
    };
    SongList seventySixAlbums;
    for (int i = 0; i < 76; ++i)
        seventySixAlbums.append(makeSong({ .album = u"A"_s + QString::number(i) }));
    const QString tooMany = loc("TooManyFilesErrorTitle");
    const QString exists = loc("FileExistsErrorTitle");
    const auto existsText = [](const QString &page) -> QString {
        return loc("FileExistsErrorText1") + page + loc("FileExistsErrorText2") + u"Mix.html\"."_s;
    };
    // 760 songs at 10 per page make 76 pages, one more than the 75 accepted above; 10 is missing
    // from the song list of sizes because it gives those 76 pages, while 76 albums at 10 per page
    // need only 8. When Mix.html exists too, it is not the file complained about; the alert names
    // Mix2.html. A folder at Mix2.html counts as an existing page.
    const Case cases[] = {
        { "no songs", Playlist(u"P"_s, {}), false, 0, {}, false, QString(), QString() },
        { "no album titles", Playlist(u"P"_s, songsNamed(3)), true, 0, {}, false, QString(), QString() },
        // The alert says which of the offered sizes would do.
        { "76 pages", Playlist(u"P"_s, songsNamed(760)), false, 10, {}, false, tooMany,
            loc("TooManyFilesErrorText") + u' '
                + loc("TooManyFilesSizesText").arg(u"25, 50, 100, 200, 250, 500, 1000"_s) },
        { "76 album pages", Playlist(u"P"_s, seventySixAlbums), true, 1, {}, false, tooMany,
            loc("TooManyFilesErrorText") + u' '
                + loc("TooManyFilesSizesText").arg(u"10, 25, 50, 100, 200, 250, 500, 1000"_s) },
        { "a further page exists", Playlist(u"P"_s, songsNamed(3)), false, 1, { u"Mix3.html"_s }, false, exists,
            existsText(u"Mix3.html"_s) },
        { "the chosen file and a further page exist", Playlist(u"P"_s, songsNamed(3)), false, 1,
            { u"Mix.html"_s, u"Mix2.html"_s, u"Mix3.html"_s }, false, exists, existsText(u"Mix2.html"_s) },
        { "a folder in place of a further page", Playlist(u"P"_s, songsNamed(3)), false, 1, {}, true, exists,
            existsText(u"Mix2.html"_s) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty folder and no recorded alerts, so files or alerts from an
        // earlier case cannot leak into it.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        env.interaction().alerts.clear();
        set(Preferences::prHTMLMaxSongsPerFile, c.albumBased ? 0 : c.perFile);
        set(Preferences::prHTMLMaxAlbumsPerFile, c.albumBased ? c.perFile : 0);
        for (const QString &name : c.existingFiles)
            writeFileBytes(file(name), "keep");
        if (c.existingFolder)
            QDir().mkpath(file(u"Mix2.html"_s));
        // The snapshot is taken after the setup files exist, so the check below requires the save
        // to add, remove and rename nothing.
        const QStringList before = folderEntries(dir);

        saveHTML(file(u"Mix.html"_s), c.playlist, c.albumBased);

        EXPECT_EQ(folderEntries(dir), before);
        for (const QString &name : c.existingFiles)
            EXPECT_EQ(readFileBytes(file(name)), "keep");
        // Refusals alert without beeping; only the write failure below beeps.
        EXPECT_EQ(env.interaction().beeps, 0);
        if (c.alertTitle.isEmpty()) {
            EXPECT_TRUE(env.interaction().alerts.isEmpty());
            continue;
        }
        ASSERT_EQ(env.interaction().alerts.size(), 1);
        const ScriptedInteraction::Alert &alert = env.interaction().alerts.first();
        EXPECT_EQ(str(alert.title), str(c.alertTitle));
        EXPECT_EQ(str(alert.message), str(c.alertMessage));
        EXPECT_EQ(str(alert.defaultButton), str(loc("OKButtonText")));
        EXPECT_TRUE(alert.alternateButton.isEmpty());
    }
}

TEST_F(HTMLSaveTest, WriteFailureShowsTheWriteError)
{
    // The parent folder does not exist, so the write fails, and saveHTML does not create the
    // folder, which leaves dir empty.
    saveHTML(file(u"missing folder/Mix.html"_s), Playlist(u"P"_s, songsNamed(2)), false);
    EXPECT_EQ(env.interaction().beeps, 1);
    ASSERT_EQ(env.interaction().alerts.size(), 1);
    EXPECT_EQ(str(env.interaction().alerts.first().title), str(loc("WriteErrorTitle")));
    EXPECT_TRUE(folderEntries(dir).isEmpty());
}

// A further page's number lengthens its name; a name past the file system's limit is found before page 1 is
// written, so the set is never left half written.
TEST_F(HTMLSaveTest, APageNameThatDoesNotFitWritesNothing)
{
    set(Preferences::prHTMLMaxSongsPerFile, 1);
    // With one song per page, 249 x's plus "10.html" is 256 bytes. The é stem is 250 bytes in
    // UTF-8, so its second page name is 256 bytes although only 131 characters long: the limit
    // counts bytes. In that case page 1 alone would fit, yet nothing is written.
    const struct
    {
        QString stem;
        int songs;
        bool written;
    } cases[] = {
        { QString(250, u'x'), 1, true }, // one page: exactly 255 bytes
        { QString(249, u'x'), 9, true }, // Name9.html is 255 bytes
        { QString(249, u'x'), 10, false }, // Name10.html is 256
        { QString(125, u'\u00e9'), 2, false }, // 250 bytes of UTF-8, 125 characters
    };
    for (const auto &c : cases) {
        // A trace value such as 24910 reads as a 249-character stem with 10 songs.
        SCOPED_TRACE(c.stem.size() * 100 + c.songs);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        env.interaction().alerts.clear();
        saveHTML(file(c.stem + u".html"_s), Playlist(u"P"_s, songsNamed(c.songs)), false);
        if (c.written) {
            EXPECT_TRUE(env.interaction().alerts.isEmpty());
            EXPECT_EQ(folderEntries(dir).size(), c.songs);
            continue;
        }
        EXPECT_TRUE(folderEntries(dir).isEmpty());
        ASSERT_EQ(env.interaction().alerts.size(), 1);
        EXPECT_EQ(str(env.interaction().alerts.first().title), str(loc("WriteErrorTitle")));
    }
}

TEST_F(HTMLSaveTest, ADanglingLinkInPlaceOfAFurtherPageIsRefused)
{
    set(Preferences::prHTMLMaxSongsPerFile, 1);
    // Mix2.html is a symlink to a file that does not exist, so any check that follows the link
    // would find nothing there.
    ASSERT_TRUE(QFile::link(env.path(u"ghost.html"_s), file(u"Mix2.html"_s)));
    saveHTML(file(u"Mix.html"_s), Playlist(u"P"_s, songsNamed(2)), false);
    ASSERT_EQ(env.interaction().alerts.size(), 1);
    EXPECT_EQ(str(env.interaction().alerts.first().title), str(loc("FileExistsErrorTitle")));
    // The link is not followed: its target is not created, page 1 is not written, and the link
    // itself stays in place.
    EXPECT_FALSE(QFileInfo::exists(env.path(u"ghost.html"_s)));
    EXPECT_FALSE(QFileInfo::exists(file(u"Mix.html"_s)));
    EXPECT_TRUE(QFileInfo(file(u"Mix2.html"_s)).isSymLink());
}

// Song-based pages remove duplicates before the sort; album-based pages take the playlist as it is.
TEST_F(HTMLSaveTest, DuplicatesAndOrderOfTheSongList)
{
    const SongPtr b = makeSong({ .album = u"X"_s, .name = u"B"_s, .time = 1 });
    const SongPtr a = makeSong({ .album = u"X"_s, .name = u"A"_s, .time = 2 });
    // bAgain matches b in album and name, and Name is the only shown field, so it counts as a
    // duplicate of b.
    const SongPtr bAgain = makeSong({ .album = u"X"_s, .name = u"B"_s, .time = 3 }); // differs in a field not shown
    const Playlist playlist(u"P"_s, { b, a, bAgain });
    set(Preferences::prHTMLShouldNumberRows, false);
    set(Preferences::prHTMLRemoveDupes, true);
    // Saves the page and takes the one character after each row's opening markup; every name here
    // is a single letter, so that character is the row's name. Row numbering is turned off above
    // so that this first cell holds the name.
    const auto rowsOf = [&](bool albumBased) {
        saveHTML(file(u"Mix.html"_s), playlist, albumBased);
        const QString page = QString::fromUtf8(readFileBytes(file(u"Mix.html"_s)));
        QStringList names;
        const QString open = albumBased ? u"width=\"100%\">"_s : u"\"><td>"_s;
        for (qsizetype at = page.indexOf(open); at >= 0; at = page.indexOf(open, at + 1))
            names.append(page.mid(at + open.size(), 1));
        return names;
    };

    set(Preferences::priTunesOrdering, true);
    // With iTunes ordering on, the playlist's order is kept: B before A, and the later B is
    // dropped as a duplicate.
    EXPECT_EQ(rowsOf(false), (QStringList { u"B"_s, u"A"_s }));
    set(Preferences::priTunesOrdering, false);
    // With iTunes ordering off and Name as the sort list, A comes first.
    env.setFields({ u"Name"_s }, { u"Name"_s });
    EXPECT_EQ(rowsOf(false), (QStringList { u"A"_s, u"B"_s }));
    set(Preferences::prHTMLRemoveDupes, false);
    EXPECT_EQ(rowsOf(false), (QStringList { u"A"_s, u"B"_s, u"B"_s }));
    set(Preferences::prHTMLRemoveDupes, true);
    // Album-based pages keep all three songs in playlist order, even with duplicate removal on.
    EXPECT_EQ(rowsOf(true), (QStringList { u"B"_s, u"A"_s, u"B"_s }));
}

} // namespace
