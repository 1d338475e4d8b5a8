#pragma once

#include "core/library/Playlist.h"

#include <QString>

// The folder most of a playlist's files are under, to offer as the first mapping rule's OLD. The library's own
// music folder is a poor offer: a Windows library often keeps its songs on another drive, and a rule from it then
// matches nothing.
struct CommonFolder
{
    QString folder; // empty when no song has a file
    qsizetype under = 0; // songs with a file in `folder`
    qsizetype withFile = 0; // songs with a file at all

    // The deepest of the folders that hold the most songs with a file: the folder all of them share, or where
    // they lie on several drives, the one the most of them share. A root alone ("/", "C:", a server without its
    // share) is never offered.
    static CommonFolder of(const SongList &songs);
};
