#include "core/platform/FileManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Stamp
{
    ino_t inode = 0;
    timespec mtime {};
};

Stamp stampOf(const QString &path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return { st.st_ino, st.st_mtim };
}

bool sameStamp(const Stamp &a, const Stamp &b)
{
    return a.inode == b.inode && a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

int s_syncs = 0;
int countingSync(int)
{
    ++s_syncs;
    return 0;
}

} // namespace

// A write of the bytes already there leaves the file as it was (a watching server sees nothing), in one piece
// or streamed; any other write replaces it with exactly the new bytes, the part that repeated the old file
// included.
TEST(IdenticalWrites, KeepTheFileOnlyWhenEveryByteIsTheSame)
{
    const QByteArray old = "#EXTM3U\nfirst.mp3\nsecond.mp3\n";
    const struct
    {
        const char *name;
        QList<QByteArray> pieces; // empty: one writeToFileAtomically() of `whole`
        QByteArray whole;
        bool kept;
    } cases[] = {
        { "same bytes at once", {}, old, true },
        { "same bytes streamed", { "#EXTM3U\n", "first.mp3\n", "second.mp3\n" }, {}, true },
        { "one byte changed at once", {}, "#EXTM3U\nfirst.mp3\nsecond.mp4\n", false },
        { "changed in the last piece", { "#EXTM3U\nfirst.mp3\n", "second.mp4\n" }, {}, false },
        { "the old file and more", { "#EXTM3U\nfirst.mp3\nsecond.mp3\n", "third.mp3\n" }, {}, false },
        { "a prefix of the old file", { "#EXTM3U\n", "first.mp3\n" }, {}, false },
        { "empty", { "" }, {}, false },
    };
    const FileManager::SyncFunction previous = FileManager::setSyncFunction(countingSync);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.m3u"_s);
        writeFileBytes(path, old);
        const Stamp before = stampOf(path);
        s_syncs = 0;
        QByteArray expected = c.whole;
        if (c.pieces.isEmpty()) {
            ASSERT_TRUE(FileManager::writeToFileAtomically(c.whole, path));
        } else {
            FileManager::AtomicFile file(path);
            for (const QByteArray &piece : c.pieces) {
                ASSERT_TRUE(file.write(piece));
                expected += piece;
            }
            ASSERT_TRUE(file.commit());
        }
        EXPECT_EQ(readFileBytes(path), expected);
        EXPECT_EQ(sameStamp(stampOf(path), before), c.kept);
        // Nothing is synced for a file left alone; a replaced one is synced before it replaces the old one.
        EXPECT_EQ(s_syncs, c.kept ? 0 : 1);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"list.m3u"_s })
            << "no temporary file is left";
    }
    FileManager::setSyncFunction(previous);
}
