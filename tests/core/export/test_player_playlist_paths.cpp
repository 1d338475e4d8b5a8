#include "core/export/PlayerPlaylistPaths.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Options = PlayerPlaylistOptions;
using Mappings = QList<Options::Mapping>;
using Outcome = PlayerPlaylistPaths::Outcome;

// Locations of every kind a library holds, and the ones that take the writer off its in-place way.
const QStringList locations = {
    // Posix paths: below, at and beside the mapped folders, other letter case, doubled and trailing separators.
    u"/Users/alex/Music/A/x.m4a"_s,
    u"/Users/alex/Music/iTunes/x.m4a"_s,
    u"/Users/alex/Music/iTunes"_s,
    u"/Users/alex/Music"_s,
    u"/Users/alex/Music/"_s,
    u"/Users/alex/Musical/x.m4a"_s,
    u"/users/alex/music/x.m4a"_s,
    u"/Users//alex/Music/x.m4a"_s,
    u"/Users/alex/Music///A//x.m4a"_s,
    u"/Users/alex/Music/A/"_s,
    u"/Users/alex/Music/Lists/x.m4a"_s,
    u"/Users/alex/Music/Lists"_s,
    u"/Users/alex/Music/A/B/x.m4a"_s,
    u"/Users/alex/Music/A/C/x.m4a"_s,
    u"/Users/alex/Music//A//B//x.m4a"_s,
    u"/x.m4a"_s,
    u"/"_s,
    u"/M/AC\\DC.m4a"_s,
    u"/M/Live: 1999.m4a"_s,
    // What a URL reads as its syntax: a fragment, a query, an escape.
    u"/Users/alex/Music/A/03 Track #9.m4a"_s,
    u"C:\\Music\\50% ?.m4a"_s,
    u"/Users/alex/iTunes Music/x.m4a"_s,
    // Characters that normalisation changes: decomposed and composed letters, a singleton, Hangul, in the
    // mapped folder and below it; line breaks.
    u"/Users/alex/Mu\u0308sic/x.m4a"_s,
    u"/Users/alex/M\u00fcsic/x.m4a"_s,
    u"/Users/alex/Music/O\u0308ga/x.m4a"_s,
    u"/Users/alex/Music/\u00d6ga/x.m4a"_s,
    u"/Users/alex/Music/\u212b/x.m4a"_s,
    u"/Users/alex/Music/\u1100\u1161\u11a8/\uac00.m4a"_s,
    u"/Users/alex/Music/A\nB/x.m4a"_s,
    u"/Users/alex/Music/A\r\nB/x\r.m4a"_s,
    // Drive letters.
    u"C:/Users/alex/Music/x.m4a"_s,
    u"C:\\Users\\alex\\Music\\A\\x.m4a"_s,
    u"c:/users/ALEX/music/x.m4a"_s,
    u"C:\\Music\\A/x.m4a"_s,
    u"C:/Music//A\\\\x.m4a"_s,
    u"C:/Music"_s,
    u"C:/Music/A/"_s,
    u"C:\\Music\\"_s,
    u"C:"_s,
    u"C:/"_s,
    u"D:/Media/Lists/x.m4a"_s,
    u"D:/Other/x.m4a"_s,
    // Shares.
    u"//nas/music/A/x.m4a"_s,
    u"\\\\nas\\music\\A\\x.m4a"_s,
    u"//NAS/Music/x.m4a"_s,
    u"//nas/other/x.m4a"_s,
    u"//nas/music"_s,
    u"//nas/music/A/"_s,
    u"//nas"_s,
    // Relative locations, streams, none.
    u"Music/A/x.m4a"_s,
    u"x.m4a"_s,
    u"http://radio.example.org/live"_s,
    u"https://r.example.org/a%20b?x=O\u0308"_s,
    u"http://r.example.org/a\nb"_s,
    QString(),
};

const QList<Mappings> mappingSets = {
    {},
    // Nested folders, in both orders: the longest matches.
    { { u"/Users/alex/Music"_s, u"/mnt/a"_s }, { u"/Users/alex/Music/iTunes/"_s, u"/mnt/b"_s } },
    { { u"/Users/alex/Music/iTunes/"_s, u"/mnt/b"_s }, { u"/"_s, u"/srv"_s }, { u"/Users/alex/Music"_s, u"/mnt/a"_s } },
    // Windows folders, in another case and with other separators; Windows targets.
    { { u"c:\\users\\alex\\"_s, u"D:\\Media"_s }, { u"C:/Users/alex/Music"_s, u"/m"_s },
        { u"\\\\NAS\\Music"_s, u"/srv"_s }, { u"/Users/alex/Music"_s, u"D:/Media"_s } },
    // URL targets.
    { { u"/Users/alex/Music"_s, u"smb://nas/music/"_s }, { u"//nas/music"_s, u"smb://nas/music"_s } },
    // No target (relative to the music root), a server without a share, a rule with nothing to match.
    { { u"/Users/alex/Music"_s, QString() }, { u"/Users/alex"_s, u"//nas"_s }, { QString(), u"/x"_s } },
    // Texts the form changes in OLD and in NEW, a file URL, a line break in NEW.
    { { u"/Users/alex/Mu\u0308sic"_s, u"/M/O\u0308"_s }, { u"file:///Users/alex/iTunes%20Music/"_s, u"/m/\u212b"_s },
        { u"/Users/alex/Music/A"_s, u"/m/Line\nBreak"_s } },
    // Rules of equal length: the first.
    { { u"c:\\music"_s, u"/a"_s }, { u"C:/Music"_s, u"/b"_s }, { u"/Users/alex/Music"_s, u"/srv/media"_s },
        { u"/Users/alex/Music/"_s, u"/srv/other"_s } },
};

// The folders relative paths are written from: below, beside and above the targets, on drives and shares, as a
// file URL, a URL (absolute paths then), deeper below a target than the writer plans for, none.
const QStringList folders = {
    QString(),
    u"/mnt/a"_s,
    u"/mnt/a/Lists/"_s,
    u"/mnt/b/A/B"_s,
    u"/mnt/a/A/B/C"_s,
    u"/home/u/lists"_s,
    u"/"_s,
    u"/Users/alex/Music/Lists"_s,
    u"/m/Lists"_s,
    u"/M/O\u0308/Lists"_s,
    u"/srv/media/A"_s,
    u"/srv/media/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18"_s,
    u"D:/Media/Lists"_s,
    u"d:\\media"_s,
    u"C:/Users/alex"_s,
    u"//nas/music/Lists"_s,
    u"//NAS/Music"_s,
    u"//nas"_s,
    u"file:///mnt/a/My%20Lists"_s,
    u"smb://nas/lists"_s,
    u"Music/Lists"_s,
};

struct Form
{
    Options::Separator separator;
    Options::Normalization normalization;
    bool includeStreams;
    bool fileUrls;
};

const Form forms[] = {
    { Options::Separator::Automatic, Options::Normalization::NFC, false, false },
    { Options::Separator::Slash, Options::Normalization::NFD, true, false },
    { Options::Separator::Backslash, Options::Normalization::AsIs, true, false },
    { Options::Separator::Automatic, Options::Normalization::NFD, false, true },
};

QString describe(const QString &location, const Options &options)
{
    QStringList rules;
    for (const Options::Mapping &m : options.mappings)
        rules.append(m.from + u'=' + m.to);
    return u"location \""_s + location + u"\", mappings ["_s + rules.join(u", "_s) + u"], "_s
        + (options.pathForm == Options::PathForm::Relative ? u"relative to \""_s + options.playlistDir + u'"'
                                                           : u"absolute"_s)
        + u", separator "_s + QString::number(int(options.separator)) + u", form "_s
        + QString::number(int(options.normalization)) + u", streams "_s + QString::number(options.includeStreams)
        + u", file URLs "_s + QString::number(options.fileUrlsForUrlCharacters);
}

// The writer's way gives every location, under every combination of the options, the path the plain way gives.
TEST(PlayerPlaylistPaths, TheWritersWayAgreesWithThePlainWay)
{
    int inPlace = 0;
    int general = 0;
    int outcomes[4] = {};
    for (const Mappings &mappings : mappingSets) {
        for (const QString &folder : folders) {
            for (const Form &form : forms) {
                for (const auto pathForm : { Options::PathForm::Absolute, Options::PathForm::Relative }) {
                    if (pathForm == Options::PathForm::Absolute && !folder.isEmpty())
                        continue; // the folder only counts for relative paths
                    Options options;
                    options.mappings = mappings;
                    options.pathForm = pathForm;
                    options.playlistDir = folder;
                    options.separator = form.separator;
                    options.normalization = form.normalization;
                    options.includeStreams = form.includeStreams;
                    options.fileUrlsForUrlCharacters = form.fileUrls;
                    const PlayerPlaylistPaths paths(options);
                    for (const QString &location : locations) {
                        QString plain, fast;
                        const Outcome plainOutcome = paths.plainPath(location, plain);
                        const Outcome fastOutcome = paths.fastPath(location, fast);
                        ASSERT_EQ(int(fastOutcome), int(plainOutcome)) << qPrintable(describe(location, options));
                        ASSERT_EQ(fast.toStdString(), plain.toStdString()) << qPrintable(describe(location, options));
                        ++outcomes[int(plainOutcome)];
                        PlayerPlaylistPaths::Route route;
                        paths.route(location, route);
                        if (route.outcome == Outcome::Written)
                            ++(route.inPlace ? inPlace : general);
                    }
                }
            }
        }
    }
    // The table reaches both ways of the writer and every outcome.
    EXPECT_GT(inPlace, 1000);
    EXPECT_GT(general, 1000);
    for (const int count : outcomes)
        EXPECT_GT(count, 0);
}

// The plain way itself, on a few cases worked out by hand: the table above only holds the two ways together.
TEST(PlayerPlaylistPaths, ThePlainWayOnCasesWorkedOutByHand)
{
    const Mappings music = { { u"/Users/alex/Music"_s, u"/mnt/m"_s } };
    const struct
    {
        const char *what;
        Mappings mappings;
        QString folder;
        QString location;
        QString expected;
    } cases[] = {
        { "mapped", music, {}, u"/Users/alex/Music//A/x.m4a"_s, u"/mnt/m/A/x.m4a"_s },
        { "up two and down", music, u"/mnt/m/A/B"_s, u"/Users/alex/Music/C/x.m4a"_s, u"../../C/x.m4a"_s },
        { "the folder itself", music, u"/mnt/m"_s, u"/Users/alex/Music/"_s, u"."_s },
        { "share, another case", {}, u"//NAS/music/L"_s, u"\\\\nas\\Music\\x.m4a"_s, u"..\\x.m4a"_s },
        { "composed in NFC", music, {}, u"/Users/alex/Music/O\u0308\n.m4a"_s, u"/mnt/m/\u00d6 .m4a"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.mappings = c.mappings;
        options.playlistDir = c.folder;
        options.pathForm = c.folder.isEmpty() ? Options::PathForm::Absolute : Options::PathForm::Relative;
        QString path;
        EXPECT_EQ(PlayerPlaylistPaths(options).plainPath(c.location, path), Outcome::Written);
        EXPECT_EQ(path, c.expected);
    }
}

// For players that read a path as a URL: only a path that holds "#", "?" or "%" becomes one, absolute even among
// relative paths, percent-encoded as UTF-8 after the Unicode form.
TEST(PlayerPlaylistPaths, FileUrlsWhereAPathWouldReadAsURLSyntax)
{
    const Mappings music = { { u"/Users/alex/Music"_s, u"/mnt/m"_s } };
    const struct
    {
        const char *what;
        Mappings mappings;
        QString folder;
        QString location;
        QString expected;
    } cases[] = {
        { "a fragment", music, {}, u"/Users/alex/Music/A/03 Track #9.m4a"_s,
            u"file:///mnt/m/A/03%20Track%20%239.m4a"_s },
        { "among relative paths", music, u"/mnt/m/A"_s, u"/Users/alex/Music/A/03 #9.m4a"_s,
            u"file:///mnt/m/A/03%20%239.m4a"_s },
        { "no URL character", music, u"/mnt/m/A"_s, u"/Users/alex/Music/A/03 Track.m4a"_s, u"03 Track.m4a"_s },
        { "a drive", {}, {}, u"C:\\Music\\50% ?.m4a"_s, u"file:///C:/Music/50%25%20%3F.m4a"_s },
        { "a share, composed first", {}, {}, u"//nas/music/E\u0301#.m4a"_s, u"file://nas/music/%C3%89%23.m4a"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.mappings = c.mappings;
        options.playlistDir = c.folder;
        options.pathForm = c.folder.isEmpty() ? Options::PathForm::Absolute : Options::PathForm::Relative;
        options.fileUrlsForUrlCharacters = true;
        QString path;
        EXPECT_EQ(PlayerPlaylistPaths(options).plainPath(c.location, path), Outcome::Written);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(PlayerPlaylistPaths, TheOutputFolderMovesWithTheMappings)
{
    Options options;
    options.mappings = { { u"/home/alex"_s, u"/media/box"_s }, { u"/home/alex/lists"_s, u"smb://nas/lists/"_s } };
    const PlayerPlaylistPaths paths(options);
    EXPECT_EQ(paths.mappedFolder(u"/home/alex/out"_s), u"/media/box/out"_s);
    EXPECT_EQ(paths.mappedFolder(u"/home/alex/lists/rock"_s), u"smb://nas/lists/rock"_s);
    EXPECT_EQ(paths.mappedFolder(u"/tmp/out"_s), u"/tmp/out"_s);
}

} // namespace
