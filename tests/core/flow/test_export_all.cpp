#include "core/flow/ExportAll.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/ExportManifest.h"
#include "core/library/XMLAccessor.h"
#include "core/settings/SettingsValues.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Item
{
    const char *name;
    const char *id;
    const char *parent = nullptr;
    bool folder = false;
    QList<int> tracks = {};
};

// A library of four songs and the playlists `items`; `changedSong` renames song 3.
QString writeLibrary(CoreEnvironment &env, const QString &name, const QList<Item> &items, bool changedSong = false)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict>";
    for (int id = 1; id <= 4; ++id) {
        const QByteArray n = QByteArray::number(id);
        const QByteArray title = (id == 3 && changedSong) ? QByteArray("Song 3 (live)") : QByteArray("Song " + n);
        xml += "<key>" + n + "</key><dict><key>Track ID</key><integer>" + n + "</integer><key>Name</key><string>"
            + title + "</string><key>Total Time</key><integer>1000</integer><key>Location</key>"
            + "<string>file:///music/" + n + ".mp3</string></dict>";
    }
    xml += "</dict><key>Playlists</key><array>";
    for (const Item &item : items) {
        xml += "<dict><key>Name</key><string>" + QByteArray(item.name) + "</string><key>Playlist Persistent ID</key>"
            + "<string>" + item.id + "</string>";
        if (item.parent)
            xml += "<key>Parent Persistent ID</key><string>" + QByteArray(item.parent) + "</string>";
        if (item.folder)
            xml += "<key>Folder</key><true/>";
        xml += "<key>Playlist Items</key><array>";
        for (int track : item.tracks)
            xml += "<dict><key>Track ID</key><integer>" + QByteArray::number(track) + "</integer></dict>";
        xml += "</array></dict>";
    }
    xml += "</array></dict></plist>";
    const QString path = env.path(name);
    writeFileBytes(path, xml);
    return path;
}

const QList<Item> before = {
    { "Rock", "R1", nullptr, false, { 1, 2 } },
    { "Jazz", "J1", nullptr, false, { 2 } },
    { "Old", "O1", nullptr, false, { 4 } },
    { "Live", "L1", nullptr, false, { 3 } },
    { "Trips", "F1", nullptr, true, { 1 } },
    { "Road", "D1", "F1", false, { 1 } },
};

// Rock renamed, Jazz moved into the folder, Old deleted (and song 3 renamed: only Live holds it).
const QList<Item> after = {
    { "Rock Classics", "R1", nullptr, false, { 1, 2 } },
    { "Jazz", "J1", "F1", false, { 2 } },
    { "Live", "L1", nullptr, false, { 3 } },
    { "Trips", "F1", nullptr, true, { 1 } },
    { "Road", "D1", "F1", false, { 1 } },
};

ExportAll::Request requestFor(
    const QString &dir, const QStringList &formats, bool dryRun = false, QVariantMap settings = {})
{
    ExportAll::Request request;
    request.outputDir = dir;
    request.dryRun = dryRun;
    settings.insert(u"FieldOrder"_s, QStringList { u"Name"_s, u"Time"_s });
    const SettingsValues values(settings);
    for (const QString &format : formats)
        request.runs.append(ExportAll::runFor(*ExportFormat::forCommandLineName(format), values, Words()));
    return request;
}

struct Pass
{
    ExportAll::Outcome outcome;
    QStringList said;
};

Pass runAll(const QString &library, const ExportAll::Request &request)
{
    const XMLAccessor accessor(library);
    Pass pass;
    pass.outcome = ExportAll::run(accessor, request, [&](const QString &line) { pass.said.append(line); });
    return pass;
}

struct FileState
{
    QByteArray bytes;
    ino_t inode = 0;
    qint64 mtimeNs = 0;
    friend bool operator==(const FileState &, const FileState &) = default;
};

// Every file below `dir` (the hidden manifest included) with its bytes, inode and modification time.
QMap<QString, FileState> snapshot(const QString &dir)
{
    QMap<QString, FileState> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st
        {
        };
        ::stat(QFile::encodeName(path).constData(), &st);
        files.insert(QDir(dir).relativeFilePath(path),
            { readFileBytes(path), st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec });
    }
    return files;
}

QStringList namesOf(const QMap<QString, FileState> &files)
{
    QStringList names = files.keys();
    names.removeAll(ExportManifest::fileName);
    return names;
}

} // namespace

// A second run over an unchanged library writes nothing: every file, the manifest included, keeps its bytes,
// inode and modification time.
TEST(ExportAll, RunAgainWritesNothing)
{
    CoreEnvironment env;
    const QString library = writeLibrary(env, u"lib.xml"_s, before);
    const QString dir = env.path(u"out"_s);
    const Pass first = runAll(library, requestFor(dir, { u"m3u"_s, u"txt"_s }));
    ASSERT_TRUE(first.outcome.ok) << first.said.join(u'\n').toStdString();
    EXPECT_EQ(first.outcome.written, 10);
    const auto written = snapshot(dir);
    const Pass second = runAll(library, requestFor(dir, { u"m3u"_s, u"txt"_s }));
    EXPECT_TRUE(second.outcome.ok);
    EXPECT_EQ(second.outcome.summary(), u"wrote 0 files (0 bytes), 10 unchanged, renamed 0, removed 0"_s);
    EXPECT_TRUE(snapshot(dir) == written);
    EXPECT_FALSE(QFileInfo::exists(dir + u'/' + ExportManifest::journalName));
}

// After the library changed, exactly the files that must change do: a renamed playlist's file is renamed and a
// moved one moved (each keeping its inode), a deleted one's removed, and the one holding the changed song
// rewritten. A dry run before says the same and changes nothing at all.
TEST(ExportAll, FollowsRenamesMovesAndDeletions)
{
    CoreEnvironment env;
    const QString dir = env.path(u"out"_s);
    ASSERT_TRUE(runAll(writeLibrary(env, u"v1.xml"_s, before), requestFor(dir, { u"m3u"_s })).outcome.ok);
    const auto was = snapshot(dir);
    EXPECT_EQ(
        namesOf(was), (QStringList { u"Jazz.m3u"_s, u"Live.m3u"_s, u"Old.m3u"_s, u"Rock.m3u"_s, u"Trips/Road.m3u"_s }));
    const QString changed = writeLibrary(env, u"v2.xml"_s, after, true);

    const Pass dry = runAll(changed, requestFor(dir, { u"m3u"_s }, true));
    EXPECT_TRUE(snapshot(dir) == was) << "a dry run changes nothing";
    const Pass real = runAll(changed, requestFor(dir, { u"m3u"_s }));
    ASSERT_TRUE(real.outcome.ok) << real.said.join(u'\n').toStdString();
    EXPECT_EQ(real.outcome.summary(), u"wrote 1 file (37 bytes), 3 unchanged, renamed 2, removed 1"_s);
    EXPECT_EQ(dry.outcome.summary(), u"would write 1 file (37 bytes), 3 unchanged, would rename 2, would remove 1"_s);
    EXPECT_EQ(dry.said,
        (QStringList { u"would rename Rock.m3u to Rock Classics.m3u"_s, u"would rename Jazz.m3u to Trips/Jazz.m3u"_s,
            u"would write Live.m3u"_s, u"would remove Old.m3u"_s }));

    const auto now = snapshot(dir);
    EXPECT_EQ(namesOf(now),
        (QStringList { u"Live.m3u"_s, u"Rock Classics.m3u"_s, u"Trips/Jazz.m3u"_s, u"Trips/Road.m3u"_s }));
    const struct
    {
        QString from;
        QString to;
        bool same;
    } files[] = {
        { u"Rock.m3u"_s, u"Rock Classics.m3u"_s, true },
        { u"Jazz.m3u"_s, u"Trips/Jazz.m3u"_s, true },
        { u"Trips/Road.m3u"_s, u"Trips/Road.m3u"_s, true },
        { u"Live.m3u"_s, u"Live.m3u"_s, false },
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.to.toStdString());
        EXPECT_EQ(now[f.to] == was[f.from], f.same);
    }
    EXPECT_TRUE(now[u"Live.m3u"_s].bytes.contains("Song 3 (live)"));
}

// Files the exporter did not write, or that were edited since, are never written over, moved or removed: a
// planted file out of the way goes unmentioned, one in the way and an edited export are named, and only the
// playlists they block are not written.
TEST(ExportAll, LeavesPlantedAndEditedFilesAlone)
{
    CoreEnvironment env;
    const QString dir = env.path(u"out"_s);
    ASSERT_TRUE(runAll(writeLibrary(env, u"v1.xml"_s, before), requestFor(dir, { u"m3u"_s })).outcome.ok);
    writeFileBytes(dir + u"/Notes.m3u"_s, "mine");
    writeFileBytes(dir + u"/Rock Classics.m3u"_s, "mine, where a renamed playlist goes");
    writeFileBytes(dir + u"/Old.m3u"_s, "edited by hand");
    writeFileBytes(dir + u"/Live.m3u"_s, "edited by hand too");
    const auto was = snapshot(dir);

    const Pass run = runAll(writeLibrary(env, u"v2.xml"_s, after, true), requestFor(dir, { u"m3u"_s }));
    EXPECT_FALSE(run.outcome.ok) << "two playlists were not written";
    EXPECT_EQ(run.outcome.blocked, 2);
    QStringList leftAlone = run.outcome.leftAlone;
    leftAlone.sort();
    EXPECT_EQ(leftAlone, (QStringList { u"Live.m3u"_s, u"Old.m3u"_s, u"Rock Classics.m3u"_s }));
    const auto now = snapshot(dir);
    for (const QString &file :
        { u"Notes.m3u"_s, u"Rock Classics.m3u"_s, u"Old.m3u"_s, u"Live.m3u"_s, u"Rock.m3u"_s, u"Trips/Road.m3u"_s }) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(now[file] == was[file]);
    }
    EXPECT_TRUE(now.contains(u"Trips/Jazz.m3u"_s));
    EXPECT_EQ(run.said.size(), 3) << "each named once: " << run.said.join(u'\n').toStdString();

    // Once the planted file is gone, the renamed playlist's file is renamed after all.
    QFile::remove(dir + u"/Rock Classics.m3u"_s);
    const Pass again = runAll(env.path(u"v2.xml"_s), requestFor(dir, { u"m3u"_s }));
    EXPECT_EQ(again.outcome.renamed, 1);
    EXPECT_FALSE(QFileInfo::exists(dir + u"/Rock.m3u"_s));
}

// A run writes and removes only in the formats it writes: the text files of an earlier run stay.
TEST(ExportAll, TouchesOnlyTheFormatsItWrites)
{
    CoreEnvironment env;
    const QString dir = env.path(u"out"_s);
    const QString library = writeLibrary(env, u"v1.xml"_s, before);
    ASSERT_TRUE(runAll(library, requestFor(dir, { u"m3u"_s, u"txt"_s })).outcome.ok);
    const Pass m3u = runAll(writeLibrary(env, u"v2.xml"_s, after), requestFor(dir, { u"m3u"_s }));
    ASSERT_TRUE(m3u.outcome.ok);
    EXPECT_TRUE(QFileInfo::exists(dir + u"/Old.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(dir + u"/Rock.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(dir + u"/Old.m3u"_s));
}

// A page set's further pages are the run's own: written again unchanged they stay, and those a shorter playlist
// no longer needs go. A folder without a manifest (written before there was one) is taken over, pages included.
TEST(ExportAll, PageSetsKeepAndDropTheirPages)
{
    CoreEnvironment env;
    const QString dir = env.path(u"out"_s);
    const QVariantMap onePerPage { { u"HTMLMaxSongsPerFile"_s, qint64(1) } };
    const auto request = [&] { return requestFor(dir, { u"html"_s }, false, onePerPage); };
    const QString two = writeLibrary(env, u"two.xml"_s, { { "Rock", "R1", nullptr, false, { 1, 2 } } });
    ASSERT_TRUE(runAll(two, request()).outcome.ok);
    const auto written = snapshot(dir);
    EXPECT_EQ(namesOf(written), (QStringList { u"Rock/Rock.html"_s, u"Rock/Rock2.html"_s }));

    const Pass again = runAll(two, request());
    ASSERT_TRUE(again.outcome.ok) << again.said.join(u'\n').toStdString();
    EXPECT_EQ(again.outcome.written, 0);
    EXPECT_TRUE(snapshot(dir) == written);

    QFile::remove(dir + u'/' + ExportManifest::fileName);
    const Pass takenOver = runAll(two, request());
    ASSERT_TRUE(takenOver.outcome.ok) << takenOver.said.join(u'\n').toStdString();
    EXPECT_EQ(takenOver.outcome.unchanged, 2);

    const Pass shorter
        = runAll(writeLibrary(env, u"one.xml"_s, { { "Rock", "R1", nullptr, false, { 1 } } }), request());
    ASSERT_TRUE(shorter.outcome.ok);
    EXPECT_EQ(shorter.outcome.removed, 1);
    EXPECT_EQ(namesOf(snapshot(dir)), QStringList { u"Rock/Rock.html"_s });
}
