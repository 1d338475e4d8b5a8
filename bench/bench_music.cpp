// Times the music folders' two costs against baselines in the same run:
//  1. indexing a tree of tiny tagged files from cold, against a temporary MPD's own database update of the same
//     tree (goal: at most 1.5 times MPD's time); both must count the same songs;
//  2. with the index warm, the player playlist of a playlist resolved against it (the index brought up to date,
//     the finder made, every song looked for, the file written), against the same export with a plain mapping,
//     written the same way (goal: 1.5 times). Both sides start from the playlist already in memory: reading the
//     library is the same work whichever way the songs are found, and leaving it out of both keeps the ratio the
//     strict one, the finder's whole cost against the export's alone.
//
//     Beside them, the least any check of the files costs: every folder listed and every file's status asked.
//
//  3. the same two exports as the user meets them: `setlistry-export --playlist ... --format m3u8` on a library of
//     the M songs, with `--music-dir` (the index warm) against the same command with a `--map` rule, each the
//     whole program (its start, the library read, the index, the export), the best of R runs of each in turns.
//
//     bench_music [--files N] [--songs M] [--repeat R] [--warm-only 1] [--keep DIR]
//
// --warm-only skips the comparison with MPD (the index is still made once, untimed); --keep makes the tree in
// DIR and keeps it, and a later run with the same DIR uses it as it is (the same N is then the caller's care).
//
// The tree (N files, default 20000) is made fast: ffmpeg writes one second of silence once, and each file is a
// copy of it retagged with TagLib. The playlist (M songs, default 50000) holds every file's song under the
// library's old layout, so that each is found by its tags, and the rest songs of no file, which go down the
// whole ladder.

#include "BenchSupport.h"
#include "core/export/PlayerPlaylist.h"
#include "core/flow/MusicFolders.h"
#include "core/music/MusicIndex.h"
#include "support/ExporterHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <ftw.h>
#include <sys/resource.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

using namespace Qt::StringLiterals;

namespace {

QString artistOf(int i)
{
    return u"Artist %1"_s.arg(i / 200);
}
QString albumOf(int i)
{
    return u"Album %1"_s.arg(i / 20);
}
QString titleOf(int i)
{
    return u"Song number %1"_s.arg(i);
}
int trackOf(int i)
{
    return i % 20 + 1;
}

bool makeTree(const QString &root, int files)
{
    const QString first = root + u"/template.mp3"_s;
    QDir().mkpath(root);
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable(u"ffmpeg"_s),
        { u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"anullsrc=r=8000:cl=mono"_s, u"-t"_s, u"1"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"8k"_s, first });
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return false;
    for (int i = 0; i < files; ++i) {
        // A tagger's layout: album artist, album, "disc-track title".
        const QString path = root + u"/music/"_s + artistOf(i) + u'/' + albumOf(i) + u"/1-"_s
            + QString::number(trackOf(i)) + u' ' + titleOf(i) + u".mp3"_s;
        QDir().mkpath(QFileInfo(path).path());
        if (!QFile::copy(first, path))
            return false;
        TagLib::FileRef ref(QFile::encodeName(path).constData());
        ref.tag()->setTitle(TagLib::String(titleOf(i).toStdString(), TagLib::String::UTF8));
        ref.tag()->setArtist(TagLib::String(artistOf(i).toStdString(), TagLib::String::UTF8));
        ref.tag()->setAlbum(TagLib::String(albumOf(i).toStdString(), TagLib::String::UTF8));
        ref.tag()->setTrack(unsigned(trackOf(i)));
        TagLib::PropertyMap properties = ref.file()->properties();
        properties.replace("DISCNUMBER", TagLib::StringList("1"));
        ref.file()->setProperties(properties);
        if (!ref.save())
            return false;
    }
    QFile::remove(first);
    return true;
}

// How long a fresh MPD takes to build its database of `music`, and how many songs it found.
std::pair<double, qsizetype> mpdUpdate(const QString &music)
{
    QTemporaryDir dir(u"/tmp/setlistry-bench-mpd-XXXXXX"_s);
    const QString socket = dir.filePath(u"socket"_s);
    const QString config = dir.filePath(u"mpd.conf"_s);
    QDir().mkpath(dir.filePath(u"lists"_s));
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write((u"music_directory \"%1\"\nplaylist_directory \"%2\"\ndb_file \"%3\"\nlog_file \"%4\"\n"
                "bind_to_address \"%5\"\nzeroconf_enabled \"no\"\nauto_update \"no\"\n"
                "audio_output {\n    type \"null\"\n    name \"null\"\n}\n"_s)
                   .arg(music, dir.filePath(u"lists"_s), dir.filePath(u"database"_s), dir.filePath(u"log"_s), socket)
                   .toUtf8());
    file.close();
    QProcess mpd;
    mpd.start(QStandardPaths::findExecutable(u"mpd"_s), { u"--no-daemon"_s, config });
    mpd.waitForStarted(10000);
    for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
        QThread::msleep(50);
    const auto mpc = [&socket](const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"MPD_HOST"_s, socket);
        process.setProcessEnvironment(environment);
        process.start(QStandardPaths::findExecutable(u"mpc"_s), arguments);
        process.waitForFinished(600000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    QElapsedTimer timer;
    timer.start();
    mpc({ u"-q"_s, u"update"_s, u"--wait"_s });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    qsizetype songs = 0;
    for (const QString &line : mpc({ u"stats"_s }).split(u'\n')) {
        if (line.startsWith("Songs:"_L1))
            songs = line.sliced(6).trimmed().toLongLong();
    }
    mpd.terminate();
    mpd.waitForFinished(10000);
    return { seconds, songs };
}

const QString oldMusic = u"/Users/alex/Music/iTunes/iTunes Music"_s;

// Song `i` of the playlist, with the number of files in the tree.
Song::Values songOf(int i, int files)
{
    Song::Values v;
    v.name = titleOf(i);
    v.artist = artistOf(i);
    v.album = albumOf(i);
    v.trackNumber = trackOf(i);
    v.discNumber = 1;
    v.time = i < files ? 1 : 200;
    v.location = oldMusic + u'/' + artistOf(i) + u'/' + albumOf(i) + u'/'
        + QString::number(trackOf(i)).rightJustified(2, u'0') + u' ' + titleOf(i) + u".m4a"_s;
    v.trackId = 1000 + 2 * i;
    return v;
}

Playlist playlistOf(int files, int songs)
{
    SongList list;
    list.reserve(songs);
    for (int i = 0; i < songs; ++i)
        list.append(std::make_shared<const Song>(songOf(i, files)));
    return Playlist(u"Library"_s, list);
}

// The same songs as a library file, laid out as iTunes writes one, with one playlist of them all. The names are
// plain ASCII: only the spaces of a location need escaping.
bool writeLibrary(const QString &path, int files, int songs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<dict>\n"
                     "\t<key>Major Version</key><integer>1</integer>\n"
                     "\t<key>Minor Version</key><integer>1</integer>\n"
                     "\t<key>Tracks</key>\n\t<dict>\n";
    for (int i = 0; i < songs; ++i) {
        const Song::Values v = songOf(i, files);
        const QByteArray id = QByteArray::number(v.trackId);
        xml += "\t\t<key>" + id + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + id
            + "</integer>\n\t\t\t<key>Name</key><string>" + v.name.toUtf8()
            + "</string>\n\t\t\t<key>Artist</key><string>" + v.artist.toUtf8()
            + "</string>\n\t\t\t<key>Album</key><string>" + v.album.toUtf8()
            + "</string>\n\t\t\t<key>Kind</key><string>AAC audio file</string>\n"
              "\t\t\t<key>Total Time</key><integer>"
            + QByteArray::number(v.time * 1000 + 400) + "</integer>\n\t\t\t<key>Disc Number</key><integer>"
            + QByteArray::number(v.discNumber) + "</integer>\n\t\t\t<key>Track Number</key><integer>"
            + QByteArray::number(v.trackNumber) + "</integer>\n\t\t\t<key>Location</key><string>file://localhost"
            + v.location.toUtf8().replace(" ", "%20") + "</string>\n\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
           "\t\t\t<key>Name</key><string>Songs</string>\n"
           "\t\t\t<key>Playlist ID</key><integer>1</integer>\n"
           "\t\t\t<key>Playlist Persistent ID</key><string>0123456789ABCDEF</string>\n"
           "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    for (int i = 0; i < songs; ++i)
        xml += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + QByteArray::number(1000 + 2 * i)
            + "</integer>\n\t\t\t\t</dict>\n";
    xml += "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

// The processor time the children of this process that have ended took, user and system.
double childrenCpu()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct CommandTime
{
    double wall = -1; // negative when the command failed
    double cpu = 0; // on every processor, user and system
};

// One run of the command-line exporter with `arguments`, its settings and cache under `home`: how long the
// whole program took, and how much processor time.
CommandTime exportCommand(const QString &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    setExporterHome(environment, home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpu();
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(SETLISTRY_EXPORT_BINARY), arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return { double(timer.nsecsElapsed()) / 1e9, childrenCpu() - cpuBefore };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = 20000;
    int songs = 50000;
    int repeat = 5;
    bool warmOnly = false;
    QString kept;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--files"_L1)
            files = args[i + 1].toInt();
        else if (args[i] == "--songs"_L1)
            songs = args[i + 1].toInt();
        else if (args[i] == "--repeat"_L1)
            repeat = args[i + 1].toInt();
        else if (args[i] == "--warm-only"_L1)
            warmOnly = args[i + 1].toInt() != 0;
        else if (args[i] == "--keep"_L1)
            kept = args[i + 1];
    }
    QTemporaryDir temporary;
    const QDir work(kept.isEmpty() ? temporary.path() : kept);
    std::printf("making a tree of %d tagged files...\n", files);
    if (!QFileInfo::exists(work.filePath(u"music"_s)) && !makeTree(work.path(), files)) {
        std::fprintf(stderr, "bench_music: cannot make the tree (ffmpeg and TagLib needed)\n");
        return 1;
    }
    const QString music = work.filePath(u"music"_s);
    const QString database = work.filePath(u"cache/index.sqlite"_s);

    // 1. Cold indexing against MPD, in turns.
    std::vector<double> ours;
    std::vector<double> theirs;
    qsizetype indexed = 0;
    qsizetype mpdSongs = 0;
    for (int r = 0; r < (warmOnly ? 1 : qMax(1, repeat / 2)); ++r) {
        QFile::remove(database);
        QFile::remove(database + u"-wal"_s);
        QFile::remove(database + u"-shm"_s);
        QElapsedTimer timer;
        timer.start();
        MusicIndex index(database);
        index.update({ music });
        ours.push_back(double(timer.nsecsElapsed()) / 1e9);
        indexed = index.counts().audio;
        if (warmOnly)
            break;
        const auto [seconds, found] = mpdUpdate(music);
        theirs.push_back(seconds);
        mpdSongs = found;
    }
    if (warmOnly) {
        std::printf("index of %d files made: %lld songs\n", files, static_cast<long long>(indexed));
    } else {
        std::printf("cold index of %d files: %lld songs, MPD %lld\n", files, static_cast<long long>(indexed),
            static_cast<long long>(mpdSongs));
        if (indexed != mpdSongs)
            std::printf("  the counts differ: the ratio below compares unlike work\n");
        const double cold = BenchSupport::median(ours);
        const double mpd = BenchSupport::median(theirs);
        std::printf("  %-40s %9.3f s\n  %-40s %9.3f s\n  ratio %.2f x MPD (goal at most 1.5)\n",
            "setlistry index (cold)", cold, "MPD update (cold)", mpd, cold / mpd);
    }

    // 2. Warm: the export resolved against the index against the same export with a plain mapping.
    const Playlist playlist = playlistOf(files, songs);
    PlayerPlaylistOptions mapped;
    mapped.mappings = { { u"/Users/alex/Music/iTunes/iTunes Music"_s, music } };
    PlayerPlaylistOptions plain; // no rule: the finder looks for every song
    const QString output = work.filePath(u"out.m3u8"_s);
    qsizetype foundSongs = 0;
    const std::vector<double> medians = BenchSupport::medianTimesInTurn(repeat,
        { [&] { PlayerPlaylist::savePlayerPlaylistTo(output, playlist, mapped, nullptr); },
            [&] {
                // Without a report, as the plain side: a report keeps every song's finding.
                const MusicFolders::Prepared prepared = MusicFolders::prepareFinder({ music }, plain, {}, database);
                PlayerPlaylist::savePlayerPlaylistTo(output, playlist, plain, nullptr, prepared.finder.get());
            } });
    // Where the warm side's time goes, from one more run of its steps apart.
    QElapsedTimer step;
    step.start();
    {
        MusicIndex index(database);
        index.update({ music });
    }
    const double freshness = double(step.nsecsElapsed()) / 1e9;
    step.restart();
    auto prepared
        = std::make_unique<MusicFolders::Prepared>(MusicFolders::prepareFinder({ music }, plain, {}, database));
    const double finder = double(step.nsecsElapsed()) / 1e9 - freshness;
    step.restart();
    PlayerPlaylist::savePlayerPlaylistTo(output, playlist, plain, nullptr, prepared->finder.get());
    const double lookups = double(step.nsecsElapsed()) / 1e9;
    step.restart();
    prepared.reset();
    const double release = double(step.nsecsElapsed()) / 1e9;
    // Once more with a report, untimed, for how many songs were found.
    {
        const MusicFolders::Prepared counted = MusicFolders::prepareFinder({ music }, plain, {}, database);
        PlayerPlaylistReport report;
        PlayerPlaylist::savePlayerPlaylistTo(output, playlist, plain, &report, counted.finder.get());
        foundSongs = report.written;
    }
    std::printf("player playlist of %d songs written to a file, the playlist already in memory on both sides "
                "(the library read left out of both: the same for each; %lld found in the index)\n",
        songs, static_cast<long long>(foundSongs));
    std::printf("  %-40s %9.4f s\n  %-40s %9.4f s\n  ratio %.2f x the plain mapping (goal at most 1.5)\n",
        "plain mapping", medians[0], "resolved against the warm index", medians[1], medians[1] / medians[0]);
    std::printf("  of which: index checked %.4f s, finder's tables %.4f s, songs looked up and written %.4f s, "
                "finder let go %.4f s\n",
        freshness, finder, lookups, release);
    // The floor of the check: any look at each file's size and time lists every folder and asks for every file's
    // status, as nftw does here with nothing else to do.
    std::vector<double> floors;
    for (int r = 0; r < repeat; ++r) {
        QElapsedTimer walk;
        walk.start();
        nftw(
            QFile::encodeName(music).constData(), [](const char *, const struct stat *, int, FTW *) { return 0; }, 64,
            FTW_PHYS);
        floors.push_back(double(walk.nsecsElapsed()) / 1e9);
    }
    const double floor = BenchSupport::median(floors);
    std::printf("  every file's status alone (nftw over the tree) %.4f s = %.2f x the plain mapping\n", floor,
        floor / medians[0]);

    // 3. The whole command, as the user runs it.
    const QString library = work.filePath(u"library.xml"_s);
    if (!writeLibrary(library, files, songs)) {
        std::fprintf(stderr, "bench_music: cannot write the library\n");
        return 1;
    }
    const QString home = work.filePath(u"home"_s);
    const QStringList common { u"--library"_s, library, u"--playlist"_s, u"Songs"_s, u"--format"_s, u"m3u8"_s,
        u"--output"_s, output };
    const QStringList withMap = common + QStringList { u"--map"_s, oldMusic + u'=' + music };
    const QStringList withMusicDir = common + QStringList { u"--music-dir"_s, music };
    // Once untimed: the index in the command's own cache made and warm.
    if (exportCommand(home, withMusicDir).wall < 0 || exportCommand(home, withMap).wall < 0) {
        std::fprintf(stderr, "bench_music: setlistry-export failed\n");
        return 1;
    }
    std::vector<double> mapTimes;
    std::vector<double> musicDirTimes;
    std::vector<double> mapCpu;
    std::vector<double> musicDirCpu;
    for (int r = 0; r < repeat; ++r) {
        const CommandTime withRule = exportCommand(home, withMap);
        const CommandTime withFolder = exportCommand(home, withMusicDir);
        mapTimes.push_back(withRule.wall);
        musicDirTimes.push_back(withFolder.wall);
        mapCpu.push_back(withRule.cpu);
        musicDirCpu.push_back(withFolder.cpu);
    }
    const double commandMap = BenchSupport::best(mapTimes);
    const double commandMusicDir = BenchSupport::best(musicDirTimes);
    std::printf(
        "setlistry-export --playlist of %d songs --format m3u8, the whole program, best of %d\n", songs, repeat);
    std::printf("  %-40s %9.4f s\n  %-40s %9.4f s\n  ratio %.2f x the --map rule (goal at most 1.5)\n",
        "with a --map rule", commandMap, "with --music-dir (warm index)", commandMusicDir,
        commandMusicDir / commandMap);
    // On two processors the time follows the work: what each side asks of the processors, its median.
    std::printf("  processor time (user and system, median): %.4f s with the rule, %.4f s with the folder: %.2f x\n",
        BenchSupport::median(mapCpu), BenchSupport::median(musicDirCpu),
        BenchSupport::median(musicDirCpu) / BenchSupport::median(mapCpu));
    std::printf("goal at most 1.5 x: in-process %.2f x, whole command %.2f x\n", medians[1] / medians[0],
        commandMusicDir / commandMap);
    return 0;
}
