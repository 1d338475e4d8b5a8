/*
 * Builds the album-based HTML pages. The constructor gathers the playlist's albums, the link
 * settings and the translated total labels once, and gives HTMLPage a layout and the album count
 * so that it can split the albums into pages by the per-file limit. page(p) asks HTMLPage for page
 * p and fills the range of albums it hands back through appendBlock, which writes each album as a
 * bordered table with its heading cell beside a table of its tracks.
 */
#include "AlbumPages.h"

#include "HTMLEscape.h"
#include "core/text/kwStringMethods.h"

using namespace Qt::StringLiterals;

namespace {

HTMLPage::Layout albumLayout()
{
    HTMLPage::Layout layout;
    layout.tableAttributes = " width=\"100%\""_L1;
    layout.fullSpan = u" colspan=\"2\""_s;
    layout.guessPerItem = 2048;
    return layout;
}

} // namespace

// m_page is declared after m_albums, so m_albums.size() is already set when HTMLPage is built from
// it; putting m_page before m_albums would hand it an unbuilt list.
AlbumPages::AlbumPages(
    const Playlist &playlist, const QStringList &filePaths, const HTMLOptions &options, const Words &words)
    : m_albums(playlist.getAlbums())
    , m_links(HTMLLinks::of(options))
    , m_totalTimeLabel("<br><br>"_L1 % words.text("Total Time"_L1) % ": "_L1)
    , m_totalSizeLabel("<br>"_L1 % words.text("Total File Size"_L1) % ": "_L1)
    , m_words(words)
    , m_page(albumLayout(), playlist.getName(), filePaths, playlist.getSongs(), m_albums.size(),
          options.maxAlbumsPerFile, options, words)
{
}

int AlbumPages::pagesNeeded(qsizetype albums, qint64 limit)
{
    return HTMLPage::pagesNeeded(albums, limit);
}

QString AlbumPages::page(int p)
{
    // HTMLPage passes the half-open range [first, last) of album indices that belong on page p.
    return m_page.make(p, [this](QString &out, qsizetype first, qsizetype last) {
        for (qsizetype a = first; a < last; ++a)
            appendBlock(out, m_albums[a]);
    });
}

// The heading values are the album's first song's.
void AlbumPages::appendBlock(QString &out, const SongList &album) const
{
    // Every album must hold at least one song, since the heading reads the first song without a
    // check.
    const Song &first = *album.first();
    out.append("<tr><td colspan=\"2\">\n"
               "<table width=\"100%\" border=\"1\" cellpadding=\"5\" cellspacing=\"0\">\n"
               "<tr><td width=\"40%\" valign=\"top\">\n"
               "<b><font size=\"+1\">"_L1);
    HTMLEscape::append(out, first.getArtist());
    out.append("</font></b>\n<br><b>"_L1);
    HTMLEscape::append(out, first.getAlbum());
    out.append("</b>\n<br><i>"_L1);
    kwStringMethods::appendInt(first.getYear(), out, false);
    if (!first.getGenre().isEmpty()) {
        // The comma goes between year and genre only when the year is nonzero, so a year of 1999
        // with genre Jazz gives "1999, Jazz".
        if (first.getYear() != 0)
            out.append(", "_L1);
        HTMLEscape::append(out, first.getGenre());
    }
    out.append("</i>\n"_L1);
    out.append(m_totalTimeLabel);
    out.append(HTMLPage::totalTimeText(album, m_words));
    out.append(m_totalSizeLabel);
    out.append(HTMLPage::totalSizeText(album, m_words));
    out.append("</td>\n<td width=\"60%\" valign=\"top\">\n"
               "<table width=\"100%\" border=\"0\" cellpadding=\"5\" cellspacing=\"0\">\n"_L1);
    // The alternation starts again with every album.
    for (qsizetype t = 0; t < album.size(); ++t) {
        const Song &song = *album[t];
        // The first track of every album is "alt", the second "nonalt", and so on.
        const bool alt = t % 2 == 0;
        out.append(alt ? "<tr>\n<td class=\"alt\">"_L1 : "<tr>\n<td class=\"nonalt\">"_L1);
        // A track number of 0 leaves the number cell empty.
        if (song.getTrackNumber() != 0) {
            kwStringMethods::appendDecimal(song.getTrackNumber(), out);
            out.append(u'.');
        }
        out.append(
            alt ? "</td>\n<td class=\"alt\" width=\"100%\">"_L1 : "</td>\n<td class=\"nonalt\" width=\"100%\">"_L1);
        m_links.appendLinkedName(out, song);
        out.append(alt ? "</td>\n<td class=\"alt\">"_L1 : "</td>\n<td class=\"nonalt\">"_L1);
        kwStringMethods::appendTime(song.getTime(), out);
        out.append("</td>\n</tr>\n"_L1);
    }
    out.append("</table>\n</td></tr></table>\n</td></tr>\n"_L1);
}
