#pragma once

#include "ModernPage.h"
#include "SongRows.h"
#include "core/library/Song.h"

#include <QString>
#include <QStringList>

// The modern song-based page set: the songs in a captioned table with a column heading for each exported
// field. On a narrow screen the table scrolls inside its own box, the name column kept in view.
class ModernSongPages
{
public:
    ModernSongPages(const SongList &songs, const QStringList &filePaths, const QString &playlistName,
        const QStringList &fieldKeys, const HTMLOptions &options, const Words &words);

    int pages() const { return m_page.pages(); }
    QString page(int p);

private:
    const SongList &m_songs;
    const SongRows m_rows;
    QString m_captionWords;
    QString m_tableStart; // from the end of the caption to the first row
    ModernPage m_page;
};
