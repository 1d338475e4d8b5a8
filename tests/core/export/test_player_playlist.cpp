/*
 * Tests the player playlist export, an extended M3U that starts with #EXTM3U and a #PLAYLIST:
 * line, then writes an #EXTINF line and a path line per song. Each path comes from the song's
 * location through the mapping rules, then an optional relative form against a playlist folder, a
 * separator choice and a Unicode normalisation, all taken from PlayerPlaylistOptions. makeText can
 * fill a PlayerPlaylistReport counting songs written and each kind skipped, and summary() turns
 * that report into one line, optionally translated and localised. savePlayerPlaylistTo writes the
 * same text to a file, and the m3u8 ExportFormat runs that save the way the window and command
 * line do.
 */
#include "ExportTestSupport.h"
#include "core/export/PlayerPlaylist.h"
#include "core/flow/ExportFormat.h"
#include "core/library/XMLAccessor.h"
#include "core/text/kwStringMethods.h"

using namespace Qt::StringLiterals;

namespace {

using Options = PlayerPlaylistOptions;
using Mappings = QList<Options::Mapping>;

// An artist is included because the #EXTINF title is "artist - name" when an artist is set and the
// name alone when it is empty.
SongPtr track(const QString &name, const QString &artist, int time, const QString &location)
{
    Song::Values v;
    v.name = name;
    v.artist = artist;
    v.time = time;
    v.location = location;
    return makeSong(v);
}

// The defaults give absolute paths, no playlist folder and a separator picked from the kind of
// path, so most cases pass only their mappings.
Options with(const Mappings &mappings, Options::PathForm form = Options::PathForm::Absolute,
    const QString &playlistDir = {}, Options::Separator separator = Options::Separator::Automatic)
{
    Options options;
    options.mappings = mappings;
    options.pathForm = form;
    options.playlistDir = playlistDir;
    options.separator = separator;
    return options;
}

// The path line written for one song at `location`, or how it was skipped.
QString pathFor(const QString &location, const Options &options)
{
    // With one song per playlist, a skip shows as a count of one in exactly one skip field. The
    // checks run in this order, and the first non-zero field decides the marker.
    PlayerPlaylistReport report;
    const QString text
        = PlayerPlaylist::makeText(Playlist(u"P"_s, { track(u"n"_s, {}, 1, location) }), options, &report);
    if (report.skippedWithoutFile)
        return u"<no file>"_s;
    if (report.skippedStreams)
        return u"<stream>"_s;
    if (report.skippedOutsideMappings)
        return u"<outside>"_s;
    // A written song splits into five pieces: #EXTM3U, #PLAYLIST:P, the #EXTINF line, the path,
    // and the empty piece after the final line break. That makes the path index 3.
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.size(), 5);
    return lines.value(3);
}

// A location, the options it is written with, and the path the playlist holds for it.
struct PathCase
{
    const char *what;
    QString location;
    Options options;
    QString expected;
};

// Taking the array by reference lets N be the case count. SCOPED_TRACE tags each failure with the
// case's description.
template<std::size_t N> void expectPaths(const PathCase (&cases)[N])
{
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pathFor(c.location, c.options), c.expected);
    }
}

using PlayerPlaylistTest = ExportTest;

// Short names for the option values the case tables below use.
constexpr auto Relative = Options::PathForm::Relative;
constexpr auto Absolute = Options::PathForm::Absolute;
constexpr auto Slash = Options::Separator::Slash;
constexpr auto Backslash = Options::Separator::Backslash;

TEST_F(PlayerPlaylistTest, PathOfEachSong)
{
    // The second rule's OLD lies inside the first. Matching is by whole components, so a folder
    // named Musical does not fall under Music.
    const Mappings nested
        = { { u"/Users/alex/Music"_s, u"/mnt/a"_s }, { u"/Users/alex/Music/iTunes/"_s, u"/mnt/b"_s } };
    // The same two rules in the other order, showing that the longest OLD is chosen by length, not
    // by position in the list.
    const Mappings reversed = { nested[1], nested[0] };
    // The rule most relative cases use. A location under the music folder at A/x.m4a maps to
    // /mnt/m/A/x.m4a. Against the folder /home/u/lists that climbs three levels, giving
    // ../../../mnt/m/A/x.m4a.
    const Mappings music = { { u"/Users/alex/Music"_s, u"/mnt/m"_s } };
    // Without rules, the separator follows the location's kind: slashes for posix paths,
    // backslashes for drive and UNC paths. A backslash inside a posix name stays part of the name.
    // Streams are skipped unless includeStreams is set, and a colon inside a name does not make it
    // a scheme.
    const PathCase cases[] = {
        // Location forms, without rules: the location itself, in the separator its kind of path uses.
        { "posix path", u"/Users/alex/Music/a b.m4a"_s, {}, u"/Users/alex/Music/a b.m4a"_s },
        { "drive path", u"C:/Users/alex/a.m4a"_s, {}, u"C:\\Users\\alex\\a.m4a"_s },
        { "UNC path", u"//nas/music/a.m4a"_s, {}, u"\\\\nas\\music\\a.m4a"_s },
        { "a backslash in a posix name is no separator", u"/M/AC\\DC.m4a"_s, {}, u"/M/AC\\DC.m4a"_s },
        { "no location", QString(), {}, u"<no file>"_s },
        { "stream", u"http://radio.example.org/live"_s, {}, u"<stream>"_s },
        { "https stream", u"https://radio.example.org/a.aac"_s, with(music), u"<stream>"_s },
        { "a colon in a name is no scheme", u"/M/Live: 1999.m4a"_s, {}, u"/M/Live: 1999.m4a"_s },

        // Mappings.
        { "longest OLD wins", u"/Users/alex/Music/iTunes/x.m4a"_s, with(nested), u"/mnt/b/x.m4a"_s },
        { "longest OLD wins whatever the order", u"/Users/alex/Music/iTunes/x.m4a"_s, with(reversed),
            u"/mnt/b/x.m4a"_s },
        { "the shorter OLD for the rest", u"/Users/alex/Music/Other/x.m4a"_s, with(reversed), u"/mnt/a/Other/x.m4a"_s },
        { "OLD ends at a component boundary", u"/Users/alex/Musical/x.m4a"_s, with(music), u"<outside>"_s },
        { "no rule matches", u"/Volumes/Ext/x.m4a"_s, with(music), u"<outside>"_s },
        { "trailing separators in OLD and NEW", u"/Users/alex/Music/x.m4a"_s,
            with({ { u"/Users/alex/Music///"_s, u"/mnt/m/"_s } }), u"/mnt/m/x.m4a"_s },
        { "posix OLD keeps letter case", u"/Users/alex/Music/x.m4a"_s, with({ { u"/users/alex/music"_s, u"/m"_s } }),
            u"<outside>"_s },
        { "drive OLD ignores letter case and separator kind", u"C:/Users/Alex/x.m4a"_s,
            with({ { u"c:\\users\\alex\\"_s, u"/m"_s } }), u"/m/x.m4a"_s },
        { "UNC OLD ignores letter case", u"//nas/music/A/x.m4a"_s, with({ { u"\\\\NAS\\Music"_s, u"/srv"_s } }),
            u"/srv/A/x.m4a"_s },
        { "drive OLD does not match a posix path", u"/Users/alex/x.m4a"_s, with({ { u"C:/Users/alex"_s, u"/m"_s } }),
            u"<outside>"_s },
        { "OLD typed as a file URL", u"/Users/alex/iTunes Music/x.m4a"_s,
            with({ { u"file:///Users/alex/iTunes%20Music/"_s, u"/m"_s } }), u"/m/x.m4a"_s },
        { "decomposed location, composed OLD", u"/M/O\u0308ga/x.m4a"_s, with({ { u"/M/\u00d6ga"_s, u"/m"_s } }),
            u"/m/x.m4a"_s },
        { "empty NEW: relative to the music root", u"/Users/alex/Music/A/x.m4a"_s,
            with({ { u"/Users/alex/Music"_s, QString() } }), u"A/x.m4a"_s },
        { "URL NEW joined with /", u"/Users/alex/Music/A/x y.m4a"_s,
            with({ { u"/Users/alex/Music"_s, u"smb://nas/music/"_s } }, Absolute, {}, Backslash),
            u"smb://nas/music/A/x y.m4a"_s },
        { "drive NEW", u"/Users/alex/Music/A/x.m4a"_s, with({ { u"/Users/alex/Music"_s, u"D:/Media"_s } }),
            u"D:\\Media\\A\\x.m4a"_s },

        // Relative paths.
        { "below the folder", u"/Users/alex/Music/A/x.m4a"_s, with(music, Relative, u"/mnt/m"_s), u"A/x.m4a"_s },
        { "beside the track tree", u"/Users/alex/Music/A/x.m4a"_s, with(music, Relative, u"/mnt/m/Lists/"_s),
            u"../A/x.m4a"_s },
        { "outside the track tree", u"/Users/alex/Music/A/x.m4a"_s, with(music, Relative, u"/home/u/lists"_s),
            u"../../../mnt/m/A/x.m4a"_s },
        { "folder typed as a file URL", u"/Users/alex/Music/A/x.m4a"_s,
            with(music, Relative, u"file:///mnt/m/My%20Lists"_s), u"../A/x.m4a"_s },
        { "another drive stays absolute", u"C:/M/x.m4a"_s, with({}, Relative, u"D:/Lists"_s), u"C:\\M\\x.m4a"_s },
        { "same drive in another case", u"C:/M/A/x.m4a"_s, with({}, Relative, u"c:\\m\\Lists"_s), u"..\\A\\x.m4a"_s },
        { "another share stays absolute", u"//nas/music/x.m4a"_s, with({}, Relative, u"//nas/lists"_s),
            u"\\\\nas\\music\\x.m4a"_s },
        { "same share", u"//nas/music/A/x.m4a"_s, with({}, Relative, u"//NAS/Music/Lists"_s), u"..\\A\\x.m4a"_s },
        { "posix path, drive folder", u"/M/x.m4a"_s, with({}, Relative, u"C:/Lists"_s), u"/M/x.m4a"_s },
        { "a URL stays absolute", u"/Users/alex/Music/x.m4a"_s,
            with({ { u"/Users/alex/Music"_s, u"smb://nas/m"_s } }, Relative, u"/mnt"_s), u"smb://nas/m/x.m4a"_s },
        { "relative without a folder: absolute", u"/M/x.m4a"_s, with({}, Relative), u"/M/x.m4a"_s },

        // Chosen separators.
        { "slash on a drive path", u"C:\\M\\x.m4a"_s, with({}, Absolute, {}, Slash), u"C:/M/x.m4a"_s },
        { "backslash on a posix path", u"/M/x.m4a"_s, with({}, Absolute, {}, Backslash), u"\\M\\x.m4a"_s },
        { "backslash on a relative path", u"/Users/alex/Music/A/x.m4a"_s,
            with(music, Relative, u"/mnt/m/L"_s, Backslash), u"..\\A\\x.m4a"_s },
    };
    // A posix OLD matches case-sensitively, while drive and UNC OLD values ignore letter case and
    // separator kind. The relative form falls back to an absolute path when there is no folder,
    // when the drive or share differs, when a posix path meets a drive folder, or when the path is
    // a URL.
    expectPaths(cases);
}

// Locations that take more than a copy of their rest: empty components, the mapped folder itself, letter case and
// separators of other kinds, rules of equal length.
TEST_F(PlayerPlaylistTest, PathOfEachUnusualLocation)
{
    // With NEW /m, empty components are dropped both before and after the matched part, so a
    // location like Music///A/x.m4a gives /m/A/x.m4a. The mapped folder itself gives /m alone, and
    // with an empty NEW it gives an empty line.
    const Mappings music = { { u"/Users/alex/Music"_s, u"/m"_s } };
    // When two OLD values are equally long, the first rule in the list wins. The root / as OLD
    // matches every posix location but loses to any longer OLD. A line break in the rest becomes a
    // space, and with the default options both the rest and NEW come out composed.
    const PathCase cases[] = {
        { "doubled separator before the mapped folder ends", u"/Users//alex/Music/x.m4a"_s, with(music),
            u"/m/x.m4a"_s },
        { "doubled separator below the mapped folder", u"/Users/alex/Music/A//x.m4a"_s, with(music), u"/m/A/x.m4a"_s },
        { "separators after the mapped folder", u"/Users/alex/Music///A/x.m4a"_s, with(music), u"/m/A/x.m4a"_s },
        { "trailing separator", u"/Users/alex/Music/A/"_s, with(music), u"/m/A"_s },
        { "the mapped folder itself", u"/Users/alex/Music"_s, with(music), u"/m"_s },
        { "the mapped folder itself, to a URL", u"/Users/alex/Music"_s,
            with({ { u"/Users/alex/Music"_s, u"smb://nas/m"_s } }), u"smb://nas/m"_s },
        { "the mapped folder itself, to nothing", u"/Users/alex/Music/"_s,
            with({ { u"/Users/alex/Music"_s, QString() } }), QString() },
        { "a longer name that starts like the folder", u"/Users/alex/Music2/x.m4a"_s, with(music), u"<outside>"_s },
        { "the root as OLD", u"/Users/x.m4a"_s, with({ { u"/"_s, u"/srv"_s } }), u"/srv/Users/x.m4a"_s },
        { "a longer OLD beside the root", u"/Users/alex/Music/x.m4a"_s,
            with({ { u"/"_s, u"/srv"_s }, { u"/Users/alex/Music"_s, u"/m"_s } }), u"/m/x.m4a"_s },
        { "equally long rules: the first", u"C:/Music/x.m4a"_s,
            with({ { u"c:\\music"_s, u"/a"_s }, { u"C:/Music"_s, u"/b"_s } }), u"/a/x.m4a"_s },
        { "drive letter in another case", u"c:/Music/x.m4a"_s, with({ { u"C:/Music"_s, u"/a"_s } }), u"/a/x.m4a"_s },
        { "backslashes in a drive location", u"C:\\Music\\A/x.m4a"_s, with({ { u"C:/Music"_s, u"/a"_s } }),
            u"/a/A/x.m4a"_s },
        { "backslashes in a UNC location", u"\\\\nas\\music\\A\\x.m4a"_s,
            with({ { u"//nas/music"_s, u"smb://nas/music"_s } }), u"smb://nas/music/A/x.m4a"_s },
        { "drive NEW keeps the backslashes of the rest", u"C:\\Music\\A\\x.m4a"_s,
            with({ { u"C:/Music"_s, u"D:\\M"_s } }), u"D:\\M\\A\\x.m4a"_s },
        { "mixed separators, no rules", u"C:/M\\A/x.m4a"_s, {}, u"C:\\M\\A\\x.m4a"_s },
        { "drive root alone", u"C:"_s, {}, u"C:\\"_s },
        { "slash on a UNC location", u"//nas/music/A/x.m4a"_s, with({}, Absolute, {}, Slash),
            u"//nas/music/A/x.m4a"_s },
        { "backslash in a posix name, backslash separator", u"/M/AC\\DC.m4a"_s, with({}, Absolute, {}, Backslash),
            u"\\M\\AC\\DC.m4a"_s },
        { "line break in the rest", u"/Users/alex/Music/A\nB/x.m4a"_s, with(music), u"/m/A B/x.m4a"_s },
        { "decomposed name in the rest", u"/Users/alex/Music/O\u0308/x.m4a"_s, with(music), u"/m/\u00d6/x.m4a"_s },
        { "composed name in NEW", u"/Users/alex/Music/x.m4a"_s, with({ { u"/Users/alex/Music"_s, u"/M/O\u0308"_s } }),
            u"/M/\u00d6/x.m4a"_s },

        // Relative paths.
        { "in the playlist's folder", u"/Users/alex/Music/Lists/x.m4a"_s, with(music, Relative, u"/m/Lists"_s),
            u"x.m4a"_s },
        { "the playlist's folder itself", u"/Users/alex/Music/Lists"_s, with(music, Relative, u"/m/Lists"_s), u"."_s },
        { "the mapped folder is the playlist's", u"/Users/alex/Music"_s, with(music, Relative, u"/m"_s), u"."_s },
        { "part of the way down the folder", u"/Users/alex/Music/A/C/x.m4a"_s, with(music, Relative, u"/m/A/B"_s),
            u"../C/x.m4a"_s },
        { "empty components on the way down", u"/Users/alex/Music//Lists//x.m4a"_s,
            with(music, Relative, u"/m/Lists"_s), u"x.m4a"_s },
        { "unmapped, beside the folder", u"/Users/alex/Music/x.m4a"_s, with({}, Relative, u"/Users/alex/Lists"_s),
            u"../Music/x.m4a"_s },
        { "unmapped, the root as the folder", u"/Users/x.m4a"_s, with({}, Relative, u"/"_s), u"Users/x.m4a"_s },
        { "NEW beside the folder", u"/Users/alex/Music/A/x.m4a"_s, with(music, Relative, u"/srv/lists"_s),
            u"../../m/A/x.m4a"_s },
        { "drive NEW, the folder's name in another case", u"/Users/alex/Music/Lists/x.m4a"_s,
            with({ { u"/Users/alex/Music"_s, u"D:/Media"_s } }, Relative, u"d:\\media\\LISTS"_s), u"x.m4a"_s },
        { "drive NEW, beside the folder", u"/Users/alex/Music/A/x.m4a"_s,
            with({ { u"/Users/alex/Music"_s, u"D:/Media"_s } }, Relative, u"D:/Media/Lists"_s), u"..\\A\\x.m4a"_s },
        { "NEW a server without a share", u"/Users/alex/Music/music/A/x.m4a"_s,
            with({ { u"/Users/alex/Music"_s, u"//nas"_s } }, Relative, u"//nas/music/Lists"_s), u"..\\A\\x.m4a"_s },
        { "NEW a server, another share", u"/Users/alex/Music/other/x.m4a"_s,
            with({ { u"/Users/alex/Music"_s, u"//nas"_s } }, Relative, u"//nas/music/Lists"_s),
            u"\\\\nas\\other\\x.m4a"_s },
    };
    // For NEW //nas, the first component after the server counts as the share. Music/music/A/x.m4a
    // becomes //nas/music/A/x.m4a, which shares //nas/music with the folder and is written
    // ..\A\x.m4a. The location under other stays absolute because its share differs.
    expectPaths(cases);
}

// Entries that are copied as they stand, written again in the chosen form, or taken apart, one after another in
// one text, some of them far longer than a usual entry.
TEST_F(PlayerPlaylistTest, EntriesOfEveryKindInOneText)
{
    const QString longDecomposed = QString(3000, u'\u00e9'); // three times as long in NFD
    // The opposite shape: 3000 plain e's followed by 3000 combining accents after the last of
    // them.
    const QString longComposed = QString(3000, u'e') + QString(3000, u'\u0301');
    // One text mixes a plain entry, a long name, an empty path component, a stream, a negative
    // time and a last entry, so any entry that disturbed the next one would show. The time -5 is
    // written as #EXTINF:-5.
    const Playlist playlist(u"P"_s,
        { track(u"Plain"_s, u"A"_s, 1, u"/M/a.m4a"_s), track(longDecomposed, u"\u00c5sa"_s, 2, u"/M/\u00e9.m4a"_s),
            track(u"Empty component"_s, {}, 3, u"/M//b.m4a"_s), track(u"Radio"_s, {}, 4, u"http://r.example.org"_s),
            track(u"Long path"_s, {}, -5, u"/M/"_s + longComposed + u".m4a"_s),
            track(u"Last"_s, u"Z"_s, 6, u"/M/z.m4a"_s) });
    for (const auto form : { Options::Normalization::NFC, Options::Normalization::NFD }) {
        SCOPED_TRACE(int(form));
        const QString::NormalizationForm qtForm
            = form == Options::Normalization::NFC ? QString::NormalizationForm_C : QString::NormalizationForm_D;
        // n applies Qt's own normalisation to each value that may change. The literal parts are
        // ASCII and read the same in both forms.
        const auto n = [&](const QString &text) { return text.normalized(qtForm); };
        Options options = with({ { u"/M"_s, u"/N"_s } });
        options.normalization = form;
        // includeStreams keeps the radio entry, written with no mapping, and CRLF ends every line,
        // the two header lines included.
        options.includeStreams = true;
        options.lineEnd = Options::LineEnd::CRLF;
        // The /M rule maps every file to /N, and the empty component in /M//b.m4a is dropped.
        const QString expected = u"#EXTM3U\r\n#PLAYLIST:P\r\n"_s + u"#EXTINF:1,A - Plain\r\n/N/a.m4a\r\n"_s
            + u"#EXTINF:2,"_s + n(u"\u00c5sa"_s) + u" - "_s + n(longDecomposed) + u"\r\n"_s + n(u"/N/\u00e9.m4a"_s)
            + u"\r\n"_s + u"#EXTINF:3,Empty component\r\n/N/b.m4a\r\n"_s
            + u"#EXTINF:4,Radio\r\nhttp://r.example.org\r\n"_s + u"#EXTINF:-5,Long path\r\n"_s
            + n(u"/N/"_s + longComposed + u".m4a"_s) + u"\r\n"_s + u"#EXTINF:6,Z - Last\r\n/N/z.m4a\r\n"_s;
        EXPECT_EQ(PlayerPlaylist::makeText(playlist, options, nullptr), expected);
    }
}

// Every character of the Basic Multilingual Plane in names, artists and paths, and every pair that composes: the
// text says what Qt's normalisation says, whether a value is copied as it stands or normalised.
TEST_F(PlayerPlaylistTest, EveryCharacterInEachForm)
{
    // Each song uses the same text as its name, its artist and the last part of its path, so both
    // the #EXTINF line and the path line test every character.
    SongList songs;
    // Runs of neighbouring characters, so that a character that changes beside its neighbour is seen there too.
    constexpr char32_t run = 32;
    // Runs of 32 code points from 0xA0 up to 0x10000. Surrogate code units are left out, since on
    // their own they are not characters.
    for (char32_t first = 0xA0; first < 0x10000; first += run) {
        QString text;
        for (char32_t c = first; c < first + run && c < 0x10000; ++c) {
            if (!QChar::isSurrogate(c))
                text.append(QChar(char16_t(c)));
        }
        if (!text.isEmpty())
            songs.append(track(text, text, 1, u"/M/"_s + text));
    }
    // Each character that decomposes, written as its parts: composed text must put them together again.
    for (char32_t c = 0xA0; c < 0x10000; ++c) {
        // Only canonical decompositions longer than one code unit are added; a single-unit
        // decomposition has no parts to put back together.
        if (QChar::decompositionTag(c) == QChar::Canonical && QChar::decomposition(c).size() > 1) {
            const QString parts = QChar::decomposition(c);
            songs.append(track(parts, parts, 1, u"/M/"_s + parts));
        }
    }
    const Playlist playlist(u"P"_s, songs);
    for (const auto form : { Options::Normalization::NFC, Options::Normalization::NFD }) {
        SCOPED_TRACE(int(form));
        const QString::NormalizationForm qtForm
            = form == Options::Normalization::NFC ? QString::NormalizationForm_C : QString::NormalizationForm_D;
        Options options;
        options.normalization = form;
        const QStringList lines = PlayerPlaylist::makeText(playlist, options, nullptr).split(u'\n');
        // Two header lines, two lines per song, and the empty piece after the last line break.
        ASSERT_EQ(lines.size(), 3 + 2 * songs.size());
        for (qsizetype i = 0; i < songs.size(); ++i) {
            const QString &value = songs[i]->getName();
            const QString written = value.normalized(qtForm);
            // Name and artist are the same text, so the title reads "value - value". Song i's
            // lines start at index 2 + 2i.
            ASSERT_EQ(lines[2 + 2 * i], u"#EXTINF:1,"_s + written + u" - "_s + written) << i;
            // The whole path, "/M/" included, is normalised in one call of Qt's normalisation and
            // compared against the written line.
            ASSERT_EQ(lines[3 + 2 * i], QString(u"/M/"_s + value).normalized(qtForm)) << i;
        }
    }
}

TEST_F(PlayerPlaylistTest, StreamsIncludedAsTheyStand)
{
    // A matching rule, the relative form and a backslash separator would each change a file path.
    // The stream URL, with its percent escape, query and decomposed text, must come out exactly as
    // given.
    Options options = with({ { u"/M"_s, u"/N"_s } }, Relative, u"/N"_s, Backslash);
    options.includeStreams = true;
    const QString url = u"https://radio.example.org/a%20b.aac?x=O\u0308"_s;
    EXPECT_EQ(pathFor(url, options), url);
}

TEST_F(PlayerPlaylistTest, TextsInEachNormalisationAndLineEnd)
{
    // The playlist name holds a line break and the second song's name ends in a carriage return.
    // Both become spaces, in the #PLAYLIST line as well as in the #EXTINF line.
    const Playlist playlist(u"Bj\u00f6rk\nmix"_s,
        { track(u"O\u0308ga"_s, u"Bj\u00f6rk"_s, 201, u"/M/O\u0308ga.m4a"_s),
            track(u"Solo\r"_s, {}, 0, u"/M/s.m4a"_s) });
    // AsIs leaves each value in the form it was given: the composed artist and the decomposed name
    // pass through unchanged. NFC and NFD bring every value, the playlist name included, to one
    // form.
    const struct
    {
        Options::Normalization form;
        Options::LineEnd lineEnd;
        QString expected;
    } cases[] = {
        { Options::Normalization::NFC, Options::LineEnd::LF,
            u"#EXTM3U\n#PLAYLIST:Bj\u00f6rk mix\n#EXTINF:201,Bj\u00f6rk - \u00d6ga\n/M/\u00d6ga.m4a\n"
            "#EXTINF:0,Solo \n/M/s.m4a\n"_s },
        { Options::Normalization::NFD, Options::LineEnd::LF,
            u"#EXTM3U\n#PLAYLIST:Bjo\u0308rk mix\n#EXTINF:201,Bjo\u0308rk - O\u0308ga\n/M/O\u0308ga.m4a\n"
            "#EXTINF:0,Solo \n/M/s.m4a\n"_s },
        { Options::Normalization::AsIs, Options::LineEnd::CRLF,
            u"#EXTM3U\r\n#PLAYLIST:Bj\u00f6rk mix\r\n#EXTINF:201,Bj\u00f6rk - O\u0308ga\r\n/M/O\u0308ga.m4a\r\n"
            "#EXTINF:0,Solo \r\n/M/s.m4a\r\n"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.form));
        Options options;
        options.normalization = c.form;
        options.lineEnd = c.lineEnd;
        EXPECT_EQ(PlayerPlaylist::makeText(playlist, options, nullptr), c.expected);
    }
}

TEST_F(PlayerPlaylistTest, KeepsOrderAndDuplicatesAndCountsEverySkip)
{
    // The same song listed twice is written twice. Skips are counted per entry, so the two songs
    // without a location count 2.
    const SongPtr twice = track(u"Twice"_s, u"A"_s, 3, u"/Users/alex/Music/t.m4a"_s);
    const Playlist playlist(u"Road Trip"_s,
        { twice, track(u"Cloud"_s, {}, 1, {}), track(u"Radio"_s, {}, 0, u"http://r.example.org"_s),
            track(u"Elsewhere"_s, {}, 2, u"/Volumes/x.m4a"_s), twice, track(u"Memo"_s, {}, 1, {}) });
    PlayerPlaylistReport report;
    // Of six entries, only the two copies of Twice are written. Cloud and Memo have no location,
    // Radio is a stream, and the /Volumes file lies outside the only rule.
    EXPECT_EQ(PlayerPlaylist::makeText(playlist, with({ { u"/Users/alex/Music"_s, u"/m"_s } }), &report),
        u"#EXTM3U\n#PLAYLIST:Road Trip\n#EXTINF:3,A - Twice\n/m/t.m4a\n#EXTINF:3,A - Twice\n/m/t.m4a\n"_s);
    EXPECT_EQ(report.songs, 6);
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(report.skippedWithoutFile, 2);
    EXPECT_EQ(report.skippedStreams, 1);
    EXPECT_EQ(report.skippedOutsideMappings, 1);
    // The summary names the skip kinds in a fixed order: without a file, streams, then outside the
    // path mappings.
    EXPECT_EQ(report.summary(),
        u"\"Road Trip\": wrote 2 of 6 songs; skipped 2 without a file, 1 stream, 1 outside the path mappings"_s);
}

TEST_F(PlayerPlaylistTest, SummaryNamesOnlyTheSkipsThatHappened)
{
    const struct
    {
        // The report's fields in initialisation order: playlist name, songs, written, skipped
        // without a file, skipped streams, skipped outside the mappings.
        PlayerPlaylistReport report;
        QString expected;
    } cases[] = {
        { { u"Road Trip"_s, 45, 45, 0, 0, 0 }, u"\"Road Trip\": wrote 45 of 45 songs"_s },
        { { u"Road Trip"_s, 45, 41, 3, 0, 1 },
            u"\"Road Trip\": wrote 41 of 45 songs; skipped 3 without a file, 1 outside the path mappings"_s },
        { { u"Jazz"_s, 4, 2, 0, 2, 0 }, u"\"Jazz\": wrote 2 of 4 songs; skipped 2 streams"_s },
        { { u"One"_s, 1, 1, 0, 0, 0 }, u"\"One\": wrote 1 of 1 song"_s },
        { { u"Empty"_s, 0, 0, 0, 0, 0 }, u"\"Empty\": wrote 0 of 0 songs"_s },
    };
    // Only non-zero skip kinds are named, and the wording follows the count: 1 of 1 song, 1
    // stream, 2 streams. An empty playlist still reads 0 of 0 songs.
    for (const auto &c : cases)
        EXPECT_EQ(c.report.summary(), c.expected);
}

// The window's line: each phrase in the window's words, with the number where that language puts it, and the
// numbers grouped as its locale groups them; the command line's line keeps plain numbers.
TEST_F(PlayerPlaylistTest, SummaryInTheWindowsWordsGroupsItsNumbers)
{
    // Translations for the three phrases this report needs. The German main phrase moves the
    // numbers and uses other quotation marks.
    const Words german(QHash<QString, QString> {
        { u"\"%1\": wrote %2 of %3 songs"_s, u"„%1“: %2 von %3 Titeln geschrieben"_s },
        { u"%1 without a file"_s, u"%1 ohne Datei"_s },
        { u"; skipped %1"_s, u"; ausgelassen: %1"_s },
    });
    const PlayerPlaylistReport report { u"Road Trip"_s, 12345, 12000, 345, 0, 0 };
    // The German locale groups thousands with a dot (12.345) and the US locale with a comma
    // (12,345). The plain summary() adds no grouping at all.
    EXPECT_EQ(report.summary(german, QLocale(QLocale::German, QLocale::Germany)),
        u"„Road Trip“: 12.000 von 12.345 Titeln geschrieben; ausgelassen: 345 ohne Datei"_s);
    EXPECT_EQ(report.summary(Words(), QLocale(QLocale::English, QLocale::UnitedStates)),
        u"\"Road Trip\": wrote 12,000 of 12,345 songs; skipped 345 without a file"_s);
    EXPECT_EQ(report.summary(), u"\"Road Trip\": wrote 12000 of 12345 songs; skipped 345 without a file"_s);
}

TEST_F(PlayerPlaylistTest, RelativeToTheOutputFolderPassedThroughTheMappings)
{
    const Playlist playlist(u"P"_s, { track(u"x"_s, {}, 1, u"/Users/alex/Music/A/x.m4a"_s) });
    const QString out = env.path(u"P.m3u"_s);
    // No playlistDir is given, so the paths come out relative to the output file's folder. In the
    // first case NEW lies inside that folder, giving music/A/x.m4a. In the second, both the music
    // folder and the output folder are mapped, to /media/box and /media/box/Lists, giving
    // ../A/x.m4a.
    const struct
    {
        const char *what;
        Mappings mappings;
        QString expected;
    } cases[] = {
        { "the output folder is on the target", { { u"/Users/alex/Music"_s, env.path(u"music"_s) } },
            u"music/A/x.m4a"_s },
        { "the output folder is mapped too",
            { { u"/Users/alex/Music"_s, u"/media/box"_s }, { env.path(QString()), u"/media/box/Lists"_s } },
            u"../A/x.m4a"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPlaylistReport report;
        PlayerPlaylist::savePlayerPlaylistTo(out, playlist, with(c.mappings, Relative), &report);
        EXPECT_EQ(readFileBytes(out), "#EXTM3U\n#PLAYLIST:P\n#EXTINF:1,x\n" + c.expected.toUtf8() + "\n");
        EXPECT_EQ(report.written, 1);
    }
    EXPECT_TRUE(env.interaction().alerts.isEmpty());
}

TEST_F(PlayerPlaylistTest, SamplePathsPlaylistWholeFile)
{
    // The rules give the same music folder once as a file URL and once as a Windows path, and map
    // a share to an smb URL.
    const XMLAccessor accessor(sampleLibraryPath());
    const std::optional<Playlist> playlist = accessor.getPlaylist(u"Paths"_s);
    ASSERT_TRUE(playlist.has_value());
    Options options = with({ { u"file://localhost/Users/alex/Music/iTunes/iTunes%20Music/"_s, u"/media/music"_s },
        { u"C:\\Users\\alex\\Music\\iTunes\\iTunes Music"_s, u"/media/music"_s },
        { u"//nas/music"_s, u"smb://nas/music"_s } });
    options.includeStreams = true;
    PlayerPlaylistReport report;
    const QString path = env.path(u"Paths.m3u"_s);
    PlayerPlaylist::savePlayerPlaylistTo(path, *playlist, options, &report);
    EXPECT_EQ(readFileBytes(path), exportFixture("sample-paths-player.m3u"));
    // Of the eight songs only one, with no file, is skipped; includeStreams keeps any stream in
    // the list.
    EXPECT_EQ(report.summary(), u"\"Paths\": wrote 7 of 8 songs; skipped 1 without a file"_s);
}

TEST_F(PlayerPlaylistTest, AFailedWriteShowsTheWriteError)
{
    const Playlist playlist(u"P"_s, { track(u"a"_s, {}, 1, u"/a"_s) });
    PlayerPlaylistReport report;
    // The folder named missing does not exist, so the direct save returns false. The report still
    // counts the song as written, since written counts the entries put into the text.
    EXPECT_FALSE(PlayerPlaylist::savePlayerPlaylistTo(env.path(u"missing/P.m3u"_s), playlist, {}, &report));
    // The export as the window and the command line run it: the write error, told.
    const ExportResult result
        = told(ExportFormat::forCommandLineName(u"m3u8")->save(env.path(u"missing/P.m3u"_s), playlist, env.settings()));
    EXPECT_EQ(env.interaction().alerts.size(), 1);
    EXPECT_EQ(report.written, 1);
    // Only one alert is recorded in all, and the format's result carries the same summary line as
    // the direct save's report.
    EXPECT_EQ(result.summary, report.summary());
}

} // namespace
