// The one path setting the simple playlists share with the player playlist: a song's file as the finder finds it,
// else its location under the mapping rules, else the location itself; nothing changed without either.
#include "ExportTestSupport.h"
#include "core/export/CommonFolder.h"
#include "core/export/M3U.h"
#include "core/export/MusicPaths.h"
#include "core/export/QTSS.h"
#include "core/export/SongFinder.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Every song here has time 60, which is why every #EXTINF line below reads 60; only the name and
// location differ.
SongPtr track(const QString &name, const QString &location)
{
    Song::Values v;
    v.name = name;
    v.time = 60;
    v.location = location;
    return makeSong(v);
}

// Finds the files it was given, by the library's location.
class FakeFinder : public SongFinder
{
public:
    explicit FakeFinder(QHash<QString, QString> files)
        : m_files(std::move(files))
    {
    }
    // Looks a song up by its library location only. A hit is reported at rung Tags; a miss gives
    // an empty path and rung None, so any location absent from the map counts as not found.
    FoundSong find(const Song &song) const override
    {
        FoundSong found;
        found.path = m_files.value(song.getLocation());
        found.rung = found.path.isEmpty() ? FoundSong::Rung::None : FoundSong::Rung::Tags;
        return found;
    }

private:
    // Keyed by library location, valued by the exact path on disk.
    QHash<QString, QString> m_files;
};

using Mappings = QList<PlayerPlaylistOptions::Mapping>;

TEST(MusicPathsTest, TheFinderThenTheRulesThenTheLocation)
{
    // One rule maps the music folder to a server folder. The finder knows only x.m4a, which it
    // reports under another name, with a decomposed Ö and a different extension.
    const Mappings music = { { u"/Users/a/Music"_s, u"/srv/music"_s } };
    const FakeFinder finder({ { u"/Users/a/Music/x.m4a"_s, u"/srv/music/X/O\u0308 x.flac"_s } });
    const struct
    {
        const char *what;
        Mappings mappings;
        const SongFinder *finder;
        QString location;
        QString expected;
    } cases[] = {
        { "nothing to change", {}, nullptr, u"/Users/a/Music/x.m4a"_s, u"/Users/a/Music/x.m4a"_s },
        { "mapped", music, nullptr, u"/Users/a/Music/A/y.m4a"_s, u"/srv/music/A/y.m4a"_s },
        { "outside every rule: as it is", music, nullptr, u"/Volumes/B/z.m4a"_s, u"/Volumes/B/z.m4a"_s },
        { "mapped to a drive: its separator", { { u"/Users/a/Music"_s, u"D:\\Music"_s } }, nullptr,
            u"/Users/a/Music/A/y.m4a"_s, u"D:\\Music\\A\\y.m4a"_s },
        { "the library's own form", music, nullptr, u"/Users/a/Music/O\u0308.m4a"_s, u"/srv/music/O\u0308.m4a"_s },
        { "found: exactly as on disk", music, &finder, u"/Users/a/Music/x.m4a"_s, u"/srv/music/X/O\u0308 x.flac"_s },
        { "not found: the rules", music, &finder, u"/Users/a/Music/A/y.m4a"_s, u"/srv/music/A/y.m4a"_s },
        { "a finder alone", {}, &finder, u"/Users/a/Music/x.m4a"_s, u"/srv/music/X/O\u0308 x.flac"_s },
        { "a stream", music, nullptr, u"http://radio.example/live"_s, u"http://radio.example/live"_s },
        { "no location", music, nullptr, QString(), QString() },
    };
    // The cases fix the precedence: a finder hit wins over the rules, the rules apply when the
    // finder misses, and a location outside every rule, a stream or an empty location passes
    // through as it is. A rule whose NEW is a drive writes the rest with backslashes, and a
    // decomposed name is kept in its own form.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPlaylistOptions options;
        options.mappings = c.mappings;
        const MusicPaths paths(options, c.finder);
        // changesAnything depends only on having at least one rule or a finder, not on the song.
        // The stream case, for example, still expects true because its rule list is not empty.
        EXPECT_EQ(paths.changesAnything(), !c.mappings.isEmpty() || c.finder);
        EXPECT_EQ(paths.pathOf(*track(u"t"_s, c.location)).toStdString(), c.expected.toStdString());
    }
}

TEST(MusicPathsTest, TheSimplePlaylistsWriteThePathsNow)
{
    // Of the three songs, One changes by the rule, Two by the finder, and Three lies outside the
    // rule and stays as it is.
    const Playlist playlist(u"P"_s,
        { track(u"One"_s, u"/Users/a/Music/A/1.m4a"_s), track(u"Two"_s, u"/Users/a/Music/x.m4a"_s),
            track(u"Three"_s, u"/Volumes/B/3.m4a"_s) });
    PlayerPlaylistOptions options;
    options.mappings = { { u"/Users/a/Music"_s, u"/srv/music"_s } };
    const FakeFinder finder({ { u"/Users/a/Music/x.m4a"_s, u"/srv/music/X/2.flac"_s } });
    const MusicPaths paths(options, &finder);
    EXPECT_EQ(M3U::makeText(playlist, paths),
        u"#EXTINF:60,One\n/srv/music/A/1.m4a\n#EXTINF:60,Two\n/srv/music/X/2.flac\n#EXTINF:60,Three\n/Volumes/B/3.m4a\n"_s);
    // QTSS quotes each path on its own line, so the same three resolved paths appear inside the
    // quotes as in the M3U text.
    EXPECT_EQ(QTSS::makeText(playlist, paths),
        u"*PLAY-LIST*\n#\n# Created by Setlistry\n#\n\"*PLAY-LIST*\" 10\n\"/srv/music/A/1.m4a\" 5\n"
        "\"/srv/music/X/2.flac\" 5\n\"/Volumes/B/3.m4a\" 5\n\n"_s);

    // With neither, the very text of today.
    const MusicPaths none(PlayerPlaylistOptions {}, nullptr);
    EXPECT_EQ(M3U::makeText(playlist, none), M3U::makeText(playlist));
    EXPECT_EQ(QTSS::makeText(playlist, none), QTSS::makeText(playlist));
}

// The folder offered as the first rule's OLD.
TEST(MusicPathsTest, TheCommonFolderOfAPlaylistsFiles)
{
    // Turns locations into songs with a fixed name and time. Empty locations and streams are kept
    // as songs, so the counts below can show them being left out.
    const auto songs = [](const QStringList &locations) {
        SongList list;
        for (const QString &location : locations)
            list.append(track(u"t"_s, location));
        return list;
    };
    // folder is the folder chosen, under is how many files lie below it, and withFile is how many
    // songs have a file location. In the two-drives case, five songs give withFile 3, because the
    // empty location and the stream do not count. Z:/Music wins with 2 files against 1 on D:.
    const struct
    {
        const char *what;
        QStringList locations;
        QString folder;
        qsizetype under;
        qsizetype withFile;
    } cases[] = {
        { "all under one folder", { u"Z:/Media.localized/Music/A/1.mp3"_s, u"Z:/Media.localized/Music/B/2.mp3"_s },
            u"Z:/Media.localized/Music"_s, 2, 2 },
        { "one album: its folder", { u"/M/A/1.mp3"_s, u"/M/A/2.mp3"_s }, u"/M/A"_s, 2, 2 },
        { "two drives: where most are",
            { u"D:/Music/A/1.mp3"_s, u"Z:/Music/B/2.mp3"_s, u"Z:/Music/C/3.mp3"_s, QString(), u"http://r.example/x"_s },
            u"Z:/Music"_s, 2, 3 },
        { "nothing shared below the root: one of the largest", { u"/a/1.mp3"_s, u"/b/2.mp3"_s }, u"/a"_s, 1, 2 },
        { "a share's root is the share", { u"//nas/music/1.mp3"_s, u"//nas/music/A/2.mp3"_s }, u"//nas/music"_s, 2, 2 },
        { "no file", { QString() }, QString(), 0, 0 },
    };
    // A tie between /a and /b, each holding one file, gives /a with under 1. A share's root keeps
    // //nas/music whole rather than stopping at the server. No file at all gives an empty folder
    // and zero counts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CommonFolder common = CommonFolder::of(songs(c.locations));
        EXPECT_EQ(common.folder.toStdString(), c.folder.toStdString());
        EXPECT_EQ(common.under, c.under);
        EXPECT_EQ(common.withFile, c.withFile);
    }
}

} // namespace
