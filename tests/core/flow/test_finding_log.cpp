// The report of how each song was found names each song by the library's own Track ID.
#include "core/flow/FindingLog.h"
#include "core/library/XMLAccessor.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Finds nothing, so that every song of the playlist is reported, whatever its kind.
class NothingFound : public SongFinder
{
public:
    FoundSong find(const Song &) const override { return {}; }
};

TEST(FindingLog, TheReportNamesEachSongByItsTrackId)
{
    const XMLAccessor accessor(sampleLibraryPath());
    // A file path, another in NFD, a drive letter, a UNC path, a stream and a song without a location.
    const std::optional<Playlist> playlist = accessor.getPlaylist(u"Paths"_s);
    ASSERT_TRUE(playlist);
    PlayerPlaylistReport report;
    const NothingFound finder;
    PlayerPlaylist::makeText(*playlist, PlayerPlaylistOptions(), &report, &finder);
    FindingLog log;
    log.add(report, u"00009A0B0000000A"_s);
    const QJsonArray songs
        = QJsonDocument::fromJson(FindingLog::json(log.entries())).object()[u"playlists"_s][0][u"songs"_s].toArray();
    const std::pair<int, QString> expected[] = {
        { 1072, u"/Users/alex/Music/iTunes/iTunes Music/Nordlys/Vinter/01 O\u0308ga.m4a"_s },
        { 1074, u"/Users/alex/Music/iTunes/iTunes Music/Nordlys/Vinter/02 Salt + Pepper.m4a"_s },
        { 1076, u"/Users/alex/Music/iTunes/iTunes Music/Nordlys/Vinter/03 Track #9.m4a"_s },
        { 1078, u"/Users/alex/Music/iTunes/iTunes Music/Nordlys/Salt & Sea/01 Tides.m4a"_s },
        { 1080, u"C:/Users/alex/Music/iTunes/iTunes Music/Nordlys/Vinter/04 Snow (PC Copy).m4a"_s },
        { 1082, u"//nas/music/Nordlys/Vinter/05 Ice.m4a"_s },
        { 1084, u"https://radio.example.org/live/ambient.aac"_s },
        { 1086, QString() },
    };
    ASSERT_EQ(songs.size(), std::size(expected));
    for (qsizetype i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonValue trackId = songs[i][u"trackId"_s];
        ASSERT_TRUE(trackId.isDouble());
        EXPECT_EQ(trackId.toInt(), expected[i].first);
        EXPECT_EQ(songs[i][u"location"_s].toString(), expected[i].second);
    }
}

// A song the library names no Track ID for (a record made without one) is reported with a null ID, not 0.
TEST(FindingLog, ASongWithoutATrackIdIsReportedWithNone)
{
    PlayerPlaylistReport report;
    report.findings = { { 0, u"/a.mp3"_s, FoundSong::Rung::None, QString(), {} } };
    const QJsonArray songs = QJsonDocument::fromJson(FindingLog::json({ { u"P"_s, std::nullopt, report.findings } }))
                                 .object()[u"playlists"_s][0][u"songs"_s]
                                 .toArray();
    ASSERT_EQ(songs.size(), 1);
    EXPECT_TRUE(songs[0][u"trackId"_s].isNull());
}

} // namespace
