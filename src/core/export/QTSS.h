#pragma once

#include "ExportResult.h"
#include "MusicPaths.h"
#include "core/library/Playlist.h"
#include "core/text/Words.h"

#include <QString>

class QTSS
{
public:
    QTSS() = delete;

    // Writes `playlist` to `path` in UTF-8 with the export write steps; a failure answers the write error in `words`.
    static ExportResult saveQTSSTo(const QString &path, const Playlist &playlist, const Words &words);
    // The same with each song's path from `paths`.
    static ExportResult saveQTSSTo(
        const QString &path, const Playlist &playlist, const MusicPaths &paths, const Words &words);
    // The fixed header, one line per song (quoted location and weight), then an empty line. Every CR and LF
    // inside a location becomes a space, so each song keeps its one line.
    static QString makeText(const Playlist &playlist);
    // The same with each song's path from `paths`; with nothing for them to change, the text above.
    static QString makeText(const Playlist &playlist, const MusicPaths &paths);
};
