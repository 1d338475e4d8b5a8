#pragma once

#include "HTMLLinks.h"
#include "ModernPage.h"
#include "core/library/Playlist.h"

#include <QString>
#include <QStringList>

// The modern album-based page set: an article for each album, its heading and totals beside its tracks on a
// wide screen and above them on a narrow one.
class ModernAlbumPages
{
public:
    ModernAlbumPages(
        const Playlist &playlist, const QStringList &filePaths, const HTMLOptions &options, const Words &words);

    int pages() const { return m_page.pages(); }
    QString page(int p);

private:
    void appendAlbum(QString &out, const SongList &album) const;

    const AlbumList m_albums;
    const HTMLLinks m_links;
    const QString m_totalTimeLabel;
    const QString m_totalSizeLabel;
    const Words m_words;
    ModernPage m_page;
};
