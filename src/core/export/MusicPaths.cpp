#include "MusicPaths.h"

#include "SongFinder.h"
#include "core/library/Song.h"

MusicPaths::MusicPaths(const PlayerPlaylistOptions &options, const SongFinder *finder)
    : m_finder(finder)
    , m_paths(pathOptions(options))
    , m_changes(finder || !options.mappings.isEmpty())
{
}

PlayerPlaylistOptions MusicPaths::pathOptions(const PlayerPlaylistOptions &options)
{
    PlayerPlaylistOptions only;
    only.mappings = options.mappings;
    only.separator = options.separator;
    only.normalization = PlayerPlaylistOptions::Normalization::AsIs;
    // A stream's address is a location like any other here.
    only.includeStreams = true;
    return only;
}

QString MusicPaths::pathOf(const Song &song) const
{
    if (!m_changes)
        return song.getLocation();
    if (m_finder) {
        // A file found on the target is the truth about its name.
        const FoundSong found = m_finder->find(song);
        if (found.found())
            return found.path;
    }
    QString path;
    if (m_paths.plainPath(song.getLocation(), path) == PlayerPlaylistPaths::Outcome::Written)
        return path;
    return song.getLocation();
}
