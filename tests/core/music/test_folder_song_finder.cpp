// The ladder over a small index held in memory, one case per way a song can be found or missed.
#include "core/export/PlayerPlaylist.h"
#include "core/fast/Parallel.h"
#include "core/library/Song.h"
#include "core/music/FolderSongFinder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Rung = FoundSong::Rung;

IndexedFile file(const QString &path, qint64 ms, const QString &title = {}, const QString &artist = {},
    const QString &album = {}, int disc = 0, int track = 0, const QString &albumArtist = {})
{
    IndexedFile f;
    f.path = path;
    f.durationMs = ms;
    f.title = title;
    f.artist = artist;
    f.album = album;
    f.disc = disc;
    f.track = track;
    f.albumArtist = albumArtist;
    return f;
}

const QString nfdFolder = u"/music/Cafe\u0301/Nai\u0308ve/02 Naive.flac"_s;

const QList<IndexedFile> files = {
    file(u"/music/Artist/Album/01 Song.mp3"_s, 200'400, u"Song"_s, u"Artist"_s, u"Album"_s, 1, 1),
    file(nfdFolder, 120'000),
    file(u"/music/X/Y/Tail Only.mp3"_s, 90'000),
    file(u"/music/Q/Y/Tail Only.ogg"_s, 100'300, u"Tail Only"_s, u"Q"_s, u"Y"_s),
    file(u"/music/AA/Some Album/1-05 Dont Stop.m4a"_s, 180'400, u"Don\u2019t Stop"_s, u"Various"_s, u"Some Album"_s, 1,
        5, u"The Band"_s),
    // The decoy: the same tags, 30 seconds longer.
    file(u"/music/AA/Some Album (Long)/1-05 Dont Stop.m4a"_s, 210'400, u"Don\u2019t Stop"_s, u"Various"_s,
        u"Some Album"_s, 1, 5, u"The Band"_s),
    // The same song twice, of one type and length.
    file(u"/music/Dup/a/Twice.mp3"_s, 60'200, u"Twice"_s, u"D"_s, u"Dup"_s, 0, 3),
    file(u"/music/Dup/b/Twice.mp3"_s, 60'200, u"Twice"_s, u"D"_s, u"Dup"_s, 0, 3),
    // Twice again, but only one of the song's type and length.
    file(u"/music/Two/Once More.mp3"_s, 75'300, u"Once More"_s, u"E"_s, u"Two"_s),
    file(u"/music/Two/Once More.flac"_s, 75'300, u"Once More"_s, u"E"_s, u"Two"_s),
    // Twice, the one of the song's type 0.9 seconds off: no closer than the other.
    file(u"/music/Near/Pick.mp3"_s, 45'300, u"Pick"_s, u"F"_s, u"Near"_s),
    file(u"/music/Near/Pick.flac"_s, 43'000, u"Pick"_s, u"F"_s, u"Near"_s),
};

const QSet<QString> onDisk = { u"/music/Artist/Album/01 Song.mp3"_s };

struct Case
{
    const char *what;
    QString location;
    QString name, artist, album;
    int time, disc, track; // the library's length: `time` seconds and 400 milliseconds
    Rung rung;
    QString path;
    QStringList candidates = {};
};

// Alone, and among enough other files for the finder to make its keys on two threads.
TEST(FolderSongFinder, EachRungInTurn)
{
    QList<IndexedFile> crowded = files;
    for (int i = 0; i < 3000; ++i)
        crowded.append(file(u"/music/Other %1/Album/%2 Song.mp3"_s.arg(i / 10).arg(i), 1000 + i, u"Other"_s));
    for (const QList<IndexedFile> &indexed : { files, crowded }) {
        SCOPED_TRACE(indexed.size());
        const FolderSongFinder finder(indexed, { u"/music"_s }, { { u"/old"_s, u"/music"_s } },
            [](const QString &path) { return onDisk.contains(path); });
        const Case cases[] = {
            { "the mapped path exists", u"/old/Artist/Album/01 Song.mp3"_s, u"Song"_s, u"Artist"_s, u"Album"_s, 200, 1,
                1, Rung::Mapped, u"/music/Artist/Album/01 Song.mp3"_s },
            { "the mapped path in another case and form, written as on disk",
                u"/old/CAF\u00c9/NA\u00cfVE/02 naive.FLAC"_s, {}, {}, {}, 120, 0, 0, Rung::Folded, nfdFolder },
            { "the last three components", u"/elsewhere/X/Y/tail only.mp3"_s, {}, {}, {}, 1, 0, 0, Rung::Tail,
                u"/music/X/Y/Tail Only.mp3"_s },
            { "two components; the other type left out as its tags disagree", u"/elsewhere/W/Y/Tail Only.mp3"_s, {}, {},
                {}, 5, 0, 0, Rung::Tail, u"/music/X/Y/Tail Only.mp3"_s },
            { "another type where the tags agree", u"/elsewhere/Q/Y/Tail Only.flac"_s, u"Tail Only"_s, u"Q"_s, u"Y"_s,
                100, 0, 0, Rung::Tail, u"/music/Q/Y/Tail Only.ogg"_s },
            { "another type whose length disagrees", u"/elsewhere/Q/Y/Tail Only.flac"_s, u"Tail Only"_s, u"Q"_s, u"Y"_s,
                300, 0, 0, Rung::None, {} },
            { "tags, by album artist, the decoy too long", u"/lost/x.m4a"_s, u"Don't stop"_s, u"The Band"_s,
                u"SOME ALBUM"_s, 180, 1, 5, Rung::Tags, u"/music/AA/Some Album/1-05 Dont Stop.m4a"_s },
            { "tags 2 seconds off still agree", u"/lost/x.m4a"_s, u"Don't stop"_s, u"Various"_s, u"Some Album"_s, 178,
                1, 5, Rung::Tags, u"/music/AA/Some Album/1-05 Dont Stop.m4a"_s },
            { "tags with another track number", u"/lost/x.m4a"_s, u"Don't stop"_s, u"Various"_s, u"Some Album"_s, 180,
                1, 6, Rung::None, {} },
            { "the same song twice", u"/lost/Twice.mp3"_s, u"Twice"_s, u"D"_s, u"Dup"_s, 60, 0, 3, Rung::Ambiguous, {},
                { u"/music/Dup/a/Twice.mp3"_s, u"/music/Dup/b/Twice.mp3"_s } },
            { "two, one of the song's type and length", u"/lost/Once More.mp3"_s, u"Once More"_s, u"E"_s, u"Two"_s, 75,
                0, 0, Rung::Tags, u"/music/Two/Once More.mp3"_s },
            { "two, the one of the song's type 0.9 seconds off", u"/lost/Pick.mp3"_s, u"Pick"_s, u"F"_s, u"Near"_s, 44,
                0, 0, Rung::Ambiguous, {}, { u"/music/Near/Pick.mp3"_s, u"/music/Near/Pick.flac"_s } },
            { "a stream", u"http://radio.example/live"_s, {}, {}, {}, 0, 0, 0, Rung::Stream, {} },
            { "no location", {}, u"Song"_s, u"Artist"_s, u"Album"_s, 200, 1, 1, Rung::NoFile, {} },
            { "nothing like it", u"/old/None/At/All.mp3"_s, u"Nothing"_s, {}, {}, 10, 0, 0, Rung::None, {} },
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            Song::Values values;
            values.location = c.location;
            values.name = c.name;
            values.artist = c.artist;
            values.album = c.album;
            values.timeMs = c.time * 1000 + 400;
            values.discNumber = c.disc;
            values.trackNumber = c.track;
            const FoundSong found = finder.find(Song(values));
            EXPECT_EQ(int(found.rung), int(c.rung));
            EXPECT_EQ(found.path, c.path);
            EXPECT_EQ(found.candidates, c.candidates);
        }
    }
}

// A tail ends below a music folder: the folder's own name is no part of it.
TEST(FolderSongFinder, TheTailLiesBelowTheMusicFolder)
{
    const FolderSongFinder finder(
        { file(u"/srv/Album/Song.mp3"_s, 1000) }, { u"/srv"_s }, {}, [](const QString &) { return false; });
    Song::Values values;
    values.location = u"/old/srv/Album/Song.mp3"_s;
    EXPECT_EQ(int(finder.find(Song(values)).rung), int(Rung::Tail)); // by the last two
    const FolderSongFinder none(
        { file(u"/srv/Song.mp3"_s, 1000) }, { u"/srv"_s }, {}, [](const QString &) { return false; });
    EXPECT_EQ(int(none.find(Song(values)).rung), int(Rung::None));
}

// The mapped path's rung asks the index first and the disk only for what the index lacks: a file the index holds
// is found even where the disk is not asked at all; one it lacks (not audio, so never indexed) is found on the
// disk, and a song whose folder is not there is not, however often its folder comes up.
TEST(FolderSongFinder, TheMappedPathIsAskedOfTheIndexThenOfTheDisk)
{
    Song::Values values;
    values.location = u"/old/Album/Song.mp3"_s;
    const FolderSongFinder indexed({ file(u"/music/Album/Song.mp3"_s, 1000) }, { u"/music"_s },
        { { u"/old"_s, u"/music"_s } }, [](const QString &) { return false; });
    const FoundSong found = indexed.find(Song(values));
    EXPECT_EQ(int(found.rung), int(Rung::Mapped));
    EXPECT_EQ(found.path, u"/music/Album/Song.mp3"_s);

    QTemporaryDir temp;
    ASSERT_TRUE(QDir().mkpath(temp.filePath(u"Album"_s)));
    QFile notIndexed(temp.filePath(u"Album/Song.wma.txt"_s));
    ASSERT_TRUE(notIndexed.open(QIODevice::WriteOnly));
    notIndexed.close();
    const FolderSongFinder onDisk({}, { temp.path() }, { { u"/old"_s, temp.path() } });
    const std::pair<QString, Rung> cases[] = {
        { u"/old/Album/Song.wma.txt"_s, Rung::Mapped },
        { u"/old/Album/Other.wma.txt"_s, Rung::None }, // its folder is there, the file is not
        { u"/old/Gone/Song.wma.txt"_s, Rung::None }, { u"/old/Gone/Other.wma.txt"_s, Rung::None },
        { u"/old/Album/Song.wma.txt"_s, Rung::Mapped }, // its folder known by now
    };
    for (const auto &[location, rung] : cases) {
        SCOPED_TRACE(location.toStdString());
        values.location = location;
        const FoundSong answer = onDisk.find(Song(values));
        EXPECT_EQ(int(answer.rung), int(rung));
        EXPECT_EQ(answer.path, rung == Rung::Mapped ? temp.filePath(location.sliced(5)) : QString());
    }
}

// A long playlist is looked up on two threads at once, each asking the disk about its own songs' folders: every
// song that is there is written, in the playlist's order, and none that is not.
TEST(FolderSongFinder, ALongPlaylistLookedUpOnTwoThreads)
{
    const Parallel::ScopedPolicy twoThreads({ .twoProcessors = true });
    QTemporaryDir temp;
    SongList songs;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        Song::Values values;
        values.name = QString::number(i);
        if (i % 2 == 0) {
            const QString relative = u"Album %1/Song %2.wma.txt"_s.arg(i % 50).arg(i);
            ASSERT_TRUE(QDir().mkpath(temp.filePath(u"Album %1"_s.arg(i % 50))));
            QFile present(temp.filePath(relative));
            ASSERT_TRUE(present.open(QIODevice::WriteOnly));
            values.location = u"/old/"_s + relative;
            expected.append(temp.filePath(relative));
        } else {
            values.location = u"/old/Gone %1/Song %2.mp3"_s.arg(i % 50).arg(i);
        }
        songs.append(std::make_shared<const Song>(values));
    }
    PlayerPlaylistOptions options;
    options.mappings = { { u"/old"_s, temp.path() } };
    const FolderSongFinder finder({}, { temp.path() }, options.mappings);
    PlayerPlaylistReport report;
    const QString text = PlayerPlaylist::makeText(Playlist(u"Long"_s, songs), options, &report, &finder);
    QStringList written;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u'#'))
            written.append(line);
    }
    ASSERT_EQ(written.size(), expected.size());
    for (qsizetype i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << i;
    EXPECT_EQ(report.foundBy[int(Rung::Mapped)], 1500);
    EXPECT_EQ(report.foundBy[int(Rung::None)], 1500);
}

} // namespace
