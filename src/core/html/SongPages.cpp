/*
 * Builds each page of the classic song table. layoutFor turns the rows' columns into the spans and
 * header row that HTMLPage places around the rows. page() fills page p's body with one row per
 * song in the range HTMLPage hands it. m_rows is declared before m_page, so layoutFor reads an
 * already built SongRows.
 */
#include "SongPages.h"

#include "HTMLEscape.h"

using namespace Qt::StringLiterals;

namespace {

QString colspan(qint64 columns)
{
    return " colspan=\""_L1 % QString::number(columns) % u'"';
}

HTMLPage::Layout layoutFor(const SongRows &rows, const Words &words)
{
    HTMLPage::Layout layout;
    // An empty field list never comes from the export flow; without columns no row spans any.
    const qint64 columns = rows.keys().size();
    if (columns > 1) {
        // With 4 fields and numbering, a row has 5 cells, so the title spans 4 and a full-width
        // row spans 5; without numbering the spans are 3 and 4. With one field, neither span is
        // set.
        layout.titleSpan = colspan(rows.numbersRows() ? columns : columns - 1);
        layout.fullSpan = colspan(rows.numbersRows() ? columns + 1 : columns);
    }
    layout.pageNumberAttributes = " colspan=\"1\""_L1;

    layout.columnHeader = u"<tr>"_s;
    // The "#" heading sits before the fields, matching the number cell SongRows puts before the
    // first field.
    if (rows.numbersRows())
        layout.columnHeader.append("<td><b><i>#</i></b></td>"_L1);
    // Each field's title in the export's words; an entry that names no field as it stands.
    for (qsizetype j = 0; j < columns; ++j) {
        const QString title = FieldVocabulary::titleOf(rows.keys()[j], words);
        layout.columnHeader.append("<td><b><i>"_L1);
        HTMLEscape::append(layout.columnHeader, rows.fields()[j] == Field::Rating ? title + " (1-5)"_L1 : title);
        layout.columnHeader.append("</i></b></td>"_L1);
    }
    layout.columnHeader.append("</tr>\n"_L1);
    layout.guessPerItem = 256;
    return layout;
}

} // namespace

SongPages::SongPages(const SongList &songs, const QStringList &filePaths, const QString &playlistName,
    const QStringList &fieldKeys, const HTMLOptions &options, const Words &words)
    : m_songs(songs)
    , m_rows(fieldKeys, options, words)
    , m_page(layoutFor(m_rows, words), playlistName, filePaths, songs, songs.size(), options.maxSongsPerFile, options,
          words)
{
}

int SongPages::pagesNeeded(qsizetype songs, qint64 limit)
{
    return HTMLPage::pagesNeeded(songs, limit);
}

QString SongPages::page(int p)
{
    return m_page.make(p, [this](QString &out, qsizetype first, qsizetype last) {
        // i counts through the whole list, so numbering and row classes continue from page to
        // page.
        for (qsizetype i = first; i < last; ++i)
            m_rows.appendRow(out, *m_songs[i], i);
    });
}
