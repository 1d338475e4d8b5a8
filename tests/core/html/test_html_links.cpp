/*
 * Tests how a song's name cell becomes a link to its file on a web server, and checks that the
 * link count given to the preferences agrees with those cells. A table of LinkCase rows holds
 * three preferences, a song's location and name, and the expected cell. Each row goes through the
 * settings into HTML::getSongNameLinkedIfNecessary and again into HTMLLinks, so both tests judge
 * the same cases. A test with mapping rules covers songs whose library location differs from where
 * the file now lies. The last tests pin down the helpers the link is built from: dropPath, the
 * slash helpers and escape.
 */
#include "HTMLTestSupport.h"
#include "core/export/MusicPaths.h"
#include "core/html/HTML.h"
#include "core/html/HTMLLinks.h"
#include "core/settings/Preferences.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One row of the link table. `label` names the row in failure traces, `linksOn`, `webServerPath`
// and `musicFolder` are the preferences, `location` and `name` describe the song, and `expected`
// is the whole name cell. An expected cell that starts with "<a href=" marks the row as linked for
// the counting test.
struct LinkCase
{
    const char *label;
    bool linksOn;
    QString webServerPath;
    QString musicFolder;
    QString location;
    QString name;
    QString expected;
};

class HTMLLinkTest : public HTMLTest
{
};

std::vector<LinkCase> linkCases()
{
    // The default song's location and the link it is expected to give. The folder "/Users/a/Music"
    // is dropped from the front, leaving "Artist/Album/01 Song.mp3", which is joined after
    // "/music/"; the space stays as it is.
    const QString album = u"/Users/a/Music/Artist/Album/01 Song.mp3"_s;
    const QString link = u"<a href=\"/music/Artist/Album/01 Song.mp3\">Song</a>"_s;
    // The rows show the rules. A leading and a trailing slash are added to the server path, and
    // "//" pairs are folded once: "///music" keeps "//". Locations outside the folder, equal to it
    // or empty give only the escaped name. An empty folder leaves the whole location. A file URL
    // folder matches its decoded path, and composed and decomposed accents match. Comparison is
    // case-sensitive. Escapes in the folder are compared as written. The characters #, ? and % and
    // control characters are percent-encoded as UTF-8. The href and the name are then
    // HTML-escaped.
    return {
        { "links off", false, u"/music"_s, u"/Users/a/Music"_s, album, u"Song"_s, u"Song"_s },
        { "links off still escapes", false, u"/music"_s, u"/Users/a/Music"_s, album, u"A & <B>"_s,
            u"A &amp; &lt;B&gt;"_s },
        { "empty name", true, u"/music"_s, u"/Users/a/Music"_s, album, QString(), QString() },
        { "space stays a space", true, u"/music"_s, u"/Users/a/Music"_s, album, u"Song"_s, link },
        { "server path without slashes", true, u"music"_s, u"/Users/a/Music"_s, album, u"Song"_s, link },
        { "server path with both slashes", true, u"/music/"_s, u"/Users/a/Music"_s, album, u"Song"_s, link },
        { "empty server path", true, QString(), u"/Users/a/Music"_s, album, u"Song"_s,
            u"<a href=\"/Artist/Album/01 Song.mp3\">Song</a>"_s },
        { "doubled slashes folded", true, u"//music//"_s, u"/Users/a/Music"_s, album, u"Song"_s, link },
        { "three slashes become two", true, u"///music"_s, u"/Users/a/Music"_s, album, u"Song"_s,
            u"<a href=\"//music/Artist/Album/01 Song.mp3\">Song</a>"_s },
        { "outside the music folder", true, u"/music"_s, u"/Users/a/Music"_s, u"/Volumes/Disk/x.mp3"_s, u"Song"_s,
            u"Song"_s },
        { "the music folder itself", true, u"/music"_s, u"/Users/a/Music"_s, u"/Users/a/Music"_s, u"Song"_s,
            u"Song"_s },
        { "empty location", true, u"/music"_s, u"/Users/a/Music"_s, QString(), u"Song"_s, u"Song"_s },
        { "empty music folder", true, u"/music"_s, QString(), u"/Users/a/x.mp3"_s, u"Song"_s,
            u"<a href=\"/music/Users/a/x.mp3\">Song</a>"_s },
        { "music folder ending in a slash", true, u"/music"_s, u"/Users/a/Music/"_s, album, u"Song"_s, link },
        { "music folder ending in two slashes", true, u"/music"_s, u"/Users/a/Music//"_s, album, u"Song"_s, link },
        { "music folder as a file URL", true, u"/music"_s, u"file://localhost/Users/a/Mus%C3%AFc/"_s,
            u"/Users/a/Mus\u00efc/x.mp3"_s, u"Song"_s, u"<a href=\"/music/x.mp3\">Song</a>"_s },
        { "composed folder, decomposed location", true, u"/music"_s, u"/Users/a/Caf\u00e9"_s,
            u"/Users/a/Cafe\u0301/x.mp3"_s, u"Song"_s, u"<a href=\"/music/x.mp3\">Song</a>"_s },
        { "decomposed folder, composed location, not plain", true, u"/music"_s, u"/Users/a/Cafe\u0301"_s,
            u"/Users/a/Caf\u00e9//x.mp3"_s, u"Song"_s, u"<a href=\"/music/x.mp3\">Song</a>"_s },
        { "URL delimiters in the file name", true, u"/music"_s, u"/Users/a/Music"_s,
            u"/Users/a/Music/Live #1?/100% & more.mp3"_s, u"Song"_s,
            u"<a href=\"/music/Live %231%3F/100%25 &amp; more.mp3\">Song</a>"_s },
        { "URL delimiters in a location that is not plain", true, u"/music"_s, u"/Users/a/Music"_s,
            u"/Users/a/Music//Live #1?.mp3"_s, u"Song"_s, u"<a href=\"/music/Live %231%3F.mp3\">Song</a>"_s },
        { "controls encoded as UTF-8", true, u"/music"_s, u"/Users/a/Music"_s, u"/Users/a/Music/a\tb\u0085c.mp3"_s,
            u"Song"_s, u"<a href=\"/music/a%09b%C2%85c.mp3\">Song</a>"_s },
        { "other letters stay", true, u"/music"_s, u"/Users/a/Music"_s,
            u"/Users/a/Music/\u00c9t\u00e9 \U0001F3B5.mp3"_s, u"Song"_s,
            u"<a href=\"/music/\u00c9t\u00e9 \U0001F3B5.mp3\">Song</a>"_s },
        { "server path kept as typed", true, u"/m%20usic"_s, u"/Users/a/Music"_s, u"/Users/a/Music/x.mp3"_s, u"Song"_s,
            u"<a href=\"/m%20usic/x.mp3\">Song</a>"_s },
        { "music folder without leading slash", true, u"/music"_s, u"Users/a/Music"_s, album, u"Song"_s, link },
        { "case-sensitive", true, u"/music"_s, u"/users/a/music"_s, album, u"Song"_s, u"Song"_s },
        { "escapes compared as written", true, u"/music"_s, u"/Users/a/Music/Caf%C3%A9"_s,
            u"/Users/a/Music/Caf%C3%A9/x.mp3"_s, u"Song"_s, u"<a href=\"/music/x.mp3\">Song</a>"_s },
        { "unescaped folder misses escaped location", true, u"/music"_s, u"/Users/a/Music/Caf\u00e9"_s,
            u"/Users/a/Music/Caf%C3%A9/x.mp3"_s, u"Song"_s, u"Song"_s },
        { "location without leading slash", true, u"/music"_s, u"/Users/a/Music"_s, u"Users/a/Music/x.mp3"_s, u"Song"_s,
            u"<a href=\"/music/x.mp3\">Song</a>"_s },
        { "doubled slash in the location", true, u"/music"_s, u"/Users/a/Music"_s, u"/Users/a//Music/A//x.mp3"_s,
            u"Song"_s, u"<a href=\"/music/A/x.mp3\">Song</a>"_s },
        { "location ending in a slash", true, u"/music"_s, u"/Users/a/Music"_s, u"/Users/a/Music/A/"_s, u"Song"_s,
            u"<a href=\"/music/A\">Song</a>"_s },
        { "full web address", true, u"http://host/music"_s, u"/Users/a/Music"_s, u"/Users/a/Music/x.mp3"_s, u"Song"_s,
            u"<a href=\"/http:/host/music/x.mp3\">Song</a>"_s },
        { "target and name escaped", true, u"/music"_s, u"/Users/a/Music"_s, u"/Users/a/Music/R&B \"Q\"/<x>.mp3"_s,
            u"A & B"_s, u"<a href=\"/music/R&amp;B &quot;Q&quot;/&lt;x&gt;.mp3\">A &amp; B</a>"_s },
    };
}

TEST_F(HTMLLinkTest, NameCellForEachPathCombination)
{
    for (const LinkCase &c : linkCases()) {
        // Tags any failure with the row's label, since every row runs inside one test.
        SCOPED_TRACE(c.label);
        set(Preferences::prHTMLAddWebServerLinks, c.linksOn);
        set(Preferences::prWebServerPath, c.webServerPath);
        set(Preferences::prMusicFolderPath, c.musicFolder);
        // The song carries only a name and a location, the two things the name cell is built from.
        const SongPtr song = makeSong({ .name = c.name, .location = c.location });
        // Both sides go through str so a mismatch prints readable text.
        EXPECT_EQ(str(HTML::getSongNameLinkedIfNecessary(*song, env.settings().html)), str(c.expected));
    }
}

// The count the preferences show must be the links the pages get: both are asked of every case above.
// With mapping rules, the music folder names where the files are now: the links start from the mapped paths.
TEST_F(HTMLLinkTest, LinksFollowTheMappingRules)
{
    // One rule maps locations under "Z:/Media.localized/Music" to "/srv/music", the folder the
    // preferences name.
    PlayerPlaylistOptions rules;
    rules.mappings = { { u"Z:/Media.localized/Music"_s, u"/srv/music"_s } };
    HTMLOptions options;
    options.addWebServerLinks = true;
    options.webServerPath = u"/music"_s;
    options.musicFolderPath = u"/srv/music"_s;
    // The links read the music paths from the options. The MusicPaths object is built from the
    // rules, with the second argument null as in this call.
    options.musicPaths = std::make_shared<const MusicPaths>(rules, nullptr);
    const SongPtr moved = makeSong({ .name = u"Song"_s, .location = u"Z:/Media.localized/Music/A/01 #1.mp3"_s });
    // The location is first mapped to "/srv/music/A/01 #1.mp3". The folder is then dropped and '#'
    // encoded, giving "/music/A/01 %231.mp3".
    EXPECT_EQ(
        str(HTML::getSongNameLinkedIfNecessary(*moved, options)), str(u"<a href=\"/music/A/01 %231.mp3\">Song</a>"_s));
    const SongPtr outside = makeSong({ .name = u"Song"_s, .location = u"C:/Other/x.mp3"_s });
    // No rule matches "C:/Other", so the location stays outside the folder and only the name is
    // shown.
    EXPECT_EQ(str(HTML::getSongNameLinkedIfNecessary(*outside, options)), str(u"Song"_s));
    // Without the rules the same folder matches nothing, as the library's locations lie elsewhere.
    options.musicPaths.reset();
    // The unmapped location "Z:/..." does not start with "/srv/music", so without the rules the
    // same song gets no link.
    EXPECT_EQ(str(HTML::getSongNameLinkedIfNecessary(*moved, options)), str(u"Song"_s));
}

TEST_F(HTMLLinkTest, CountingAgreesWithTheNameCells)
{
    for (const LinkCase &c : linkCases()) {
        SCOPED_TRACE(c.label);
        set(Preferences::prHTMLAddWebServerLinks, c.linksOn);
        set(Preferences::prWebServerPath, c.webServerPath);
        set(Preferences::prMusicFolderPath, c.musicFolder);
        const SongPtr song = makeSong({ .name = c.name, .location = c.location });
        // A row counts as linked exactly when its expected cell is an anchor.
        const bool linked = c.expected.startsWith("<a href="_L1);
        // getsLink reads the same options as the name cell, so it must agree row by row with the
        // expected cells.
        EXPECT_EQ(HTMLLinks::of(env.settings().html).getsLink(*song), linked);
        // Counting assumes links on, whatever the setting and the server path.
        const bool linkedWhenOn = c.linksOn ? linked : c.location.startsWith(c.musicFolder + u'/');
        // The song is wrapped in a one-element list, so the count can only be 0 or 1.
        EXPECT_EQ(HTMLLinks::countLinked({ song }, c.musicFolder), linkedWhenOn ? 1 : 0);
    }
}

TEST_F(HTMLLinkTest, CountingAPlaylist)
{
    set(Preferences::prHTMLAddWebServerLinks, false);
    // Seven songs: two files under Music/B listed twice, one under Movies, one without a location,
    // a stream URL, and one without a name.
    const SongList songs = {
        makeSong({ .name = u"A"_s, .location = u"/Users/a/Music/A/1.mp3"_s }),
        makeSong({ .name = u"B"_s, .location = u"/Users/a/Music/B/2.mp3"_s }),
        makeSong({ .name = u"B"_s, .location = u"/Users/a/Music/B/2.mp3"_s }), // listed twice, counted twice
        makeSong({ .name = u"C"_s, .location = u"/Users/a/Movies/3.m4v"_s }), makeSong({ .name = u"D"_s }), // no file
        makeSong({ .name = u"E"_s, .location = u"http://radio.example/live"_s }),
        makeSong({ .location = u"/Users/a/Music/nameless.mp3"_s }), // no name to link
    };
    // Expected counts per folder. "/Users/a/Music" counts A and both B entries, 3; the nameless
    // file is left out. Its file URL form gives the same 3. "/Users/a" adds the Movies file, 4.
    // "/Users/a/Music/B" counts only the two B entries. An empty folder counts A, B, B, C and the
    // stream, 5.
    const struct
    {
        QString musicFolder;
        qsizetype linked;
    } cases[] = {
        { u"/Users/a/Music"_s, 3 }, { u"file://localhost/Users/a/Music/"_s, 3 }, { u"/Users/a"_s, 4 },
        { u"/Users/a/Music/B"_s, 2 }, { u"/Elsewhere"_s, 0 },
        { QString(), 5 }, // every path lies below the root; the stream's name too, as a relative path
    };
    for (const auto &c : cases) {
        // Names the folder in the failure trace; an empty folder shows as an empty trace.
        SCOPED_TRACE(c.musicFolder.toStdString());
        EXPECT_EQ(HTMLLinks::countLinked(songs, c.musicFolder), c.linked);
    }
    // An empty list counts nothing.
    EXPECT_EQ(HTMLLinks::countLinked({}, u"/Users/a/Music"_s), 0);
}

TEST(HTMLPathTest, DropPath)
{
    struct Case
    {
        QString base, full;
        std::optional<QString> expected;
    };
    // dropPath returns what lies after `base` in `full`, or nullopt when `full` is not strictly
    // below it. A leading slash is ignored on either side, an empty base keeps everything after
    // the root, and "//" in the base is folded. A base ending in '/' matches nothing below it, and
    // neither does an equal path.
    const Case cases[] = {
        { u"/Users/a/Music"_s, u"/Users/a/Music/A/b.mp3"_s, u"A/b.mp3"_s },
        { u"Users/a"_s, u"/Users/a/b"_s, u"b"_s },
        { u"/Users/a"_s, u"Users/a/b"_s, u"b"_s },
        { QString(), u"/a/b"_s, u"a/b"_s },
        { u"/a//b"_s, u"/a/b/c"_s, u"c"_s },
        { u"/a"_s, u"/a"_s, std::nullopt },
        { u"/a/b"_s, u"/a"_s, std::nullopt },
        { u"/a/"_s, u"/a/b"_s, std::nullopt },
        { u"/a/b"_s, u"/a/c/d"_s, std::nullopt },
        { u"/a"_s, QString(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.base + u" | "_s + c.full));
        const std::optional<QString> rest = HTML::dropPath(c.base, c.full);
        // Checked first as a fatal assertion, so the value is read only when both sides hold one.
        ASSERT_EQ(rest.has_value(), c.expected.has_value());
        if (rest) {
            EXPECT_EQ(str(*rest), str(*c.expected));
        }
    }
}

TEST(HTMLPathTest, EnsureSlashesEditTheTextGiven)
{
    struct Case
    {
        QString text, start, end;
    };
    // An empty text becomes "/" either way. A slash already in place is not doubled: "/music/"
    // stays as it is.
    const Case cases[] = {
        { QString(), u"/"_s, u"/"_s },
        { u"music"_s, u"/music"_s, u"music/"_s },
        { u"/music/"_s, u"/music/"_s, u"/music/"_s },
        { u"/"_s, u"/"_s, u"/"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.text));
        QString start = c.text;
        QString end = c.text;
        EXPECT_EQ(&HTML::ensureStartSlash(start), &start);
        EXPECT_EQ(&HTML::ensureEndSlash(end), &end);
        EXPECT_EQ(str(start), str(c.start));
        EXPECT_EQ(str(end), str(c.end));
    }
    QString empty;
    // The end helper turns the empty text into "/". The start helper then finds a slash already
    // there and adds nothing, so the result is "/", not "//".
    EXPECT_EQ(str(HTML::ensureStartSlash(HTML::ensureEndSlash(empty))), "/");
}

TEST(HTMLPathTest, EscapeReplacesTheFourCharactersOnce)
{
    // Only &, <, > and " are replaced; other characters, such as the accented letter, are left as
    // they are.
    EXPECT_EQ(str(HTML::escape(u"plain \u00e9"_s)), "plain \u00e9");
    EXPECT_EQ(str(HTML::escape(u"A & B"_s)), "A &amp; B");
    // Text that is already escaped is escaped again, so callers must pass raw text and escape it
    // exactly once.
    EXPECT_EQ(str(HTML::escape(u"&amp;"_s)), "&amp;amp;");
    // The apostrophe is not escaped, so a value holding one belongs only in double-quoted
    // attributes.
    EXPECT_EQ(str(HTML::escape(u"<a href=\"x\">'</a>"_s)), "&lt;a href=&quot;x&quot;&gt;'&lt;/a&gt;");
}

} // namespace
