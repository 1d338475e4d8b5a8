#pragma once

#include "core/export/PlayerPlaylist.h"
#include "core/export/SongFinder.h"
#include "core/music/MusicIndex.h"

#include <QString>
#include <QStringList>
#include <memory>

// The music folders an export looks for songs in: their index brought up to date, and the finder over it.
class MusicFolders
{
public:
    MusicFolders() = delete;

    struct Prepared
    {
        std::shared_ptr<const SongFinder> finder; // null when the index could not be used
        MusicIndex::Counts counts;
        QString error;
    };

    // Where the index is kept: "setlistry/music-index.sqlite" under $XDG_CACHE_HOME, or ~/.cache without it.
    static QString indexPath();

    // Updates the index of `folders` (the slow part: `progress` hears how far it is) and makes the finder over
    // it with the player playlist's mapping rules. On the caller's thread; the finder may then be used from any.
    static Prepared prepareFinder(const QStringList &folders, const PlayerPlaylistOptions &options,
        const MusicIndex::Progress &progress = {}, const QString &databasePath = indexPath());
};
