#pragma once

#include "Song.h"
#include "core/plist/PropertyList.h"

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// The library's "Tracks" dictionary, indexed by key for playlist building. Valid while the document it was
// made from is alive.
class TrackIndex
{
public:
    TrackIndex() = default;
    explicit TrackIndex(const PlistValue &tracks);

    // The track dictionary stored under `key` (a track id in decimal digits); none when there is none. A key
    // given twice resolves to the last one.
    PlistValue find(const QString &key) const;
    // The same for the key that is the decimal text of `id` ("12", "-3"; never "012" or "+12").
    PlistValue find(qint64 id) const;
    qsizetype size() const { return m_idCount + m_byText.size(); }

private:
    struct IdSlot
    {
        qint64 id = 0;
        qsizetype entry = 0; // 1 + the entry's index in m_tracks; 0 for an empty slot
    };
    IdSlot *idSlot(qint64 id);
    const IdSlot *idSlot(qint64 id) const { return const_cast<TrackIndex *>(this)->idSlot(id); }

    PlistValue m_tracks;
    // Entry index in m_tracks by key. A library's keys are track ids, looked up as numbers: one text per track
    // would be a million allocations in a large library. Any other key text is kept as text. Ids that lie
    // close together, as a library's do, index an array directly (1 + the entry's index, 0 for none, at
    // m_denseBy[id - m_denseFirst]), no larger than the table would be; others go into one flat table (open
    // addressing, at most half full).
    std::vector<quint32> m_denseBy;
    qint64 m_denseFirst = 0;
    std::vector<IdSlot> m_byId;
    int m_idShift = 64; // the slot of an id is the top bits of a multiple of it
    qsizetype m_idCount = 0;
    QHash<QString, qsizetype> m_byText;
};

// One playlist ready for export: its name, its songs in playlist order, and the same songs grouped into albums.
class Playlist
{
public:
    // Builds everything at once from one playlist dictionary of the library and the indexed "Tracks".
    static Playlist initWithDict(const PlistValue &dict, const TrackIndex &tracks);

    // Field-by-field construction (tests, benchmarks); albums are grouped from `songs`.
    Playlist(const QString &name, const SongList &songs);

    // The name; a null QString when the playlist has no "Name".
    QString getName() const { return m_name; }
    SongList getSongs() const { return m_songs; }
    // Grouped when first asked for (most exports never ask); safe to ask from several threads at once.
    AlbumList getAlbums() const;

    // Groups songs by exact album title in order of first appearance, each album in track-number order.
    static AlbumList groupIntoAlbums(const SongList &songs);

private:
    Playlist() = default;

    struct Albums
    {
        std::once_flag grouped;
        AlbumList list;
    };

    QString m_name;
    SongList m_songs;
    // Shared by the copies of one playlist, which hold the same songs.
    std::shared_ptr<Albums> m_albums = std::make_shared<Albums>();
};
