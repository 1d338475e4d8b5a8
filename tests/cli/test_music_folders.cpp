// The sample library's songs, moved into a music tree laid out as a tagger would (artist, album, "disc-track
// title"), some re-encoded, some named in NFD, one left out, one with a decoy 30 seconds longer and one present
// twice: every playlist exported with the music folder and no mapping rule writes every present song with its
// own file and no other, reports the missing and the ambiguous one, and each written entry plays in mpv and
// loads in MPD.
#include "core/library/XMLAccessor.h"
#include "core/music/MusicText.h"
#include "support/AudioFiles.h"
#include "support/ExporterHome.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What must become of a library location.
struct Expected
{
    QString rung; // "found" for any rung that finds the file
    // The path the report must give for a song the export finds; left empty for the "none" and
    // "ambiguous" cases, whose written value must be null.
    QString written;
};

// Turns a tag into a single path component: each slash becomes a dash so a tag cannot add a folder
// level, and an empty tag becomes "Unknown". For example, "A/B" gives "A-B".
QString safe(QString name)
{
    name.replace(u'/', u'-');
    return name.isEmpty() ? u"Unknown"_s : name;
}

// Builds the tree under `root` and answers what each location of the sample must give.
QHash<QString, Expected> buildTree(const QString &root)
{
    // Collects each distinct local location once, in playlist order. Empty locations and ones
    // containing "://" are skipped because they have no file to lay out; the report must give them
    // the rungs "nofile" and "stream".
    const XMLAccessor accessor(sampleLibraryPath());
    QList<SongPtr> songs;
    QSet<QString> seen;
    accessor.forEachPlaylist([&](const Playlist &playlist) {
        for (const SongPtr &song : playlist.getSongs()) {
            const QString &location = song->getLocation();
            if (location.isEmpty() || location.contains("://"_L1) || seen.contains(location))
                continue;
            seen.insert(location);
            songs.append(song);
        }
    });
    QHash<QString, Expected> expected;
    // The index k chooses each song's case: k % 3 == 1 is re-encoded as mp3, k % 4 == 2 gets an
    // NFD name, k == 3 is left out, k == 0 gets a decoy and k == 5 gets a second copy. For
    // example, k = 5 is neither re-encoded nor NFD.
    for (qsizetype k = 0; k < songs.size(); ++k) {
        const Song &song = *songs[k];
        // Every third re-encoded into another type.
        const QString extension = k % 3 == 1 ? u"mp3"_s : MusicText::extensionKey(song.getLocation());
        // Gives artist/album/"disc-track title.ext" with the track padded to two digits. For
        // example, disc 1, track 7 "Song" as mp3 gives "Artist/Album/1-07 Song.mp3".
        QString relative = safe(song.getArtist()) + u'/' + safe(song.getAlbum()) + u'/'
            + u"%1-%2 %3.%4"_s.arg(song.getDiscNumber())
                  .arg(song.getTrackNumber(), 2, 10, QChar(u'0'))
                  .arg(safe(song.getName()), extension);
        // Only names with composed characters change here. The report must then give this
        // decomposed form byte for byte.
        if (k % 4 == 2)
            relative = relative.normalized(QString::NormalizationForm_D);
        const AudioTagsToWrite tags { song.getName(), song.getArtist(), song.getAlbum(), QString(),
            song.getDiscNumber(), song.getTrackNumber() };
        const double seconds = song.getTimeMs() / 1000.0;
        // No file is written for this song, so it must be reported as "none". It is the one behind
        // the "1 not found" the run must print.
        if (k == 3) {
            expected.insert(song.getLocation(), { u"none"_s, QString() });
            continue;
        }
        EXPECT_TRUE(writeAudio(root + u'/' + relative, seconds, tags)) << relative.toStdString();
        // The decoy has the same relative path and tags under Decoys but is 30 seconds longer. The
        // song must still be found at its own path, so the length is what tells the two apart.
        if (k == 0) {
            EXPECT_TRUE(writeAudio(root + u"/Decoys/"_s + relative, seconds + 30, tags));
        }
        // An identical copy with the same tags and the same length lies under Copies, next to the
        // file already written above. Neither file can be preferred, so the report must call the
        // song "ambiguous" with two candidates.
        if (k == 5) {
            EXPECT_TRUE(writeAudio(root + u"/Copies/"_s + relative, seconds, tags));
            expected.insert(song.getLocation(), { u"ambiguous"_s, QString() });
            continue;
        }
        expected.insert(song.getLocation(), { u"found"_s, root + u'/' + relative });
    }
    return expected;
}

struct Exported
{
    int status = -1;
    QByteArray err;
};

// Runs the exporter with its home folder set and waits up to two minutes. Only the exit code and
// stderr are kept, because the checks read stderr and the report file.
Exported exportAll(const QString &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    setExporterHome(environment, home);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SETLISTRY_EXPORT_BINARY), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return { process.exitCode(), process.readAllStandardError() };
}

// The entries of a player playlist file, in order.
QStringList entriesOf(const QString &file)
{
    QStringList entries;
    for (const QString &line : QString::fromUtf8(readFileBytes(file)).split(u'\n', Qt::SkipEmptyParts)) {
        // Any line starting with '#' is a directive rather than an entry. Empty lines were already
        // dropped by the split.
        if (!line.startsWith(u'#'))
            entries.append(line);
    }
    return entries;
}

// The files mpv started playing from `playlistFile`, in order.
QStringList playedBy(const QString &playlistFile)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // mpv uses null audio and video outputs, and untimed output so a playlist does not play in
    // real time. It loads no config or scripts and prints only errors plus one "PLAYING:" line
    // with the path for each entry it starts.
    process.start(QStandardPaths::findExecutable(u"mpv"_s),
        { u"--no-config"_s, u"--ao=null"_s, u"--ao-null-untimed"_s, u"--vo=null"_s, u"--no-video"_s, u"--ytdl=no"_s,
            u"--load-scripts=no"_s, u"--input-terminal=no"_s, u"--really-quiet"_s,
            u"--msg-level=all=error,term-msg=info"_s, u"--term-playing-msg=PLAYING:${path}"_s,
            u"--playlist="_s + playlistFile });
    EXPECT_TRUE(process.waitForFinished(120000)) << "mpv did not finish";
    QStringList played;
    // sliced(8) drops the eight characters of "PLAYING:" and keeps the path exactly as mpv printed
    // it.
    for (const QString &line : QString::fromUtf8(process.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("PLAYING:"_L1))
            played.append(line.sliced(8));
    }
    return played;
}

// An MPD of its own over `musicDir` and `playlistDir`, on a local socket, for the object's lifetime.
class Server
{
public:
    Server(const QString &musicDir, const QString &playlistDir)
    {
        m_socket = m_dir.filePath(u"socket"_s);
        const QString config = m_dir.filePath(u"mpd.conf"_s);
        // The config points MPD at the two folders with a database and log in the temporary
        // folder. It uses a null output, turns off automatic updates and binds to the socket path.
        writeFileBytes(config,
            (u"music_directory \"%1\"\nplaylist_directory \"%2\"\ndb_file \"%3\"\nlog_file \"%4\"\n"
             "bind_to_address \"%5\"\nzeroconf_enabled \"no\"\nauto_update \"no\"\n"
             "audio_output {\n    type \"null\"\n    name \"null\"\n}\n"_s)
                .arg(musicDir, playlistDir, m_dir.filePath(u"database"_s), m_dir.filePath(u"log"_s), m_socket)
                .toUtf8());
        m_process.start(QStandardPaths::findExecutable(u"mpd"_s), { u"--no-daemon"_s, config });
        m_process.waitForStarted(10000);
        // Waits up to 200 × 50 ms = 10 s for the socket to appear, and stops early if mpd has
        // already exited.
        for (int i = 0; i < 200 && !QFileInfo::exists(m_socket) && m_process.state() != QProcess::NotRunning; ++i)
            QThread::msleep(50);
    }
    ~Server()
    {
        m_process.terminate();
        // Gives mpd 10 seconds to exit after terminate before killing it.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // Both are needed: the socket file could exist after the process has died.
    bool isRunning() const { return QFileInfo::exists(m_socket) && m_process.state() == QProcess::Running; }
    QStringList mpc(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // MPD_HOST set to the socket path makes mpc talk to this server rather than a default one.
        environment.insert(u"MPD_HOST"_s, m_socket);
        process.setProcessEnvironment(environment);
        process.start(QStandardPaths::findExecutable(u"mpc"_s), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << QString::fromUtf8(process.readAllStandardError()).toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir { u"/tmp/setlistry-mpd-XXXXXX"_s }; // a local socket's name has a small limit
    QString m_socket;
    QProcess m_process;
};

TEST(MusicFolders, EveryPresentSongFoundByItsOwnFileAndPlayed)
{
    for (const char *program : { "ffmpeg", "mpv", "mpd", "mpc" })
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            << program << " is missing: install it (scripts/install-deps.sh test) to run this test";
    QTemporaryDir temp;
    // The root's name holds a space and a non-ASCII letter, so every written path must keep both
    // intact.
    const QString root = temp.filePath(u"Server Müsic"_s);
    const QHash<QString, Expected> expected = buildTree(root);
    const QString out = temp.filePath(u"lists"_s);
    const QString report = temp.filePath(u"report.json"_s);
    const Exported run = exportAll(temp.path(),
        { u"--library"_s, sampleLibraryPath(), u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, out,
            u"--music-dir"_s, root, u"--report"_s, report });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // At least one song must have been matched by its tags, and exactly one reported as not found.
    EXPECT_TRUE(run.err.contains("by tags")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("1 not found")) << run.err.toStdString();

    // The report: every song as expected, none written wrong.
    const QJsonArray playlists
        = QJsonDocument::fromJson(readFileBytes(report)).object().value(u"playlists"_s).toArray();
    ASSERT_FALSE(playlists.isEmpty());
    int found = 0;
    QSet<QString> rungs;
    for (const QJsonValue &playlist : playlists) {
        SCOPED_TRACE(playlist[u"name"_s].toString().toStdString());
        EXPECT_TRUE(playlist[u"persistentId"_s].isString());
        for (const QJsonValue &song : playlist[u"songs"_s].toArray()) {
            const QString location = song[u"location"_s].toString();
            const QString rung = song[u"rung"_s].toString();
            SCOPED_TRACE(location.toStdString());
            if (location.isEmpty()) {
                EXPECT_EQ(rung, u"nofile"_s);
                continue;
            }
            if (location.contains("://"_L1)) {
                EXPECT_EQ(rung, u"stream"_s);
                continue;
            }
            // Every local location in the report must be one that buildTree laid out.
            ASSERT_TRUE(expected.contains(location));
            const Expected &want = expected[location];
            if (want.rung == "found"_L1) {
                EXPECT_EQ(song[u"written"_s].toString(), want.written); // byte for byte, NFD names included
                rungs.insert(rung);
                ++found;
            } else {
                EXPECT_EQ(rung, want.rung);
                EXPECT_TRUE(song[u"written"_s].isNull());
            }
            if (rung == "ambiguous"_L1) {
                EXPECT_EQ(song[u"candidates"_s].toArray().size(), 2);
            }
        }
    }
    // The sample must yield at least 40 found songs, and at least one of them must have been found
    // by tags.
    EXPECT_GE(found, 40);
    EXPECT_TRUE(rungs.contains(u"tags"_s));

    // Every written entry plays in mpv.
    QStringList written;
    QDirIterator files(out, { u"*.m3u8"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        SCOPED_TRACE(file.toStdString());
        const QStringList entries = entriesOf(file);
        // mpv must start every entry and nothing else, in file order, so the two lists must be
        // equal.
        EXPECT_EQ(playedBy(file), entries);
        written += entries;
    }
    ASSERT_FALSE(written.isEmpty());

    // The same export for MPD writes what an MPD over the tree loads, every entry, from its playlist folder.
    const QString serverLists = temp.filePath(u"server lists"_s);
    const Exported forMpd = exportAll(temp.path(),
        { u"--library"_s, sampleLibraryPath(), u"--all"_s, u"--format"_s, u"m3u8"_s, u"--output-dir"_s, serverLists,
            u"--music-dir"_s, root, u"--target"_s, u"mpd"_s });
    ASSERT_EQ(forMpd.status, 0) << forMpd.err.toStdString();
    QList<std::pair<QString, QStringList>> loads;
    QStringList writtenForMpd;
    // The mpd target writes .m3u files whose entries are absolute paths under the root. They are
    // cut down to root-relative paths to compare with what MPD reports.
    for (const QFileInfo &file : QDir(serverLists).entryInfoList({ u"*.m3u"_s }, QDir::Files)) {
        QStringList underRoot;
        for (const QString &entry : entriesOf(file.filePath())) {
            EXPECT_TRUE(entry.startsWith(root + u'/')) << entry.toStdString();
            underRoot.append(entry.sliced(root.size() + 1));
            writtenForMpd.append(entry);
        }
        loads.append({ file.completeBaseName(), underRoot });
    }
    std::sort(written.begin(), written.end());
    std::sort(writtenForMpd.begin(), writtenForMpd.end());
    // Compared after sorting: both exports must write the same set of entries, whichever files
    // hold them.
    EXPECT_EQ(writtenForMpd, written);
    ASSERT_FALSE(loads.isEmpty());
    Server server(root, serverLists);
    ASSERT_TRUE(server.isRunning());
    // --wait makes the database hold the whole tree before any playlist is loaded.
    server.mpc({ u"-q"_s, u"update"_s, u"--wait"_s });
    for (const auto &[name, entries] : loads) {
        SCOPED_TRACE(name.toStdString());
        // The queue is cleared before each load so that it holds only this playlist's entries.
        server.mpc({ u"-q"_s, u"clear"_s });
        server.mpc({ u"-q"_s, u"load"_s, name });
        // With "%file%" mpc prints each queued path relative to the music folder, in queue order.
        EXPECT_EQ(server.mpc({ u"playlist"_s, u"-f"_s, u"%file%"_s }), entries);
    }
}

} // namespace
