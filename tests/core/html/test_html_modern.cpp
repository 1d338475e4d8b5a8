/*
 * Tests the modern page style, produced by the same HTML functions as the classic pages when the
 * options ask for it, and two helpers the site uses: ColourContrast and SiteIndex. Whole pages are
 * written to a temporary folder and compared with fixture files. Other tests build page text in
 * memory with makeExportStrings and makeAlbumBasedExportStrings and look for escaped library
 * values, the page language, the star text and the dark colour variant. modern() copies the
 * settings as they stand and switches only the page style, so each test sets its preferences first
 * and calls modern() afterwards.
 */
#include "HTMLTestSupport.h"
#include "core/html/ColourContrast.h"
#include "core/html/HTML.h"
#include "core/html/SiteIndex.h"
#include "core/library/Playlist.h"
#include "core/settings/Preferences.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    // SETLISTRY_FIXTURES_DIR is a string literal joined at compile time with "/html/", so fixtures
    // are read from the source tree, not the build folder.
    return QString::fromUtf8(readFileBytes(QStringLiteral(SETLISTRY_FIXTURES_DIR "/html/") + name));
}

class HTMLModernTest : public HTMLTest
{
protected:
    // The settings the window would hand over now, with modern pages.
    ExportSettings modern() const
    {
        // A snapshot of the current settings: preferences set after this call do not reach the
        // returned copy.
        ExportSettings settings = env.settings();
        settings.html.pageStyle = HTMLOptions::PageStyle::Modern;
        return settings;
    }
    ExportResult save(const QString &path, const Playlist &playlist, const ExportSettings &settings)
    {
        // Hands the given settings' parts straight to saveHTMLTo, so fields changed on the copy,
        // such as pageStyle, indexHref or downloads, take effect.
        return HTML::saveHTMLTo(path, playlist, settings.html, settings.fields, settings.words);
    }
    // The playlist of the classic song pages' fixtures: a linked song, one outside the music folder, stars.
    Playlist mixPlaylist()
    {
        // The same fields and preferences as the classic fixture test. The server path "music" has
        // no leading slash, and the links are expected to add one.
        setFields({ u"Name"_s, u"Artist"_s, u"Time"_s, u"Rating"_s, u"Disc Number"_s, u"Size"_s });
        set(Preferences::priTunesOrdering, true);
        set(Preferences::prHTMLMaxSongsPerFile, 2);
        set(Preferences::prHTMLUseStars, true);
        set(Preferences::prHTMLFontSize, u"1"_s);
        set(Preferences::prHTMLHeader, u"<b>Songs &amp; more</b>\n<i>raw</i>"_s);
        set(Preferences::prHTMLAddWebServerLinks, true);
        set(Preferences::prWebServerPath, u"music"_s);
        set(Preferences::prMusicFolderPath, u"/Users/a/Music"_s);
        // Three songs at two per page make two files. The second song lies outside the music
        // folder, so its name is not linked. The names and artists hold &, < and " to show
        // escaping.
        return Playlist(u"Rock & Roll"_s,
            { makeSong({ .artist = u"A & B"_s,
                  .name = u"Intro"_s,
                  .location = u"/Users/a/Music/A & B/First/01 Intro.mp3"_s,
                  .time = 65,
                  .rating = 3,
                  .discNumber = 1,
                  .discCount = 2,
                  .size = 5000000 }),
                makeSong({ .artist = u"Solo"_s,
                    .name = u"Second <Take>"_s,
                    .location = u"/Volumes/Other/02.mp3"_s,
                    .time = 245 }),
                makeSong({ .artist = u"\"Q\""_s,
                    .name = u"Third"_s,
                    .location = u"/Users/a/Music/Q/03 Third.mp3"_s,
                    .rating = 5,
                    .discNumber = 2,
                    .size = 1023 }) });
    }
};

// Whole pages: the frame (head, banner with the site link and downloads, page links, footer), the table with
// its caption and headings, numbered rows, linked names, stars with their text.
TEST_F(HTMLModernTest, SongPagesMatchFixtures)
{
    const Playlist playlist = mixPlaylist();
    ExportSettings settings = modern();
    // The link back to the site's index, relative to the page.
    settings.html.indexHref = u"../index.html"_s;
    // Each download is a label and a relative href; both appear in the page's banner.
    settings.html.downloads = { { u"M3U8"_s, u"../Rock & Roll.m3u8"_s }, { u"CSV"_s, u"../Rock & Roll.csv"_s } };
    const QString dir = env.path(u"out"_s);
    QDir().mkpath(dir);

    // succeeded() is checked first, since a failed save would leave no files to compare.
    EXPECT_TRUE(save(dir + u"/Mix.html"_s, playlist, settings).succeeded());

    EXPECT_EQ(folderEntries(dir), (QStringList { u"Mix.html"_s, u"Mix2.html"_s }));
    EXPECT_EQ(str(QString::fromUtf8(readFileBytes(dir + u"/Mix.html"_s))), str(fixture(u"modern_song_Mix.html"_s)));
    EXPECT_EQ(str(QString::fromUtf8(readFileBytes(dir + u"/Mix2.html"_s))), str(fixture(u"modern_song_Mix2.html"_s)));
}

// Album articles: heading, year and genre, totals, and the tracks with each name heading its row; the user's
// colours in place of the defaults, and so no dark variant.
TEST_F(HTMLModernTest, AlbumPageMatchesFixture)
{
    set(Preferences::prHTMLFontSize, u"-1"_s);
    set(Preferences::prHTMLBGColor, u"112233"_s);
    set(Preferences::prHTMLTextColor, u"eeddcc"_s);
    set(Preferences::prHTMLOddColor, u"223344"_s);
    set(Preferences::prHTMLEvenColor, u"112233"_s);
    // Beta holds songs by two artists, Alpha has no artist, and "Loose" has no album. The user's
    // colours replace the defaults, so the fixture is expected to have no dark variant.
    const Playlist playlist(u"Albums <Best>"_s,
        { makeSong({ .artist = u"Bee & Co"_s,
              .album = u"Beta"_s,
              .name = u"Track B2 & more"_s,
              .genre = u"Rock"_s,
              .time = 125,
              .trackNumber = 2,
              .year = 1999,
              .size = 2048000 }),
            makeSong({ .album = u"Alpha"_s, .name = u"Track A1"_s, .time = 59, .trackNumber = 1, .size = 1024 }),
            makeSong({ .artist = u"X"_s, .name = u"Loose"_s, .time = 100, .size = 10240 }),
            makeSong({ .artist = u"Other"_s, .album = u"Beta"_s, .name = u"Track B1"_s, .time = 60 }) });
    const QString dir = env.path(u"out"_s);
    QDir().mkpath(dir);
    ExportSettings settings = modern();
    // Switches to album articles; the same save call then writes one file here.
    settings.html.albumBased = true;

    EXPECT_TRUE(save(dir + u"/Albums.html"_s, playlist, settings).succeeded());

    EXPECT_EQ(folderEntries(dir), (QStringList { u"Albums.html"_s }));
    EXPECT_EQ(
        str(QString::fromUtf8(readFileBytes(dir + u"/Albums.html"_s))), str(fixture(u"modern_album_Albums.html"_s)));
}

// What only modern pages use must not reach a classic page: its bytes stay those of the classic fixtures.
TEST_F(HTMLModernTest, ClassicPagesIgnoreTheSiteOptions)
{
    const Playlist playlist = mixPlaylist();
    // The settings stay classic: only the two site options are set, and the classic fixtures must
    // still match byte for byte.
    ExportSettings settings = env.settings();
    settings.html.indexHref = u"../index.html"_s;
    settings.html.downloads = { { u"M3U8"_s, u"../Mix.m3u8"_s } };
    const QString dir = env.path(u"out"_s);
    QDir().mkpath(dir);

    EXPECT_TRUE(save(dir + u"/Mix.html"_s, playlist, settings).succeeded());

    EXPECT_EQ(readFileBytes(dir + u"/Mix.html"_s).toStdString(), fixture(u"song_Mix.html"_s).toStdString());
    EXPECT_EQ(readFileBytes(dir + u"/Mix2.html"_s).toStdString(), fixture(u"song_Mix2.html"_s).toStdString());
}

TEST_F(HTMLModernTest, LibraryAndLinkTextsAreEscapedOnBothPageKinds)
{
    // Markup in a library value; `shown` is the same text after escape.
    const QString evil = u"<script>alert(\"x\")</script> & co"_s;
    const QString shown = u"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co"_s;
    // The markup string is also a field title, so the column heading must be escaped too.
    setFields({ u"Name"_s, u"Artist"_s, u"Album"_s, u"Genre"_s, evil });
    set(Preferences::prHTMLMaxSongsPerFile, 1);
    set(Preferences::prHTMLHeader, u"<em>mine</em>"_s);
    const SongPtr song = makeSong({ .artist = evil, .album = evil, .name = evil, .genre = evil, .year = 1999 });
    // The same song twice makes "2 songs" in the footer and two pages at one song per page, but
    // only one album.
    const Playlist playlist(evil, { song, song });
    ExportSettings settings = modern();
    settings.html.indexHref = u"../<i>\".html"_s;
    settings.html.downloads = { { evil, u"../\"<b>.csv"_s } };
    // Page paths with & and quotes, so the links between pages must be escaped inside the href.
    const QStringList paths = { u"/s/R&B \"1\".html"_s, u"/s/R&B \"1\"2.html"_s };

    // Builds the song-based pages in memory from the songs, the page paths, the title, the fields,
    // the options and the words, without writing files.
    const QStringList songSet = HTML::makeExportStrings(
        playlist.getSongs(), paths, evil, settings.fields.fields, settings.html, settings.words);
    const QStringList albumSet = HTML::makeAlbumBasedExportStrings(playlist, paths, settings.html, settings.words);
    ASSERT_EQ(songSet.size(), 2);
    ASSERT_EQ(albumSet.size(), 1);
    // Every page of both kinds must carry the escaped title, index link, download link and footer,
    // while the user's header passes through untouched as markup.
    for (const QString &page : songSet + albumSet) {
        // The trace holds the start of the page, enough to tell which page failed.
        SCOPED_TRACE(str(page.left(400)));
        EXPECT_FALSE(page.contains(u"<script"_s));
        EXPECT_FALSE(page.contains(u"<i>\""_s));
        EXPECT_TRUE(page.contains(u"<div class=\"intro\"><em>mine</em></div>"_s));
        EXPECT_TRUE(page.contains(u"<h1>"_s + shown + u"</h1>"_s));
        EXPECT_TRUE(page.contains(u"<a href=\"../&lt;i&gt;&quot;.html\">"_s));
        EXPECT_TRUE(page.contains(u"<a href=\"../&quot;&lt;b&gt;.csv\" download>"_s + shown + u"</a>"_s));
        EXPECT_TRUE(page.contains(u"<p>"_s + shown + u": 2 songs"_s));
    }
    EXPECT_TRUE(songSet[0].contains(u"<th scope=\"col\">"_s + shown + u"</th>"_s));
    EXPECT_TRUE(songSet[0].contains(u"<td class=\"name\">"_s + shown + u"</td><td>"_s + shown + u"</td>"_s));
    // The first page links to the second by file name only, with & and " escaped.
    EXPECT_TRUE(songSet[0].contains(u"<a href=\"R&amp;B &quot;1&quot;2.html\">2</a>"_s));
    // The album heading shows the escaped artist and title, followed by the year and the escaped
    // genre.
    EXPECT_TRUE(albumSet[0].contains(u"<h2><span class=\"artist\">"_s + shown + u"</span> <span class=\"title\">"_s
        + shown + u"</span></h2>\n<p>1999, "_s + shown + u"</p>"_s));
    EXPECT_TRUE(albumSet[0].contains(u"<th scope=\"row\">"_s + shown + u"</th>"_s));
}

// The page's language and the stars' text alternative come from the words the page is made in.
TEST_F(HTMLModernTest, LanguageAndStarTextFollowTheWords)
{
    setFields({ u"Name"_s, u"Rating"_s });
    set(Preferences::prHTMLUseStars, true);
    // One song rated 4, shown as stars.
    const Playlist playlist(u"P"_s, { makeSong({ .name = u"S"_s, .rating = 4 }) });
    const struct
    {
        QHash<QString, QString> table;
        QString lang;
        QString stars;
    } cases[] = {
        { {}, u"en"_s, u"4 of 5 stars"_s },
        { { { u"PageLanguage"_s, u"de"_s }, { u"%1 of 5 stars"_s, u"%1 von 5 Sternen"_s } }, u"de"_s,
            u"4 von 5 Sternen"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(str(c.lang));
        ExportSettings settings = modern();
        settings.words = Words(c.table);
        const QStringList pages = HTML::makeExportStrings(
            playlist.getSongs(), { u"/p.html"_s }, u"P"_s, settings.fields.fields, settings.html, settings.words);
        ASSERT_EQ(pages.size(), 1);
        // The language is expected in the html element that opens the document.
        EXPECT_TRUE(pages[0].startsWith(u"<!DOCTYPE html>\n<html lang=\""_s + c.lang + u"\">"_s));
        // Rating 4 of 5 shows four filled and one empty star, with the translated text as the
        // label readers hear.
        EXPECT_TRUE(pages[0].contains(u"<span class=\"stars\" role=\"img\" aria-label=\""_s + c.stars
            + u"\">\u2605\u2605\u2605\u2605\u2606</span>"_s));
    }
}

// Only the default colours follow the system into the dark: the user's own are a choice to keep.
TEST_F(HTMLModernTest, DarkVariantOnlyWithTheDefaultColours)
{
    const struct
    {
        const char16_t *background;
        const char16_t *text;
        bool dark;
    } cases[] = {
        { u"FFFFFF", u"000000", true },
        { u"ffffff", u"000000", true },
        { u"FFFFFE", u"000000", false },
        { u"FFFFFF", u"111111", false },
    };
    const Playlist playlist(u"P"_s, { makeSong({ .album = u"A"_s, .name = u"S"_s }) });
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.background).toStdString());
        ExportSettings settings = modern();
        settings.html.backgroundColor = QString::fromUtf16(c.background);
        settings.html.textColor = QString::fromUtf16(c.text);
        // value(0) gives an empty string if no page is built, so the asserts fail instead of
        // reading out of range.
        const QString page
            = HTML::makeAlbumBasedExportStrings(playlist, { u"/p.html"_s }, settings.html, settings.words).value(0);
        // The colours are written as custom properties exactly as given, case included.
        EXPECT_TRUE(
            page.contains(u"--bg:#"_s + settings.html.backgroundColor + u";--fg:#"_s + settings.html.textColor));
        EXPECT_EQ(page.contains(u"prefers-color-scheme:dark"_s), c.dark);
    }
}

TEST(ColourContrast, RatiosAndTheAALine)
{
    const struct
    {
        const char *text;
        const char *background;
        double ratio;
        bool meetsAA;
    } cases[] = {
        { "000000", "FFFFFF", 21.0, true }, { "ffffff", "FFFFFF", 1.0, false },
        { "767676", "FFFFFF", 4.54, true }, // the lightest grey that passes on white
        { "777777", "ffffff", 4.48, false },
        { "000000", "e7e7e7", 16.98, true }, // the default text on the default odd rows
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> ratio
            = ColourContrast::ratio(QString::fromLatin1(c.text), QString::fromLatin1(c.background));
        // ratio returns nullopt for text it cannot read as a colour, as the check after the loop
        // shows.
        ASSERT_TRUE(ratio);
        EXPECT_NEAR(*ratio, c.ratio, 0.01);
        EXPECT_EQ(ColourContrast::meetsAA(QString::fromLatin1(c.text), QString::fromLatin1(c.background)), c.meetsAA);
    }
    // No colour, no verdict against the user: the pages then use the defaults.
    EXPECT_FALSE(ColourContrast::ratio(u"nope"_s, u"FFFFFF"_s));
    // An unreadable colour passes meetsAA, so no warning is raised against the user.
    EXPECT_TRUE(ColourContrast::meetsAA(u"nope"_s, u"FFFFFF"_s));
}

// Folders open a nested list that ends when the depth goes back up, however far.
TEST(SiteIndex, ListsFollowTheFolderTree)
{
    using Entry = SiteIndex::Entry;
    // Each entry has a name, a depth, a folder flag, a page href, a song count and a duration
    // text. Folders carry no page. "Empty" has no href, so it is shown without a link.
    const QList<Entry> entries = {
        { u"Top"_s, 0, false, u"Top/Top.html"_s, 3, u"9 minutes"_s },
        { u"Rock & Co"_s, 0, true, {}, 0, {} },
        { u"Old"_s, 1, false, u"Rock & Co/Old/Old.html"_s, 1, u"3 minutes"_s },
        { u"Deep"_s, 1, true, {}, 0, {} },
        { u"Empty"_s, 2, false, {}, 0, u"0 seconds"_s },
        { u"Last"_s, 0, false, u"Last/Last.html"_s, 2, u"5 minutes"_s },
    };
    // Default options and words, so the text is in English with the default style.
    const QString text = SiteIndex::makeText(entries, HTMLOptions(), Words());
    const qsizetype start = text.indexOf(u"<main>"_s);
    ASSERT_GE(start, 0);
    // "Deep" opens a list at depth 2. The return to depth 0 at "Last" closes two lists at once.
    // The footer counts the four entries that are not folders.
    EXPECT_EQ(str(text.mid(start)),
        "<main>\n<ul class=\"tree\">\n"
        "<li><a href=\"Top/Top.html\">Top</a> <span class=\"meta\">(3 songs, 9 minutes)</span></li>\n"
        "<li class=\"folder\"><span>Rock &amp; Co</span>\n<ul>\n"
        "<li><a href=\"Rock &amp; Co/Old/Old.html\">Old</a> <span class=\"meta\">(1 songs, 3 minutes)</span></li>\n"
        "<li class=\"folder\"><span>Deep</span>\n<ul>\n"
        "<li>Empty <span class=\"meta\">(0 songs, 0 seconds)</span></li>\n"
        "</ul>\n</li>\n</ul>\n</li>\n"
        "<li><a href=\"Last/Last.html\">Last</a> <span class=\"meta\">(2 songs, 5 minutes)</span></li>\n"
        "</ul>\n</main>\n<footer>\n<p>4 playlists</p>\n</footer>\n</body>\n</html>\n");
    EXPECT_TRUE(text.startsWith(u"<!DOCTYPE html>\n<html lang=\"en\">"_s));
}

} // namespace
