/*
 * Collects one entry per player playlist report, under a mutex, as add is called from any thread,
 * and turns a list of entries into the JSON report. entries copies the list under the lock, so
 * json can then work on that copy without holding the mutex. rungWord gives the word the report
 * uses for each rung.
 */
#include "FindingLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

void FindingLog::add(const PlayerPlaylistReport &report, const std::optional<QString> &persistentId)
{
    const QMutexLocker lock(&m_mutex);
    m_entries.append({ report.playlistName, persistentId, report.findings });
}

QList<FindingLog::Entry> FindingLog::entries() const
{
    const QMutexLocker lock(&m_mutex);
    return m_entries;
}

QString FindingLog::rungWord(FoundSong::Rung rung)
{
    switch (rung) {
    case FoundSong::Rung::Mapped:
        return u"mapped"_s;
    case FoundSong::Rung::Folded:
        return u"folded"_s;
    case FoundSong::Rung::Tail:
        return u"tail"_s;
    case FoundSong::Rung::Tags:
        return u"tags"_s;
    case FoundSong::Rung::None:
        return u"none"_s;
    case FoundSong::Rung::Ambiguous:
        return u"ambiguous"_s;
    case FoundSong::Rung::Stream:
        return u"stream"_s;
    case FoundSong::Rung::NoFile:
        return u"nofile"_s;
    }
    // Reached only by a value outside the listed rungs, which is reported as none.
    return u"none"_s;
}

QByteArray FindingLog::json(const QList<Entry> &entries)
{
    QJsonArray playlists;
    for (const Entry &entry : entries) {
        QJsonArray songs;
        for (const PlayerPlaylistFinding &finding : entry.findings) {
            QJsonObject song;
            // A trackId of 0 stands for a song without one and is written as null.
            song.insert(u"trackId"_s, finding.trackId ? QJsonValue(finding.trackId) : QJsonValue());
            song.insert(u"location"_s, finding.location);
            song.insert(u"rung"_s, rungWord(finding.rung));
            // A null written path becomes JSON null.
            song.insert(u"written"_s, finding.written.isNull() ? QJsonValue() : QJsonValue(finding.written));
            song.insert(u"candidates"_s, QJsonArray::fromStringList(finding.candidates));
            songs.append(song);
        }
        QJsonObject playlist;
        playlist.insert(u"name"_s, entry.name);
        // A playlist without a persistent ID gets an explicit null rather than losing the key.
        playlist.insert(u"persistentId"_s, entry.persistentId ? QJsonValue(*entry.persistentId) : QJsonValue());
        playlist.insert(u"songs"_s, songs);
        playlists.append(playlist);
    }
    return QJsonDocument(QJsonObject { { u"playlists"_s, playlists } }).toJson(QJsonDocument::Indented);
}
