// The index over a real tree of tiny audio files: what it reads, what it skips, and what a second run reads.
#include "core/music/MusicIndex.h"
#include "support/AudioFiles.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every name under `dir` with its size and modification time: what a tree looks like to someone who did not
// write it.
QStringList snapshot(const QString &dir)
{
    QStringList entries;
    QDirIterator it(
        dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        entries.append(info.filePath() + u' ' + QString::number(info.size()) + u' '
            + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries;
}

TEST(MusicIndex, ACraftedTreeIndexesWithoutACrashAndCountsItsSkips)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "needs ffmpeg";
    QTemporaryDir temp;
    const QString music = temp.filePath(u"music"_s);
    const QString good = music + u"/Artist/Album/01 Song.mp3"_s;
    ASSERT_TRUE(writeAudio(good, 3.0, { u"Song"_s, u"Artist"_s, u"Album"_s, u"The Band"_s, 2, 7 }));
    ASSERT_TRUE(writeAudio(music + u"/Artist/Album/02 Other.flac"_s, 2.0, { u"Other"_s }));
    writeFileBytes(music + u"/Artist/Album/cover.jpg"_s, "\xff\xd8\xff not really");
    // Not audio, whatever its name says.
    writeFileBytes(music + u"/Artist/fake.mp3"_s, QByteArray("just some text, no frames\n").repeated(40));
    // An audio type whose every byte after the magic is noise.
    QByteArray noise("fLaC");
    for (int i = 0; i < 4000; ++i)
        noise += char((i * 7919) % 251);
    writeFileBytes(music + u"/Artist/garbage.flac"_s, noise);
    // A link back up the tree, a link to itself and one to nothing.
    ASSERT_TRUE(QFile::link(music + u"/Artist"_s, music + u"/Artist/Album/loop"_s));
    ASSERT_TRUE(QFile::link(music + u"/self.mp3"_s, music + u"/self.mp3"_s));
    ASSERT_TRUE(QFile::link(music + u"/nowhere.mp3"_s, music + u"/gone.mp3"_s));
    // A file that cannot be read: only for a user the permissions stop.
    const bool canDenyReading = geteuid() != 0;
    if (canDenyReading) {
        ASSERT_TRUE(writeAudio(music + u"/locked.mp3"_s, 1.0, { u"Locked"_s }));
        QFile::setPermissions(music + u"/locked.mp3"_s, QFileDevice::Permissions());
    }
    const QStringList before = snapshot(music);

    MusicIndex index(temp.filePath(u"cache/index.sqlite"_s));
    qsizetype lastDone = 0;
    ASSERT_TRUE(index.update({ music }, [&](qsizetype done, qsizetype total) {
        EXPECT_LE(done, total);
        lastDone = done;
    })) << index.errorString().toStdString();
    EXPECT_EQ(index.files().size(), 2);
    const MusicIndex::Counts counts = index.counts();
    EXPECT_EQ(counts.audio, 2);
    EXPECT_EQ(counts.notAudio, 2); // the cover and the fake
    EXPECT_EQ(counts.brokenTags, 1); // the noise
    EXPECT_EQ(counts.linkLoops, 2);
    EXPECT_EQ(counts.unreadable, canDenyReading ? 2 : 1);
    EXPECT_EQ(lastDone, counts.read);

    const auto song = std::find_if(
        index.files().cbegin(), index.files().cend(), [&](const IndexedFile &file) { return file.path == good; });
    ASSERT_NE(song, index.files().cend());
    EXPECT_EQ(song->title, u"Song"_s);
    EXPECT_EQ(song->artist, u"Artist"_s);
    EXPECT_EQ(song->albumArtist, u"The Band"_s);
    EXPECT_EQ(song->album, u"Album"_s);
    EXPECT_EQ(song->disc, 2);
    EXPECT_EQ(song->track, 7);
    EXPECT_NEAR(double(song->durationMs), 3000.0, 250.0); // an encoder pads a little

    // Nothing was written inside the music folder.
    EXPECT_EQ(snapshot(music), before);
    if (canDenyReading)
        QFile::setPermissions(music + u"/locked.mp3"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(MusicIndex, ASecondRunReadsOnlyWhatChanged)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "needs ffmpeg";
    QTemporaryDir temp;
    const QString music = temp.filePath(u"music"_s);
    ASSERT_TRUE(writeAudio(music + u"/a.mp3"_s, 1.0, { u"A"_s }));
    ASSERT_TRUE(writeAudio(music + u"/b.mp3"_s, 1.0, { u"B"_s }));
    ASSERT_TRUE(writeAudio(music + u"/c.mp3"_s, 1.0, { u"C"_s }));
    writeFileBytes(music + u"/fake.mp3"_s, "text");
    const QString database = temp.filePath(u"index.sqlite"_s);
    {
        MusicIndex index(database);
        ASSERT_TRUE(index.update({ music }));
        EXPECT_EQ(index.counts().read, 4);
    }
    {
        MusicIndex index(database);
        ASSERT_TRUE(index.update({ music }));
        EXPECT_EQ(index.counts().read, 0);
        EXPECT_EQ(index.files().size(), 3);
        EXPECT_EQ(index.counts().skipped(), 1); // the fake, remembered and not read again
    }
    // One retagged, one gone, one new.
    ASSERT_TRUE(writeAudio(music + u"/a.mp3"_s, 2.0, { u"A again"_s }));
    ASSERT_TRUE(QFile::remove(music + u"/b.mp3"_s));
    ASSERT_TRUE(writeAudio(music + u"/d.mp3"_s, 1.0, { u"D"_s }));
    MusicIndex index(database);
    ASSERT_TRUE(index.update({ music }));
    EXPECT_EQ(index.counts().read, 2);
    QStringList titles;
    for (const IndexedFile &file : index.files())
        titles.append(file.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList { u"A again"_s, u"C"_s, u"D"_s }));
}

// A file's type is told by its extension in any case; a name that only looks like one is not audio, and is not
// opened to find out.
TEST(MusicIndex, TheTypeIsToldByTheExtensionInAnyCase)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "needs ffmpeg";
    QTemporaryDir temp;
    const QString music = temp.filePath(u"music"_s);
    const QString audio[] = { u"A.MP3"_s, u"b.Flac"_s, u"\u00dcn\u00ef.mP3"_s };
    for (const QString &name : audio)
        ASSERT_TRUE(writeAudio(music + u'/' + name, 1.0, { name })) << name.toStdString();
    // Empty files: were any of them opened, it would count as unreadable or broken, not as another type.
    const QString others[]
        = { u"notes.txt"_s, u"mp3"_s, u"trailing."_s, u"x.mpeg3"_s, u"y.mp3.txt"_s, u"fullwidth.\uff2d\uff30\uff13"_s };
    for (const QString &name : others)
        writeFileBytes(music + u'/' + name, QByteArray());
    MusicIndex index(temp.filePath(u"index.sqlite"_s));
    ASSERT_TRUE(index.update({ music }));
    EXPECT_EQ(index.counts().audio, std::size(audio));
    EXPECT_EQ(index.counts().notAudio, std::size(others));
    EXPECT_EQ(index.counts().skipped(), std::size(others));
}

} // namespace
