// VLC reads a plain path in a playlist as a URL: "#" starts a fragment, so "03 Track #9.m4a" opens as "03 Track ".
// A playlist written for VLC must open the file; the same playlist written for any player shows the fault, so
// the test can tell.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The "#" is what a player that reads the path as a URL would cut the name at.
const QString fileName = u"03 Track #9.m4a"_s;

// A minimal library: one track whose location is a file URL with "%20" and "%23" escapes, and one
// playlist "Mix" that refers to it by track ID. The exporter's --map moves that folder onto the
// temporary music folder.
QByteArray library()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict>"
           "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Track #9</string>"
           "<key>Total Time</key><integer>200</integer><key>Location</key>"
           "<string>file:///Users/alex/Music/03%20Track%20%239.m4a</string></dict></dict>"
           "<key>Playlists</key><array><dict><key>Name</key><string>Mix</string><key>Playlist Items</key><array>"
           "<dict><key>Track ID</key><integer>1</integer></dict></array></dict></array></dict></plist>";
}

// Readable by everyone: VLC refuses to run as root, so a root test runs it as nobody.
void openToAll(const QString &path, bool folder)
{
    // Owner read and write, read for group and others. Folders also get execute for everyone, so
    // an unprivileged player can enter them.
    QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
            | (folder ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther : QFile::Permissions()));
}

// What VLC logged playing `playlist` to the end, with no output device.
QString vlcLog(const QString &playlist, const QString &home)
{
    // Dummy interface and outputs, exit after playing, and -vv so that the "successfully opened"
    // line appears in the log.
    QStringList command = { QStandardPaths::findExecutable(u"cvlc"_s), u"-I"_s, u"dummy"_s, u"--play-and-exit"_s,
        u"--aout=dummy"_s, u"--vout=dummy"_s, u"--no-video"_s, u"-vv"_s, playlist };
    // As root, the first entry in the list becomes a setpriv option, so setpriv is started with
    // the whole list, cvlc's path included. Otherwise takeFirst removes cvlc's path to use it as
    // the program.
    if (geteuid() == 0)
        command = QStringList { u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s } + command;
    QProcess vlc;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    vlc.setProcessEnvironment(environment);
    // Merged channels, so readAll returns the log lines whichever stream they go to.
    vlc.setProcessChannelMode(QProcess::MergedChannels);
    vlc.start(geteuid() == 0 ? QStandardPaths::findExecutable(u"setpriv"_s) : command.takeFirst(), command);
    // A timeout counts as a failure, but the test goes on and the log so far is still returned.
    EXPECT_TRUE(vlc.waitForFinished(60000)) << "cvlc did not finish";
    return QString::fromUtf8(vlc.readAll());
}

TEST(PlayerPlaylistVlc, TheVlcTargetOpensAFileWhoseNameHoldsAHash)
{
    // A missing tool fails the test instead of skipping it.
    for (const char *tool : { "cvlc", "ffmpeg" })
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: install it (scripts/install-deps.sh test) to run this test";
    QTemporaryDir dir(u"/tmp/setlistry-vlc-XXXXXX"_s);
    ASSERT_TRUE(dir.isValid());
    openToAll(dir.path(), true);
    const QString music = dir.filePath(u"Music"_s);
    ASSERT_TRUE(QDir().mkpath(music));
    openToAll(music, true);
    const QString song = music + u'/' + fileName;
    QProcess ffmpeg;
    // Generates 0.2 seconds of silent mono audio at 8 kHz, encoded as AAC, so that a real playable
    // file with "#" in its name exists.
    ffmpeg.start(QStandardPaths::findExecutable(u"ffmpeg"_s),
        { u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"anullsrc=r=8000:cl=mono"_s, u"-t"_s, u"0.2"_s,
            u"-c:a"_s, u"aac"_s, song });
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    openToAll(song, false);
    const QString libraryFile = dir.filePath(u"library.xml"_s);
    writeFileBytes(libraryFile, library());

    const struct
    {
        const char *target;
        bool opens;
    } cases[] = { { "vlc", true }, { "generic", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const QString playlist = dir.filePath(QString::fromLatin1(c.target) + u".m3u8"_s);
        QProcess exporter;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_CONFIG_HOME point into the temporary folder, so the exporter starts with no
        // stored settings and only the given flags count.
        environment.insert(u"HOME"_s, dir.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        exporter.setProcessEnvironment(environment);
        exporter.start(QStringLiteral(SETLISTRY_EXPORT_BINARY),
            { u"--library"_s, libraryFile, u"--playlist"_s, u"Mix"_s, u"--format"_s, u"m3u8"_s, u"--output"_s, playlist,
                u"--target"_s, QString::fromLatin1(c.target), u"--map"_s, u"/Users/alex/Music="_s + music });
        ASSERT_TRUE(exporter.waitForFinished(60000));
        ASSERT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
        openToAll(playlist, false);
        const QString log = vlcLog(playlist, dir.path());
        // The player logs the name it opened in escaped form. A generic playlist writes the plain
        // path, so the name is cut at "#" and this line never appears.
        const bool opened = log.contains(u"/03%20Track%20%239.m4a' successfully opened"_s);
        EXPECT_EQ(opened, c.opens) << log.toStdString();
    }
}

} // namespace
