// The sample library's playlists copied with --copy-to onto a FAT32 image: every entry of every playlist plays in
// mpv from the image's files, a second run copies nothing and changes no file, and one playlist fewer removes its
// files alone.
//
// The image is mounted through a loop device where the kernel allows it. Where it does not (no vfat module in
// a container), the copy goes into a folder that after each run is written onto a fresh image with mtools and
// read back from it: the names, sizes and modification times the next run sees are then the ones FAT kept.
#include "core/library/XMLAccessor.h"
#include "support/AudioFiles.h"
#include "support/ExporterHome.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString libraryMusic = u"/Users/alex/Music/iTunes/iTunes Music"_s;

struct Ran
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Ran run(const QString &program, const QStringList &arguments, const QString &home = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TZ"_s, u"UTC"_s); // FAT keeps local times; mtools and the test agree on one
    environment.insert(u"MTOOLS_SKIP_CHECK"_s, u"1"_s);
    if (!home.isEmpty())
        setExporterHome(environment, home);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(300000)) << program.toStdString();
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

QString tool(const char *name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    // mkfs.vfat and mount live in an sbin folder that a user's PATH may leave out.
    return !found.isEmpty() ? found
                            : QStandardPaths::findExecutable(QString::fromLatin1(name), { u"/usr/sbin"_s, u"/sbin"_s });
}

// Every file of the sample's library under `music`, as the library's music folder maps there: a second of
// silence with the song's tags, modified at an odd second and a fraction, which FAT cannot keep.
void buildMusic(const QString &music)
{
    const XMLAccessor library(sampleLibraryPath());
    QSet<QString> seen;
    qint64 second = 1700000001;
    library.forEachPlaylist([&](const Playlist &playlist) {
        for (const SongPtr &song : playlist.getSongs()) {
            const QString &location = song->getLocation();
            if (!location.startsWith(libraryMusic + u'/') || seen.contains(location))
                continue;
            seen.insert(location);
            const QString path = music + location.mid(libraryMusic.size());
            ASSERT_TRUE(writeAudio(path, 1.0, { song->getName(), song->getArtist(), song->getAlbum() }))
                << path.toStdString();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime::fromMSecsSinceEpoch((second += 10) * 1000 + 700, Qt::UTC),
                QFileDevice::FileModificationTime);
        }
    });
}

// The device: a mounted image, or a folder that goes through an image after each run.
class FatDevice
{
public:
    explicit FatDevice(const QString &root)
        : m_image(root + u"/fat.img"_s)
        , m_dir(root + u"/device"_s)
    {
        QDir().mkpath(m_dir);
        makeImage();
        m_mounted = run(tool("mount"), { u"-o"_s, u"loop"_s, m_image, m_dir }).status == 0;
    }
    ~FatDevice()
    {
        if (m_mounted)
            run(tool("umount"), { m_dir });
    }
    QString dir() const { return m_dir; }
    const char *how() const { return m_mounted ? "a loop-mounted image" : "an image written with mtools"; }

    // After a run: the folder onto a fresh image and back, so that it holds what FAT kept.
    void settle()
    {
        if (m_mounted) {
            ::sync();
            return;
        }
        makeImage();
        QStringList copy { u"-s"_s, u"-m"_s, u"-Q"_s, u"-i"_s, m_image };
        for (const QFileInfo &entry : QDir(m_dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            copy.append(entry.absoluteFilePath());
        copy.append(u"::/"_s);
        const Ran in = run(tool("mcopy"), copy);
        ASSERT_EQ(in.status, 0) << in.err.toStdString();
        const QString back = m_dir + u".back"_s;
        QDir(back).removeRecursively();
        QDir().mkpath(back);
        const Ran out = run(tool("mcopy"), { u"-s"_s, u"-m"_s, u"-n"_s, u"-i"_s, m_image, u"::/*"_s, back + u'/' });
        ASSERT_EQ(out.status, 0) << out.err.toStdString();
        // Every name came back as it was written: none was refused, shortened or merged with another.
        EXPECT_EQ(files(back).keys(), files(m_dir).keys());
        QDir(m_dir).removeRecursively();
        ASSERT_TRUE(QDir().rename(back, m_dir));
    }

    // Every file below the device with its modification time.
    static QMap<QString, qint64> files(const QString &dir)
    {
        QMap<QString, qint64> found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(QDir(dir).relativeFilePath(path), it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        return found;
    }

private:
    void makeImage()
    {
        QFile::remove(m_image);
        ASSERT_EQ(run(tool("truncate"), { u"-s"_s, u"48M"_s, m_image }).status, 0);
        const Ran made = run(tool("mkfs.vfat"), { u"-F"_s, u"32"_s, m_image });
        ASSERT_EQ(made.status, 0) << made.err.toStdString();
    }

    QString m_image;
    QString m_dir;
    bool m_mounted = false;
};

// The entries of a player playlist, and its name.
struct Written
{
    QString name;
    QStringList entries;
};

QHash<QString, Written> playlistsIn(const QString &dir)
{
    QHash<QString, Written> playlists;
    for (const QString &file : QDir(dir).entryList({ u"*.m3u8"_s }, QDir::Files)) {
        Written written;
        for (const QString &line :
            QString::fromUtf8(readFileBytes(dir + u'/' + file)).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("#PLAYLIST:"_L1))
                written.name = line.mid(10);
            else if (!line.startsWith(u'#'))
                written.entries.append(line);
        }
        playlists.insert(file, written);
    }
    return playlists;
}

// How many entries of `playlistFile` mpv started playing.
qsizetype playedBy(const QString &playlistFile)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(u"mpv"_s),
        { u"--no-config"_s, u"--ao=null"_s, u"--ao-null-untimed"_s, u"--vo=null"_s, u"--no-video"_s, u"--ytdl=no"_s,
            u"--load-scripts=no"_s, u"--input-terminal=no"_s, u"--really-quiet"_s,
            u"--msg-level=all=error,term-msg=info"_s, u"--term-playing-msg=PLAYING:${path}"_s,
            u"--playlist="_s + playlistFile });
    EXPECT_TRUE(process.waitForFinished(120000)) << "mpv did not finish";
    return QString::fromUtf8(process.readAll()).count("PLAYING:"_L1);
}

TEST(CopyToFat, SamplePlaylistsPlayFromTheImageAndStayInStep)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for the loop device or a clean image";
    for (const char *program : { "ffmpeg", "mkfs.vfat", "mcopy", "mpv", "truncate" }) {
        if (tool(program).isEmpty())
            GTEST_SKIP() << program << " is missing: install it (scripts/install-deps.sh test) to run this test";
    }
    QTemporaryDir temp;
    const QString music = temp.filePath(u"music"_s);
    buildMusic(music);
    FatDevice device(temp.path());
    std::printf("copying onto %s\n", device.how());
    RecordProperty("fat", device.how());
    const QStringList common { u"--library"_s, sampleLibraryPath(), u"--map"_s, libraryMusic + u'=' + music,
        u"--copy-to"_s, device.dir() };
    const auto copy = [&](const QStringList &choice) {
        const Ran ran = run(QStringLiteral(SETLISTRY_EXPORT_BINARY), common + choice, temp.path());
        EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
        device.settle();
        return QString::fromUtf8(ran.err);
    };

    const QString first = copy({ u"--all"_s });
    EXPECT_TRUE(first.contains(u"without a file"_s)) << first.toStdString();
    const QHash<QString, Written> playlists = playlistsIn(device.dir());
    ASSERT_GE(playlists.size(), 5);
    qsizetype entries = 0;
    for (auto it = playlists.cbegin(); it != playlists.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        for (const QString &entry : it->entries)
            EXPECT_TRUE(QFileInfo(device.dir() + u'/' + entry).isFile()) << entry.toStdString();
        if (!it->entries.isEmpty()) {
            EXPECT_EQ(playedBy(device.dir() + u'/' + it.key()), it->entries.size());
        }
        entries += it->entries.size();
    }
    EXPECT_GE(entries, 20);

    // Nothing changed: nothing copied, no file touched.
    QMap<QString, qint64> before = FatDevice::files(device.dir());
    before.remove(u".setlistry-copy.json"_s);
    const QString second = copy({ u"--all"_s });
    EXPECT_TRUE(second.contains(u"copied 0 files (0.0 MB), "_s)) << second.toStdString();
    QMap<QString, qint64> after = FatDevice::files(device.dir());
    after.remove(u".setlistry-copy.json"_s);
    EXPECT_EQ(after, before);

    // One playlist fewer: the one with a song of its own, chosen by the names and IDs of the rest.
    const QJsonArray listed = QJsonDocument::fromJson(
        run(QStringLiteral(SETLISTRY_EXPORT_BINARY), { u"--library"_s, sampleLibraryPath(), u"--list"_s, u"--json"_s })
            .out)
                                  .array();
    QString droppedFile;
    QSet<QString> ownFiles;
    for (auto it = playlists.cbegin(); it != playlists.cend() && droppedFile.isEmpty(); ++it) {
        QSet<QString> others;
        for (auto other = playlists.cbegin(); other != playlists.cend(); ++other) {
            if (other != it)
                others.unite(QSet<QString>(other->entries.begin(), other->entries.end()));
        }
        const QSet<QString> mine = QSet<QString>(it->entries.begin(), it->entries.end()).subtract(others);
        const bool unique = std::count_if(listed.begin(), listed.end(), [&](const QJsonValue &v) {
            return v[u"name"_s].toString() == it->name;
        }) == 1;
        if (!mine.isEmpty() && mine.size() < it->entries.size() && unique) {
            droppedFile = it.key();
            ownFiles = mine;
        }
    }
    ASSERT_FALSE(droppedFile.isEmpty());
    QStringList rest;
    for (const QJsonValue &entry : listed) {
        if (!entry[u"builtIn"_s].toBool() && !entry[u"folder"_s].toBool()
            && entry[u"name"_s].toString() != playlists.value(droppedFile).name)
            rest << u"--playlist-id"_s << entry[u"persistentId"_s].toString();
    }
    const QString third = copy(rest);
    EXPECT_TRUE(third.contains(u"copied 0 files"_s)) << third.toStdString();
    QMap<QString, qint64> expected = before;
    expected.remove(droppedFile);
    for (const QString &file : ownFiles)
        expected.remove(file);
    QMap<QString, qint64> left = FatDevice::files(device.dir());
    left.remove(u".setlistry-copy.json"_s);
    EXPECT_EQ(left, expected);
}

} // namespace
