#pragma once

#include "PlayerPlaylist.h"
#include "PlayerPlaylistPaths.h"

#include <QString>

class Song;
class SongFinder;

// Where the simple playlists (M3U, QTSS) and the song links of the pages find a song's file: the one path setting
// the player playlist has too. The finder's file when it finds one; else the library's location under the mapping
// rules; else, outside every rule, the location as the library gives it, since these formats have always written
// every song. Without a rule or a finder it changes nothing, and a format asks `changesAnything` to keep its
// plain way.
class MusicPaths
{
public:
    // Only the rules and the separator of `options` count: these formats write absolute paths in the library's
    // own Unicode form. `finder` may be null, and must outlive this object.
    MusicPaths(const PlayerPlaylistOptions &options, const SongFinder *finder);

    bool changesAnything() const { return m_changes; }
    // The path written for `song`.
    QString pathOf(const Song &song) const;

private:
    static PlayerPlaylistOptions pathOptions(const PlayerPlaylistOptions &options);

    const SongFinder *m_finder;
    const PlayerPlaylistPaths m_paths;
    const bool m_changes;
};
