/*
 * Builds each page of the modern song table. The constructor works out a few things once: the row
 * maker, the escaped caption pattern, and the markup from the caption's end through the column
 * headings. It hands ModernPage the songs, the page limit and the extra style rules. page() asks
 * ModernPage for page p and fills the body through a callback given the half-open range [first,
 * last) of song indexes. The callback writes the visible count, the scroll region and caption, the
 * stored heading markup, and one row per song. m_rows is declared before m_tableStart, which reads
 * it.
 */
#include "ModernSongPages.h"

#include "HTMLEscape.h"

using namespace Qt::StringLiterals;

namespace {

// Extra rules for the song table: the box scrolls sideways, headings and most cells stay on one
// line, and the name column sticks to the left edge on a solid background so other cells pass
// beneath it.
const QLatin1StringView kSongStyle
    = ".scroll{overflow-x:auto;max-width:100%;border:1px solid var(--fg)}\n"
      ".scroll table{min-width:100%}\n"
      ".count{font-weight:bold;margin:.75rem 0 .5rem}\n"
      ".scroll{position:relative}\n"
      "thead th{background:var(--bg);border-bottom:2px solid var(--fg);white-space:nowrap}\n"
      "td{white-space:nowrap}\n"
      "td.name{white-space:normal;min-width:9rem;max-width:20rem;overflow-wrap:anywhere}\n"
      ".name{position:sticky;left:0;z-index:1;background:inherit;box-shadow:inset -1px 0 0 var(--odd)}\n"
      "th.name{background:var(--bg)}\n"_L1;

// The header row and the opening of the body. A "#" heading appears only when rows are numbered
// and there is at least one field, which matches the number cell appendModernRow writes. Then
// comes one heading per field key, in order.
QString columnHeadings(const SongRows &rows, const Words &words)
{
    QString out = u"<thead><tr>"_s;
    if (rows.numbersRows() && !rows.keys().isEmpty())
        out.append("<th scope=\"col\" class=\"num\">#</th>"_L1);
    for (qsizetype j = 0; j < rows.keys().size(); ++j) {
        const std::optional<Field> field = rows.fields()[j];
        // The name heading gets the same class as the name cells, so it stays in view with them.
        out.append(field == Field::Name ? "<th scope=\"col\" class=\"name\">"_L1 : "<th scope=\"col\">"_L1);
        const QString title = FieldVocabulary::titleOf(rows.keys()[j], words);
        // A rating heading states its scale: a title T becomes "T (1-5)", and the whole text is
        // escaped.
        HTMLEscape::append(out, field == Field::Rating ? title + " (1-5)"_L1 : title);
        out.append("</th>"_L1);
    }
    out.append("</tr></thead>\n<tbody>\n"_L1);
    return out;
}

} // namespace

ModernSongPages::ModernSongPages(const SongList &songs, const QStringList &filePaths, const QString &playlistName,
    const QStringList &fieldKeys, const HTMLOptions &options, const Words &words)
    : m_songs(songs)
    , m_rows(fieldKeys, options, words)
    , m_captionWords(HTMLEscape::escaped(words.text(u"Songs %1–%2 of %3"_s)))
    , m_tableStart("</caption>\n"_L1 % columnHeadings(m_rows, words))
    , m_page(playlistName, filePaths, songs, songs.size(), options.maxSongsPerFile, options, words, kSongStyle)
{
}

QString ModernSongPages::page(int p)
{
    return m_page.make(p, [this](QString &out, qsizetype first, qsizetype last) {
        // The caption scrolls away with a wide table on a phone, so the count shows above the box; a screen
        // reader gets it once, from the caption. The region can take the keyboard's focus, so that a table
        // wider than the screen scrolls without a mouse.
        const QString count = m_captionWords.arg(first + 1).arg(last).arg(m_songs.size());
        out.append("<p class=\"count\" aria-hidden=\"true\">"_L1 % count
            % "</p>\n<div class=\"scroll\" role=\"region\" aria-labelledby=\"songs\" tabindex=\"0\">\n"
              "<table>\n<caption id=\"songs\" class=\"vh\">"_L1
            % count);
        out.append(m_tableStart);
        // i indexes the whole list, so row numbers and alternating classes run on across pages.
        for (qsizetype i = first; i < last; ++i)
            m_rows.appendRow(out, *m_songs[i], i);
        out.append("</tbody>\n</table>\n</div>\n"_L1);
    });
}
