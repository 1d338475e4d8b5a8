/*
 * Renders the modern album-based page set: each album becomes an article with its artist, title,
 * year, genre and totals in one column and a table of its tracks in the other. The shared modern
 * frame is a ModernPage that counts albums as items with maxAlbumsPerFile as the limit, and page
 * hands it a body callback that appends the albums in the page's range.
 */
#include "ModernAlbumPages.h"

#include "HTMLEscape.h"
#include "HTMLPage.h"
#include "core/text/kwStringMethods.h"

using namespace Qt::StringLiterals;

namespace {

// The grid sets the heading block and the tracks side by side at 2 to 3 and stacks them in one
// column below 40rem; the minmax(0, …) columns let long names wrap instead of widening the grid.
const QLatin1StringView kAlbumStyle
    = ".album{display:grid;grid-template-columns:minmax(0,2fr) minmax(0,3fr);gap:.5rem 1.5rem;margin:1rem 0;"
      "padding:1rem;border:1px solid var(--fg);border-radius:.25rem}\n"
      ".album h2{font-size:1.25em;margin:0 0 .25rem;overflow-wrap:anywhere}\n"
      ".album .artist{display:block}\n"
      ".album .title{display:block;font-size:.85em}\n"
      ".album p{margin:.25rem 0}\n"
      ".tracks{width:100%}\n"
      ".tracks th{font-weight:normal;width:100%;overflow-wrap:anywhere}\n"
      "@media (max-width:40rem){.album{grid-template-columns:minmax(0,1fr)}}\n"_L1;

} // namespace

// m_page is declared after m_albums, so m_albums.size() is already set when it is passed as the
// item count.
ModernAlbumPages::ModernAlbumPages(
    const Playlist &playlist, const QStringList &filePaths, const HTMLOptions &options, const Words &words)
    : m_albums(playlist.getAlbums())
    , m_links(HTMLLinks::of(options))
    , m_totalTimeLabel(HTMLEscape::escaped(words.text("Total Time"_L1)) % ": "_L1)
    , m_totalSizeLabel(HTMLEscape::escaped(words.text("Total File Size"_L1)) % ": "_L1)
    , m_words(words)
    , m_page(playlist.getName(), filePaths, playlist.getSongs(), m_albums.size(), options.maxAlbumsPerFile, options,
          words, kAlbumStyle)
{
}

QString ModernAlbumPages::page(int p)
{
    return m_page.make(p, [this](QString &out, qsizetype first, qsizetype last) {
        for (qsizetype a = first; a < last; ++a)
            appendAlbum(out, m_albums[a]);
    });
}

// The heading values are the album's first song's, as on the classic pages.
void ModernAlbumPages::appendAlbum(QString &out, const SongList &album) const
{
    // album.first() needs every album to hold at least one song.
    const Song &first = *album.first();
    out.append("<article class=\"album\">\n<div>\n<h2>"_L1);
    // Albums are grouped by title, so the heading is never empty; an album may have no artist.
    if (!first.getArtist().isEmpty()) {
        out.append("<span class=\"artist\">"_L1);
        HTMLEscape::append(out, first.getArtist());
        out.append("</span> "_L1);
    }
    out.append("<span class=\"title\">"_L1);
    HTMLEscape::append(out, first.getAlbum());
    out.append("</span>"_L1);
    out.append("</h2>\n"_L1);
    // The line is left out when there is neither a year nor a genre; with year 1999 and genre Rock
    // it reads "1999, Rock".
    if (first.getYear() != 0 || !first.getGenre().isEmpty()) {
        out.append("<p>"_L1);
        kwStringMethods::appendInt(first.getYear(), out, false);
        if (!first.getGenre().isEmpty()) {
            if (first.getYear() != 0)
                out.append(", "_L1);
            HTMLEscape::append(out, first.getGenre());
        }
        out.append("</p>\n"_L1);
    }
    out.append("<p>"_L1 % m_totalTimeLabel);
    HTMLEscape::append(out, HTMLPage::totalTimeText(album, m_words));
    out.append("<br>"_L1 % m_totalSizeLabel);
    HTMLEscape::append(out, HTMLPage::totalSizeText(album, m_words));
    out.append("</p>\n</div>\n<table class=\"tracks\">\n<tbody>\n"_L1);
    // Each track's name heads its row, so a screen reader says whose number and time it reads.
    for (qsizetype t = 0; t < album.size(); ++t) {
        const Song &song = *album[t];
        // Rows alternate from the first track, which takes the alt class and so the odd colour; a
        // track number of 0 leaves the number cell empty, any other reads like "7.".
        out.append(t % 2 == 0 ? "<tr class=\"alt\"><td class=\"num\">"_L1 : "<tr><td class=\"num\">"_L1);
        if (song.getTrackNumber() != 0) {
            kwStringMethods::appendDecimal(song.getTrackNumber(), out);
            out.append(u'.');
        }
        out.append("</td><th scope=\"row\">"_L1);
        m_links.appendLinkedName(out, song);
        out.append("</th><td class=\"num\">"_L1);
        kwStringMethods::appendTime(song.getTime(), out);
        out.append("</td></tr>\n"_L1);
    }
    out.append("</tbody>\n</table>\n</article>\n"_L1);
}
