#pragma once

#include "HTMLPage.h"
#include "SongRows.h"
#include "core/library/Song.h"

#include <QString>
#include <QStringList>

// The song-based page set: a table of the songs with a column for each exported field.
class SongPages
{
public:
    // The columns are the fields of `fieldKeys`, headed by their titles in `words`.
    SongPages(const SongList &songs, const QStringList &filePaths, const QString &playlistName,
        const QStringList &fieldKeys, const HTMLOptions &options, const Words &words);

    // The pages `songs` take at `limit` songs a page (HTMLOptions::maxSongsPerFile).
    static int pagesNeeded(qsizetype songs, qint64 limit);

    int pages() const { return m_page.pages(); }
    QString page(int p);

private:
    const SongList &m_songs;
    const SongRows m_rows;
    HTMLPage m_page;
};
