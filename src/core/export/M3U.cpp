/*
 * Writes a playlist as extended M3U. Each saveM3UTo() builds the whole text with makeText() and
 * hands it to Common::writeExport() in UTF-8, answering the write error in `words` on failure or
 * else the one path written. The makeText() that takes MusicPaths falls back to the plain one when
 * the paths change nothing.
 */
#include "M3U.h"

#include "Common.h"
#include "core/text/kwStringMethods.h"

using namespace Qt::StringLiterals;

ExportResult M3U::saveM3UTo(const QString &path, const Playlist &playlist, const Words &words)
{
    if (!Common::writeExport(makeText(playlist), path, Common::Encoding::UTF8))
        return ExportResult::writeFailed(words);
    return ExportResult::wrote(path);
}

ExportResult M3U::saveM3UTo(const QString &path, const Playlist &playlist, const MusicPaths &paths, const Words &words)
{
    if (!Common::writeExport(makeText(playlist, paths), path, Common::Encoding::UTF8))
        return ExportResult::writeFailed(words);
    return ExportResult::wrote(path);
}

QString M3U::makeText(const Playlist &playlist, const MusicPaths &paths)
{
    // Unlike the plain text, this one is not sized ahead and grows entry by entry.
    if (!paths.changesAnything())
        return makeText(playlist);
    QString text;
    for (const SongPtr &song : playlist.getSongs()) {
        text += "#EXTINF:"_L1 % kwStringMethods::intAsString(song->getTime()) % u','
            % kwStringMethods::withoutLineBreaks(song->getName()) % u'\n'
            % kwStringMethods::withoutLineBreaks(paths.pathOf(*song)) % u'\n';
    }
    return text;
}

QString M3U::makeText(const Playlist &playlist)
{
    const SongList songs = playlist.getSongs();
    // Sized once up front: growing a text of megabytes step by step copies it over and over.
    qsizetype size = 0;
    for (const SongPtr &song : songs)
        size += song->getName().size() + song->getLocation().size() + 22;
    QString text;
    text.reserve(size);
    for (const SongPtr &song : songs) {
        // Two lines per song, always: a player pairs each "#EXTINF" line with the line after it.
        text += "#EXTINF:"_L1 % kwStringMethods::intAsString(song->getTime()) % u','
            % kwStringMethods::withoutLineBreaks(song->getName()) % u'\n'
            % kwStringMethods::withoutLineBreaks(song->getLocation()) % u'\n';
    }
    return text;
}
