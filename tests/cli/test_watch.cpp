// setlistry-export --all --watch as the service runs it: one run per settled change of the library, a
// replacement by rename included; a half-written library said in one line and then tried again; idle without
// using the processor; and a clean end on SIGINT or SIGTERM, also while a change waits to settle.
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray watching = "setlistry-export: watching ";
// The summary line that ends every run, the first one included.
const QByteArray exportedAgain = "setlistry-export: wrote ";
const QByteArray cannotRead = "setlistry-export: cannot read the library ";

// The exporter watching a copy of the sample library, its settings and home inside a temporary folder.
class Watch
{
public:
    explicit Watch(int settleMs)
    {
        QDir().mkpath(m_dir.filePath(u"music"_s));
        QFile::copy(sampleLibraryPath(), library());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_dir.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(SETLISTRY_EXPORT_BINARY),
            { u"--all"_s, u"--library"_s, library(), u"--output-dir"_s, output(), u"--format"_s, u"m3u"_s, u"--watch"_s,
                u"--settle"_s, QString::number(settleMs) });
        m_process.waitForStarted();
    }
    ~Watch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString library() const { return m_dir.filePath(u"music/iTunes Music Library.xml"_s); }
    QString output() const { return m_dir.filePath(u"out"_s); }
    QProcess &process() { return m_process; }

    // How often `line` has been printed on stderr once it was `count` times, or after ten seconds.
    qsizetype waitFor(const QByteArray &line, qsizetype count)
    {
        QDeadlineTimer deadline(10000);
        while (m_err.count(line) < count && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(50);
            m_err += m_process.readAllStandardError();
        }
        m_err += m_process.readAllStandardError();
        return m_err.count(line);
    }
    // The same, after the exporter has had `ms` more to print anything it would.
    qsizetype after(int ms, const QByteArray &line)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            m_process.waitForReadyRead(20);
            m_err += m_process.readAllStandardError();
        }
        return m_err.count(line);
    }
    std::string err() const { return m_err.toStdString(); }

    // Replaces the library as the Music app and rsync do: a new file written beside it, renamed over it.
    void replaceByRename(const QByteArray &bytes)
    {
        const QString temporary = m_dir.filePath(u"music/.library.tmp"_s);
        writeFileBytes(temporary, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(library()).constData()), 0);
    }

    // Whether the process ended with status 0 within two seconds of `signal`.
    bool endsCleanlyOn(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        return m_process.waitForFinished(2000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_err;
};

// The processor time the process `pid` has used, in clock ticks.
long long cpuTicks(qint64 pid)
{
    const QByteArray stat = readFileBytes(u"/proc/%1/stat"_s.arg(pid));
    // The fields after the command name, which is in parentheses and may hold spaces: utime and stime are the
    // 12th and 13th of them.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

} // namespace

TEST(Watch, ExportsAgainOncePerChangeAndOutlivesAHalfWrittenLibrary)
{
    constexpr int settle = 200;
    Watch watch(settle);
    ASSERT_EQ(watch.waitFor(watching, 1), 1) << watch.err();
    EXPECT_TRUE(QFile::exists(watch.output() + u"/Road Trip.m3u"_s));

    // Waiting, it sleeps.
    const long long before = cpuTicks(watch.process().processId());
    QThread::sleep(1);
    EXPECT_LE(cpuTicks(watch.process().processId()) - before, 5);

    // A playlist renamed in a library that replaces the old one by a rename: one run, which writes it.
    const QByteArray good = readFileBytes(watch.library());
    QByteArray renamed = good;
    renamed.replace("<string>Road Trip</string>", "<string>Road Trip Again</string>");
    ASSERT_NE(renamed, good);
    watch.replaceByRename(renamed);
    EXPECT_EQ(watch.waitFor(exportedAgain, 2), 2) << watch.err();
    EXPECT_EQ(watch.after(4 * settle, exportedAgain), 2) << watch.err();
    EXPECT_TRUE(QFile::exists(watch.output() + u"/Road Trip Again.m3u"_s));

    // Cut off half-way, in place: the reader's one line, and the watch goes on.
    writeFileBytes(watch.library(), good.left(good.size() / 2));
    EXPECT_EQ(watch.waitFor(cannotRead, 1), 1) << watch.err();
    EXPECT_EQ(watch.after(4 * settle, cannotRead), 1) << watch.err();
    EXPECT_EQ(watch.process().state(), QProcess::Running);
    EXPECT_EQ(watch.after(0, exportedAgain), 2) << watch.err();

    // Whole again: a run again, into the file the watch moved to.
    writeFileBytes(watch.library(), good);
    EXPECT_EQ(watch.waitFor(exportedAgain, 3), 3) << watch.err();

    EXPECT_TRUE(watch.endsCleanlyOn(SIGTERM)) << watch.err();
}

TEST(Watch, EndsCleanlyOnASignalWhileAChangeSettles)
{
    for (const int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        Watch watch(60000);
        ASSERT_EQ(watch.waitFor(watching, 1), 1) << watch.err();
        QFile file(watch.library());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n");
        file.close();
        watch.after(300, exportedAgain);
        EXPECT_TRUE(watch.endsCleanlyOn(signal)) << watch.err();
        // The first run's summary only: the change settling never ran.
        EXPECT_EQ(watch.after(0, exportedAgain), 1) << watch.err();
    }
}

TEST(Watch, OnlyWithAll)
{
    const QString library = sampleLibraryPath();
    const QTemporaryDir dir;
    const QString unused = dir.filePath(u"unused"_s);
    const QList<QStringList> cases {
        { u"--playlist"_s, u"90s"_s, u"--output"_s, unused, u"--watch"_s },
        { u"--list"_s, u"--watch"_s },
        { u"--all"_s, u"--output-dir"_s, unused, u"--settle"_s, u"100"_s },
        { u"--all"_s, u"--output-dir"_s, unused, u"--watch"_s, u"--settle"_s, u"soon"_s },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess process;
        process.start(QStringLiteral(SETLISTRY_EXPORT_BINARY), QStringList { u"--library"_s, library } + arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 2) << process.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(unused));
    }
}
