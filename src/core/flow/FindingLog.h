#pragma once

#include "core/export/PlayerPlaylist.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

// How the songs of each player playlist of a run were found, gathered as the playlists are written (from any
// thread) for the report a front end writes at the end.
class FindingLog
{
public:
    struct Entry
    {
        QString name;
        std::optional<QString> persistentId; // the library's, when it gives the playlist one
        QList<PlayerPlaylistFinding> findings;
    };

    void add(const PlayerPlaylistReport &report, const std::optional<QString> &persistentId);
    QList<Entry> entries() const;

    // The report: {"playlists": [{"name", "persistentId", "songs": [{"trackId", "location", "rung", "written",
    // "candidates"}]}]}, one playlist per entry ("persistentId" null when it has none). "trackId" is the
    // library's "Track ID" of the song, null for a song it gives none.
    static QByteArray json(const QList<Entry> &entries);
    // The report's word for a rung.
    static QString rungWord(FoundSong::Rung rung);

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
