#pragma once

#include "HTMLOptions.h"
#include "core/export/ExportFields.h"
#include "core/export/ExportResult.h"
#include "core/library/Playlist.h"
#include "core/text/Words.h"

#include <QString>
#include <QStringList>
#include <optional>

// The HTML exporter: song-based and album-based page sets.
class HTML
{
public:
    HTML() = delete;

    // More page files than this in one folder is almost certainly a mistaken per-file limit.
    static constexpr int maxPageFiles = 75;
    // The most bytes one file name may have (the common limit of the file systems in use).
    static constexpr qsizetype maxFileNameBytes = 255;

    // Writes the page set of `playlist` in UTF-8: page 1 at `path`, the further pages beside it, song pages
    // with the columns and order of `fields` or album pages as `options` say, in `words`. Refuses (answering
    // the alert's texts, writing nothing) more than 75 pages, a page whose file name would be longer than the
    // file system allows (the write error) and a further page that would replace an existing file or a
    // symbolic link.
    static ExportResult saveHTMLTo(const QString &path, const Playlist &playlist, const HTMLOptions &options,
        const ExportFields &fields, const Words &words);
    // The page files of a set of `pages` pages whose first page is `chosenPath`: Mix.html, Mix2.html, ...
    static QStringList pagePaths(const QString &chosenPath, int pages);

    // The pages of `songs` songs (`albums` albums) at `limit` a page (HTMLOptions::maxSongsPerFile,
    // maxAlbumsPerFile).
    static int filesNeededSongs(int songs, qint64 limit);
    static int filesNeededAlbums(int albums, qint64 limit);
    static QString getTotalTimeForSongsAsString(const SongList &songs, const Words &words);
    static QString getTotalFileSizeForSongsAsString(const SongList &songs, const Words &words);
    // The table rows of `songs`, one cell for each field of `fieldKeys`.
    static QStringList getFileCenter(
        const SongList &songs, const QStringList &fieldKeys, const HTMLOptions &options, const Words &words);
    // The song pages of `songs` as they stand (sorted and without duplicates already, if so wanted).
    static QStringList makeExportStrings(const SongList &songs, const QStringList &filePaths,
        const QString &playlistName, const QStringList &fieldKeys, const HTMLOptions &options, const Words &words);
    static QStringList makeAlbumBasedExportStrings(
        const Playlist &playlist, const QStringList &filePaths, const HTMLOptions &options, const Words &words);

    // The name cell as page text: the escaped name, inside a link to the music file (its target escaped too)
    // when `options` turn links on and the file lies in the music folder.
    static QString getSongNameLinkedIfNecessary(const Song &song, const HTMLOptions &options);
    static std::optional<QString> dropPath(const QString &basePath, const QString &fullPath);
    static QString &ensureStartSlash(QString &text);
    static QString &ensureEndSlash(QString &text);

    // "&", "<", ">" and the double quote as character entities.
    static QString escape(const QString &text);
};
