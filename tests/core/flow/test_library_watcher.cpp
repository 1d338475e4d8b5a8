// The library watcher: one call per settled burst, whether the file is written in place, replaced by a rename
// (and then written again), or deleted and written anew; nothing for other files in its folder.
#include "core/flow/LibraryWatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto settle = 300ms;

class LibraryWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app.emplace(m_argc, m_argv);
        ASSERT_TRUE(m_dir.isValid());
        write(library(), "<plist>first</plist>");
        m_watcher.setSettleTime(settle);
        m_watcher.setOnChanged([this] { ++m_calls; });
        m_watcher.setFile(library());
    }

    QString library() const { return m_dir.filePath(u"Library.xml"_s); }

    static void write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::Truncate)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Writes `bytes` beside the library and renames it over the library, as the Music app and rsync do.
    void replaceByRename(const QByteArray &bytes)
    {
        const QString temporary = m_dir.filePath(u".Library.xml.tmp"_s);
        write(temporary, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(library()).constData()), 0);
    }

    static void runEvents(std::chrono::milliseconds time)
    {
        QDeadlineTimer deadline(time);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The calls made once `expected` have come (or a generous time has passed) and the watcher then stayed
    // quiet for a few settle times: a second call for the same burst shows up here.
    int callsAfterSettling(int expected)
    {
        QDeadlineTimer deadline(10s);
        while (m_calls < expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        runEvents(3 * settle);
        return m_calls;
    }

    int m_argc = 1;
    char m_name[8] = "test";
    char *m_argv[2] = { m_name, nullptr };
    std::optional<QCoreApplication> m_app;
    QTemporaryDir m_dir;
    LibraryWatcher m_watcher;
    int m_calls = 0;
};

TEST_F(LibraryWatcherTest, OneCallForABurstOfWritesLongerThanTheSettleTime)
{
    // Ten writes over more than the settle time: each starts the wait again, so the burst gives one call.
    for (int i = 0; i < 10; ++i) {
        write(library(), "<more/>", QIODevice::Append);
        runEvents(settle / 6);
    }
    EXPECT_EQ(callsAfterSettling(1), 1);
}

TEST_F(LibraryWatcherTest, OtherFilesInTheFolderAreNoChange)
{
    write(m_dir.filePath(u"iTunes Library.itl"_s), "binary");
    QFile::rename(m_dir.filePath(u"iTunes Library.itl"_s), m_dir.filePath(u"Temp File"_s));
    QFile::remove(m_dir.filePath(u"Temp File"_s));
    EXPECT_EQ(callsAfterSettling(0), 0);
}

TEST_F(LibraryWatcherTest, ARenameOverTheFileIsOneChangeAndTheNewFileIsWatched)
{
    replaceByRename("<plist>second</plist>");
    EXPECT_EQ(callsAfterSettling(1), 1);
    // Written in place, the new file changes no entry of the folder: only a watch on the file itself sees it.
    write(library(), "<more/>", QIODevice::Append);
    EXPECT_EQ(callsAfterSettling(2), 2);
    // Again while a reader still holds the old file open: that file lives on, and so does the watch on it,
    // which must still move to the new one.
    QFile reader(library());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    replaceByRename("<plist>third</plist>");
    EXPECT_EQ(callsAfterSettling(3), 3);
    write(library(), "<more/>", QIODevice::Append);
    EXPECT_EQ(callsAfterSettling(4), 4);
}

TEST_F(LibraryWatcherTest, AFileDeletedIsNoCallUntilItIsBack)
{
    ASSERT_TRUE(QFile::remove(library()));
    EXPECT_EQ(callsAfterSettling(0), 0);
    write(library(), "<plist>back</plist>");
    EXPECT_EQ(callsAfterSettling(1), 1);
    write(library(), "<more/>", QIODevice::Append);
    EXPECT_EQ(callsAfterSettling(2), 2);
}

TEST_F(LibraryWatcherTest, NothingBeforeTheFileWasSetAndNothingAfterItWasCleared)
{
    write(library(), "<plist>before</plist>");
    m_watcher.setFile(library()); // the write above is what the file was when watching began
    EXPECT_EQ(callsAfterSettling(0), 0);
    write(library(), "<more/>", QIODevice::Append);
    m_watcher.setFile(QString());
    write(library(), "<more/>", QIODevice::Append);
    EXPECT_EQ(callsAfterSettling(0), 0);
    EXPECT_TRUE(m_watcher.file().isEmpty());
}

} // namespace
