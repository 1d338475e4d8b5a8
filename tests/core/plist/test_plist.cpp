/*
 * Tests the XML property-list reader. readPropertyListFromData parses bytes held in memory and
 * readPropertyList reads a file through a buffer. Both return a shared PropertyList, null on
 * failure, whose root() is a PlistValue dict, and both can fill a PropertyListError with a line
 * and a reason. The cases cover library-shaped fixtures, encodings, references and markup,
 * structural errors, integer parsing, limits on text length and nesting depth, duplicate keys,
 * PlistKeyTable lookups, and the file reader giving the same tree and the same first error as the
 * in-memory reader wherever its blocks end. inDict and utf16 build documents, and dump turns a
 * tree into text that can be compared.
 */
#include "core/plist/PropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

// The entry point of the fuzz target, linked into this test so that ReplaysTheFuzzCorpus can run
// stored inputs through it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// The declaration and DOCTYPE that inDict puts in front of every body, so most cases also pass
// through both of them.
const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Wraps body as the entries of a root dict. For example, inDict("<key>k</key><string>x</string>")
// reads with root value k equal to "x"; a body that is not key and value pairs makes the whole
// document unreadable.
QByteArray inDict(const QByteArray &body)
{
    return kHeader + "<plist version=\"1.0\">\n<dict>\n" + body + "\n</dict>\n</plist>\n";
}

// Path of a fixture in the plist folder under SETLISTRY_FIXTURES_DIR, a directory set by the
// build.
QString fixture(const char *name)
{
    return QStringLiteral(SETLISTRY_FIXTURES_DIR "/plist/") + QLatin1StringView(name);
}

// Encodes text as UTF-16 behind a byte order mark, one QChar code unit at a time, so surrogates
// pass through exactly as the QString holds them, unpaired ones included.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Splits each unit into its high and low byte. Big-endian writes the high byte first, so
        // 0x00E9 becomes the bytes 00 E9; little-endian writes E9 00.
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// A canonical text of a value, to compare two readings of one document.
void dump(const PlistValue &v, QString &out)
{
    // Dicts become {key=value;...}, arrays [value,...], integers the letter i followed by their
    // decimal text, and strings their text in quotes. Every other kind writes only its type
    // number, so dates, data, reals and booleans compare by type alone.
    switch (v.type()) {
    case PlistValue::Type::Dict:
        out += u'{';
        // Walks entries by index, so duplicate keys and document order both show in the text.
        for (qsizetype i = 0; i < v.count(); ++i) {
            out += v.keyAt(i) + u'=';
            dump(v.valueAt(i), out);
            out += u';';
        }
        out += u'}';
        break;
    case PlistValue::Type::Array:
        out += u'[';
        for (qsizetype i = 0; i < v.count(); ++i) {
            dump(v.valueAt(i), out);
            out += u',';
        }
        out += u']';
        break;
    case PlistValue::Type::Integer:
        out += u'i' + v.stringValue();
        break;
    case PlistValue::Type::String:
        out += u'"' + v.toString() + u'"';
        break;
    default:
        out += QString::number(int(v.type()));
        break;
    }
}

// A null plist dumps as empty text. A readable document always has a dict root and so dumps as at
// least {}, which means a failed read never matches a successful one.
QString dump(const std::shared_ptr<const PropertyList> &plist)
{
    QString out;
    if (plist)
        dump(plist->root(), out);
    return out;
}

} // namespace

TEST(PropertyList, ReadsALibraryTheWayTheAccessorsDo)
{
    const auto plist = readPropertyList(fixture("library.xml"));
    ASSERT_TRUE(plist);
    const PlistValue root = plist->root();
    ASSERT_TRUE(root.isDict());
    EXPECT_EQ(root.value(u"Major Version").intValue(), 1);
    EXPECT_TRUE(root.value(u"Show Content Ratings").boolValue());
    EXPECT_EQ(root.value(u"Date").type(), PlistValue::Type::Date);

    const PlistValue tracks = root.value(u"Tracks");
    ASSERT_EQ(tracks.count(), 3);
    EXPECT_EQ(tracks.keyAt(0), u"153"_s);
    // Track keys keep the document's text, so an id beyond 32 bits stays 4294967449 instead of
    // wrapping.
    EXPECT_EQ(tracks.keyAt(2), u"4294967449"_s);
    const PlistValue bjork = tracks.valueAt(0);
    EXPECT_EQ(bjork.value("Name"_L1).toString(), u"Jóga"_s);
    EXPECT_EQ(bjork.value("Artist"_L1).toString(), u"Björk"_s);
    EXPECT_EQ(bjork.value("Size"_L1).intValue(), INT_MAX); // 3 GiB saturates instead of turning negative
    EXPECT_EQ(bjork.value("Size"_L1).int64Value(), 3221225472LL);
    // The stringValue of an integer is its decimal text; this one lies above INT_MAX and still
    // comes back whole.
    EXPECT_EQ(bjork.value("Play Date"_L1).stringValue(), u"3295604161"_s);
    // A key the track lacks reads as none.
    EXPECT_TRUE(bjork.value("Composer"_L1).isNone());
    EXPECT_EQ(tracks.value(u"155").value("Artist"_L1).toString(), u"Simon & Garfunkel"_s);
    EXPECT_EQ(tracks.value(u"155").value("Comments"_L1).toString(), u"Vinyl rip <side A>"_s);
    EXPECT_EQ(tracks.value(u"4294967449").value("Name"_L1).toString(), u"東京 🎵"_s);

    const PlistValue playlists = root.value(u"Playlists");
    ASSERT_EQ(playlists.count(), 3);
    EXPECT_EQ(playlists.valueAt(1).value(u"Name").toString(), u"90’s Music"_s);
    EXPECT_EQ(playlists.valueAt(1).value(u"Smart Info").type(), PlistValue::Type::Data);
    // A playlist without items answers none for the key, not an empty array.
    EXPECT_TRUE(playlists.valueAt(2).value(u"Playlist Items").isNone());
    // Items find their tracks through the decimal text of the id; a 64-bit id does not wrap onto 153.
    const PlistValue items = playlists.valueAt(0).value(u"Playlist Items");
    ASSERT_EQ(items.count(), 3);
    for (qsizetype i = 0; i < items.count(); ++i) {
        // Each item's Track ID is looked up as a key by its decimal text. The track found must
        // carry the id of the track at the same index, so the three items list the tracks in
        // document order.
        const PlistValue track = tracks.value(items.valueAt(i).value(u"Track ID").stringValue());
        ASSERT_TRUE(track.isDict()) << i;
        EXPECT_EQ(track.value(u"Track ID").stringValue(), tracks.keyAt(i));
    }
}

TEST(PropertyList, ReaderCases)
{
    struct Case
    {
        const char *what;
        QByteArray input;
        std::optional<QString> text; // root "k" as text; nullopt: the file is unreadable
    };
    const QByteArray k = "<key>k</key>";
    // The document declares UTF-16 and is encoded with either byte order mark. The same text
    // written as UTF-8 bytes with no mark, still declaring UTF-16, must be unreadable.
    const QString utf16Doc = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\">"
                                               "<dict><key>k</key><string>Sigur Rós 🎵</string></dict></plist>\n");
    // Each case reads bytes in memory. When a case expects text, it is compared with what k holds.
    // Where the document has no k, as in the trailing comment case, an expected "" still passes,
    // because the none that value() then gives has an empty toString.
    const Case cases[] = {
        // Encodings
        { "utf-8", inDict(k + "<string>Björk</string>"), u"Björk"_s },
        { "utf-8 with bom", "\xEF\xBB\xBF" + inDict(k + "<string>Björk</string>"), u"Björk"_s },
        { "no declaration", "<plist><dict>" + k + "<string>x</string></dict></plist>", u"x"_s },
        { "bare dict root", "<dict>" + k + "<string>x</string></dict>", u"x"_s },
        { "utf-16le", utf16(utf16Doc, false), u"Sigur Rós 🎵"_s },
        { "utf-16be", utf16(utf16Doc, true), u"Sigur Rós 🎵"_s },
        { "utf-16 unpaired surrogate", utf16(utf16Doc, false).replace("\xb5\xdf", 2, "A\x00", 2), std::nullopt },
        { "utf-16 declared, no bom", utf16Doc.toUtf8(), std::nullopt },
        { "iso-8859-1 declared",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict>" + k
                + "<string>Caf\xE9 \xA9</string></dict></plist>",
            u"Café ©"_s },
        { "bad utf-8 byte", inDict(k + "<string>Bj\xF6rk</string>"), std::nullopt },
        { "overlong utf-8", inDict(k + "<string>\xC0\xAF</string>"), std::nullopt },
        { "encoded surrogate", inDict(k + "<string>\xED\xA0\x80</string>"), std::nullopt },
        { "bad byte in a comment", inDict("<!-- \xFF -->" + k + "<string>x</string>"), std::nullopt },
        { "other declared encoding",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?><plist><dict>" + k + "<string>x</string></dict></plist>",
            std::nullopt },
        { "bom contradicts declaration",
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict></dict></plist>", std::nullopt },
        { "declaration not first", " <?xml version=\"1.0\"?><plist><dict/></plist>", std::nullopt },
        { "declaration without version", "<?xml encoding=\"UTF-8\"?><plist><dict/></plist>", std::nullopt },
        // References and entities
        { "predefined entities", inDict(k + "<string>&lt;&gt;&amp;&apos;&quot;</string>"), u"<>&'\""_s },
        { "character references", inDict(k + "<string>&#233;&#xe9;&#x1F3B5;&#38;</string>"), u"éé🎵&"_s },
        { "reference to nul", inDict(k + "<string>&#0;</string>"), std::nullopt },
        { "reference to a control", inDict(k + "<string>&#1;</string>"), std::nullopt },
        { "reference to a surrogate", inDict(k + "<string>&#xD800;</string>"), std::nullopt },
        { "reference beyond unicode", inDict(k + "<string>&#x110000;</string>"), std::nullopt },
        { "reference without digits", inDict(k + "<string>&#x;</string>"), std::nullopt },
        { "undeclared entity", inDict(k + "<string>&nbsp;</string>"), std::nullopt },
        { "bare ampersand", inDict(k + "<string>a & b</string>"), std::nullopt },
        { "unterminated reference", inDict(k + "<string>&amp</string>"), std::nullopt },
        { "internal subset skipped",
            "<!DOCTYPE plist [<!ENTITY e \"]>\"><!-- ]> --><?p ]>?>]><plist><dict>" + k
                + "<string>x</string></dict></plist>",
            u"x"_s },
        { "declared entity never expanded",
            "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><dict>" + k + "<string>&e;</string></dict></plist>",
            std::nullopt },
        { "second doctype", "<!DOCTYPE plist><!DOCTYPE plist><plist><dict/></plist>", std::nullopt },
        { "doctype after the root", "<plist><dict/></plist><!DOCTYPE plist>", std::nullopt },
        // Markup within and between values
        { "cdata", inDict(k + "<string>a<![CDATA[<b>&amp;]]]]><![CDATA[>]]></string>"), u"a<b>&amp;]]>"_s },
        { "comments and pis", inDict("<!--c-->" + k + "<?p x?><string>a<!-- x -->b<?p?>c</string><!---->"), u"abc"_s },
        { "double hyphen in comment", inDict("<!-- a -- b -->" + k + "<string>x</string>"), std::nullopt },
        { "xml pi inside", inDict(k + "<string>a<?xml version=\"1.0\"?></string>"), std::nullopt },
        { "cdata outside a value", inDict("<![CDATA[x]]>" + k + "<string>x</string>"), std::nullopt },
        { "]]> in text", inDict(k + "<string>a]]>b</string>"), std::nullopt },
        { "lone > in text", inDict(k + "<string>a>b]></string>"), u"a>b]>"_s },
        { "line ends", inDict(k + "<string>a\r\nb\rc\nd&#13;e<![CDATA[\r\n]]></string>"), u"a\nb\nc\nd\re\n"_s },
        { "attributes", "<plist version='1.0' x=\"&amp;\"><dict >" + k + "<string >x</string ></dict></plist >",
            u"x"_s },
        { "attribute without quotes", "<plist version=1.0><dict/></plist>", std::nullopt },
        { "entity in key", inDict("<key>&#107;</key><string>x</string>"), u"x"_s },
        { "text starting with U+FEFF", inDict(k + "<string>\xEF\xBB\xBF&#xFEFF;x\xEF\xBB\xBF</string>"),
            u"\uFEFF\uFEFFx\uFEFF"_s },
        // Structure
        { "empty string", inDict(k + "<string/>"), u""_s },
        { "empty string pair", inDict(k + "<string></string>"), u""_s },
        { "empty containers", inDict(k + "<string>x</string><key>a</key><array/><key>d</key><dict/>"), u"x"_s },
        { "true with content", inDict(k + "<true>x</true>"), std::nullopt },
        { "mismatched end tag", inDict(k + "<string>x</strin>"), std::nullopt },
        { "mismatched container end", "<plist><dict>" + k + "<array></dict></array></plist>", std::nullopt },
        { "key without value", inDict(k), std::nullopt },
        { "two keys", inDict(k + k + "<string>x</string>"), std::nullopt },
        { "value without key", inDict("<string>x</string>"), std::nullopt },
        { "key in an array", "<plist><dict>" + k + "<array><key>x</key></array></dict></plist>", std::nullopt },
        { "unknown element", inDict(k + "<strong>x</strong>"), std::nullopt },
        { "element inside a string", inDict(k + "<string>a<b/>c</string>"), std::nullopt },
        { "text between elements", inDict(k + "x<string>x</string>"), std::nullopt },
        { "second root in plist", "<plist><dict/><dict/></plist>", std::nullopt },
        { "second root element", "<plist><dict/></plist><plist><dict/></plist>", std::nullopt },
        { "text after the root", "<plist><dict/></plist>x", std::nullopt },
        { "trailing comment", "<plist><dict/></plist><!-- end -->\n", u""_s },
        { "plist inside a dict", inDict(k + "<plist><dict/></plist>"), std::nullopt },
        { "root not a dict", "<plist><array/></plist>", std::nullopt },
        { "root a string", "<plist><string>x</string></plist>", std::nullopt },
        { "empty plist", "<plist/>", std::nullopt },
        { "empty input", "", std::nullopt },
        { "only a declaration", "<?xml version=\"1.0\"?>", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto plist = readPropertyListFromData(c.input);
        // A document reads exactly when the case expects text.
        EXPECT_EQ(bool(plist), c.text.has_value());
        // A failed read is judged by its null result alone; only a readable document is checked
        // further.
        if (plist && c.text) {
            EXPECT_EQ(plist->root().value(u"k").toString(), *c.text);
        }
    }
}

TEST(PropertyList, FailuresTellTheLineAndReasonOfTheFirstError)
{
    struct Case
    {
        const char *what;
        QByteArray input;
        qint64 line;
        const char *reason;
    };
    const Case cases[] = {
        { "two keys", "<plist>\n<dict>\n<key>a</key>\n<key>b</key><string/>\n</dict></plist>", 4,
            "a key without its value" },
        { "key before the end of its dict", "<plist><dict>\n<key>a</key>\n\n</dict></plist>", 4,
            "a key without its value" },
        { "value without key", "<plist><dict>\n<key>a</key><true/>\n<false/>\n</dict></plist>", 3,
            "a value without its key" },
        { "mismatched end tag", "<plist><dict>\n<key>a</key><array>\n</dict>\n</array></dict></plist>", 3,
            "a mismatched end tag" },
        { "lone CR and CR LF end one line each", "<plist>\r\n<dict>\r<key>a</key>\r\n\n<string>&nbsp;</string>", 5,
            "an undeclared entity" },
        { "error inside a long text", "<plist><dict><key>a</key><string>one\ntwo\nthree &#1;</string>", 3,
            "a reference to a character XML does not allow" },
        { "syntax error before a bad byte", "<plist><dict>\n<key>a</key><strong/>\n<key>\xFF</key>", 2,
            "an unknown element" },
        { "bad byte", "<plist><dict>\n<key>a</key>\n<string>Bj\xF6rk</string>", 3, "malformed UTF-8" },
        { "unclosed element", "<plist>\n<dict>\n<key>a</key>\n<array>\n<string/>\n", 4,
            "an element that is never closed" },
        { "truncated in a value", "<plist><dict>\n<key>a</key><string>abc", 2,
            "the document ends in the middle of markup" },
        { "root not a dict", "<?xml version=\"1.0\"?>\n<plist>\n  <array/>\n</plist>\n", 3,
            "the root is not a dictionary" },
        { "second root", "<plist><dict/></plist>\n<plist><dict/></plist>", 2, "a second root element" },
        { "empty input", "", 1, "no value in the document" },
        { "utf-16 unpaired surrogate", utf16(u"<plist><dict>\n<key>\xD800</key></dict></plist>"_s, false), 2,
            "malformed UTF-16" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PropertyListError error;
        // Failure is a null result; the error out-parameter then holds the line and the reason.
        EXPECT_FALSE(readPropertyListFromData(c.input, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.reason, QString::fromUtf8(c.reason));
    }

    // The file reader drops what it has scanned: the line still counts from the top of the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lines.xml"_s);
    writeFileBytes(path, "<plist><dict>" + QByteArray("\r\n").repeated(300'000) + "<key>a</key></dict></plist>");
    PropertyListError error;
    EXPECT_FALSE(readPropertyList(path, &error));
    EXPECT_EQ(error.toString(), u"line 300,001: a key without its value"_s);
    writeFileBytes(path, "<plist><dict>" + QByteArray(" ").repeated(300'000) + "\n<key>\xC3");
    EXPECT_FALSE(readPropertyList(path, &error));
    EXPECT_EQ(error.toString(), u"line 2: malformed UTF-8"_s);
    EXPECT_FALSE(readPropertyList(dir.filePath(u"missing.xml"_s), &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.toString(), u"the file cannot be opened"_s);
    // A path to a folder fails as not a regular file.
    EXPECT_FALSE(readPropertyList(dir.path(), &error));
    EXPECT_EQ(error.toString(), u"not a regular file"_s);
}

TEST(PropertyList, TextsAreBoundedAt16MiB)
{
    // 16 << 20 is 16,777,216 bytes, exactly 16 MiB, the longest text that still reads.
    const QByteArray longest(16 << 20, 'a');
    const QByteArray head = "<plist><dict>\n<key>k</key><string>";
    PropertyListError error;
    const auto doc = readPropertyListFromData(head + longest + "</string></dict></plist>", &error);
    ASSERT_TRUE(doc) << error.toString().toStdString();
    EXPECT_EQ(doc->root().value(u"k"_s).utf8().size(), longest.size());

    // One byte more, as a value or as a key, in memory and from a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.xml"_s);
    const QByteArray inputs[] = { head + longest + "a</string></dict></plist>",
        "<plist><dict>\n<key>" + longest + "a</key><string/></dict></plist>" };
    for (const QByteArray &input : inputs) {
        EXPECT_FALSE(readPropertyListFromData(input, &error));
        EXPECT_EQ(error.toString(), u"line 2: a text longer than 16 MiB, the longest a library may hold"_s);
        writeFileBytes(path, input);
        // The error is reset so that the file read must fill it in itself rather than leave the
        // in-memory result in place.
        error = {};
        EXPECT_FALSE(readPropertyList(path, &error));
        EXPECT_EQ(error.toString(), u"line 2: a text longer than 16 MiB, the longest a library may hold"_s);
    }
}

TEST(PropertyList, Integers)
{
    struct Case
    {
        const char *text;
        bool valid;
        qint64 value;
        int intValue;
        const char *decimal;
    };
    // Whitespace around the number, a sign, leading zeros and character references are accepted.
    // Anything past the 64-bit range, other characters, hex or decimals are not. intValue
    // saturates to INT_MAX or INT_MIN once a value leaves 32 bits, while int64Value keeps it;
    // 2147483648 gives INT_MAX and 2147483648. stringValue is the plain decimal, so +5 and 007
    // give 5 and 7, and -0 gives 0.
    const Case cases[] = {
        { "42", true, 42, 42, "42" },
        { " \n\t-7\r\n ", true, -7, -7, "-7" },
        { "+5", true, 5, 5, "5" },
        { "007", true, 7, 7, "7" },
        { "-0", true, 0, 0, "0" },
        { "&#52;2", true, 42, 42, "42" },
        { "2147483647", true, INT_MAX, INT_MAX, "2147483647" },
        { "2147483648", true, 2147483648LL, INT_MAX, "2147483648" },
        { "-2147483649", true, -2147483649LL, INT_MIN, "-2147483649" },
        { "3221225472", true, 3221225472LL, INT_MAX, "3221225472" },
        { "9223372036854775807", true, LLONG_MAX, INT_MAX, "9223372036854775807" },
        { "-9223372036854775808", true, LLONG_MIN, INT_MIN, "-9223372036854775808" },
        { "9223372036854775808", false, 0, 0, "" },
        { "-9223372036854775809", false, 0, 0, "" },
        { "123456789012345678901234567890", false, 0, 0, "" },
        { "12a", false, 0, 0, "" },
        { "1 2", false, 0, 0, "" },
        { "0x10", false, 0, 0, "" },
        { "1.5", false, 0, 0, "" },
        { "--1", false, 0, 0, "" },
        { "+", false, 0, 0, "" },
        { "", false, 0, 0, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each number comes with an empty <integer/> under e, which must also read as none.
        const auto plist = readPropertyListFromData(
            inDict(QByteArray("<key>n</key><integer>") + c.text + "</integer><key>e</key><integer/>"));
        ASSERT_TRUE(plist); // a bad number is a missing value, not an unreadable library
        const PlistValue n = plist->root().value(u"n");
        EXPECT_EQ(n.isInteger(), c.valid);
        // An invalid number reads as none, not as an integer 0; int64Value, intValue and
        // stringValue then answer 0, 0 and empty.
        EXPECT_EQ(n.isNone(), !c.valid);
        EXPECT_EQ(n.int64Value(), c.value);
        EXPECT_EQ(n.intValue(), c.intValue);
        EXPECT_EQ(n.stringValue(), QString::fromLatin1(c.decimal));
        EXPECT_TRUE(plist->root().value(u"e").isNone());
        // Both entries are still listed, so a bad number does not drop its key from the dict.
        EXPECT_EQ(plist->root().count(), 2);
    }
}

TEST(PropertyList, TruncatedFilesAreUnreadable)
{
    const QByteArray whole = readFileBytes(fixture("features.xml"));
    // The index just past the last </plist>, which is 8 bytes long. Every shorter prefix must
    // fail, and every prefix from there on must read, including ones that keep the bytes after the
    // tag.
    const qsizetype complete = whole.lastIndexOf("</plist>") + 8;
    // Makes sure the tag was found: lastIndexOf's -1 would give 7.
    ASSERT_GT(complete, 8);
    // ASSERT stops the loop at the first wrong prefix instead of reporting every later one as
    // well.
    for (qsizetype n = 0; n <= whole.size(); ++n) {
        const bool readable = bool(readPropertyListFromData(whole.left(n)));
        ASSERT_EQ(readable, n >= complete) << "prefix of " << n << " bytes";
    }
    // The same through the file reader, whose buffer ends in other places.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cut.xml"_s);
    for (qsizetype n : { qsizetype(0), qsizetype(1), complete / 2, complete - 1 }) {
        writeFileBytes(path, whole.left(n));
        EXPECT_FALSE(readPropertyList(path)) << n;
    }
}

TEST(PropertyList, DeepNestingDoesNotExhaustTheStack)
{
    // One million nested arrays; the read and the walk below must both finish without exhausting
    // the stack.
    constexpr int depth = 1'000'000;
    QByteArray deep = "<plist><dict><key>a</key>";
    deep += QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth);
    deep += "</dict></plist>";
    const auto plist = readPropertyListFromData(deep);
    ASSERT_TRUE(plist);
    PlistValue v = plist->root().value(u"a");
    int levels = 0;
    // Follows the first element down, counting array levels without recursion. The innermost array
    // is empty, so valueAt(0) there gives none and ends the loop.
    while (v.isArray()) {
        ++levels;
        v = v.valueAt(0);
    }
    EXPECT_EQ(levels, depth);

    // Unbalanced: unreadable, and no crash either.
    EXPECT_FALSE(readPropertyListFromData("<plist><dict><key>a</key>" + QByteArray("<array>").repeated(depth)));
}

TEST(PropertyList, DuplicateKeysLastWins)
{
    for (const int extra : { 0, 200 }) { // small dicts are scanned, large ones use an index
        SCOPED_TRACE(extra);
        // dup appears first and last, with extra distinct keys between them, so in the larger dict
        // the two entries lie far apart.
        QByteArray body = "<key>dup</key><string>first</string>";
        for (int i = 0; i < extra; ++i)
            body += "<key>k" + QByteArray::number(i) + "</key><integer>" + QByteArray::number(i) + "</integer>";
        body += "<key>dup</key><string>last</string>";
        const auto plist = readPropertyListFromData(inDict(body));
        ASSERT_TRUE(plist);
        const PlistValue root = plist->root();
        EXPECT_EQ(root.value(u"dup").toString(), u"last"_s);
        // Both the UTF-16 and the Latin-1 form of value() find the last duplicate.
        EXPECT_EQ(root.value("dup"_L1).toString(), u"last"_s);
        ASSERT_EQ(root.count(), extra + 2); // document order, duplicates included
        EXPECT_EQ(root.keyAt(0), u"dup"_s);
        EXPECT_EQ(root.valueAt(0).toString(), u"first"_s);
        for (int i = 0; i < extra; ++i)
            ASSERT_EQ(root.value(QString(u"k"_s + QString::number(i))).intValue(), i);
        // k followed by extra is one past the last key added, so it must be absent.
        EXPECT_TRUE(root.value(QString(u"k"_s + QString::number(extra))).isNone());
        // Lookups are case-sensitive: Dup does not find dup.
        EXPECT_TRUE(root.value(u"Dup").isNone());
    }
}

TEST(PropertyList, KeyTableReadsWhatValueAnswers)
{
    QByteArray big;
    for (int i = 0; i < 200; ++i) // large dicts are looked up through an index, small ones are scanned
        big += "<key>k" + QByteArray::number(i) + "</key><integer>" + QByteArray::number(i) + "</integer>";
    // small holds Name twice and a Café key. big holds Café and Name after 200 other keys. empty,
    // list and the root give the table a dict with no entries, an array and the enclosing dict.
    const auto plist = readPropertyListFromData(
        inDict("<key>small</key><dict><key>Name</key><string>first</string><key>Café</key><integer>1</integer>"
               "<key>Name</key><string>last</string><key>other</key><true/></dict>"
               "<key>big</key><dict>"
            + big
            + "<key>Café</key><integer>2</integer><key>Name</key><string>n</string></dict>"
              "<key>empty</key><dict/><key>list</key><array><string>x</string></array>"));
    // A second document with a Name key, for checking that the table is tied to its own document.
    const auto elsewhere = readPropertyListFromData(inDict("<key>Name</key><string>elsewhere</string>"));
    ASSERT_TRUE(plist && elsewhere);
    const PlistValue root = plist->root();
    // A key that no entry has, a Latin-1 key stored as UTF-8, and the name of a dict itself.
    const QLatin1StringView keys[] = { "Name"_L1, "Caf\xE9"_L1, "missing"_L1, "k199"_L1, "small"_L1 };
    // The table is built against root's document with five keys and fills one slot per key on each
    // read.
    const PlistKeyTable table(root, keys);
    ASSERT_EQ(table.size(), qsizetype(std::size(keys)));
    PlistValue values[std::size(keys)];
    // Each candidate, including an array and a missing value, is read into the slots. Each slot
    // must agree with value() for the same key in type, text, UTF-8, integer and count.
    for (const PlistValue &dict : { root.value(u"small"), root.value(u"big"), root.value(u"empty"), root,
             root.value(u"list"), root.value(u"nothing") }) {
        table.read(dict, values);
        for (std::size_t k = 0; k < std::size(keys); ++k) {
            SCOPED_TRACE(k);
            // The same entry: a duplicate key's last one, none where value() answers none.
            const PlistValue expected = dict.value(keys[k]);
            EXPECT_EQ(values[k].type(), expected.type());
            EXPECT_EQ(values[k].toString(), expected.toString());
            EXPECT_EQ(values[k].utf8(), expected.toString().toUtf8());
            EXPECT_EQ(values[k].intValue(), expected.intValue());
            EXPECT_EQ(values[k].count(), expected.count());
        }
    }
    // Reading small again: slot 0 is Name, and its last duplicate wins.
    table.read(root.value(u"small"), values);
    EXPECT_EQ(values[0].toString(), u"last"_s);
    // A dict of another document is not read with this document's keys.
    table.read(elsewhere->root(), values);
    for (const PlistValue &value : values)
        EXPECT_TRUE(value.isNone());
    const PlistValue small = root.value(u"small");
    // keyUtf8At gives each key's UTF-8 bytes, the same as keyAt converted to UTF-8.
    for (qsizetype i = 0; i < small.count(); ++i)
        EXPECT_EQ(small.keyUtf8At(i), small.keyAt(i).toUtf8());
}

TEST(PropertyList, KeysMatchExactlyInEveryForm)
{
    // Keys with an accented letter, with a four-byte character, with no text at all, with an
    // entity, and with a byte order mark in front.
    const auto plist = readPropertyListFromData(
        inDict("<key>Café</key><integer>1</integer><key>🎵</key><integer>2</integer><key/><integer>3</integer>"
               "<key>a&amp;b</key><integer>4</integer><key>\xEF\xBB\xBF"
               "bom</key><integer>5</integer>"));
    ASSERT_TRUE(plist);
    const PlistValue root = plist->root();
    EXPECT_EQ(root.value(u"Café").intValue(), 1);
    // A Latin-1 é finds the key Café, which the document stores in UTF-8; an unaccented Cafe finds
    // nothing.
    EXPECT_EQ(root.value(QLatin1StringView("Caf\xE9")).intValue(), 1);
    EXPECT_TRUE(root.value(u"Cafe").isNone());
    EXPECT_EQ(root.value(u"🎵").intValue(), 2);
    EXPECT_EQ(root.value(u"").intValue(), 3);
    EXPECT_EQ(root.value(u"a&b").intValue(), 4);
    EXPECT_TRUE(root.value(QStringView(u"\xD83C")).isNone()); // a lone surrogate matches nothing
    EXPECT_EQ(root.keyAt(1), u"🎵"_s);
    // A byte order mark at the start of a key stays in the key as U+FEFF, unlike the one in front
    // of a whole document.
    EXPECT_EQ(root.keyAt(4), u"\uFEFFbom"_s);
    EXPECT_EQ(root.value(root.keyAt(4)).intValue(), 5);

    // Dicts of one kind list their keys in the same order, and the reader expects the key it saw last time;
    // a key of the same length that differs from it in one byte, anywhere, is a key of its own. Texts of a
    // library are of every length up to a few dozen bytes.
    QByteArray body;
    QList<QString> variants;
    // For each length from 1 to 40 and each position, the all-k key is followed by a copy with x
    // at that position; length 3, for instance, gives the variants xkk, kxk and kkx, each right
    // after a dict with kkk.
    for (int length = 1; length <= 40; ++length) {
        for (int at = 0; at < length; ++at) {
            QByteArray variant(length, 'k');
            variant[at] = 'x';
            variants.append(QString::fromLatin1(variant));
            for (const QByteArray &key : { QByteArray(length, 'k'), variant })
                body += "<dict><key>start</key><true/><key>" + key + "</key><integer>0</integer></dict>";
        }
    }
    const auto dicts = readPropertyListFromData(inDict("<key>all</key><array>" + body + "</array>"));
    ASSERT_TRUE(dicts);
    const PlistValue all = dicts->root().value(u"all");
    // Two dicts for each variant: the lengths 1 to 40 give 820 variants, so 1,640 dicts.
    ASSERT_EQ(all.count(), variants.size() * 2);
    for (qsizetype i = 0; i < variants.size(); ++i) {
        // Odd dicts hold the variant, and even ones the all-k key of the same length.
        EXPECT_EQ(all.valueAt(2 * i + 1).keyAt(1), variants[i]);
        EXPECT_EQ(all.valueAt(2 * i).keyAt(1), QString(variants[i].size(), u'k'));
    }
}

TEST(PropertyList, AccessorsOnOtherTypesAnswerEmpty)
{
    const auto plist = readPropertyList(fixture("features.xml"));
    ASSERT_TRUE(plist);
    const PlistValue root = plist->root();
    EXPECT_EQ(root.value(u"entities").toString(), u"<>&'\" éé🎵"_s);
    EXPECT_EQ(root.value(u"cdata").toString(), u"a<b>&amp;]]>c"_s);
    EXPECT_EQ(root.value(u"comment").toString(), u"abc"_s);
    EXPECT_EQ(root.value(u"dup").toString(), u"last"_s);
    EXPECT_EQ(root.value(u"").stringValue(), u"0"_s);

    // none is a default-constructed PlistValue, checked beside values of other kinds.
    const PlistValue none, string = root.value(u"entities"), integer = root.value(u"big"),
                           array = root.value(u"nested"), real = root.value(u"real");
    EXPECT_EQ(integer.int64Value(), LLONG_MAX);
    EXPECT_TRUE(root.value(u"bad").isNone());
    EXPECT_EQ(real.type(), PlistValue::Type::Real);
    EXPECT_EQ(root.value(u"data").type(), PlistValue::Type::Data);
    EXPECT_TRUE(root.value(u"yes").boolValue());
    EXPECT_FALSE(root.value(u"no").boolValue());
    EXPECT_EQ(root.value(u"no").type(), PlistValue::Type::Boolean);
    EXPECT_TRUE(array.valueAt(1).isDict());
    EXPECT_EQ(array.valueAt(2).valueAt(0).toString(), u"deep"_s);

    // A value that is no container has count 0, and every lookup in it by key or by index gives
    // none or an empty key.
    for (const PlistValue &v : { none, string, integer, real }) {
        EXPECT_EQ(v.count(), 0);
        EXPECT_TRUE(v.value(u"entities").isNone());
        EXPECT_TRUE(v.valueAt(0).isNone());
        EXPECT_TRUE(v.keyAt(0).isEmpty());
    }
    // Accessors for another kind answer empty rather than converting: an integer has no toString
    // text, and a string has no intValue or stringValue.
    EXPECT_TRUE(integer.toString().isEmpty());
    EXPECT_EQ(string.intValue(), 0);
    EXPECT_TRUE(string.stringValue().isEmpty());
    EXPECT_TRUE(array.value(u"x").isNone());
    EXPECT_TRUE(array.keyAt(0).isEmpty());
    // Indexes outside the array, past its end or negative, give none.
    EXPECT_TRUE(array.valueAt(3).isNone());
    EXPECT_TRUE(array.valueAt(-1).isNone());
    // keyAt(count()) is one past the last entry and gives an empty key.
    EXPECT_TRUE(root.keyAt(root.count()).isEmpty());
    EXPECT_TRUE(none.toString().isEmpty());
    EXPECT_FALSE(none.boolValue());
}

TEST(PropertyList, FilesReadLikeBytes)
{
    QTemporaryDir dir;
    // Larger than the reader's buffer, so that tags, references, multi-byte characters and one text larger
    // than the buffer itself all straddle its ends somewhere.
    QByteArray body;
    // 6000 dicts. Each has an accent repeated i mod 7 times, a reference, a four-byte character
    // and a comment of i mod 50 dots, so item lengths vary and their edges fall at many offsets.
    for (int i = 0; i < 6000; ++i) {
        body += "<key>" + QByteArray::number(i) + "</key><dict><key>Name</key><string>Mötley Crüe &#38; "
            + QByteArray("é").repeated(i % 7) + "🎵</string><key>Track ID</key><integer>" + QByteArray::number(i)
            + "</integer><!-- " + QByteArray(i % 50, '.') + " --></dict>\r\n";
    }
    // One text of 200,000 repeats of ü and &lt;, which reads as 400,000 UTF-16 units, one for each
    // character.
    body += "<key>long</key><string>" + QByteArray("ü&lt;").repeated(200'000) + "</string>";
    const QByteArray bytes = inDict(body);
    ASSERT_GT(bytes.size(), 1 << 20);
    const QString path = dir.filePath(u"big.xml"_s);
    writeFileBytes(path, bytes);
    const auto fromFile = readPropertyList(path);
    ASSERT_TRUE(fromFile);
    // The 6000 numbered keys plus long.
    EXPECT_EQ(fromFile->root().count(), 6001);
    EXPECT_EQ(fromFile->root().value(u"long").toString().size(), 400'000);
    // The file read and the in-memory read of the same bytes must dump alike.
    EXPECT_EQ(dump(fromFile), dump(readPropertyListFromData(bytes)));

    // Fixtures in other encodings and line ends, read from the file and from memory.
    for (const char *name : { "latin1.xml", "utf16le.xml", "utf16be.xml", "crlf.xml" }) {
        SCOPED_TRACE(name);
        const auto plist = readPropertyList(fixture(name));
        ASSERT_TRUE(plist);
        EXPECT_EQ(dump(plist), dump(readPropertyListFromData(readFileBytes(fixture(name)))));
    }
    EXPECT_EQ(readPropertyList(fixture("latin1.xml"))->root().value(u"Café").toString(), u"naïve ©"_s);
    EXPECT_EQ(readPropertyList(fixture("utf16be.xml"))->root().value(u"Name").toString(), u"Sigur Rós 🎵 ☺"_s);
    EXPECT_EQ(readPropertyList(fixture("crlf.xml"))->root().value(u"lines").toString(), u"a\nb\nc\nd\ref\ng"_s);

    // A malformed byte far into the file, and a multi-byte character cut by the end of the file.
    for (const qsizetype at : { bytes.size() / 2, bytes.size() - 100 }) {
        QByteArray bad = bytes;
        // One byte is overwritten with 0xFF, at the middle and 100 bytes before the end; either
        // one makes the file unreadable.
        bad[at] = '\xFF';
        writeFileBytes(path, bad);
        EXPECT_FALSE(readPropertyList(path)) << at;
    }
    writeFileBytes(path, inDict("<key>k</key><string>x</string>") + "\xC3");
    EXPECT_FALSE(readPropertyList(path));
    EXPECT_FALSE(readPropertyList(dir.filePath(u"missing.xml"_s)));
    EXPECT_FALSE(readPropertyList(dir.path()));
    EXPECT_FALSE(readPropertyList(QString()));
}

TEST(PropertyList, FilesReadAcrossBlockEnds)
{
    // The reader reads the first 256 KiB of a file, then reads ahead in blocks of 2 MiB; what the scanner
    // keeps of one block goes in front of the next one, and an item longer than that room is gathered on its
    // own. Texts of four-byte characters cut at block ends, items of many lengths (one over two blocks
    // long), and a malformed byte on and beside the ends.
    constexpr qsizetype first = 256 << 10, block = 2 << 20;
    QByteArray body;
    // Strings are added until the body passes the first read plus five blocks. Lengths step by
    // 7919 modulo 40,000, every ninth item gains 300,000 bytes, and item 40 gains 5,000,000, more
    // than two 2 MiB blocks together.
    for (int i = 0; body.size() < first + 5 * block; ++i) {
        const int length = (i * 7919) % 40'000 + (i % 9 == 0 ? 300'000 : 0) + (i == 40 ? 5'000'000 : 0);
        // length / 4 copies of a four-byte character, so each text is whole characters and a block
        // end can fall inside one of them.
        body += "<key>" + QByteArray::number(i) + "</key><string>" + QByteArray("🎵").repeated(length / 4)
            + "</string>\n";
    }
    const QByteArray bytes = inDict(body);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"blocks.xml"_s);
    writeFileBytes(path, bytes);
    const auto fromFile = readPropertyList(path);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(dump(fromFile), dump(readPropertyListFromData(bytes)));

    // Bad bytes just before, on and after the end of the first read and of later blocks, and on
    // the last byte. The file and memory readers must report the same line and reason for each.
    for (const qsizetype at : { first - 1, first, first + block, first + 2 * block + 2, first + 4 * block - 1,
             first + 4 * block, first + 4 * block + 1, bytes.size() - 1 }) {
        SCOPED_TRACE(at);
        QByteArray bad = bytes;
        bad[at] = '\xFF';
        writeFileBytes(path, bad);
        PropertyListError fromFileError, fromDataError;
        EXPECT_FALSE(readPropertyList(path, &fromFileError));
        EXPECT_FALSE(readPropertyListFromData(bad, &fromDataError));
        EXPECT_EQ(fromFileError.toString(), fromDataError.toString());
    }
    // Exactly one block, and a file that ends in the middle of a character just after one.
    for (const QByteArray &whole :
        { bytes.left(first), bytes.left(first + 4 * block), bytes.left(first + 4 * block + 2) }) {
        writeFileBytes(path, whole);
        PropertyListError fromFileError, fromDataError;
        EXPECT_FALSE(readPropertyList(path, &fromFileError));
        EXPECT_FALSE(readPropertyListFromData(whole, &fromDataError));
        EXPECT_EQ(fromFileError.toString(), fromDataError.toString());
    }
}

TEST(PropertyList, ReplaysTheFuzzCorpus)
{
    // The reader's fixtures are seeds as well: the corpus holds only what they do not.
    int files = 0;
    // Replays every file of the fixture folder and of the fuzz corpus through the fuzz entry
    // point. Each folder must hold at least one file, so an empty or missing folder fails the
    // test.
    for (const char *folder : { SETLISTRY_FIXTURES_DIR "/plist", SETLISTRY_SOURCE_DIR "/fuzz/corpus/plist" }) {
        QDirIterator it(QString::fromUtf8(folder), QDir::Files);
        int inFolder = 0;
        while (it.hasNext()) {
            const QByteArray bytes = readFileBytes(it.next());
            SCOPED_TRACE(it.filePath().toStdString());
            // The entry point's result is ignored; only a crash while running an input fails the
            // replay.
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inFolder;
        }
        EXPECT_GT(inFolder, 0) << folder;
        files += inFolder;
    }
    EXPECT_GT(files, 0);
}
