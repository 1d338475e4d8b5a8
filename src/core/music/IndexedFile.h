#pragma once

#include <QString>

// One audio file of a music folder as the index holds it: where it is, what it was when read, and its tags.
struct IndexedFile
{
    // Exactly as the folder's listing names it (its Unicode form included).
    QString path;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch
    qint64 durationMs = 0;
    QString title;
    QString artist;
    QString albumArtist;
    QString album;
    int disc = 0; // 0 when the tags give none
    int track = 0;
};
