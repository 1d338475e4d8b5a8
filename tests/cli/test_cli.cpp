/*
 * Runs the built command-line exporter as a child process and checks its exit status, its standard
 * error lines and the files it leaves. Some checks instead call the library's file-naming,
 * setting-parsing and playlist-writing code directly. Each test makes a CoreEnvironment and builds
 * arguments around the sample library, the fixture or a small plist assembled from XML fragments.
 * runExporter() then runs the binary with HOME and the configuration folder inside that
 * environment and hands back a Result to compare. The cases use 0 for success, 1 for a failure to
 * read, find or write, and 2 for a usage error. filesUnder() and treeOf() turn the written files
 * into values that can be compared whole.
 */
#include "cli/ExportCommand.h"
#include "core/export/PlayerPlaylist.h"
#include "core/flow/PlaylistTree.h"
#include "core/html/HTML.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What one run of the exporter left behind: its exit code, and everything it wrote to standard
// output and standard error, read after it finished.
struct Result
{
    // Stays -1 when the process crashed, was killed or did not exit normally, so such a run never
    // matches an expected status of 0, 1 or 2.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built exporter with HOME and the configuration folder inside the test's temporary folder, and
// `extra` added to its environment.
Result runExporter(
    CoreEnvironment &env, const QStringList &arguments, const QList<std::pair<QString, QString>> &extra = {})
{
    QProcess process;
    // Starts from the test's own environment, so PATH, sanitizer options and the like still reach
    // the child; only the entries set below are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With HOME and XDG_CONFIG_HOME inside the temporary folder, the library search and the
    // settings file the exporter may read are only what the test put there;
    // ListsThePlaylistNamesInLibraryOrder relies on this.
    environment.insert(u"HOME"_s, env.home());
    environment.insert(u"XDG_CONFIG_HOME"_s, env.path(u"config"_s));
    // Inserted last, so an entry in `extra` replaces a variable of the same name set above or
    // inherited from the test.
    for (const auto &[name, value] : extra)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    // The binary's path is fixed at build time. The arguments go to it directly, without a shell,
    // so names with spaces, quotes or '#' need no quoting.
    process.start(QStringLiteral(SETLISTRY_EXPORT_BINARY), arguments);
    // EXPECT rather than ASSERT: a run that takes longer than a minute marks the test as failed,
    // but still returns whatever output was read.
    EXPECT_TRUE(process.waitForFinished(60000));
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

// A namespace-scope constant, initialised once before any test runs; the sample library's playlist
// names and persistent IDs are what many tests below compare against.
const QString sample = sampleLibraryPath();

// Folders, smart and built-in playlists, names that only case or normalisation tell apart, a 250-byte name.
QString fixture()
{
    // The fixture's ten playlists are counted in ListsForScripts, and its long name and its case
    // twins are what AllWritesEveryPageOfALongName expects as folders.
    return QStringLiteral(SETLISTRY_FIXTURES_DIR) + u"/cli/playlists.xml"_s;
}

// The single standard-error line the exporter prints for a failed write: the localised title and
// text joined by ': ' and ended by a line break. Tests compare it whole in whatever language is in
// use.
QString writeErrorLine()
{
    return Localization::localizedString(u"WriteErrorTitle"_s) + u": "_s
        + Localization::localizedString(u"WriteErrorText"_s) + u"\n"_s;
}

// The exporter's environment for a disk whose fsync() and fdatasync() fail. The sanitizer runtime must
// otherwise be the first library loaded, before the preloaded one.
QList<std::pair<QString, QString>> failingSync()
{
    // Options already set for the sanitizer are kept. The new one is joined with ':', the
    // separator ASAN_OPTIONS uses, and only when there is something to join it to.
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    asan += (asan.isEmpty() ? u""_s : u":"_s) + u"verify_asan_link_order=0"_s;
    // Given as `extra`, these entries replace inherited values of the same names. The shim is
    // preloaded into the exporter alone, and SETLISTRY_FAIL_SYNC=1 switches its failing on.
    return { { u"LD_PRELOAD"_s, QStringLiteral(SYNC_FAILURE_SHIM) }, { u"SETLISTRY_FAIL_SYNC"_s, u"1"_s },
        { u"ASAN_OPTIONS"_s, asan } };
}

// A library of folder playlists: the folder "Trips" holds the folder "Inner", which holds "Road" (Alpha); a
// playlist "Trips" (Beta #9) beside them. The songs lie in /music.
QByteArray foldersLibrary()
{
    const auto track = [](int id, const char *name, const char *file) -> QByteArray {
        const QByteArray n = QByteArray::number(id);
        return "<key>" + n + "</key><dict><key>Track ID</key><integer>" + n + "</integer><key>Name</key><string>" + name
            + "</string><key>Total Time</key><integer>1000</integer><key>Location</key>" + "<string>file:///music/"
            + file + ".mp3</string></dict>";
    };
    // One playlist dict. `keys` carries any persistent-ID, parent and Folder keys, and each ID in
    // `ids` becomes a Track ID item.
    const auto playlist = [](const char *name, const char *keys, std::initializer_list<int> ids) -> QByteArray {
        QByteArray items;
        for (int id : ids)
            items += "<dict><key>Track ID</key><integer>" + QByteArray::number(id) + "</integer></dict>";
        return "<dict><key>Name</key><string>" + QByteArray(name) + "</string>" + keys
            + "<key>Playlist Items</key><array>" + items + "</array></dict>";
    };
    // The two playlists named Trips differ only by the Folder key: F1 is the folder, and the last
    // entry is a plain playlist. Road names F2 as its parent before Inner, which is F2, appears,
    // so the exporter has to resolve a parent listed after its child.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict>"
        + track(1, "Alpha", "Alpha") + track(2, "Beta #9", "Beta%20%239") + "</dict><key>Playlists</key><array>"
        + playlist("Trips", "<key>Playlist Persistent ID</key><string>F1</string><key>Folder</key><true/>", { 1, 2 })
        + playlist("Road", "<key>Parent Persistent ID</key><string>F2</string>", { 1 })
        + playlist("Inner",
            "<key>Playlist Persistent ID</key><string>F2</string><key>Parent Persistent ID</key>"
            "<string>F1</string><key>Folder</key><true/>",
            { 1 })
        + playlist("Trips", "", { 2 }) + "</array></dict></plist>";
}

// Every file under `dir`, relative to it, sorted, joined by "|".
std::string filesUnder(const QString &dir)
{
    QStringList files;
    // QDir::Files with Subdirectories lists files at every depth and never folders themselves, so
    // an empty folder leaves no trace in the result.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    // Sorted so that the joined string compares equal whatever order the file system lists entries
    // in.
    files.sort();
    return files.join(u'|').toStdString();
}

} // namespace

// The plain --list prints one name per line in library order, duplicates such as the sample's two
// Downloaded playlists included.
TEST(Cli, ListsThePlaylistNamesInLibraryOrder)
{
    CoreEnvironment env;
    const Result r = runExporter(env, { u"--library"_s, sample, u"--list"_s });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out),
        u"Library\nRoad Trip\nJazz Favourites\nDownloaded\nTango Night\nRock/Pop\n"
        "Chansons & Cafés\nDownloaded\nEmpty Playlist\n90s\nPaths\n"_s);

    // Without --library the fixed places are searched, never the user asked.
    QDir().mkpath(env.home() + u"/Documents/iTunes"_s);
    // A copy of the sample at the fixed place under the temporary HOME must give the same listing
    // as the explicit --library above.
    QFile::copy(sample, env.home() + u"/Documents/iTunes/iTunes Music Library.xml"_s);
    EXPECT_EQ(runExporter(env, { u"--list"_s }).out, r.out);
    // Listing never creates the settings file under the configuration folder.
    EXPECT_FALSE(QFile::exists(env.path(u"config/Setlistry/settings.json"_s)));
}

// The listing scripts read: names that stay on one line, and a JSON array with IDs, parents, flags
// and library index. The test then chooses one of two equal names by persistent ID.
TEST(Cli, ListsForScripts)
{
    CoreEnvironment env;
    // A line break inside a name never splits it across lines.
    const Result lines = runExporter(env, { u"--library"_s, fixture(), u"--list"_s });
    ASSERT_EQ(lines.status, 0) << lines.err.toStdString();
    // The output ends with a line break, so splitting yields one empty string after the last name:
    // 11 parts for the fixture's 10 playlists, as the JSON count below confirms.
    const QStringList names = QString::fromUtf8(lines.out).split(u'\n');
    ASSERT_EQ(names.size(), 11);
    // Each line-break character reads as a space. A name read as "Late\r\nShow" lists with two
    // spaces, and one read as "Late\nShow" with one. An XML reader may normalise CR LF to LF, so
    // both forms pass.
    EXPECT_TRUE(names[3] == u"Late  Show"_s || names[3] == u"Late Show"_s) << names[3].toStdString();

    const Result json = runExporter(env, { u"--library"_s, fixture(), u"--list"_s, u"--json"_s });
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    // One object per playlist; `entry` builds each expected object so that it is compared whole.
    const QJsonArray array = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(array.size(), 10);
    // Comparing complete objects also fails when the exporter adds, renames or drops a field, not
    // only when a value differs.
    const auto entry = [](const char *name, const QJsonValue &id, int items, const QJsonValue &parent, bool folder,
                           bool builtIn, bool smart, int index) {
        return QJsonObject { { u"name"_s, QString::fromUtf8(name) }, { u"persistentId"_s, id }, { u"items"_s, items },
            { u"parentPersistentId"_s, parent }, { u"folder"_s, folder }, { u"builtIn"_s, builtIn },
            { u"smart"_s, smart }, { u"index"_s, index } };
    };
    // A missing persistent or parent ID is JSON null, not an empty string and not an absent key.
    const QJsonValue none = QJsonValue::Null;
    EXPECT_EQ(array[0].toObject(), entry("Library", u"0A00000000000001"_s, 3, none, false, true, false, 0));
    EXPECT_EQ(array[1].toObject(), entry("Music", u"0A00000000000002"_s, 3, none, false, true, false, 1));
    // A folder has folder true, and in this fixture it lists 0 items.
    EXPECT_EQ(array[2].toObject(), entry("Gigs", u"0A00000000000003"_s, 0, none, true, false, false, 2));
    const QString lateShow = array[3].toObject().value(u"name"_s).toString();
    EXPECT_TRUE(lateShow == u"Late\r\nShow"_s || lateShow == u"Late\nShow"_s) << "the name exactly";
    // Only the parent is checked for this entry, since the exact form of its name is checked just
    // above.
    EXPECT_EQ(array[3].toObject().value(u"parentPersistentId"_s), QJsonValue(u"0A00000000000003"_s));
    EXPECT_EQ(array[4].toObject(), entry("Favourites", u"0A00000000000005"_s, 1, none, false, false, true, 4));
    // A playlist the fixture gives no persistent ID still has its index, with persistentId null.
    EXPECT_EQ(array[5].toObject(), entry("Rock", none, 1, none, false, false, false, 5));

    // Of the sample's two playlists named "Downloaded", the second one by its persistent ID.
    const Result sampleJson = runExporter(env, { u"--library"_s, sample, u"--list"_s, u"--json"_s });
    QStringList downloaded;
    for (const QJsonValue &playlist : QJsonDocument::fromJson(sampleJson.out).array()) {
        if (playlist[u"name"_s] == u"Downloaded"_s)
            downloaded.append(playlist[u"persistentId"_s].toString());
    }
    // The IDs come in library order, so downloaded[1] is the second playlist named Downloaded.
    ASSERT_EQ(downloaded, (QStringList { u"00009A0B00000003"_s, u"00009A0B00000007"_s }));
    const QString out = env.path(u"second.m3u"_s);
    // The arguments of an m3u export; each run below adds only how the playlist is chosen.
    const QStringList byId = { u"--library"_s, sample, u"--format"_s, u"m3u"_s, u"--output"_s, out };
    const Result second = runExporter(env, byId + QStringList { u"--playlist-id"_s, downloaded[1] });
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    // The first Downloaded holds Energy Flow (see the settings test) and the second holds Hunter,
    // so these two checks show the ID chose the second.
    EXPECT_TRUE(readFileBytes(out).contains("Hunter"));
    EXPECT_FALSE(readFileBytes(out).contains("Energy Flow"));

    // An ID that matches nothing is a failure to find, status 1, with a message that quotes the
    // ID; it is not a usage error.
    const Result unknown = runExporter(env, byId + QStringList { u"--playlist-id"_s, u"FFFF"_s });
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "setlistry-export: no playlist with the persistent ID \"FFFF\"\n");
    // --playlist-id together with --playlist is refused as usage, status 2, before any library
    // lookup.
    EXPECT_EQ(
        runExporter(env, byId + QStringList { u"--playlist-id"_s, u"FFFF"_s, u"--playlist"_s, u"x"_s }).status, 2);
    // --json without --list is also a usage error.
    EXPECT_EQ(runExporter(env, { u"--library"_s, sample, u"--json"_s }).status, 2);
}

TEST(Cli, ExitStatuses)
{
    CoreEnvironment env;
    const QString out = env.path(u"out.m3u"_s);
    // An unterminated plist, so the file exists but cannot be parsed: this feeds the 'unreadable
    // library' case, which is status 1, unlike a missing file, which is 2.
    writeFileBytes(env.path(u"broken.xml"_s), "<plist><dict>");
    const struct
    {
        const char *what;
        QStringList arguments;
        int status;
        // An empty text matches any standard error, since QByteArray::contains() is true for an
        // empty needle.
        const char *stderrHas;
    } cases[] = {
        { "nothing to do", {}, 2, "exactly one of" },
        { "two commands", { u"--library"_s, sample, u"--list"_s, u"--all"_s }, 2, "exactly one of" },
        { "unknown option", { u"--frobnicate"_s }, 2, "frobnicate" },
        { "bad format",
            { u"--library"_s, sample, u"--playlist"_s, u"Library"_s, u"--format"_s, u"pdf"_s, u"--output"_s, out }, 2,
            "--format" },
        { "no output", { u"--library"_s, sample, u"--playlist"_s, u"Library"_s, u"--format"_s, u"m3u"_s }, 2,
            "--output" },
        { "unknown key", { u"--library"_s, sample, u"--list"_s, u"--set"_s, u"NoSuchKey=1"_s }, 2, "NoSuchKey" },
        { "missing library file", { u"--library"_s, env.path(u"nope.xml"_s), u"--list"_s }, 2, "no library file" },
        { "no library anywhere", { u"--list"_s }, 2, "no iTunes library found" },
        { "unreadable library", { u"--library"_s, env.path(u"broken.xml"_s), u"--list"_s }, 1, "cannot read" },
        { "unknown playlist",
            { u"--library"_s, sample, u"--playlist"_s, u"library"_s, u"--format"_s, u"m3u"_s, u"--output"_s, out }, 1,
            "no playlist named" },
        { "alert",
            { u"--library"_s, sample, u"--playlist"_s, u"Library"_s, u"--format"_s, u"m3u"_s, u"--output"_s,
                env.path(u"no/such/dir/x.m3u"_s) },
            1, "" },
        { "help", { u"--help"_s }, 0, "" },
    };
    // 'no library anywhere' gives 2 only because the temporary HOME holds no library. 'unknown
    // playlist' asks for "library" where the sample has "Library", so playlist names match
    // case-sensitively.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runExporter(env, c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
    }

    // An alert is one line "Title: message" in the localised texts.
    const Result alert = runExporter(env, cases[10].arguments);
    // cases[10] is the 'alert' case, a write into a folder that does not exist; its whole standard
    // error must be this one localised line.
    EXPECT_EQ(QString::fromUtf8(alert.err),
        Localization::localizedString(u"WriteErrorTitle"_s) + u": "_s
            + Localization::localizedString(u"WriteErrorText"_s) + u"\n"_s);

    // A successful single export prints nothing on standard output. Its m3u file starts directly
    // with an #EXTINF line.
    const Result ok = runExporter(
        env, { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, u"m3u"_s, u"--output"_s, out });
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.isEmpty());
    EXPECT_TRUE(readFileBytes(out).startsWith("#EXTINF:"));
}

TEST(Cli, SettingsAreReadNeverWrittenAndCanBeOverridden)
{
    CoreEnvironment env;
    const QString settings = env.path(u"config/Setlistry/settings.json"_s);
    QDir().mkpath(env.path(u"config/Setlistry"_s));
    // The stored settings choose Name and Artist, sort by Name and pad the delimited text.
    const QByteArray stored
        = R"({"FieldOrder": ["Name", "Artist"], "SortOrder": ["Name"], "DelimitedTextPadding": true})";
    writeFileBytes(settings, stored);
    const QString out = env.path(u"d.txt"_s);
    const QStringList base
        = { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, u"txt"_s, u"--output"_s, out };

    ASSERT_EQ(runExporter(env, base).status, 0);
    // Padding puts a space on each side of the tab, so the last song, which has no artist, still
    // ends its line in a space, a tab and a space.
    EXPECT_EQ(
        readFileBytes(out), QByteArray("Energy Flow \t 坂本龍一\nUntitled Demo \t The Garage Band\nVoice Memo \t \n"));

    // The three --set values override the stored ones for this run only: the fields become Time
    // alone and padding is switched off.
    ASSERT_EQ(runExporter(env,
                  base
                      + QStringList { u"--set"_s, u"DelimitedTextDelimiter=1"_s, u"--set"_s,
                          uR"(FieldOrder=["Time"])"_s, u"--set"_s, u"DelimitedTextPadding=false"_s })
                  .status,
        0);
    // Only Time is written, without padding, one line per song.
    EXPECT_EQ(readFileBytes(out), QByteArray("4:21\n0:59\n1:01\n"));
    // The settings file is byte for byte what the test stored, so --set never writes the store
    // back.
    EXPECT_EQ(readFileBytes(settings), stored);

    // Another settings file in the store's format.
    const QString other = env.path(u"other.json"_s);
    // A second file in the same JSON form; a key such as iTunesOrdering is accepted alongside
    // FieldOrder.
    writeFileBytes(other, R"({"FieldOrder": ["Name"], "iTunesOrdering": true})");
    ASSERT_EQ(runExporter(env, base + QStringList { u"--settings"_s, other }).status, 0);
    // No padding appears even though the default file asks for it, so --settings replaces the
    // default settings file rather than adding to it.
    EXPECT_EQ(readFileBytes(out), QByteArray("Energy Flow\nUntitled Demo\nVoice Memo\n"));
}

TEST(Cli, AllExportsEveryPlaylistUnderSafeNames)
{
    CoreEnvironment env;
    const QString dir = env.path(u"all"_s);
    const Result r
        = runExporter(env, { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The sample's 11 playlists give 11 files. "Rock/Pop" becomes "Rock-Pop", and the second
    // Downloaded takes " 2". entryList sorts them by name.
    QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files,
        (QStringList { u"90s.m3u"_s, u"Chansons & Cafés.m3u"_s, u"Downloaded 2.m3u"_s, u"Downloaded.m3u"_s,
            u"Empty Playlist.m3u"_s, u"Jazz Favourites.m3u"_s, u"Library.m3u"_s, u"Paths.m3u"_s, u"Road Trip.m3u"_s,
            u"Rock-Pop.m3u"_s, u"Tango Night.m3u"_s }));
    // Each entry is itself: the second "Downloaded" has its own songs.
    EXPECT_TRUE(readFileBytes(dir + u"/Downloaded.m3u"_s).contains("Energy Flow"));
    EXPECT_TRUE(readFileBytes(dir + u"/Downloaded 2.m3u"_s).contains("Hunter"));
}

TEST(Cli, FormatCSVIsTheTextExportWithTheComma)
{
    CoreEnvironment env;
    const QString dir = env.path(u"csv"_s);
    // Two fields, so that the delimiter shows between them in every line.
    const QStringList fields { u"--set"_s, uR"(FieldOrder=["Name","Time"])"_s };
    // The short form wins over a delimiter given with --set, and names the files ".csv".
    const Result all = runExporter(env,
        QStringList { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"csv"_s, u"--output-dir"_s, dir, u"--set"_s,
            u"DelimitedTextDelimiter=1"_s, u"--set"_s, u"DelimitedTextHeaderRow=true"_s }
            + fields);
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 11);
    EXPECT_TRUE(std::all_of(files.cbegin(), files.cend(), [](const QString &f) { return f.endsWith(u".csv"_s); }))
        << files.join(u' ').toStdString();
    // With the header row asked for, the CSV file starts with "Name,Time", ends its lines with CR
    // LF and gives times with hours, as in 0:04:21.
    EXPECT_EQ(readFileBytes(dir + u"/Downloaded.csv"_s),
        QByteArray("Name,Time\r\nEnergy Flow,0:04:21\r\nUntitled Demo,0:00:59\r\nVoice Memo,0:01:01\r\n"));

    // "txt" keeps its output and its name; the stored comma alone makes it CSV, named so.
    const QString txtDir = env.path(u"txt"_s);
    const QStringList txt { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"txt"_s, u"--output-dir"_s, txtDir };
    ASSERT_EQ(runExporter(env, txt + fields).status, 0);
    // The txt export with the same fields uses a tab and LF, gives times as m:ss, and has no
    // header row since none was set.
    EXPECT_EQ(readFileBytes(txtDir + u"/Downloaded.txt"_s),
        QByteArray("Energy Flow\t4:21\nUntitled Demo\t0:59\nVoice Memo\t1:01\n"));
    // With this delimiter stored, the same txt run names its file Downloaded.csv.
    ASSERT_EQ(runExporter(env, txt + fields + QStringList { u"--set"_s, u"DelimitedTextDelimiter=3"_s }).status, 0);
    EXPECT_TRUE(QFileInfo::exists(txtDir + u"/Downloaded.csv"_s));
}

TEST(Cli, SafeFileNames)
{
    // 300 characters of two bytes each is 600 bytes in UTF-8, far over the 255-byte limit checked
    // below.
    const QString longName = QString(300, u'é');
    const struct
    {
        QString name;
        QString file;
    } cases[] = {
        { u"Rock/Pop"_s, u"Rock-Pop.m3u"_s },
        { u"../../etc/passwd"_s, u"_.-..-etc-passwd.m3u"_s },
        { u".hidden"_s, u"_hidden.m3u"_s },
        { QString(u"a\0b"_s), u"ab.m3u"_s },
        { u""_s, u"Untitled.m3u"_s },
        { QString(), u"Untitled 2.m3u"_s },
        // Line breaks and tabs read as spaces; other controls and the bidirectional controls are dropped.
        { u"Late\r\nShow\tTwo\u2028Three"_s, u"Late  Show Two Three.m3u"_s },
        { u"a\u0001\u001f\u007f\u0085b"_s, u"a b.m3u"_s },
        { u"\u202egnp.exe\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069"_s, u"gnp.exe.m3u"_s },
        { u"\u202e"_s, u"Untitled 3.m3u"_s },
        // Names that only letter case or normalisation tell apart are the same name.
        { u"Rock"_s, u"Rock.m3u"_s },
        { u"rock"_s, u"rock 2.m3u"_s },
        { u"ROCK 2"_s, u"ROCK 2 2.m3u"_s },
        { u"Caf\u00e9"_s, u"Caf\u00e9.m3u"_s },
        { u"Cafe\u0301"_s, u"Cafe\u0301 2.m3u"_s },
        { u"CAF\u00c9"_s, u"CAF\u00c9 3.m3u"_s },
    };
    // One TakenNames is shared by every case, so each name is numbered against all earlier ones.
    // "Untitled 2" comes because the empty name already took "Untitled", and "ROCK 2 2" because
    // "rock 2" is taken regardless of case.
    PlaylistTree::TakenNames taken;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Slashes become '-', a leading '.' becomes '_', and NUL is dropped. A name that is empty,
        // null or made only of dropped characters becomes Untitled.
        EXPECT_EQ(PlaylistTree::safeFileName(c.name, u"m3u"_s, taken), c.file);
    }
    // Cut to 255 bytes without splitting a character, numbering included.
    const QString cut = PlaylistTree::safeFileName(longName, u"html"_s, taken);
    // Worked: ".html" takes 5 of the 255 bytes, leaving 250, which 125 two-byte characters fill
    // exactly, so the cut lands on a character boundary.
    EXPECT_EQ(cut, QString(125, u'é') + u".html"_s);
    const QString cut2 = PlaylistTree::safeFileName(longName, u"html"_s, taken);
    // The same long name is taken now, so this call adds " 2" and cuts further, keeping the number
    // and extension within 255 bytes.
    EXPECT_LE(cut2.toUtf8().size(), 255);
    EXPECT_TRUE(cut2.endsWith(u" 2.html"_s));
    // 70 one-byte characters and 60 copies of a character outside the Basic Multilingual Plane, 4
    // bytes each in UTF-8, make 310 bytes before the extension. The copies are built by replacing
    // a lone high surrogate with the full character.
    const QString emoji = PlaylistTree::safeFileName(
        QString(70, u'x') + QString(60, QChar(0xD83C)).replace(QString(QChar(0xD83C)), u"\U0001F3B5"_s), u"txt"_s,
        taken);
    EXPECT_LE(emoji.toUtf8().size(), 255);
    // Both checks require that no surrogate pair was cut in half: a broken pair would not encode
    // as itself, and the round trip through UTF-8 would change the string.
    EXPECT_FALSE(emoji.toUtf8().contains('?'));
    EXPECT_TRUE(QString::fromUtf8(emoji.toUtf8()) == emoji);

    // A page set's name leaves room for the number of its last page, whatever the extension.
    for (const QString &extension : { u"html"_s, u"htm"_s, u"playlist"_s }) {
        // Names of one-, two- and three-byte characters, so the cut falls inside each kind of
        // UTF-8 sequence.
        for (const QString &name : { QString(250, u'x'), QString(300, u'\u00e9'), QString(100, u'\u6771') }) {
            SCOPED_TRACE(QString(extension + u' ' + name.left(1)).toStdString());
            // A fresh set of taken names for each extension and name; the three calls produce the
            // base name, then " 2" and " 3".
            PlaylistTree::TakenNames names;
            for (int k = 0; k < 3; ++k) {
                const QString safe = PlaylistTree::safeFileName(name, extension, names, true);
                const QString last = HTML::pagePaths(safe, HTML::maxPageFiles).constLast();
                EXPECT_LE(last.toUtf8().size(), 255);
                // The lower bound leaves room for up to three bytes unused: one whole character of
                // the widest kind here that no longer fits.
                EXPECT_GE(last.toUtf8().size(), 252) << "cut no more than needed";
                EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe);
            }
        }
    }
}

TEST(Cli, AllWritesEveryPageOfALongName)
{
    CoreEnvironment env;
    const QString dir = env.path(u"all"_s);
    // One song per page makes the fixture's long-named playlist span several pages.
    const Result r = runExporter(env,
        { u"--library"_s, fixture(), u"--all"_s, u"--format"_s, u"html"_s, u"--output-dir"_s, dir, u"--set"_s,
            u"HTMLMaxSongsPerFile=1"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // 248 bytes of stem: its third page, the stem plus "3.html", is 254 bytes. Each page set goes
    // into a folder named after its stem.
    const QString stem = QString(248, u'x');
    EXPECT_EQ(QDir(dir + u'/' + stem).entryList(QDir::Files, QDir::Name),
        (QStringList { stem + u".html"_s, stem + u"2.html"_s, stem + u"3.html"_s }));
    // Case and normalisation twins get their own page sets.
    EXPECT_TRUE(QFileInfo::exists(dir + u"/rock 2/rock 2.html"_s));
    // The case and normalisation twins of the fixture get folders numbered like the file names in
    // SafeFileNames.
    EXPECT_TRUE(QFileInfo::exists(dir + u"/Cafe\u0301 2/Cafe\u0301 2.html"_s));
}

TEST(Cli, AllStopsAtTheFirstPlaylistThatIsNotWritten)
{
    CoreEnvironment env;
    const QString dir = env.path(u"all"_s);
    // A folder where the second playlist's file goes: root may write anywhere, but no file replaces a folder.
    ASSERT_TRUE(QDir().mkpath(dir + u"/Road Trip.m3u"_s));
    const Result r
        = runExporter(env, { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir });
    EXPECT_EQ(r.status, 1);
    // The localised write error, then one line naming the playlist that was not written.
    EXPECT_EQ(QString::fromUtf8(r.err),
        Localization::localizedString(u"WriteErrorTitle"_s) + u": "_s
            + Localization::localizedString(u"WriteErrorText"_s)
            + u"\nsetlistry-export: \"Road Trip\" was not written\n"_s);
    // Library, listed first, was written; Road Trip failed, and nothing after it was written.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), QStringList { u"Library.m3u"_s })
        << "the playlists after the failed one are not written";

    // A page set's folder that cannot be made is the same failure.
    const QString htmlDir = env.path(u"html"_s);
    ASSERT_TRUE(QDir().mkpath(htmlDir));
    // A plain file takes the place of the first page set's folder.
    writeFileBytes(htmlDir + u"/Library"_s, "a file where the first playlist's folder goes");
    const Result html = runExporter(
        env, { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"html"_s, u"--output-dir"_s, htmlDir });
    EXPECT_EQ(html.status, 1);
    // Failing to make the folder gives its own message with the path, not the localised alert,
    // followed by the same "was not written" line.
    EXPECT_EQ(QString::fromUtf8(html.err),
        u"setlistry-export: cannot make the folder "_s + htmlDir
            + u"/Library\nsetlistry-export: \"Library\" was not written\n"_s);
    // No folder was made at all: the run stopped at the very first playlist.
    EXPECT_EQ(QDir(htmlDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST(Cli, SetChecksTheKindOfTheValue)
{
    // Looks a setting's descriptor up by its stored name; every key named in the cases below is
    // one Preferences::findKey() knows.
    const auto key = [](const char *storedKey) { return *Preferences::findKey(QLatin1StringView(storedKey)); };
    const struct
    {
        const char *key;
        QString text;
        // std::nullopt where the text must be refused for that key's kind of value.
        std::optional<QVariant> stored;
    } cases[] = {
        // Text settings keep the text as typed, numbers included; a quoted JSON string is unwrapped.
        { "HTMLOddColor", u"123456"_s, QVariant(u"123456"_s) },
        { "HTMLOddColor", u"123e45"_s, QVariant(u"123e45"_s) },
        { "HTMLHeader", u"42"_s, QVariant(u"42"_s) },
        { "HTMLHeader", u"1.50"_s, QVariant(u"1.50"_s) },
        { "HTMLHeader", u"true"_s, QVariant(u"true"_s) },
        { "HTMLHeader", u"<b>Mix</b>"_s, QVariant(u"<b>Mix</b>"_s) },
        { "HTMLHeader", uR"("quoted")"_s, QVariant(u"quoted"_s) },
        { "HTMLHeader", u""_s, QVariant(u""_s) },
        { "HTMLHeader", uR"(["a"])"_s, std::nullopt },
        { "HTMLMaxSongsPerFile", u"10"_s, QVariant(qint64(10)) },
        { "HTMLFontSize", u"-1"_s, QVariant(qint64(-1)) },
        { "DelimitedTextDelimiter", u"1"_s, QVariant(qint64(1)) },
        { "HTMLMaxSongsPerFile", u"ten"_s, std::nullopt },
        { "HTMLMaxSongsPerFile", u"2.5"_s, std::nullopt },
        { "HTMLMaxSongsPerFile", uR"("10")"_s, std::nullopt },
        { "HTMLMaxSongsPerFile", u"true"_s, std::nullopt },
        { "DelimitedTextPadding", u"false"_s, QVariant(false) },
        { "DelimitedTextHeaderRow", u"true"_s, QVariant(true) },
        { "DelimitedTextHeaderRow", u"1"_s, std::nullopt },
        { "DelimitedTextDelimiter", u"3"_s, QVariant(qint64(3)) },
        { "HTMLUseStars", u"true"_s, QVariant(true) },
        { "HTMLUseStars", u"1"_s, std::nullopt },
        { "HTMLUseStars", u"yes"_s, std::nullopt },
        { "FieldOrder", uR"(["Name","Artist"])"_s, QVariant(QStringList { u"Name"_s, u"Artist"_s }) },
        { "FieldOrder", u"[]"_s, QVariant(QStringList()) },
        { "FieldOrder", u"Name"_s, std::nullopt },
        { "FieldOrder", uR"(["Name",3])"_s, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text.toStdString());
        // settingValue() parses one --set text by the kind of value its key holds.
        const std::optional<QVariant> stored = ExportCommand::settingValue(key(c.key), c.text);
        ASSERT_EQ(stored.has_value(), c.stored.has_value());
        if (stored) {
            // The type is compared as well as the value: integers come back as qint64, booleans as
            // bool and lists as QStringList, so 10 returned as a double or a string would fail.
            EXPECT_EQ(stored->typeId(), c.stored->typeId());
            EXPECT_EQ(*stored, *c.stored);
        }
    }

    CoreEnvironment env;
    const struct
    {
        const char *assignment;
        const char *message;
    } refused[] = {
        { "HTMLMaxSongsPerFile=ten", "setlistry-export: --set HTMLMaxSongsPerFile wants an integer\n" },
        { "HTMLUseStars=1", "setlistry-export: --set HTMLUseStars wants true or false\n" },
        { "HTMLHeader=[]", "setlistry-export: --set HTMLHeader wants a string\n" },
        { "SortOrder=Name", "setlistry-export: --set SortOrder wants a JSON array of strings\n" },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.assignment);
        const Result r
            = runExporter(env, { u"--library"_s, sample, u"--list"_s, u"--set"_s, QString::fromUtf8(c.assignment) });
        // Each refusal is a usage error with exactly one line naming the key and the kind of value
        // it wants. Standard output is empty, so the check comes before --list prints anything.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, QByteArray(c.message));
        EXPECT_TRUE(r.out.isEmpty());
    }

    // A text setting given a number still exports the number as its text.
    const QString out = env.path(u"h.html"_s);
    ASSERT_EQ(runExporter(env,
                  { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, u"html"_s, u"--output"_s,
                      out, u"--set"_s, u"HTMLHeader=4242"_s, u"--set"_s, u"HTMLOddColor=123456"_s })
                  .status,
        0);
    const QByteArray page = readFileBytes(out);
    // The header set to 4242 appears as the text of the page's header cell.
    EXPECT_TRUE(page.contains("4242</td></tr>"));
    // The colour's six digits reach the page's style sheet as given, just before the .nonalt rule.
    EXPECT_TRUE(page.contains("123456}\n.nonalt"));
}

TEST(Cli, AWriteErrorReportedOnlyAtSyncIsAWriteError)
{
    CoreEnvironment env;
    // Every format runs once on a disk whose sync fails and once on a sound one, each time over a
    // file an earlier export left.
    for (const QString &format : { u"txt"_s, u"m3u"_s, u"playlist"_s, u"html"_s }) {
        SCOPED_TRACE(format.toStdString());
        const QString dir = env.path(format);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString out = dir + u"/out."_s + format;
        const QByteArray earlier = "the earlier export\n";
        // An earlier export in place, which the failed run must leave exactly as it was.
        writeFileBytes(out, earlier);
        const QStringList arguments
            = { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, format, u"--output"_s, out };

        const Result r = runExporter(env, arguments, failingSync());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(QString::fromUtf8(r.err), writeErrorLine());
        EXPECT_EQ(readFileBytes(out), earlier);
        // Only the original file remains: whatever the run wrote before the sync failed is gone
        // from the folder.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList { u"out."_s + format }) << "no temporary file left";

        // The same run on a sound disk replaces the file.
        const Result ok = runExporter(env, arguments);
        EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
        // The normal run replaced the file, so the failure above came from the failing sync alone.
        EXPECT_NE(readFileBytes(out), earlier);
    }
}

TEST(Cli, SymbolicLinksDoNotLeadWritesOutOfTheFolder)
{
    CoreEnvironment env;
    const QString outside = env.path(u"outside"_s);
    ASSERT_TRUE(QDir().mkpath(outside + u"/folder"_s));
    writeFileBytes(outside + u"/target.m3u"_s, "keep");
    writeFileBytes(outside + u"/page.html"_s, "keep");
    // A regular file that is not itself a link; QFileInfo::isFile() follows links, so both checks
    // are needed.
    const auto isFile = [](const QString &path) { return QFileInfo(path).isFile() && !QFileInfo(path).isSymLink(); };

    // --all: a link, live or dangling, where a file goes is replaced by the file.
    const QString dir = env.path(u"all"_s);
    ASSERT_TRUE(QDir().mkpath(dir));
    // A live link to a file outside the folder, and below it a dangling one, each placed where
    // --all writes a playlist.
    ASSERT_TRUE(QFile::link(outside + u"/target.m3u"_s, dir + u"/Library.m3u"_s));
    ASSERT_TRUE(QFile::link(outside + u"/ghost.m3u"_s, dir + u"/Road Trip.m3u"_s));
    Result r
        = runExporter(env, { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(isFile(dir + u"/Library.m3u"_s));
    EXPECT_TRUE(isFile(dir + u"/Road Trip.m3u"_s));
    // The live link's target keeps its content, and the dangling link's target is never created.
    EXPECT_EQ(readFileBytes(outside + u"/target.m3u"_s), "keep");
    EXPECT_FALSE(QFileInfo::exists(outside + u"/ghost.m3u"_s));

    // --all of page sets: a link in place of a page set's folder gives way to a real folder, and a link in
    // place of a further page to the page.
    const QString html = env.path(u"html"_s);
    ASSERT_TRUE(QDir().mkpath(html + u"/Road Trip"_s));
    // A link in place of Library's page-set folder, pointing at a folder outside.
    ASSERT_TRUE(QFile::link(outside + u"/folder"_s, html + u"/Library"_s));
    // Road Trip's folder is real, but its second page, which one song per page brings about, is a
    // link to a file outside.
    ASSERT_TRUE(QFile::link(outside + u"/page.html"_s, html + u"/Road Trip/Road Trip2.html"_s));
    r = runExporter(env,
        { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"html"_s, u"--output-dir"_s, html, u"--set"_s,
            u"HTMLMaxSongsPerFile=1"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo(html + u"/Library"_s).isSymLink());
    EXPECT_TRUE(isFile(html + u"/Library/Library.html"_s));
    // Nothing was written into the outside folder through the link.
    EXPECT_TRUE(QDir(outside + u"/folder"_s).isEmpty());
    EXPECT_TRUE(isFile(html + u"/Road Trip/Road Trip2.html"_s));
    EXPECT_EQ(readFileBytes(outside + u"/page.html"_s), "keep");

    // A single export writes through the link the user chose, but never creates the far end of a dangling one.
    const QString live = env.path(u"live.m3u"_s);
    const QString dangling = env.path(u"dangling.m3u"_s);
    // Two links the user names as --output: one to an existing file, one to a file that does not
    // exist.
    ASSERT_TRUE(QFile::link(outside + u"/target.m3u"_s, live));
    ASSERT_TRUE(QFile::link(outside + u"/ghost.m3u"_s, dangling));
    const QStringList one = { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, u"m3u"_s };
    r = runExporter(env, one + QStringList { u"--output"_s, live });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Still a link after the export, and its target now holds the playlist.
    EXPECT_TRUE(QFileInfo(live).isSymLink());
    EXPECT_TRUE(readFileBytes(outside + u"/target.m3u"_s).startsWith("#EXTINF:"));
    // A playlist format and page output both refuse the dangling link with the localised write
    // error, and neither creates its target.
    for (const QString &format : { u"m3u"_s, u"html"_s }) {
        SCOPED_TRACE(format.toStdString());
        r = runExporter(env,
            { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, format, u"--output"_s,
                dangling });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(QString::fromUtf8(r.err), writeErrorLine());
        EXPECT_FALSE(QFileInfo::exists(outside + u"/ghost.m3u"_s));
    }
}

TEST(Cli, SettingsThatCannotHurt)
{
    CoreEnvironment env;
    const QString settings = env.path(u"crafted.json"_s);
    // A background colour holding markup, a five-digit odd colour, and huge positive and negative
    // page sizes.
    writeFileBytes(settings,
        R"({"HTMLBGColor": "fff;}</style><script>alert(1)</script><style>", "HTMLOddColor": "12345",
            "HTMLMaxSongsPerFile": 9223372036854775807, "HTMLMaxAlbumsPerFile": -9223372036854775807})");
    const QString out = env.path(u"p.html"_s);
    // Both the song-based and the album-based page layouts read these settings.
    for (const bool albumBased : { false, true }) {
        SCOPED_TRACE(albumBased);
        QStringList arguments = { u"--library"_s, sample, u"--playlist"_s, u"Road Trip"_s, u"--format"_s, u"html"_s,
            u"--output"_s, out, u"--settings"_s, settings };
        if (albumBased)
            arguments.append(u"--album-based"_s);
        const Result r = runExporter(env, arguments);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // Each value that is not a colour is reported once, with the default that is used instead;
        // the page sizes draw no message.
        EXPECT_EQ(r.err,
            "setlistry-export: HTMLBGColor \"fff;}</style><script>alert(1)</script><style>\" is not a colour; the "
            "default FFFFFF is used\n"
            "setlistry-export: HTMLOddColor \"12345\" is not a colour; the default e7e7e7 is used\n");
        const QByteArray page = readFileBytes(out);
        EXPECT_FALSE(page.contains("<script>"));
        EXPECT_TRUE(page.contains("background-color: #FFFFFF;"));
        EXPECT_TRUE(page.contains(".alt {background: #e7e7e7}"));
        // The huge and negative page sizes still give a single page.
        EXPECT_TRUE(page.contains("Page: 1/1"));
        // Removed so that the album-based run cannot pass on the file the first run wrote.
        QFile::remove(out);
    }
}

TEST(Cli, PlayerPlaylistChoicesRefuseBadValues)
{
    CoreEnvironment env;
    const QStringList base = { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, u"m3u8"_s,
        u"--output"_s, env.path(u"x.m3u8"_s) };
    const struct
    {
        QStringList arguments;
        const char *message;
    } refused[] = {
        { { u"--paths"_s, u"Absolute"_s }, "setlistry-export: --paths must be absolute or relative\n" },
        { { u"--separator"_s, u"|"_s }, "setlistry-export: --separator must be auto, / or \\\n" },
        { { u"--unicode"_s, u"nfkc"_s }, "setlistry-export: --unicode must be nfc, nfd or asis\n" },
        { { u"--eol"_s, u"cr"_s }, "setlistry-export: --eol must be lf or crlf\n" },
        { { u"--streams"_s, u""_s }, "setlistry-export: --streams must be skip or include\n" },
        { { u"--extension"_s, u".m3u"_s }, "setlistry-export: --extension must be m3u8 or m3u\n" },
        { { u"--map"_s, u"/a=/b"_s, u"--map"_s, u"/Users"_s },
            "setlistry-export: --map needs OLD=NEW with OLD not empty: /Users\n" },
        { { u"--map"_s, u"=/b"_s }, "setlistry-export: --map needs OLD=NEW with OLD not empty: =/b\n" },
    };
    // In the --map cases the message quotes the first bad mapping; in the first one a valid
    // mapping comes before it.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result r = runExporter(env, base + c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, QByteArray(c.message));
        // A refused option writes no file.
        EXPECT_FALSE(QFile::exists(env.path(u"x.m3u8"_s)));
    }
}

TEST(Cli, PlayerPlaylistOptionsOverrideTheStoredOnesAndSkipsAreTold)
{
    CoreEnvironment env;
    const QString settings = env.path(u"settings.json"_s);
    // Stored mappings, CR LF line ends and decomposed Unicode.
    writeFileBytes(settings,
        R"({"PlayerPlaylistMappings": ["/Users/alex=/home/alex", "/Volumes=/mnt"], "PlayerPlaylistLineEnd": "crlf",
            "PlayerPlaylistUnicode": "nfd"})");
    const QString out = env.path(u"Downloaded.m3u8"_s);
    const QStringList base = { u"--settings"_s, settings, u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s,
        u"--format"_s, u"m3u8"_s, u"--output"_s, out };

    // The stored choices, then one --map in place of the whole stored list.
    Result r = runExporter(env, base);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The stored CR LF is used, with the header, the playlist's name and each song's length in
    // seconds.
    EXPECT_TRUE(readFileBytes(out).startsWith("#EXTM3U\r\n#PLAYLIST:Downloaded\r\n#EXTINF:261,"));
    // The first stored mapping turns /Users/alex into /home/alex.
    EXPECT_TRUE(readFileBytes(out).contains("\r\n/home/alex/Music/iTunes/iTunes Music/"));
    // One --map replaces both stored mappings. With the target D:\Music, the song paths below come
    // out with backslashes throughout.
    r = runExporter(env, base + QStringList { u"--map"_s, u"/Users/alex/Music/iTunes/iTunes Music=D:\\Music"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(readFileBytes(out)),
        u"#EXTM3U\r\n#PLAYLIST:Downloaded\r\n#EXTINF:261,坂本龍一 - Energy Flow\r\n"
        "D:\\Music\\坂本龍一\\BTTB\\01 Energy Flow.m4a\r\n#EXTINF:59,The Garage Band - Untitled Demo\r\n"
        "D:\\Music\\The Garage Band\\Unknown Album\\00 Untitled Demo.m4a\r\n"_s);
    // Two songs were written and one was skipped for having no file; the count is told on standard
    // error.
    EXPECT_EQ(r.err, QByteArray("setlistry-export: \"Downloaded\": wrote 2 of 3 songs; skipped 1 without a file\n"));
    EXPECT_TRUE(r.out.isEmpty());

    // Every option at once writes what the exporter writes with the same options.
    const QStringList every = { u"--map"_s, u"/Users/alex/Music=/srv/music"_s, u"--map"_s,
        u"/Users/alex/Music/iTunes/iTunes Music/Nordlys/Vinter=/srv/winter"_s, u"--paths"_s, u"relative"_s,
        u"--playlist-dir"_s, u"/srv/music/lists"_s, u"--separator"_s, u"\\"_s, u"--unicode"_s, u"asis"_s, u"--eol"_s,
        u"lf"_s, u"--streams"_s, u"include"_s };
    const QString paths = env.path(u"Paths.m3u8"_s);
    r = runExporter(env,
        QStringList { u"--settings"_s, settings, u"--library"_s, sample, u"--playlist"_s, u"Paths"_s, u"--format"_s,
            u"m3u8"_s, u"--output"_s, paths }
            + every);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The same choices built in code; makeText() on the same playlist gives the text the exporter
    // must have written.
    PlayerPlaylistOptions options;
    options.mappings = { { u"/Users/alex/Music"_s, u"/srv/music"_s },
        { u"/Users/alex/Music/iTunes/iTunes Music/Nordlys/Vinter"_s, u"/srv/winter"_s } };
    options.pathForm = PlayerPlaylistOptions::PathForm::Relative;
    options.playlistDir = u"/srv/music/lists"_s;
    options.separator = PlayerPlaylistOptions::Separator::Backslash;
    options.normalization = PlayerPlaylistOptions::Normalization::AsIs;
    options.includeStreams = true;
    const XMLAccessor library(sample);
    const std::optional<Playlist> playlist = library.getPlaylist(u"Paths"_s);
    ASSERT_TRUE(playlist);
    PlayerPlaylistReport report;
    const QString expected = PlayerPlaylist::makeText(*playlist, options, &report);
    EXPECT_EQ(QString::fromUtf8(readFileBytes(paths)), expected);
    // The longer mapping won for the Vinter folder. Seen from /srv/music/lists, /srv/winter is two
    // levels up and then into winter, written with backslashes.
    EXPECT_TRUE(expected.contains(u"..\\..\\winter\\"_s)) << expected.toStdString();
    // The exporter's one line of standard error is the report's own summary.
    EXPECT_EQ(QString::fromUtf8(r.err), u"setlistry-export: "_s + report.summary() + u"\n"_s);
    // Something was skipped, so this run really exercises the skip report.
    EXPECT_GT(report.skippedOutsideMappings + report.skippedWithoutFile, 0);
}

TEST(Cli, PlayerPlaylistsOfAllTakeTheChosenFileTypeAndNothingSkippedPrintsNothing)
{
    CoreEnvironment env;
    const QString dir = env.path(u"all"_s);
    // --extension m3u with the m3u8 format: every file is named .m3u but written as an extended
    // playlist.
    Result r = runExporter(env,
        { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, dir, u"--extension"_s,
            u"m3u"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 11);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(file.endsWith(u".m3u"_s));
        EXPECT_TRUE(readFileBytes(dir + u'/' + file).startsWith("#EXTM3U\n#PLAYLIST:"));
    }
    // One line per playlist that left songs out, in library order.
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("setlistry-export: \"Library\": wrote ")) << r.err.toStdString();
    // Tango Night left no song out, so it has no line.
    EXPECT_FALSE(r.err.contains("Tango Night"));

    r = runExporter(env,
        { u"--library"_s, sample, u"--playlist"_s, u"Tango Night"_s, u"--format"_s, u"m3u8"_s, u"--output"_s,
            env.path(u"t.m3u8"_s) });
    EXPECT_EQ(r.status, 0);
    // A single export that skips nothing prints nothing at all.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

namespace {

// foldersLibrary() written into `env`; answers its path.
QString folderLibrary(CoreEnvironment &env)
{
    const QString library = env.path(u"folders.xml"_s);
    writeFileBytes(library, foldersLibrary());
    return library;
}

} // namespace

TEST(Cli, AllNestsFolderPlaylistsUnlessFlat)
{
    CoreEnvironment env;
    const QString library = folderLibrary(env);

    const struct
    {
        const char *what;
        QStringList extra;
        QStringList files; // relative to DIR, every file written
    } cases[] = {
        { "nested", {}, { u"Trips 2.m3u"_s, u"Trips/Inner/Road.m3u"_s } },
        { "flat", { u"--flat"_s }, { u"Inner.m3u"_s, u"Road.m3u"_s, u"Trips 2.m3u"_s, u"Trips.m3u"_s } },
    };
    // Nested: only Road, in Trips/Inner, and the plain Trips, numbered " 2" because the folder
    // Trips is at the same level. Flat: every entry, folders included, becomes a file at the top.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = env.path(QString::fromLatin1(c.what));
        const Result r = runExporter(env,
            QStringList { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir }
                + c.extra);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QStringList files;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir).relativeFilePath(it.next()));
        files.sort();
        EXPECT_EQ(files.join(u'|').toStdString(), c.files.join(u'|').toStdString());
    }
    // The nested file holds Road's song, and "Trips 2" is the plain playlist with Beta, not the
    // folder.
    EXPECT_TRUE(readFileBytes(env.path(u"nested/Trips/Inner/Road.m3u"_s)).contains("Alpha"));
    EXPECT_TRUE(readFileBytes(env.path(u"nested/Trips 2.m3u"_s)).contains("Beta"));
}

namespace {

// A library of one song and the playlist entries given, each "<dict>...</dict>" without its items; every
// playlist that is not a folder holds the song.
QByteArray libraryOf(const QList<QByteArray> &entries)
{
    // One track, Alpha by Ann, 61000 ms long, so each playlist writes its song with the time 1:01.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict>"
                     "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Alpha</string>"
                     "<key>Artist</key><string>Ann</string><key>Total Time</key><integer>61000</integer>"
                     "<key>Location</key><string>file:///music/Alpha.mp3</string></dict></dict>"
                     "<key>Playlists</key><array>";
    for (const QByteArray &entry : entries) {
        // A folder is recognised by the Folder key in its entry, and it gets an empty item list.
        const bool folder = entry.contains("<key>Folder</key>");
        xml += "<dict>" + entry + "<key>Playlist Items</key><array>"
            + (folder ? QByteArray() : QByteArray("<dict><key>Track ID</key><integer>1</integer></dict>"))
            + "</array></dict>";
    }
    return xml + "</array></dict></plist>";
}

// Without `parent` the folder sits at the top level.
QByteArray folderEntry(const QByteArray &name, const QByteArray &id, const QByteArray &parent = {})
{
    return "<key>Name</key><string>" + name + "</string><key>Playlist Persistent ID</key><string>" + id + "</string>"
        + (parent.isEmpty() ? QByteArray() : "<key>Parent Persistent ID</key><string>" + parent + "</string>")
        + "<key>Folder</key><true/>";
}

// A plain playlist; without `parent` it sits at the top level.
QByteArray playlistEntry(const QByteArray &name, const QByteArray &parent = {})
{
    return "<key>Name</key><string>" + name + "</string>"
        + (parent.isEmpty() ? QByteArray() : "<key>Parent Persistent ID</key><string>" + parent + "</string>");
}

} // namespace

TEST(Cli, AllNeverFollowsALinkAtAFolderLevel)
{
    CoreEnvironment env;
    // Folder A holds only folder B, which holds p; the second library lists B before A.
    const QList<QByteArray> nested { folderEntry("A", "FA"), folderEntry("B", "FB", "FA"), playlistEntry("p", "FB") };
    const QList<QByteArray> reordered { playlistEntry("p", "FB"), folderEntry("B", "FB", "FA"),
        folderEntry("A", "FA") };
    const struct
    {
        const char *what;
        QList<QByteArray> entries;
        QString format;
        QString file; // below DIR
    } cases[] = {
        { "m3u", nested, u"m3u"_s, u"A/B/p.m3u"_s },
        { "txt", nested, u"txt"_s, u"A/B/p.txt"_s },
        { "html", nested, u"html"_s, u"A/B/p/p.html"_s },
        { "subfolders first", reordered, u"m3u"_s, u"A/B/p.m3u"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        const QString library = env.path(name + u".xml"_s);
        writeFileBytes(library, libraryOf(c.entries));
        const QString outside = env.path(name + u" outside"_s);
        const QString dir = env.path(name + u" out"_s);
        ASSERT_TRUE(QDir().mkpath(outside) && QDir().mkpath(dir));
        // The top folder A's place in the output is taken by a link to a folder outside.
        ASSERT_TRUE(QFile::link(outside, dir + u"/A"_s));
        const Result r = runExporter(
            env, { u"--library"_s, library, u"--all"_s, u"--format"_s, c.format, u"--output-dir"_s, dir });
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // The link gave way to a real folder and p was written inside it, for playlist, text and
        // page-set formats, and also when the library lists the child before its parents.
        EXPECT_TRUE(QDir(outside).isEmpty()) << "written through the link";
        EXPECT_FALSE(QFileInfo(dir + u"/A"_s).isSymLink());
        EXPECT_TRUE(QFileInfo(dir + u'/' + c.file).isFile());
    }
}

TEST(Cli, AllGivesAFolderAndAFileNamesThatDoNotClash)
{
    CoreEnvironment env;
    const QString library = env.path(u"clash.xml"_s);
    // A folder named "Rock.m3u" takes the name the playlist Rock's file would have, and two
    // folders named Jan sit in different parents.
    writeFileBytes(library,
        libraryOf(
            { folderEntry("Rock.m3u", "F"), playlistEntry("Inner", "F"), playlistEntry("Rock"), playlistEntry("After"),
                folderEntry("2023", "A"), folderEntry("Jan", "AJ", "A"), playlistEntry("Week", "AJ"),
                folderEntry("2024", "B"), folderEntry("Jan", "BJ", "B"), playlistEntry("Week", "BJ") }));
    const QString dir = env.path(u"out"_s);
    const Result r
        = runExporter(env, { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Nothing said but the run's summary.
    EXPECT_TRUE(r.err.startsWith("setlistry-export: wrote 5 files") && r.err.count('\n') == 1) << r.err.toStdString();
    // Two folders of one name in different parents never clash, and neither takes the selector's " (2)".
    for (const QString &file :
        { u"Rock.m3u/Inner.m3u"_s, u"Rock 2.m3u"_s, u"After.m3u"_s, u"2023/Jan/Week.m3u"_s, u"2024/Jan/Week.m3u"_s }) {
        SCOPED_TRACE(file.toStdString());
        // Rock takes " 2" because its file name belongs to the folder, and the two Week files live
        // under their own Jan folders.
        EXPECT_TRUE(readFileBytes(dir + u'/' + file).contains("Alpha.mp3"));
    }
}

TEST(Cli, AllStopsABranchTooDeepForAPathEarlyInOneShortLine)
{
    CoreEnvironment env;
    // 3000 nested folders of at least nine bytes each, with separators, far more than a 4095-byte
    // path holds.
    constexpr int depth = 3000;
    QList<QByteArray> entries;
    // Each folder after the first names the one before it as its parent.
    for (int i = 0; i < depth; ++i) {
        const QByteArray n = QByteArray::number(i);
        entries.append(folderEntry("Folder " + n, "F" + n, i ? "F" + QByteArray::number(i - 1) : QByteArray()));
    }
    entries.append(playlistEntry("Deepest", "F" + QByteArray::number(depth - 1)));
    // Top sits at the top level, to show that the other branches are still written.
    entries.append(playlistEntry("Top"));
    const QString library = env.path(u"deep.xml"_s);
    writeFileBytes(library, libraryOf(entries));
    const QString dir = env.path(u"out"_s);

    const Result r
        = runExporter(env, { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir });
    // Status 1 for the branch that was not written, yet one short line: the branch is reported
    // once, at the folder where the path runs out, not for each folder or playlist below it.
    EXPECT_EQ(r.status, 1);
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << r.err.left(500).toStdString();
    EXPECT_TRUE(lines[0].startsWith("setlistry-export: \"Folder ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\" and what it holds were not written: the path would be longer than 4095 bytes"))
        << lines[0].toStdString();
    EXPECT_TRUE(QFileInfo(dir + u"/Top.m3u"_s).isFile()) << "the other branches are written";
}

TEST(Cli, AFifoAsTheLibraryIsRefusedAtOnce)
{
    CoreEnvironment env;
    const QString fifo = env.path(u"Library.xml"_s);
    // A named pipe in place of the library; opening one for reading waits for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    const Result r = runExporter(env, { u"--library"_s, fifo, u"--list"_s });
    // Well under the minute runExporter allows, so the exporter refused the pipe by its file type
    // instead of waiting on it.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(QString::fromUtf8(r.err),
        u"setlistry-export: cannot read the library "_s + fifo + u" (not a regular file)\n"_s);
}

TEST(Cli, WithNoFieldsStoredTheTextHasTheFirstChoiceOfFields)
{
    CoreEnvironment env;
    const QString library = env.path(u"one.xml"_s);
    writeFileBytes(library, libraryOf({ playlistEntry("Mix") }));
    const QString out = env.path(u"Mix.txt"_s);
    const QStringList arguments { u"--library"_s, library, u"--playlist"_s, u"Mix"_s, u"--format"_s, u"txt"_s,
        u"--output"_s, out };
    Result r = runExporter(env, arguments);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // With no FieldOrder anywhere, the fields are Name, Artist, a third field this song leaves
    // empty, and Time, separated by tabs.
    EXPECT_EQ(readFileBytes(out), QByteArray("Alpha\tAnn\t\t1:01\n"));
    // A stored list is used as it stands.
    r = runExporter(env, arguments + QStringList { u"--set"_s, uR"(FieldOrder=["Artist"])"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A stored list is used as given, here Artist alone.
    EXPECT_EQ(readFileBytes(out), QByteArray("Ann\n"));
}

// A playlist in a subfolder of DIR is in the same subfolder of --playlist-dir on the target: its relative paths
// start from there, as every player resolves them against the playlist's own folder.
TEST(Cli, RelativePathsOfAllStartFromEachPlaylistsOwnFolder)
{
    CoreEnvironment env;
    const QString library = env.path(u"folders.xml"_s);
    writeFileBytes(library, foldersLibrary());
    const QString dir = env.path(u"out"_s);
    const Result r = runExporter(env,
        { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, dir, u"--paths"_s,
            u"relative"_s, u"--playlist-dir"_s, u"/srv/lists/"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Road lies in Trips/Inner, so its folder on the target is /srv/lists/Trips/Inner: four levels
    // up reach /, then music/Alpha.mp3.
    EXPECT_EQ(readFileBytes(dir + u"/Trips/Inner/Road.m3u8"_s),
        QByteArray("#EXTM3U\n#PLAYLIST:Road\n#EXTINF:1,Alpha\n../../../../music/Alpha.mp3\n"));
    // Trips 2 is at the top, two levels below /, and the trailing '/' on --playlist-dir changes
    // nothing.
    EXPECT_EQ(readFileBytes(dir + u"/Trips 2.m3u8"_s),
        QByteArray("#EXTM3U\n#PLAYLIST:Trips\n#EXTINF:1,Beta #9\n../../music/Beta #9.mp3\n"));
}

// Each target writes what its program reads, whatever the user chose for the options it overrides.
TEST(Cli, TargetsWriteWhatTheirProgramReads)
{
    CoreEnvironment env;
    const QString library = env.path(u"folders.xml"_s);
    writeFileBytes(library, foldersLibrary());
    // Relative paths, backslashes and .m3u: the choices a target may override.
    const QStringList chosen = { u"--paths"_s, u"relative"_s, u"--separator"_s, u"\\"_s, u"--extension"_s, u"m3u"_s };
    const struct
    {
        const char *target;
        std::string files;
        QString file;
        QByteArray text;
    } cases[] = {
        // Flat, ".m3u", absolute with "/": what MPD's playlist_directory reads.
        { "mpd", "Inner.m3u|Road.m3u|Trips 2.m3u|Trips.m3u", u"Road.m3u"_s,
            "#EXTM3U\n#PLAYLIST:Road\n#EXTINF:1,Alpha\n/music/Alpha.mp3\n" },
        { "navidrome", "Trips 2.m3u8|Trips/Inner/Road.m3u8", u"Trips 2.m3u8"_s,
            "#EXTM3U\n#PLAYLIST:Trips\n#EXTINF:1,Beta #9\n/music/Beta #9.mp3\n" },
        // The user's relative paths stay; "#" makes a URL of the one path that holds it.
        { "vlc", "Trips 2.m3u8|Trips/Inner/Road.m3u8", u"Trips 2.m3u8"_s,
            "#EXTM3U\n#PLAYLIST:Trips\n#EXTINF:1,Beta #9\nfile:///music/Beta%20%239.mp3\n" },
        { "generic", "Trips 2.m3u|Trips/Inner/Road.m3u", u"Trips/Inner/Road.m3u"_s,
            "#EXTM3U\n#PLAYLIST:Road\n#EXTINF:1,Alpha\n..\\..\\..\\..\\music\\Alpha.mp3\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const QString dir = env.path(QString::fromLatin1(c.target));
        const Result r = runExporter(env,
            QStringList { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, dir,
                u"--target"_s, QString::fromLatin1(c.target), u"--playlist-dir"_s, u"/srv/lists"_s }
                + chosen);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // mpd writes flat, absolute .m3u files. navidrome nests and writes absolute paths with '/'
        // and .m3u8 despite the choices. generic keeps every choice.
        EXPECT_EQ(filesUnder(dir), c.files);
        EXPECT_EQ(readFileBytes(dir + u'/' + c.file), c.text);
    }
    const Result bad = runExporter(env,
        { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, env.path(u"x"_s),
            u"--target"_s, u"winamp"_s });
    EXPECT_EQ(bad.status, 2);
    // An unknown target is a usage error that lists the accepted names.
    EXPECT_EQ(
        bad.err, QByteArray("setlistry-export: --target must be generic, mpd, navidrome, jellyfin, kodi or vlc\n"));
}

TEST(Cli, FormatListsAndPageStylesAreChecked)
{
    CoreEnvironment env;
    const QString dir = env.path(u"out"_s);
    const struct
    {
        const char *what;
        QStringList arguments;
        const char *stderrHas;
    } cases[] = {
        { "list without --all",
            { u"--playlist"_s, u"Library"_s, u"--format"_s, u"html,m3u"_s, u"--output"_s, env.path(u"x.html"_s) },
            "only with --all" },
        { "unknown name in a list", { u"--all"_s, u"--format"_s, u"html,pdf"_s, u"--output-dir"_s, dir }, "--format" },
        { "empty name in a list", { u"--all"_s, u"--format"_s, u"html,"_s, u"--output-dir"_s, dir }, "--format" },
        { "bad page style",
            { u"--all"_s, u"--format"_s, u"html"_s, u"--page-style"_s, u"fancy"_s, u"--output-dir"_s, dir },
            "--page-style must be classic or modern" },
        { "dry run of one playlist",
            { u"--playlist"_s, u"Library"_s, u"--format"_s, u"m3u"_s, u"--output"_s, env.path(u"x.m3u"_s),
                u"--dry-run"_s },
            "--dry-run goes with --all" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runExporter(env, QStringList { u"--library"_s, sample } + c.arguments);
        // Every case is refused as usage.
        EXPECT_EQ(r.status, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
    }
    // None of the refused runs made the output folder.
    EXPECT_FALSE(QFileInfo::exists(dir));
}

// Modern pages with --all make a site: the index at the root follows the folders, every page links back to it
// and offers the playlist's other files, written beside its folder. Classic pages make no site.
TEST(Cli, AllWritesFormatsSideBySideAndAModernSite)
{
    CoreEnvironment env;
    const QString library = folderLibrary(env);
    const auto filesIn = [](const QString &dir) {
        QStringList files;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir).relativeFilePath(it.next()));
        files.sort();
        return files.join(u'|').toStdString();
    };

    const QString site = env.path(u"site"_s);
    // Three formats at once, sharing one field list.
    const Result r = runExporter(env,
        { u"--library"_s, library, u"--all"_s, u"--format"_s, u"html,txt,csv"_s, u"--page-style"_s, u"modern"_s,
            u"--set"_s, u"FieldOrder=[\"Name\",\"Time\"]"_s, u"--output-dir"_s, site });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The text and CSV files sit beside each playlist's page-set folder, and index.html only at
    // the root.
    EXPECT_EQ(filesIn(site),
        "Trips 2.csv|Trips 2.txt|Trips 2/Trips 2.html|Trips/Inner/Road.csv|Trips/Inner/Road.txt|"
        "Trips/Inner/Road/Road.html|index.html");
    // Each format with its own settings: the comma only for the CSV file.
    EXPECT_TRUE(readFileBytes(site + u"/Trips/Inner/Road.txt"_s).contains('\t'));
    // The CSV file uses the comma and starts straight with the song, with no header row.
    EXPECT_TRUE(readFileBytes(site + u"/Trips/Inner/Road.csv"_s).startsWith("Alpha,"));

    const QByteArray road = readFileBytes(site + u"/Trips/Inner/Road/Road.html"_s);
    // Road's page is three folders below the root, so its link back climbs three levels.
    EXPECT_TRUE(road.contains("<p class=\"site\"><a href=\"../../../index.html\">")) << road.toStdString();
    // The other formats are offered as download links, relative to the page's own folder.
    EXPECT_TRUE(road.contains("<a href=\"../Road.txt\" download>TXT</a> <a href=\"../Road.csv\" download>CSV</a>"))
        << road.toStdString();
    const QByteArray index = readFileBytes(site + u"/index.html"_s);
    EXPECT_TRUE(index.contains("<li class=\"folder\"><span>Trips</span>\n<ul>\n"
                               "<li class=\"folder\"><span>Inner</span>\n<ul>\n"
                               "<li><a href=\"Trips/Inner/Road/Road.html\">Road</a>"))
        << index.toStdString();
    // In the index the plain Trips shows as "Trips (2)", while its files are named "Trips 2".
    EXPECT_TRUE(index.contains("<li><a href=\"Trips 2/Trips 2.html\">Trips (2)</a>")) << index.toStdString();

    const QString classic = env.path(u"classic"_s);
    const Result c = runExporter(
        env, { u"--library"_s, library, u"--all"_s, u"--format"_s, u"html,m3u"_s, u"--output-dir"_s, classic });
    ASSERT_EQ(c.status, 0) << c.err.toStdString();
    // Classic pages make no index.html, only each playlist's files.
    EXPECT_EQ(filesIn(classic), "Trips 2.m3u|Trips 2/Trips 2.html|Trips/Inner/Road.m3u|Trips/Inner/Road/Road.html");
    // A classic page starts with the old HTML doctype.
    EXPECT_TRUE(readFileBytes(classic + u"/Trips/Inner/Road/Road.html"_s).startsWith("<!DOCTYPE HTML PUBLIC"));
}

TEST(Cli, CopyToIsCheckedAndTakesSeveralPlaylists)
{
    CoreEnvironment env;
    const QString dir = env.path(u"stick"_s);
    const struct
    {
        const char *what;
        QStringList arguments;
        int status;
        const char *stderrHas;
    } cases[] = {
        { "with --list", { u"--list"_s, u"--copy-to"_s, dir }, 2, "--copy-to goes with" },
        { "with --output-dir", { u"--all"_s, u"--copy-to"_s, dir, u"--output-dir"_s, dir }, 2, "--copy-to goes with" },
        { "with --format", { u"--all"_s, u"--copy-to"_s, dir, u"--format"_s, u"m3u"_s }, 2, "--copy-to goes with" },
        { "nothing chosen", { u"--copy-to"_s, dir }, 2, "exactly one of" },
        { "all and one", { u"--all"_s, u"--playlist"_s, u"90s"_s, u"--copy-to"_s, dir }, 2, "exactly one of" },
        { "layout alone", { u"--all"_s, u"--keep-layout"_s, u"--output-dir"_s, dir }, 2, "--keep-layout goes with" },
        { "dry run", { u"--all"_s, u"--copy-to"_s, dir, u"--dry-run"_s }, 2, "--dry-run goes with" },
        { "unknown playlist", { u"--playlist"_s, u"90s"_s, u"--playlist"_s, u"nope"_s, u"--copy-to"_s, dir }, 1,
            "no playlist named \"nope\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = runExporter(env, QStringList { u"--library"_s, sample } + c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
    }
    // None of the refused runs wrote a playlist into the copy folder.
    EXPECT_FALSE(QFileInfo::exists(dir + u"/90s.m3u8"_s));

    // Names and persistent IDs together; the sample's files are not on this machine, so every song is left out.
    const Result r = runExporter(env,
        { u"--library"_s, sample, u"--playlist"_s, u"90s"_s, u"--playlist-id"_s, u"00009A0B00000004"_s, u"--copy-to"_s,
            dir });
    // A name and a persistent ID together choose two playlists; the written files show the ID
    // picked Tango Night.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("copied 0 files (0.0 MB), 0 already there, removed 0\n")) << r.err.toStdString();
    // The copy folder holds the hidden .setlistry-copy.json beside one m3u8 per chosen playlist.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
        QStringList({ u".setlistry-copy.json"_s, u"90s.m3u8"_s, u"Tango Night.m3u8"_s }));
}

namespace {

// Every file below `dir` with its bytes; the manifest as the entries it lists, without how each file was
// stamped on the disk (inode and time differ from one folder to another).
std::map<QString, QByteArray> treeOf(const QString &dir)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        QByteArray bytes = readFileBytes(path);
        // Only the manifest is rewritten for comparison; every other file is compared byte for
        // byte.
        if (name == u".setlistry-manifest.json"_s) {
            QJsonArray entries = QJsonDocument::fromJson(bytes).object().value(u"entries"_s).toArray();
            for (QJsonValueRef entry : entries) {
                QJsonObject object = entry.toObject();
                for (const QString &stamp : { u"inode"_s, u"mtimeNs"_s, u"size"_s })
                    object.remove(stamp);
                // Written back through the reference, so the array holds each entry without its
                // stamps.
                entry = object;
            }
            // The entries array alone is kept, so the manifest's other top-level fields are not
            // compared.
            bytes = QJsonDocument(entries).toJson();
        }
        files.emplace(name, bytes);
    }
    return files;
}

} // namespace

// A run killed at a random moment, then run again, leaves the same files and the same manifest as one clean
// run: nothing half-written under a real name, nothing the manifest lost or lists wrongly.
TEST(Cli, AllKilledPartWayConvergesWhenRunAgain)
{
    CoreEnvironment env;
    const QString library = env.path(u"big.xml"_s);
    // A generated library of 2000 tracks and 30 playlists makes a run long enough to be killed
    // part-way.
    QProcess generator;
    generator.start(u"python3"_s,
        { QStringLiteral(SETLISTRY_LIBRARY_GENERATOR), u"--tracks"_s, u"2000"_s, u"--playlists"_s, u"30"_s, u"--out"_s,
            library });
    ASSERT_TRUE(generator.waitForFinished(60000) && generator.exitCode() == 0);
    const auto arguments = [&](const QString &dir) {
        // m3u and paged HTML together, 200 songs per page, so a kill can land among playlist
        // files, pages and folders.
        return QStringList { u"--library"_s, library, u"--all"_s, u"--format"_s, u"m3u,html"_s, u"--output-dir"_s, dir,
            u"--set"_s, u"HTMLMaxSongsPerFile=200"_s };
    };
    QElapsedTimer timer;
    timer.start();
    const Result clean = runExporter(env, arguments(env.path(u"clean"_s)));
    ASSERT_EQ(clean.status, 0) << clean.err.toStdString();
    // The clean run's time, at least 50 ms, is the bound for the random kill delays.
    const qint64 cleanMs = std::max<qint64>(timer.elapsed(), 50);
    const auto expected = treeOf(env.path(u"clean"_s));

    // The same environment runExporter builds, made here because these runs are killed rather than
    // waited for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, env.home());
    environment.insert(u"XDG_CONFIG_HOME"_s, env.path(u"config"_s));
    for (int round = 0; round < 4; ++round) {
        const QString dir = env.path(u"killed"_s + QString::number(round));
        // The first round is killed into an empty folder, the others into one a previous kill left behind.
        const int kills = round == 0 ? 1 : 2;
        for (int kill = 0; kill < kills; ++kill) {
            // A delay anywhere within the clean run's duration, so the kill can land at any stage
            // of the export.
            const qint64 delay = QRandomGenerator::global()->bounded(cleanMs);
            SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(SETLISTRY_EXPORT_BINARY), arguments(dir));
            ASSERT_TRUE(process.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(delay));
            // kill() sends SIGKILL on Unix, so the exporter gets no chance to clean up.
            process.kill();
            process.waitForFinished();
        }
        const Result again = runExporter(env, arguments(dir));
        ASSERT_EQ(again.status, 0) << again.err.toStdString();
        // The rerun must leave exactly the clean run's files and manifest entries.
        EXPECT_TRUE(treeOf(dir) == expected) << "round " << round;
    }
}

// --dry-run tells what --all would write and changes nothing: no folder is made for a first run, and a folder
// that is up to date stays exactly as it was, its manifest included.
TEST(Cli, DryRunChangesNothing)
{
    CoreEnvironment env;
    const QString dir = env.path(u"all"_s);
    const QStringList all { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"m3u"_s, u"--output-dir"_s, dir };
    Result r = runExporter(env, all + QStringList { u"--dry-run"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A dry run into a folder that does not exist leaves it uncreated.
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_TRUE(r.err.contains("setlistry-export: would write Road Trip.m3u\n")) << r.err.toStdString();
    // Without the manifest of an earlier run, all 11 playlists would be written.
    EXPECT_TRUE(r.err.contains("setlistry-export: would write 11 files (")
        && r.err.endsWith(" bytes), 0 unchanged, would rename 0, would remove 0\n"))
        << r.err.toStdString();

    // A real run first, then each file's inode and modification time are recorded.
    ASSERT_EQ(runExporter(env, all).status, 0);
    const auto stamped = [&] {
        std::map<QString, std::pair<ino_t, qint64>> files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            struct stat st
            {
            };
            ::stat(QFile::encodeName(it.next()).constData(), &st);
            // Keyed by path; the time in nanoseconds, so that even a rewrite within the same
            // second would show.
            files[it.filePath()] = { st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec };
        }
        return files;
    };
    const auto before = stamped();
    r = runExporter(env, all + QStringList { u"--dry-run"_s });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // After a real run, everything is counted as unchanged.
    EXPECT_EQ(r.err, "setlistry-export: would write 0 files (0 bytes), 11 unchanged, would rename 0, would remove 0\n");
    // Not one file was replaced or touched, the manifest included.
    EXPECT_TRUE(stamped() == before);
}

// The report names each playlist by its own persistent ID, also where two share a name and the first of them
// was not written (a file of the user's in its place).
TEST(Cli, TheReportNamesEachPlaylistByItsOwnId)
{
    CoreEnvironment env;
    const QString dir = env.path(u"all"_s);
    const QString report = env.path(u"report.json"_s);
    QDir().mkpath(env.path(u"music"_s));
    const QStringList all { u"--library"_s, sample, u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, dir,
        u"--music-dir"_s, env.path(u"music"_s), u"--report"_s, report };
    // A first full run, then the user's own file is put in place of the first Downloaded's output.
    ASSERT_EQ(runExporter(env, all).status, 0);
    writeFileBytes(dir + u"/Downloaded.m3u8"_s, "#EXTM3U\nmine.mp3\n");
    const Result r = runExporter(env, all);
    // The run leaves the user's file alone and reports this, which ends it with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("left alone")) << r.err.toStdString();
    QStringList downloaded;
    for (const QJsonValue &playlist :
        QJsonDocument::fromJson(readFileBytes(report)).object().value(u"playlists"_s).toArray()) {
        if (playlist[u"name"_s] == u"Downloaded"_s)
            downloaded.append(playlist[u"persistentId"_s].toString());
    }
    // The report lists only one Downloaded, the second one, under its own ID.
    EXPECT_EQ(downloaded, QStringList { u"00009A0B00000007"_s });

    // One playlist chosen by its name: the library's first of that name.
    const Result one = runExporter(env,
        { u"--library"_s, sample, u"--playlist"_s, u"Downloaded"_s, u"--format"_s, u"m3u8"_s, u"--output"_s,
            env.path(u"one.m3u8"_s), u"--music-dir"_s, env.path(u"music"_s), u"--report"_s, report });
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    // Chosen by name, it is the first of the two, with its own persistent ID.
    EXPECT_EQ(QJsonDocument::fromJson(readFileBytes(report))[u"playlists"_s][0][u"persistentId"_s].toString(),
        u"00009A0B00000003"_s);
}
