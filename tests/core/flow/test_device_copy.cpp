// The copy of playlists' music onto a device: names FAT32 and exFAT take, the layout, and a run that copies only
// what is missing and removes only what it put there itself.
#include "core/flow/DeviceCopy.h"
#include "core/flow/DeviceNames.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeviceNames, SafeComponents)
{
    const QString longName(300, u'a');
    const QString emoji = u"\U0001F3B5"_s; // two UTF-16 units
    const struct
    {
        QString name;
        QString extension;
        QString expected;
    } cases[] = {
        { u"AC/DC"_s, QString(), u"AC-DC"_s },
        { u"a\\b"_s, QString(), u"a-b"_s },
        { u"What? <Now>: \"yes\" | *"_s, u"mp3"_s, u"What_ _Now__ _yes_ _ _.mp3"_s },
        { u"tab\there\x01"_s, QString(), u"tab_here_"_s },
        { u"Trailing. . "_s, QString(), u"Trailing"_s },
        { u"  lead"_s, u"m4a"_s, u"lead.m4a"_s },
        { u"..."_s, QString(), u"_"_s },
        { QString(), u"flac"_s, u"_.flac"_s },
        { u"CON"_s, QString(), u"_CON"_s },
        { u"con"_s, u"mp3"_s, u"_con.mp3"_s },
        { u"Nul.txt"_s, QString(), u"_Nul.txt"_s },
        { u"LPT9 "_s, QString(), u"_LPT9"_s },
        { u"COM0"_s, QString(), u"COM0"_s },
        { u"Console"_s, QString(), u"Console"_s },
        { u"Cafe\u0301"_s, QString(), u"Caf\u00e9"_s },
        { longName, u"flac"_s, QString(250, u'a') + u".flac"_s },
        // Never half a surrogate pair at the cut.
        { QString(250, u'b') + emoji + u"x"_s, u"mp3"_s, QString(250, u'b') + u".mp3"_s },
        { QString(249, u'b') + emoji + u"x"_s, u"mp3"_s, QString(249, u'b') + emoji + u".mp3"_s },
        // The cut leaves no trailing dot.
        { QString(250, u'c') + u"... more"_s, u"ogg"_s, QString(250, u'c') + u".ogg"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString got = DeviceNames::safeComponent(c.name, c.extension);
        EXPECT_EQ(got, c.expected);
        EXPECT_LE(got.size(), DeviceNames::maxComponent);
    }
}

TEST(DeviceNames, Layout)
{
    const struct
    {
        DeviceNames::Tags tags;
        QString extension;
        QString expected;
    } cases[] = {
        { { u"Various"_s, u"Nina"_s, u"Mix"_s, u"Song"_s, 3, 1, 1 }, u"mp3"_s, u"Various/Mix/03 Song.mp3"_s },
        { { QString(), u"Nina"_s, u"Mix"_s, u"Song"_s, 12, 0, 0 }, u"flac"_s, u"Nina/Mix/12 Song.flac"_s },
        { { u"  "_s, u"Nina"_s, u"Mix"_s, u"Song"_s, 7, 2, 2 }, u"m4a"_s, u"Nina/Mix/2-07 Song.m4a"_s },
        { { QString(), QString(), QString(), QString(), 0, 0, 0 }, u"ogg"_s,
            u"Unknown Artist/Unknown Album/Unknown Title.ogg"_s },
        { { QString(), u"AC/DC"_s, u"Live?"_s, u"Aux"_s, 0, 1, 1 }, u"mp3"_s, u"AC-DC/Live_/_Aux.mp3"_s },
        { { QString(), u"A"_s, u"B"_s, u"C"_s, 123, 0, 0 }, u"mp3"_s, u"A/B/123 C.mp3"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(DeviceNames::layout(c.tags, c.extension).join(u'/'), c.expected);
    }
}

TEST(DeviceNames, ClaimedPathsAreUniqueWithoutRegardToCaseOrForm)
{
    DeviceNames names;
    EXPECT_EQ(names.claim({ u"ABBA"_s, u"Gold"_s, u"01 Song.mp3"_s }), u"ABBA/Gold/01 Song.mp3"_s);
    // The folder keeps its first spelling; the file, taken in another case, is numbered.
    EXPECT_EQ(names.claim({ u"Abba"_s, u"GOLD"_s, u"01 song.mp3"_s }), u"ABBA/Gold/01 song 2.mp3"_s);
    EXPECT_EQ(names.claim({ u"abba"_s, u"gold"_s, u"01 SONG.mp3"_s }), u"ABBA/Gold/01 SONG 3.mp3"_s);
    EXPECT_EQ(names.claim({ u"Caf\u00e9"_s, u"x.mp3"_s }), u"Caf\u00e9/x.mp3"_s);
    EXPECT_EQ(names.claim({ u"Cafe\u0301"_s, u"X.mp3"_s }), u"Caf\u00e9/X 2.mp3"_s);
    // A refused path is passed over, and the name after it still fits.
    const QString longName = QString(251, u'z') + u".mp3"_s;
    EXPECT_EQ(names.claim({ longName }, [&](const QString &path) { return path != longName; }),
        QString(249, u'z') + u" 2.mp3"_s);
    // No file takes a folder's name.
    EXPECT_EQ(names.claim({ u"abba"_s }), u"abba 2"_s);
}

// A small library of fake music files and the copier over it.
class DeviceCopyRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_music = m_temp.filePath(u"music"_s);
        m_device = m_temp.filePath(u"device"_s);
    }

    // A song whose file of `bytes` bytes is in the music folder at `relative` (none: no file, a stream when it
    // starts with a scheme).
    SongPtr song(const QString &title, const QString &artist, const QString &album, int track, const QString &relative,
        int bytes = 100)
    {
        Song::Values values;
        values.name = title;
        values.artist = artist;
        values.album = album;
        values.trackNumber = track;
        if (relative.contains(u"://"_s)) {
            values.location = relative;
        } else if (!relative.isEmpty()) {
            values.location = m_music + u'/' + relative;
            QDir().mkpath(QFileInfo(values.location).path());
            writeFileBytes(values.location, QByteArray(bytes, char('a' + track % 26)));
            // An odd second with a fraction: what FAT cannot keep exactly.
            QFile file(values.location);
            EXPECT_TRUE(file.open(QIODevice::ReadWrite));
            EXPECT_TRUE(file.setFileTime(
                QDateTime::fromMSecsSinceEpoch(1700000001700LL, Qt::UTC), QFileDevice::FileModificationTime));
        }
        return makeSong(values);
    }

    DeviceCopy::Result copy(
        const QList<Playlist> &playlists, bool keepLayout = false, std::optional<qint64> free = std::nullopt)
    {
        DeviceCopy::Options options;
        options.dir = m_device;
        options.keepLayout = keepLayout;
        options.musicFolders = { m_music };
        options.sourceOf
            = [](const Song &song) { return song.getLocation().startsWith(u'/') ? song.getLocation() : QString(); };
        if (free)
            options.freeBytes = [free](const QString &) { return free; };
        return DeviceCopy(options).run(playlists);
    }

    // Every file below the device's folder with its modification time, the manifest left out.
    QMap<QString, qint64> deviceFiles() const
    {
        QMap<QString, qint64> files;
        QDirIterator it(m_device, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(m_device).relativeFilePath(path);
            if (relative != DeviceCopy::manifestName())
                files.insert(relative, it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        return files;
    }

    QTemporaryDir m_temp;
    QString m_music;
    QString m_device;
};

TEST_F(DeviceCopyRun, CopiesOnceAndRemovesOnlyWhatNoPlaylistNeeds)
{
    const SongPtr shared = song(u"Shared"_s, u"Nina"_s, u"Live"_s, 1, u"n/live/1.mp3"_s);
    const SongPtr onlyA = song(u"Only A"_s, u"Nina"_s, u"Live"_s, 2, u"n/live/2.mp3"_s);
    const SongPtr onlyB = song(u"Only B"_s, u"Ray"_s, u"Best"_s, 3, u"r/best/3.flac"_s);
    const SongPtr stream = song(u"Radio"_s, QString(), QString(), 0, u"http://radio.example/x"_s);
    const SongPtr missing = song(u"Gone"_s, u"Ray"_s, u"Best"_s, 4, QString());
    const Playlist a(u"Mix: A?"_s, { shared, onlyA, stream });
    const Playlist b(u"B"_s, { onlyB, shared, missing });

    const DeviceCopy::Result first = copy({ a, b });
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.copied, 3);
    EXPECT_EQ(first.copiedBytes, 300);
    EXPECT_EQ(first.summary(), u"copied 3 files (0.0 MB), 0 already there, removed 0"_s);
    const QMap<QString, qint64> before = deviceFiles();
    EXPECT_EQ(before.keys(),
        QStringList({ u"B.m3u8"_s, u"Mix_ A_.m3u8"_s, u"Nina/Live/01 Shared.mp3"_s, u"Nina/Live/02 Only A.mp3"_s,
            u"Ray/Best/03 Only B.flac"_s }));
    EXPECT_EQ(QFileInfo(m_device + u"/Nina/Live/01 Shared.mp3"_s).lastModified().toMSecsSinceEpoch(), 1700000001700LL);
    // Relative to the playlist's own folder; the stream and the song without a file are left out and told.
    EXPECT_EQ(QString::fromUtf8(readFileBytes(m_device + u"/B.m3u8"_s)),
        u"#EXTM3U\n#PLAYLIST:B\n#EXTINF:0,Ray - Only B\nRay/Best/03 Only B.flac\n#EXTINF:0,Nina - Shared\n"
        "Nina/Live/01 Shared.mp3\n"_s);
    EXPECT_EQ(first.notes,
        QStringList({ u"\"Mix: A?\": wrote 2 of 3 songs; skipped 1 stream"_s,
            u"\"B\": wrote 2 of 3 songs; skipped 1 without a file"_s }));

    // Nothing changed: nothing copied, nothing rewritten.
    const DeviceCopy::Result second = copy({ a, b });
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.copied, 0);
    EXPECT_EQ(second.alreadyThere, 3);
    EXPECT_EQ(second.playlistsWritten, 0);
    EXPECT_EQ(deviceFiles(), before);

    // One playlist fewer: its own song and file go, the shared song stays, and so do a planted file and a
    // copy the user changed.
    writeFileBytes(m_device + u"/notes.txt"_s, "mine");
    writeFileBytes(m_device + u"/Ray/Best/03 Only B.flac"_s, "edited");
    const DeviceCopy::Result third = copy({ a });
    ASSERT_TRUE(third.ok) << third.error.toStdString();
    EXPECT_EQ(third.removed, 1); // B.m3u8
    EXPECT_EQ(deviceFiles().keys(),
        QStringList({ u"Mix_ A_.m3u8"_s, u"Nina/Live/01 Shared.mp3"_s, u"Nina/Live/02 Only A.mp3"_s,
            u"Ray/Best/03 Only B.flac"_s, u"notes.txt"_s }));
    EXPECT_TRUE(third.notes.join(u'\n').contains(u"kept Ray/Best/03 Only B.flac"_s));

    // Nothing chosen: everything the copier wrote goes, with the folders it emptied; a folder the user emptied
    // and the user's file stay.
    QFile::remove(m_device + u"/Ray/Best/03 Only B.flac"_s);
    const DeviceCopy::Result fourth = copy({});
    ASSERT_TRUE(fourth.ok);
    EXPECT_EQ(fourth.removed, 3);
    EXPECT_EQ(deviceFiles().keys(), QStringList({ u"notes.txt"_s }));
    EXPECT_FALSE(QFileInfo::exists(m_device + u"/Nina"_s));
    EXPECT_TRUE(QFileInfo::exists(m_device + u"/Ray/Best"_s));
}

TEST_F(DeviceCopyRun, NamesAvoidOthersFilesAndKeepLayoutKeepsFolders)
{
    const SongPtr one = song(u"Song"_s, u"Nina"_s, u"Live"_s, 1, u"Nina Simone/Live: 1965/a.mp3"_s);
    const SongPtr two = song(u"song"_s, u"NINA"_s, u"LIVE"_s, 1, u"other/b.mp3"_s);
    // A file someone else put where the first song would go keeps its place.
    QDir().mkpath(m_device + u"/Nina/Live"_s);
    writeFileBytes(m_device + u"/Nina/Live/01 Song.mp3"_s, "theirs");
    const DeviceCopy::Result byTags = copy({ Playlist(u"P"_s, { one, two }) });
    ASSERT_TRUE(byTags.ok);
    EXPECT_EQ(readFileBytes(m_device + u"/Nina/Live/01 Song.mp3"_s), "theirs");
    EXPECT_TRUE(QFileInfo::exists(m_device + u"/Nina/Live/01 Song 2.mp3"_s));
    EXPECT_TRUE(QFileInfo::exists(m_device + u"/Nina/Live/01 song 3.mp3"_s));

    const DeviceCopy::Result kept = copy({ Playlist(u"P"_s, { one, two }) }, true);
    ASSERT_TRUE(kept.ok) << kept.error.toStdString();
    EXPECT_EQ(kept.removed, 2);
    EXPECT_EQ(deviceFiles().keys(),
        QStringList({ u"Nina Simone/Live_ 1965/a.mp3"_s, u"Nina/Live/01 Song.mp3"_s, u"P.m3u8"_s, u"other/b.mp3"_s }));

    // A copy the user changed is not replaced either: the song takes the next name.
    writeFileBytes(m_device + u"/other/b.mp3"_s, "changed");
    const DeviceCopy::Result again = copy({ Playlist(u"P"_s, { one, two }) }, true);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.copied, 1);
    EXPECT_EQ(readFileBytes(m_device + u"/other/b.mp3"_s), "changed");
    EXPECT_EQ(readFileBytes(m_device + u"/other/b 2.mp3"_s).size(), 100);
    EXPECT_TRUE(again.notes.join(u'\n').contains(u"kept other/b.mp3"_s));
}

TEST_F(DeviceCopyRun, NotEnoughRoomCopiesNothing)
{
    const Playlist p(
        u"P"_s, { song(u"A"_s, u"X"_s, u"Y"_s, 1, u"a.mp3"_s, 600), song(u"B"_s, u"X"_s, u"Y"_s, 2, u"b.mp3"_s, 600) });
    const DeviceCopy::Result refused = copy({ p }, false, 1000);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(u"not enough room in "_s)) << refused.error.toStdString();
    EXPECT_TRUE(deviceFiles().isEmpty());

    // The room the copier's own stale files free counts.
    ASSERT_TRUE(copy({ p }, false, 1200).ok);
    const Playlist other(u"P"_s, { song(u"C"_s, u"X"_s, u"Y"_s, 3, u"c.mp3"_s, 1000) });
    const DeviceCopy::Result swapped = copy({ other }, false, 100);
    EXPECT_TRUE(swapped.ok) << swapped.error.toStdString();
    EXPECT_EQ(deviceFiles().keys(), QStringList({ u"P.m3u8"_s, u"X/Y/03 C.mp3"_s }));
}

} // namespace
