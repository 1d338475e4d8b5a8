// The player playlist with a song finder: each way a song can be found is written as it should be, and the
// summary tells how the songs were found.
#include "ExportTestSupport.h"
#include "core/export/PlayerPlaylist.h"
#include "core/fast/Parallel.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

using Options = PlayerPlaylistOptions;
using Rung = FoundSong::Rung;

// Answers what it was told for each location.
class ScriptedFinder : public SongFinder
{
public:
    explicit ScriptedFinder(QHash<QString, FoundSong> answers)
        : m_answers(std::move(answers))
    {
    }
    FoundSong find(const Song &song) const override { return m_answers.value(song.getLocation()); }

private:
    QHash<QString, FoundSong> m_answers;
};

SongPtr track(const QString &name, const QString &location)
{
    Song::Values v;
    v.name = name;
    v.time = 61;
    v.location = location;
    return makeSong(v);
}

FoundSong answer(Rung rung, const QString &path = {}, const QStringList &candidates = {})
{
    return { rung, path, candidates };
}

TEST(PlayerPlaylistFinder, EachFindingWrittenAndCounted)
{
    // An NFD name found on the disk stays NFD although the playlist is written in NFC; a mapped one does not.
    const QString nfdOnDisk = u"/srv/music/Cafe\u0301/01 Song.mp3"_s;
    const ScriptedFinder finder({
        { u"/Users/a/Music/Cafe\u0301/mapped.mp3"_s, answer(Rung::Mapped, u"/srv/music/Cafe\u0301/mapped.mp3"_s) },
        { u"/Users/a/Music/Caf\u00e9/01 Song.mp3"_s, answer(Rung::Tags, nfdOnDisk) },
        { u"/Users/a/Music/X/tail.mp3"_s, answer(Rung::Tail, u"/srv/music/Y/X/tail.ogg"_s) },
        { u"/Users/a/Music/folded.mp3"_s, answer(Rung::Folded, u"/srv/music/FOLDED.mp3"_s) },
        { u"/Users/a/Music/twice.mp3"_s, answer(Rung::Ambiguous, {}, { u"/srv/1.mp3"_s, u"/srv/2.mp3"_s }) },
        { u"/Users/a/Music/lost.mp3"_s, answer(Rung::None) },
        { u"http://radio.example/live"_s, answer(Rung::Stream) },
        { QString(), answer(Rung::NoFile) },
    });
    const Playlist playlist(u"P"_s,
        { track(u"m"_s, u"/Users/a/Music/Cafe\u0301/mapped.mp3"_s),
            track(u"t"_s, u"/Users/a/Music/Caf\u00e9/01 Song.mp3"_s), track(u"l"_s, u"/Users/a/Music/X/tail.mp3"_s),
            track(u"f"_s, u"/Users/a/Music/folded.mp3"_s), track(u"a"_s, u"/Users/a/Music/twice.mp3"_s),
            track(u"n"_s, u"/Users/a/Music/lost.mp3"_s), track(u"s"_s, u"http://radio.example/live"_s),
            track(u"x"_s, QString()) });
    Options options;
    options.mappings = { { u"/Users/a/Music"_s, u"/srv/music"_s } };
    options.pathForm = Options::PathForm::Relative;
    options.playlistDir = u"/srv/music/lists"_s;

    PlayerPlaylistReport report;
    const QString text = PlayerPlaylist::makeText(playlist, options, &report, &finder);
    EXPECT_EQ(text,
        u"#EXTM3U\n#PLAYLIST:P\n"
        "#EXTINF:61,m\n../Caf\u00e9/mapped.mp3\n"
        "#EXTINF:61,t\n../Cafe\u0301/01 Song.mp3\n"
        "#EXTINF:61,l\n../Y/X/tail.ogg\n"
        "#EXTINF:61,f\n../FOLDED.mp3\n"_s);
    EXPECT_EQ(report.summary(),
        u"\"P\": wrote 4 of 8 songs; found 1 at the mapped path, 1 by folded path, 1 by path tail, 1 by tags; "
        "1 ambiguous, 1 not found; skipped 1 without a file, 1 stream"_s);
    ASSERT_EQ(report.findings.size(), 8);
    EXPECT_EQ(report.findings[1].written, u"../Cafe\u0301/01 Song.mp3"_s);
    EXPECT_EQ(int(report.findings[4].rung), int(Rung::Ambiguous));
    EXPECT_EQ(report.findings[4].candidates, (QStringList { u"/srv/1.mp3"_s, u"/srv/2.mp3"_s }));
    EXPECT_TRUE(report.findings[4].written.isNull());
    EXPECT_TRUE(report.findings[6].written.isNull()); // streams skipped as without a finder
}

// Finds song N as "/srv/N.ogg" for every third song, nothing for the rest.
class EveryThird : public SongFinder
{
public:
    FoundSong find(const Song &song) const override
    {
        const int n = song.getName().toInt();
        return n % 3 == 0 ? answer(Rung::Tags, u"/srv/%1.ogg"_s.arg(n)) : answer(Rung::None);
    }
};

// A long playlist's songs are looked for on two threads where there are two: what is written, and each finding,
// stays in the playlist's order.
TEST(PlayerPlaylistFinder, ALongPlaylistKeepsItsOrder)
{
    Parallel::ScopedPolicy twoThreads({ .twoProcessors = true });
    SongList songs;
    QString expected = u"#EXTM3U\n#PLAYLIST:Long\n"_s;
    for (int n = 0; n < 5000; ++n) {
        songs.append(track(QString::number(n), u"/Users/a/Music/%1.mp3"_s.arg(n)));
        if (n % 3 == 0)
            expected += u"#EXTINF:61,%1\n/srv/%1.ogg\n"_s.arg(n);
    }
    const EveryThird finder;
    PlayerPlaylistReport report;
    EXPECT_EQ(PlayerPlaylist::makeText(Playlist(u"Long"_s, songs), Options(), &report, &finder), expected);
    ASSERT_EQ(report.findings.size(), 5000);
    for (int n : { 0, 1, 2499, 2500, 2501, 4999 }) {
        EXPECT_EQ(report.findings[n].location, u"/Users/a/Music/%1.mp3"_s.arg(n));
        EXPECT_EQ(int(report.findings[n].rung), int(n % 3 == 0 ? Rung::Tags : Rung::None));
    }
    EXPECT_EQ(report.written, 1667);
}

// Without a finder nothing of the finder's shows: the summary is today's line.
TEST(PlayerPlaylistFinder, NoFinderNoFindings)
{
    PlayerPlaylistReport report;
    PlayerPlaylist::makeText(Playlist(u"P"_s, { track(u"n"_s, u"/a.mp3"_s) }), Options(), &report);
    EXPECT_FALSE(report.usedFinder);
    EXPECT_TRUE(report.findings.isEmpty());
    EXPECT_EQ(report.summary(), u"\"P\": wrote 1 of 1 song"_s);
}

} // namespace
