/*
 * Checks how playlists are read from a property-list music library and grouped into albums.
 * Hand-made songs test Playlist::getAlbums directly. The sample library, read through XMLAccessor,
 * tests lookup by name and repeated or missing entries. TrackIndex and SongReader are each
 * compared with the plain dictionary lookup and Song::initWithDict they must agree with. A
 * 600-entry playlist read under a two-thread Parallel policy must match the same entries read one
 * at a time.
 */
#include "core/fast/Parallel.h"
#include "core/library/Playlist.h"
#include "core/library/XMLAccessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a song with only the fields the album tests look at; the ordering test shows that track 0
// sorts after every numbered track.
SongPtr song(const QString &name, const QString &album, int track = 0, const QString &artist = QString())
{
    Song::Values v;
    v.name = name;
    v.album = album;
    v.trackNumber = track;
    v.artist = artist;
    return makeSong(v);
}

QStringList names(const SongList &songs)
{
    QStringList out;
    for (const SongPtr &s : songs)
        out.append(s->getName());
    return out;
}

} // namespace

TEST(Albums, GroupedByExactTitleInOrderOfFirstAppearance)
{
    // Album titles compare exactly, so "a" forms an album of its own and "X" joins B despite its
    // other artist, while "loose", with no album, joins none; albums come in the order their first
    // song appears (A, B, a).
    const SongList songs = { song(u"A1"_s, u"A"_s, 1), song(u"B1"_s, u"B"_s, 1), song(u"loose"_s, QString()),
        song(u"A2"_s, u"A"_s, 2), song(u"a1"_s, u"a"_s, 1), song(u"X"_s, u"B"_s, 2, u"Other Artist"_s) };
    const AlbumList albums = Playlist(u"p"_s, songs).getAlbums();
    ASSERT_EQ(albums.size(), 3);
    EXPECT_EQ(names(albums[0]), (QStringList { u"A1"_s, u"A2"_s }));
    EXPECT_EQ(names(albums[1]), (QStringList { u"B1"_s, u"X"_s }));
    EXPECT_EQ(names(albums[2]), (QStringList { u"a1"_s }));
}

TEST(Albums, TrackNumberOrderPutsUnnumberedLastAndKeepsTies)
{
    // Traced: tracks 1, 1, 2, 3 ascend, the two track-1 songs keep their input order (one before
    // d2t1), and both track-0 songs follow in input order.
    const SongList songs = { song(u"three"_s, u"A"_s, 3), song(u"none"_s, u"A"_s, 0), song(u"one"_s, u"A"_s, 1),
        song(u"d2t1"_s, u"A"_s, 1), song(u"d1t2"_s, u"A"_s, 2), song(u"none2"_s, u"A"_s, 0) };
    EXPECT_EQ(names(Playlist(u"p"_s, songs).getAlbums().value(0)),
        (QStringList { u"one"_s, u"d2t1"_s, u"d1t2"_s, u"three"_s, u"none"_s, u"none2"_s }));
}

TEST(Playlists, BuiltFromTheLibraryOneRecordPerEntry)
{
    CoreEnvironment env;
    const XMLAccessor library(sampleLibraryPath());
    ASSERT_TRUE(library.hasDocument());

    // Two playlists share the name "Downloaded": the first in library order is meant.
    const auto downloaded = library.getPlaylist(u"Downloaded"_s);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(names(downloaded->getSongs()), (QStringList { u"Energy Flow"_s, u"Untitled Demo"_s, u"Voice Memo"_s }));

    // Names match case-sensitively: lowercase "downloaded" finds nothing, the same as an unknown
    // name.
    EXPECT_FALSE(library.getPlaylist(u"downloaded"_s));
    EXPECT_FALSE(library.getPlaylist(u"No Such Playlist"_s));

    const auto empty = library.getPlaylist(u"Empty Playlist"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getSongs().isEmpty());
    EXPECT_TRUE(empty->getAlbums().isEmpty());

    // A track listed twice gives two records; a missing track an empty record, in no album.
    const auto road = library.getPlaylist(u"Road Trip"_s);
    ASSERT_TRUE(road);
    // Repeats are not merged: the first and last of the eight entries name the same track.
    EXPECT_EQ(road->getSongs().size(), 8);
    EXPECT_EQ(road->getSongs().first()->getName(), road->getSongs().last()->getName());
    const auto rockPop = library.getPlaylist(u"Rock/Pop"_s);
    ASSERT_TRUE(rockPop);
    // The last entry of Rock/Pop refers to no track; it still yields a song with an empty name and
    // zero time rather than being dropped.
    const SongPtr missing = rockPop->getSongs().last();
    EXPECT_TRUE(missing->getName().isEmpty());
    EXPECT_EQ(missing->getTime(), 0);
    for (const SongList &album : rockPop->getAlbums())
        EXPECT_FALSE(album.contains(missing));

    // The two discs interleave by track number.
    const auto tango = library.getPlaylist(u"Tango Night"_s);
    ASSERT_TRUE(tango);
    const AlbumList tangoAlbums = tango->getAlbums();
    ASSERT_EQ(tangoAlbums.size(), 1);
    QList<int> numbers;
    for (const SongPtr &s : tangoAlbums.first())
        numbers.append(s->getTrackNumber());
    // With two discs of tracks 1 to 3, sorting by track number alone gives 1, 1, 2, 2, 3, 3 in a
    // single album.
    EXPECT_EQ(numbers, (QList<int> { 1, 1, 2, 2, 3, 3 }));
}

TEST(TrackIndex, FindsWhatTheTracksDictHoldsUnderEachKey)
{
    // Ids close together, as a library's are, and ids far apart; each with a key given twice (the later entry
    // is meant) and keys that are no number's own text.
    const QList<QByteArray> keySets[] = {
        { "1", "2", "3", "5", "3", "007", "-2", "x", "" },
        { "1", "1000000000000", "-9223372036854775808", "9223372036854775807", "1", "+4", "0" },
    };
    for (const QList<QByteArray> &keys : keySets) {
        SCOPED_TRACE(keys.join(' ').constData());
        QByteArray body;
        for (qsizetype i = 0; i < keys.size(); ++i)
            body += "<key>" + keys[i] + "</key><integer>" + QByteArray::number(100 + i) + "</integer>";
        const auto doc = readPropertyListFromData(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict>" + body
            + "</dict></dict></plist>");
        ASSERT_TRUE(doc);
        const PlistValue tracks = doc->root().value(u"Tracks");
        const TrackIndex index(tracks);
        for (const QByteArray &key : keys) {
            const QString text = QString::fromUtf8(key);
            SCOPED_TRACE(key.constData());
            // Text lookup must agree with the dictionary's own value() for every key, including
            // duplicates and keys that are not numbers.
            EXPECT_EQ(index.find(text).intValue(), tracks.value(text).intValue());
            bool isNumber = false;
            const qint64 id = key.toLongLong(&isNumber);
            // Numeric lookup is checked only where the key is the canonical decimal text of its
            // number: "007" parses to 7 but prints as "7", so it is skipped, and so are "+4", "x"
            // and "".
            if (isNumber && QByteArray::number(id) == key) {
                EXPECT_EQ(index.find(id).intValue(), tracks.value(text).intValue());
            }
        }
        for (const qint64 missing : { qint64(4), qint64(6), qint64(-1), qint64(7), qint64(999) })
            EXPECT_TRUE(index.find(missing).isNone());
        EXPECT_TRUE(index.find(u"07"_s).isNone());
        EXPECT_TRUE(TrackIndex().find(1).isNone());
    }
}

TEST(Playlists, SongsReadTogetherEqualSongsReadOneByOne)
{
    CoreEnvironment env;
    const auto doc = readPropertyList(sampleLibraryPath());
    ASSERT_TRUE(doc);
    const PlistValue tracks = doc->root().value(u"Tracks");
    SongReader reader(tracks);
    QHash<QString, const QChar *> artistCharacters;
    for (qsizetype i = 0; i < tracks.count(); ++i) {
        SCOPED_TRACE(i);
        const Song alone = Song::initWithDict(tracks.valueAt(i));
        const Song together = reader.read(tracks.valueAt(i));
        // Covers every Field value from 0 up to and including DiscCount.
        for (int f = 0; f < int(Field::DiscCount) + 1; ++f) {
            EXPECT_EQ(FieldVocabulary::textValue(alone, Field(f)), FieldVocabulary::textValue(together, Field(f)));
            EXPECT_EQ(FieldVocabulary::numberValue(alone, Field(f)), FieldVocabulary::numberValue(together, Field(f)));
        }
        // One copy of each shared text for all the songs that hold it.
        const QString &artist = together.getArtist();
        if (!artist.isEmpty()) {
            // The default lets the first song with a given artist pass; every later song with that
            // artist must point at the same characters, so the reader shares one copy.
            EXPECT_EQ(artistCharacters.value(artist, artist.constData()), artist.constData());
        }
        artistCharacters.insert(artist, artist.constData());
    }
    // An absent dictionary reads as a song with an empty name.
    EXPECT_TRUE(reader.read(PlistValue()).getName().isEmpty());
}

TEST(Playlists, ALongPlaylistIsReadInTwoHalvesAsItWouldBeInOne)
{
    // Read on two threads, however short; missing tracks and repeated ones on both sides of the middle.
    CoreEnvironment env;
    // Copies the current policy and sets halvesFrom to 2 and twoProcessors, so that even this
    // playlist is read in two halves.
    Parallel::Policy twoHalves = Parallel::policy();
    twoHalves.halvesFrom = 2;
    twoHalves.twoProcessors = true;
    const Parallel::ScopedPolicy policy(twoHalves);
    QByteArray tracks, items;
    QList<int> entries;
    for (int id = 1; id <= 600; ++id) {
        const QByteArray n = QByteArray::number(id);
        tracks += "<key>" + n + "</key><dict><key>Track ID</key><integer>" + n
            + "</integer><key>Name</key><string>Song " + n + "</string><key>Artist</key><string>Artist "
            + QByteArray::number(id % 40) + "</string><key>Album</key><string>Album " + QByteArray::number(id % 300)
            + "</string><key>Track Number</key><integer>" + QByteArray::number(id % 12)
            + "</integer><key>Total Time</key><integer>" + QByteArray::number(1000 * (id % 500)) + "</integer></dict>";
        // Every hundredth entry points at an id that no track has, and every seventh repeats
        // another track (id 14 lists track 586); no id up to 600 is a multiple of both 100 and 7,
        // so the two cases never overlap.
        entries.append(id % 100 == 0 ? 99'999'999 : (id % 7 == 0 ? 600 - id : id));
        items += "<dict><key>Track ID</key><integer>" + QByteArray::number(entries.last()) + "</integer></dict>";
    }
    const auto doc = readPropertyListFromData("<plist version=\"1.0\"><dict><key>Tracks</key><dict>" + tracks
        + "</dict><key>Playlists</key><array><dict><key>Name</key><string>All</string><key>Playlist Items</key>"
          "<array>"
        + items + "</array></dict></array></dict></plist>");
    ASSERT_TRUE(doc);
    const PlistValue trackDicts = doc->root().value(u"Tracks");
    const Playlist playlist
        = Playlist::initWithDict(doc->root().value(u"Playlists").valueAt(0), TrackIndex(trackDicts));
    const SongList songs = playlist.getSongs();
    ASSERT_EQ(songs.size(), entries.size());
    for (qsizetype i = 0; i < songs.size(); ++i) {
        // For the missing id, value() finds no dictionary, and the record must match whatever
        // Song::initWithDict makes of that.
        const Song alone = Song::initWithDict(trackDicts.value(QString::number(entries[i])));
        ASSERT_TRUE(songs[i]) << i;
        for (const Field f : { Field::Name, Field::Artist, Field::Album, Field::TrackNumber, Field::Time }) {
            EXPECT_EQ(FieldVocabulary::textValue(*songs[i], f), FieldVocabulary::textValue(alone, f)) << i;
            EXPECT_EQ(FieldVocabulary::numberValue(*songs[i], f), FieldVocabulary::numberValue(alone, f)) << i;
        }
    }
}
