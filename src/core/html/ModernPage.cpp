/*
 * Builds the modern HTML5 frame. The constructor renders the head, style sheet, banner and footer
 * once and splits them where the page number goes, so appendTop only fills in the title's page
 * suffix, the page-number line and the navigation list, and appendBottom writes the prepared
 * footer. make wraps a page kind's body between them and learns the average body size per item,
 * which estimate uses to reserve each later page's text. Paging uses the same clamped limit and
 * ceiling division as the classic frame, through HTMLPage's static helpers.
 */
#include "ModernPage.h"

#include "HTMLEscape.h"
#include "HTMLLinks.h"
#include "HTMLPage.h"
#include "core/text/kwStringMethods.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Compared without regard to case, so "ffffff" counts as the default "FFFFFF"; any one changed
// colour turns the dark variant off.
bool keptDefaultColours(const HTMLOptions &options)
{
    const HTMLOptions defaults;
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    return same(options.backgroundColor, defaults.backgroundColor) && same(options.textColor, defaults.textColor)
        && same(options.oddColor, defaults.oddColor) && same(options.evenColor, defaults.evenColor);
}

QLatin1StringView fontSizeRule(qint64 fontSize)
{
    // The browser's 16 pixels, a step up or down: "smaller" stays above the 12 pixels a phone can show
    // unzoomed.
    if (fontSize == 1)
        return "1.125rem"_L1;
    if (fontSize == -1)
        return ".875rem"_L1;
    return "1rem"_L1;
}

// Every colour is a custom property (--bg, --fg, --odd, --even) set by the :root rule of
// styleSheet, so the dark and print variants recolour everything by resetting those four
// properties.
const QLatin1StringView kCommonStyle
    = "*{box-sizing:border-box}\n"
      "body{margin:0;padding:1rem;background:var(--bg);color:var(--fg);line-height:1.45;"
      "font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,Verdana,Arial,Helvetica,sans-serif}\n"
      "header,main,footer{max-width:72rem;margin:0 auto}\n"
      "a{color:var(--fg);text-decoration:underline}\n"
      "a:focus-visible,.scroll:focus-visible{outline:3px solid var(--fg);outline-offset:2px}\n"
      "h1{font-size:1.75rem;line-height:1.2;margin:.25rem 0 .5rem;overflow-wrap:anywhere}\n"
      ".site,.pageno,.downloads{margin:.25rem 0}\n"
      ".intro{margin:.5rem 0;overflow-wrap:anywhere}\n"
      ".intro img{max-width:100%;height:auto}\n"
      ".downloads a{margin-right:.75rem}\n"
      "nav ul{display:flex;flex-wrap:wrap;gap:.25rem;list-style:none;margin:.75rem 0;padding:0}\n"
      "nav a,nav [aria-current]{display:inline-block;min-width:2.75rem;padding:.5rem .25rem;text-align:center;"
      "border:1px solid var(--fg);border-radius:.25rem}\n"
      "nav [aria-current]{font-weight:bold;background:var(--odd)}\n"
      "table{border-collapse:collapse}\n"
      "th,td{padding:.4rem .6rem;text-align:left;vertical-align:top}\n"
      "tbody tr{background:var(--even)}\n"
      "tbody tr.alt{background:var(--odd)}\n"
      ".num{text-align:right;white-space:nowrap}\n"
      ".stars{letter-spacing:.1em;white-space:nowrap}\n"
      ".vh{position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;clip:rect(0 0 0 0);"
      "white-space:nowrap;border:0}\n"
      "footer{margin-top:1rem;padding-top:.5rem;border-top:1px solid var(--fg)}\n"
      "footer p{margin:.25rem 0}\n"_L1;

const QLatin1StringView kDarkStyle = "@media (prefers-color-scheme:dark){:root{color-scheme:dark;--bg:#121212;"
                                     "--fg:#e8e8e8;--odd:#262626;--even:#181818}}\n"_L1;

// Appended after the page kind's own style, so its rules win; on paper it sets black on white and
// hides the navigation, the index link and the downloads.
const QLatin1StringView kPrintStyle = "@media print{:root{--bg:#fff;--fg:#000;--odd:#eee;--even:#fff}body{padding:0}"
                                      "nav,.site,.downloads{display:none}.scroll{overflow:visible;border:0}"
                                      "table{width:100%}td.name,th.name{position:static}tr{break-inside:avoid}"
                                      ".album{break-inside:avoid}}\n"_L1;

} // namespace

// The value is escaped because it goes inside the lang attribute; a missing or empty entry gives
// "en".
QString ModernPage::language(const Words &words)
{
    // The string tables name their own language; without a table the words are the built-in English ones.
    const auto it = words.table().constFind(u"PageLanguage"_s);
    return it == words.table().cend() || it->isEmpty() ? u"en"_s : HTMLEscape::escaped(*it);
}

// The colours are inserted unchecked, so they must already be six hexadecimal digits; the dark
// variant follows the light :root rule so that it overrides it when the system asks for dark. The
// font size reaches only tables and album articles, not the headings.
QString ModernPage::styleSheet(const HTMLOptions &options)
{
    QString css;
    css.reserve(3000);
    css.append(":root{color-scheme:light;--bg:#"_L1 % options.backgroundColor % ";--fg:#"_L1 % options.textColor
        % ";--odd:#"_L1 % options.oddColor % ";--even:#"_L1 % options.evenColor % "}\n"_L1);
    // The user's own colours are a choice to keep in the dark too; only the defaults follow the system.
    if (keptDefaultColours(options))
        css.append(kDarkStyle);
    css.append(kCommonStyle);
    css.append("table,.album{font-size:"_L1 % fontSizeRule(options.fontSize) % "}\n"_L1);
    return css;
}

// m_perPage follows the classic rule: the clamped limit, or every item on one page when it is 0.
ModernPage::ModernPage(const QString &playlistName, const QStringList &filePaths, const SongList &songs,
    qsizetype items, qint64 limit, const HTMLOptions &options, const Words &words, QLatin1StringView extraStyle)
    : m_items(items)
    , m_perPage(HTMLPage::clampedLimit(limit) > 0 ? HTMLPage::clampedLimit(limit) : items)
    , m_escapedName(HTMLEscape::escaped(playlistName))
    , m_pageWord(words.text("Page"_L1))
    , m_pagesLabel(HTMLEscape::escaped(words.text("Pages"_L1)))
{
    m_headStart = "<!DOCTYPE html>\n<html lang=\""_L1 % language(words)
        % "\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"_L1
        % m_escapedName;

    m_headEnd = "</title>\n<style>\n"_L1 % styleSheet(options) % extraStyle % kPrintStyle
        % "</style>\n</head>\n<body>\n<header>\n"_L1;
    // The index link and the download targets are escaped here; the user's header below goes in as
    // markup.
    if (!options.indexHref.isEmpty()) {
        m_headEnd.append("<p class=\"site\"><a href=\""_L1 % HTMLEscape::escaped(options.indexHref) % "\">"_L1);
        HTMLEscape::append(m_headEnd, words.text("All playlists"_L1));
        m_headEnd.append("</a></p>\n"_L1);
    }
    m_headEnd.append("<h1>"_L1 % m_escapedName % "</h1>\n"_L1);
    if (!options.header.isEmpty())
        m_bannerRest.append("<div class=\"intro\">"_L1 % options.header % "</div>\n"_L1);
    if (!options.downloads.isEmpty()) {
        m_bannerRest.append("<p class=\"downloads\">"_L1);
        HTMLEscape::append(m_bannerRest, words.text("Download:"_L1));
        for (const HTMLOptions::Download &download : options.downloads) {
            m_bannerRest.append(" <a href=\""_L1 % HTMLEscape::escaped(download.href) % "\" download>"_L1);
            HTMLEscape::append(m_bannerRest, download.label);
            m_bannerRest.append("</a>"_L1);
        }
        m_bannerRest.append("</p>\n"_L1);
    }
    m_bannerRest.append("</header>\n<main>\n"_L1);

    // The translated words and the totals are escaped as text.
    m_footer = "</main>\n<footer>\n<p>"_L1 % m_escapedName % ": "_L1;
    kwStringMethods::appendDecimal(songs.size(), m_footer);
    m_footer.append(u' ');
    HTMLEscape::append(m_footer, words.text("songs"_L1));
    m_footer.append(", "_L1);
    HTMLEscape::append(m_footer, HTMLPage::totalTimeText(songs, words));
    m_footer.append(", "_L1);
    HTMLEscape::append(m_footer, HTMLPage::totalSizeText(songs, words));
    m_footer.append("</p>\n</footer>\n</body>\n</html>\n"_L1);

    // A page beyond the end of filePaths gets an empty link target.
    const int count = HTMLPage::pagesNeeded(items, limit);
    m_hrefs.reserve(count);
    for (int k = 0; k < count; ++k)
        m_hrefs.append(k < filePaths.size() ? HTMLLinks::pageHref(filePaths[k]) : QString());
}

// With 45 items at 20 a page, page 3 covers [40, 45) because page 4 would start at min(60, 45) =
// 45.
qsizetype ModernPage::firstItem(int page) const
{
    return std::min<qint64>(m_perPage * (page - 1), m_items);
}

// A single page gets no suffix in the title, no page-number line and no navigation; page 2 of 5
// gets " (Page 2/5)" after the name in the title.
void ModernPage::appendTop(QString &out, int page) const
{
    out.append(m_headStart);
    QString pageNumber;
    if (pages() > 1) {
        out.append(" ("_L1 % m_pageWord % u' ');
        kwStringMethods::appendDecimal(page, out);
        out.append(u'/');
        kwStringMethods::appendDecimal(pages(), out);
        out.append(u')');
        pageNumber = "<p class=\"pageno\">"_L1 % m_pageWord % u' ' % QString::number(page) % u'/'
            % QString::number(pages()) % "</p>\n"_L1;
    }
    out.append(m_headEnd);
    out.append(pageNumber);
    out.append(m_bannerRest);
    if (pages() <= 1)
        return;
    out.append("<nav aria-label=\""_L1 % m_pagesLabel % "\">\n<ul>\n"_L1);
    // The current page is a span marked aria-current, which the style sheet highlights, instead of
    // a link to itself.
    for (int k = 1; k <= pages(); ++k) {
        if (k == page) {
            out.append("<li><span aria-current=\"page\">"_L1);
            kwStringMethods::appendDecimal(k, out);
            out.append("</span></li>\n"_L1);
        } else {
            out.append("<li><a href=\""_L1 % m_hrefs[k - 1] % "\">"_L1);
            kwStringMethods::appendDecimal(k, out);
            out.append("</a></li>\n"_L1);
        }
    }
    out.append("</ul>\n</nav>\n"_L1);
}

void ModernPage::appendBottom(QString &out) const
{
    out.append(m_footer);
}

// Before any page is made each item is allowed 256 characters, afterwards the running average plus
// one (30,000 characters over 100 items gives 301), plus 60 per page link and 400 for the rest.
qsizetype ModernPage::estimate(qsizetype items) const
{
    const qsizetype perItem = m_itemsMade > 0 ? m_bodyChars / m_itemsMade + 1 : 256;
    return m_headStart.size() + m_headEnd.size() + m_bannerRest.size() + m_footer.size() + qsizetype(pages()) * 60 + 400
        + items * perItem;
}
