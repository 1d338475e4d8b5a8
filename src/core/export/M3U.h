#pragma once

#include "ExportResult.h"
#include "MusicPaths.h"
#include "core/library/Playlist.h"
#include "core/text/Words.h"

#include <QString>

class M3U
{
public:
    M3U() = delete;

    // Writes `playlist` to `path` in UTF-8 with the export write steps; a failure answers the write error in `words`.
    static ExportResult saveM3UTo(const QString &path, const Playlist &playlist, const Words &words);
    // The same with each song's path from `paths`.
    static ExportResult saveM3UTo(
        const QString &path, const Playlist &playlist, const MusicPaths &paths, const Words &words);
    // Two lines per song in playlist order: "#EXTINF:" seconds "," name, then the location. Every CR and LF
    // inside a name or location becomes a space, so each entry keeps its two lines.
    static QString makeText(const Playlist &playlist);
    // The same with each song's path from `paths`; with nothing for them to change, the text above.
    static QString makeText(const Playlist &playlist, const MusicPaths &paths);
};
