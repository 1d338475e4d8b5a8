/*
 * Builds and saves a playlist in the QTSS play-list text form: a fixed header, then one line per
 * song with its quoted location and a weight from 1 to 5, then a closing empty line. Each save
 * builds the whole text with makeText and hands it to Common::writeExport in UTF-8. The MusicPaths
 * overload falls back to the plain one when the mappings change nothing.
 */
#include "QTSS.h"

#include "Common.h"
#include "core/text/kwStringMethods.h"

using namespace Qt::StringLiterals;

namespace {

// The weight a streaming server gives a song: its stars, or the full 5 when it has none.
int weightForRating(int rating)
{
    // A rating outside 1 to 5, such as 0 for an unrated song, counts as 5; a rating of 3 stays 3.
    return rating >= 1 && rating <= 5 ? rating : 5;
}

QString header()
{
    return u"*PLAY-LIST*\n#\n# Created by Setlistry\n#\n\"*PLAY-LIST*\" 10\n"_s;
}

} // namespace

ExportResult QTSS::saveQTSSTo(const QString &path, const Playlist &playlist, const Words &words)
{
    if (!Common::writeExport(makeText(playlist), path, Common::Encoding::UTF8))
        return ExportResult::writeFailed(words);
    return ExportResult::wrote(path);
}

ExportResult QTSS::saveQTSSTo(
    const QString &path, const Playlist &playlist, const MusicPaths &paths, const Words &words)
{
    if (!Common::writeExport(makeText(playlist, paths), path, Common::Encoding::UTF8))
        return ExportResult::writeFailed(words);
    return ExportResult::wrote(path);
}

QString QTSS::makeText(const Playlist &playlist, const MusicPaths &paths)
{
    // With nothing to map, the plain text is the same and reserves its size in advance.
    if (!paths.changesAnything())
        return makeText(playlist);
    QString text = header();
    for (const SongPtr &song : playlist.getSongs()) {
        text += u'"' % kwStringMethods::withoutLineBreaks(paths.pathOf(*song)) % "\" "_L1
            % kwStringMethods::intAsString(weightForRating(song->getRating())) % u'\n';
    }
    text += u'\n';
    return text;
}

QString QTSS::makeText(const Playlist &playlist)
{
    const SongList songs = playlist.getSongs();
    QString text = header();
    // Sized once up front: growing a text of megabytes step by step copies it over and over.
    qsizetype size = text.size() + 1;
    // Each song adds five characters beyond its location: two quotes, a space, the one-digit
    // weight and the newline. The extra 1 above is the closing newline.
    for (const SongPtr &song : songs)
        size += song->getLocation().size() + 5;
    text.reserve(size);
    for (const SongPtr &song : songs) {
        text += u'"' % kwStringMethods::withoutLineBreaks(song->getLocation()) % "\" "_L1
            % kwStringMethods::intAsString(weightForRating(song->getRating())) % u'\n';
    }
    text += u'\n';
    return text;
}
