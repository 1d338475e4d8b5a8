/*
 * Builds the classic HTML 4.01 frame that song and album pages share. The constructor renders the
 * head with its style sheet, the title row, the optional header row and the footer with the
 * playlist's totals once, and works out one link target per page. make then joins appendTop, the
 * page kind's body and appendBottom, so pages differ only in their page number and navigation row.
 * estimate reserves each page's text from the average body length of the pages made so far.
 */
#include "HTMLPage.h"

#include "HTMLEscape.h"
#include "HTMLLinks.h"
#include "core/settings/Preferences.h"
#include "core/text/kwStringMethods.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The 32-bit sums of the totals: wrapping as the record's 32-bit fields would, without signed overflow.
int totalSeconds(const SongList &songs)
{
    quint32 sum = 0;
    for (const SongPtr &song : songs)
        sum += quint32(song->getTime());
    return int(sum);
}

// Each size is cut to whole kilobytes before it is added, so three songs of 1500 bytes sum to 3,
// not 4; the sum wraps modulo 2^32 as totalSeconds does.
quint32 totalKilobytes(const SongList &songs)
{
    quint32 sum = 0;
    for (const SongPtr &song : songs)
        sum += quint32(song->getSize() / 1024);
    return sum;
}

// The colours go into the style sheet as given, so callers pass them through colourFor first; only
// a font size of exactly 1 or -1 changes the cell rule, any other value leaves the browser's size.
QString headFor(const QString &playlistName, const HTMLOptions &options)
{
    const QString &bg = options.backgroundColor;
    const QString &fg = options.textColor;
    const QString &odd = options.oddColor;
    const QString &even = options.evenColor;
    const qint64 fontSize = options.fontSize;

    QString head;
    head.reserve(1200 + playlistName.size());
    head.append("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
                "\"http://www.w3.org/TR/1999/REC-html401-19991224/loose.dtd\">\n\n"
                "<html>\n<head>\n<title>"_L1);
    HTMLEscape::append(head, playlistName);
    head.append("</title>\n"
                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=UTF-8\">\n"
                "<style type=\"text/css\">\n<!--\n"
                "body {font-family: Verdana, Arial, Helvetica, sans-serif; background-color: #"_L1);
    head.append(bg % "; color: #"_L1 % fg % ";}\n"_L1);
    if (fontSize == 1)
        head.append("td {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: larger;}\n"_L1);
    else if (fontSize == -1)
        head.append("td {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: smaller;}\n"_L1);
    else
        head.append("td {font-family: Verdana, Arial, Helvetica, sans-serif;}\n"_L1);
    // Each of the four link states is drawn in the text colour with an underline.
    for (const QLatin1StringView state : { "link"_L1, "visited"_L1, "hover"_L1, "active"_L1 })
        head.append("a:"_L1 % state % " {color: #"_L1 % fg % "; text-decoration: underline;}\n"_L1);
    head.append(".header {font-size: 140%; text-align: left;}\n"
                ".alt {background: #"_L1);
    head.append(odd % "}\n.nonalt {background: #"_L1 % even % "}\n"_L1);
    head.append("-->\n</style>\n</head>\n<body bgcolor=\"#FFFFFF\">\n"_L1);
    return head;
}

// The same on every page.
QString footerFor(const QString &playlistName, const SongList &songs, const Words &words)
{
    QString footer;
    footer.append("<p align=\"center\"><b><font size=\"-1\">"_L1);
    HTMLEscape::append(footer, playlistName);
    footer.append(": "_L1);
    kwStringMethods::appendDecimal(songs.size(), footer);
    footer.append(u' ' % words.text("songs"_L1) % ", "_L1);
    footer.append(HTMLPage::totalTimeText(songs, words) % ", "_L1 % HTMLPage::totalSizeText(songs, words));
    footer.append("</font></b></p>\n"_L1);
    return footer;
}

} // namespace

// The per-page step is the clamped limit, or all items when it is 0, the same rule pagesNeeded
// uses, so firstItem and the page count agree.
HTMLPage::HTMLPage(const Layout &layout, const QString &playlistName, const QStringList &filePaths,
    const SongList &songs, qsizetype items, qint64 limit, const HTMLOptions &options, const Words &words)
    : m_layout(layout)
    , m_items(items)
    , m_perPage(clampedLimit(limit) > 0 ? clampedLimit(limit) : items)
    , m_head(headFor(playlistName, options))
    , m_pageWord(words.text("Page"_L1))
    , m_footer(footerFor(playlistName, songs, words))
{
    m_tableStart = "<table"_L1 % layout.tableAttributes
        % " align=\"center\" border=\"0\" cellpadding=\"5\" cellspacing=\"0\">\n"_L1;

    m_titleRowStart
        = "<tr><td"_L1 % layout.titleSpan % ">\n<strong class=\"header\">"_L1 % words.text("Playlist"_L1) % ": "_L1;
    HTMLEscape::append(m_titleRowStart, playlistName);
    m_titleRowStart.append("</strong></td>\n<td align=\"right\""_L1 % layout.pageNumberAttributes % u'>');

    m_fullRowStart = "<tr><td"_L1 % layout.fullSpan % u'>';
    if (!options.header.isEmpty())
        m_headerRow = m_fullRowStart % options.header % "</td></tr>\n"_L1;

    // One target per page, taken from filePaths in order; a page beyond the end of filePaths gets
    // an empty target.
    const int count = pagesNeeded(items, limit);
    m_hrefs.reserve(count);
    for (int k = 0; k < count; ++k)
        m_hrefs.append(k < filePaths.size() ? HTMLLinks::pageHref(filePaths[k]) : QString());
}

// Ceiling division: 250 items at 100 a page give 2 full pages plus one for the remaining 50, so 3;
// a limit of 0 makes the step all 250 items, so 1; no items give 0 pages.
int HTMLPage::pagesNeeded(qint64 items, qint64 limit)
{
    if (items <= 0)
        return 0;
    const qint64 step = clampedLimit(limit) > 0 ? clampedLimit(limit) : items;
    const qint64 pages = items / step + (items % step != 0 ? 1 : 0);
    return int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
}

qint64 HTMLPage::clampedLimit(qint64 limit)
{
    return std::clamp<qint64>(limit, 0, std::numeric_limits<int>::max());
}

bool HTMLPage::isColour(const QString &text)
{
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

QString HTMLPage::colourFor(const QString &value, QLatin1StringView key)
{
    if (isColour(value))
        return value;
    const Preferences::Key *known = Preferences::findKey(key);
    return known ? known->registeredDefault.toString() : QString();
}

QString HTMLPage::totalTimeText(const SongList &songs, const Words &words)
{
    return kwStringMethods::getTimeAsNiceVagueString(totalSeconds(songs), words);
}

QString HTMLPage::totalSizeText(const SongList &songs, const Words &words)
{
    return kwStringMethods::kilobytesToMBString(totalKilobytes(songs), words);
}

// With 100 a page and 250 items, page 3 starts at 200 and page 4 at min(300, 250) = 250, so make
// gives page 3 the items [200, 250).
qsizetype HTMLPage::firstItem(int page) const
{
    // m_perPage is at most the int range and page - 1 below it, so the product fits.
    return std::min<qint64>(m_perPage * (page - 1), m_items);
}

// Page numbers are separated by " | " with none after the last: for page 2 of 3 the row reads 1 |
// 2 | 3, with 1 and 3 linked.
QString HTMLPage::navigation(int page) const
{
    QString nav;
    nav.reserve(m_fullRowStart.size() + 40 + m_hrefs.size() * 40);
    nav.append(m_fullRowStart % "<p align=\"center\">"_L1 % m_pageWord % ": "_L1);
    for (int k = 1; k <= pages(); ++k) {
        if (k == page) {
            kwStringMethods::appendDecimal(k, nav);
        } else {
            nav.append("<a href=\""_L1 % m_hrefs[k - 1] % "\">"_L1);
            kwStringMethods::appendDecimal(k, nav);
            nav.append("</a>"_L1);
        }
        if (k != pages())
            nav.append(" | "_L1);
    }
    nav.append("</p></td></tr>\n"_L1);
    return nav;
}

// The title row carries this page's number out of all pages; the header row and the navigation row
// follow, each empty when absent, then the column header right above the body.
void HTMLPage::appendTop(QString &out, int page, const QString &navigation) const
{
    out.append(m_head);
    out.append(m_tableStart);
    out.append(m_titleRowStart);
    out.append(m_pageWord % ": "_L1);
    kwStringMethods::appendDecimal(page, out);
    out.append(u'/');
    kwStringMethods::appendDecimal(pages(), out);
    out.append("</td></tr>"_L1);
    out.append(m_headerRow);
    out.append(navigation);
    out.append(m_layout.columnHeader);
}

// The navigation row is repeated below the body before the table closes; the footer sits outside
// the table.
void HTMLPage::appendBottom(QString &out, const QString &navigation) const
{
    out.append(navigation);
    out.append("</table>\n"_L1);
    out.append(m_footer);
    out.append("</body>\n</html>\n"_L1);
}

// After the first page the per-item room is the running average of body characters plus one
// (25,000 characters over 100 items gives 251), before it the layout's guess; the 2 * (pages * 40
// + 200) term covers both navigation rows.
qsizetype HTMLPage::estimate(qsizetype items) const
{
    const qsizetype perItem = m_itemsMade > 0 ? m_bodyChars / m_itemsMade + 1 : m_layout.guessPerItem;
    return m_head.size() + m_tableStart.size() + m_titleRowStart.size() + m_headerRow.size()
        + m_layout.columnHeader.size() + m_footer.size() + 2 * (qsizetype(pages()) * 40 + 200) + items * perItem;
}
