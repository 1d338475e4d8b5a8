/*
 * Builds the export preview by running the player playlist exporter itself. It runs once over the
 * whole playlist for the report, and once per shown song over a one-song playlist whose last text
 * line becomes that row's entry.
 */
#include "PlayerPlaylistPreview.h"

#include <QStringList>

using namespace Qt::StringLiterals;

PlayerPlaylistPreview PlayerPlaylistPreview::of(
    const Playlist &playlist, const PlayerPlaylistOptions &options, int rowCount)
{
    return { rowsOf(playlist, options, rowCount), reportOf(playlist, options) };
}

PlayerPlaylistReport PlayerPlaylistPreview::reportOf(const Playlist &playlist, const PlayerPlaylistOptions &options)
{
    PlayerPlaylistReport report;
    PlayerPlaylist::makeText(playlist, options, &report);
    return report;
}

QList<PlayerPlaylistPreview::Row> PlayerPlaylistPreview::rowsOf(
    const Playlist &playlist, const PlayerPlaylistOptions &options, int rowCount)
{
    QList<Row> rows;
    const SongList songs = playlist.getSongs();
    // Stops at rowCount or at the playlist's end, whichever comes first; a zero or negative
    // rowCount gives no rows.
    for (qsizetype i = 0; i < songs.size() && i < rowCount; ++i) {
        // The exporter itself decides each row, so the preview can never disagree with the file: a playlist of
        // the one song, whose last line is the song's entry when it was written.
        PlayerPlaylistReport one;
        const QString text = PlayerPlaylist::makeText(Playlist(QString(), { songs[i] }), options, &one);
        Row row { songs[i]->getLocation(), QString() };
        if (one.written == 1) {
            QStringList lines
                = text.split(options.lineEnd == PlayerPlaylistOptions::LineEnd::CRLF ? u"\r\n"_s : u"\n"_s);
            // Text ending in a line end splits into a final empty piece, which is dropped so that
            // the last piece is the entry: "a\nb\n" gives "a", "b", "" and then "b".
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            row.after = lines.value(lines.size() - 1);
        }
        rows.append(row);
    }
    return rows;
}

QString PlayerPlaylistPreview::offeredMappingFrom(const QString &libraryMusicFolder)
{
    QString folder = libraryMusicFolder;
    // One character is always kept, so "/" stays "/" while "/Music//" becomes "/Music".
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}
