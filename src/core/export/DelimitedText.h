#pragma once

#include "DelimitedTextOptions.h"
#include "ExportFields.h"
#include "ExportResult.h"
#include "core/library/Playlist.h"
#include "core/text/Words.h"

#include <QString>

class ExportStream;

class DelimitedText
{
public:
    DelimitedText() = delete;

    // Writes `playlist` to `path` as delimited text.
    static ExportResult saveDTTo(const QString &path, const Playlist &playlist, const DelimitedTextOptions &options,
        const ExportFields &fields, const Words &words);
    // The text that saveDTTo() encodes and writes: the fields' titles in `words` first if the header row is on,
    // then one line per song, sorted unless the library's order is kept, duplicates removed after sorting if
    // asked. With CSV the values are quoted as RFC 4180 says and lines end with CR LF. Otherwise every CR and LF
    // inside a value, and every tab when tabs delimit, becomes a space, so each song keeps its one line and its
    // columns; nothing else in a value is quoted or escaped. Sizes carry their units in `words`.
    static QString makeText(
        const Playlist &playlist, const DelimitedTextOptions &options, const ExportFields &fields, const Words &words);

private:
    // makeText(), handing the text to `stream` piece by piece when there is one (and answering nothing then).
    static QString makeText(const Playlist &playlist, const DelimitedTextOptions &options, const ExportFields &fields,
        const Words &words, ExportStream *stream);
};
