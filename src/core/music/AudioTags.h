#pragma once

#include "IndexedFile.h"

#include <QString>

// Reads an audio file's length and tags with TagLib. Safe to call from several threads at once, each on its own
// file.
class AudioTags
{
public:
    AudioTags() = delete;

    enum class Outcome {
        Read,
        NotAudio, // no audio format TagLib knows, whatever its name says
        Unreadable, // could not be opened
        BrokenTags, // an audio type, but its tags or stream information could not be read
    };

    // Fills the length and tag fields of `file` from the file at `file.path`.
    static Outcome read(IndexedFile &file);
};
