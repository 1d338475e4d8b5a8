#include "HTML.h"

#include "AlbumPages.h"
#include "HTMLEscape.h"
#include "HTMLLinks.h"
#include "HTMLPage.h"
#include "ModernAlbumPages.h"
#include "ModernSongPages.h"
#include "PageSizes.h"
#include "SongPages.h"
#include "SongRows.h"
#include "core/export/Common.h"
#include "core/library/SongSort.h"
#include "core/platform/FileManager.h"
#include "core/platform/PathUtils.h"
#include "core/text/kwStringMethods.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxPageFiles = HTML::maxPageFiles;

template<typename Pages> QStringList allPages(Pages &&set)
{
    QStringList result;
    result.reserve(set.pages());
    for (int p = 1; p <= set.pages(); ++p)
        result.append(set.page(p));
    return result;
}

// Each page is made, encoded and written before the next is made, so a page set never sits in memory whole.
template<typename Pages> ExportResult writePages(Pages &&set, const QStringList &paths, const Words &words)
{
    QStringList written;
    for (int p = 1; p <= set.pages() && p <= paths.size(); ++p) {
        const QByteArray bytes = kwStringMethods::convertToUTF8(set.page(p));
        if (!FileManager::writeToFileAtomically(bytes, paths[p - 1]))
            return ExportResult::writeFailed(words, written);
        written.append(paths[p - 1]);
    }
    return { written, {}, false, std::nullopt, {} };
}

} // namespace

QString HTML::escape(const QString &value)
{
    return HTMLEscape::escaped(value);
}

int HTML::filesNeededSongs(int songs, qint64 limit)
{
    return SongPages::pagesNeeded(songs, limit);
}

int HTML::filesNeededAlbums(int albums, qint64 limit)
{
    return AlbumPages::pagesNeeded(albums, limit);
}

QString HTML::getTotalTimeForSongsAsString(const SongList &songs, const Words &words)
{
    return HTMLPage::totalTimeText(songs, words);
}

QString HTML::getTotalFileSizeForSongsAsString(const SongList &songs, const Words &words)
{
    return HTMLPage::totalSizeText(songs, words);
}

QStringList HTML::getFileCenter(
    const SongList &songs, const QStringList &fieldKeys, const HTMLOptions &options, const Words &words)
{
    const SongRows maker(fieldKeys, options, words);
    QStringList rows;
    rows.reserve(songs.size());
    for (qsizetype i = 0; i < songs.size(); ++i) {
        QString row;
        maker.appendRow(row, *songs[i], i);
        rows.append(std::move(row));
    }
    return rows;
}

QStringList HTML::makeExportStrings(const SongList &songs, const QStringList &filePaths, const QString &playlistName,
    const QStringList &fieldKeys, const HTMLOptions &options, const Words &words)
{
    if (options.pageStyle == HTMLOptions::PageStyle::Modern)
        return allPages(ModernSongPages(songs, filePaths, playlistName, fieldKeys, options, words));
    return allPages(SongPages(songs, filePaths, playlistName, fieldKeys, options, words));
}

QStringList HTML::makeAlbumBasedExportStrings(
    const Playlist &playlist, const QStringList &filePaths, const HTMLOptions &options, const Words &words)
{
    if (options.pageStyle == HTMLOptions::PageStyle::Modern)
        return allPages(ModernAlbumPages(playlist, filePaths, options, words));
    return allPages(AlbumPages(playlist, filePaths, options, words));
}

QString HTML::getSongNameLinkedIfNecessary(const Song &song, const HTMLOptions &options)
{
    QString out;
    HTMLLinks::of(options).appendLinkedName(out, song);
    return out;
}

std::optional<QString> HTML::dropPath(const QString &basePath, const QString &fullPath)
{
    return HTMLLinks::dropPath(basePath, fullPath);
}

QString &HTML::ensureStartSlash(QString &path)
{
    return HTMLLinks::ensureStartSlash(path);
}

QString &HTML::ensureEndSlash(QString &path)
{
    return HTMLLinks::ensureEndSlash(path);
}

QStringList HTML::pagePaths(const QString &chosenPath, int pages)
{
    QStringList paths;
    if (pages <= 0)
        return paths;
    paths.reserve(pages);
    paths.append(chosenPath);
    const QString stem = PathUtils::stringByDeletingPathExtension(chosenPath);
    const QString extension = PathUtils::pathExtension(chosenPath);
    for (int k = 2; k <= pages; ++k)
        paths.append(stem % QString::number(k) % u'.' % extension);
    return paths;
}

ExportResult HTML::saveHTMLTo(const QString &path, const Playlist &playlist, const HTMLOptions &options,
    const ExportFields &fields, const Words &words)
{
    const bool albumBased = options.albumBased;
    SongList songs = playlist.getSongs();
    if (!albumBased) {
        // Duplicates go before the sort, so of two equal songs the one first in playlist order stays.
        if (options.removeDupes)
            Common::removeDuplicateSongsFromList(songs, fields.fields);
        if (!fields.libraryOrder)
            SongSort::sortWithMainSort(songs, fields.sort);
    }

    const qsizetype items = albumBased ? playlist.getAlbums().size() : songs.size();
    const int pages = albumBased ? filesNeededAlbums(int(items), options.maxAlbumsPerFile)
                                 : filesNeededSongs(int(items), options.maxSongsPerFile);
    if (pages == 0)
        return {};
    if (pages > kMaxPageFiles) {
        // Says what would work rather than leave the user to try the sizes one by one.
        return ExportResult::refused(words.text("TooManyFilesErrorTitle"_L1),
            words.text("TooManyFilesErrorText"_L1) % u' '
                % words.text("TooManyFilesSizesText"_L1).arg(PageSizes::listed(PageSizes::fitting(items))));
    }

    const QStringList paths = pagePaths(path, pages);
    // A further page's number makes its name longer than the first one's: a name that does not fit would fail
    // only after the pages before it were written.
    for (const QString &page : paths) {
        if (QFile::encodeName(PathUtils::lastPathComponent(page)).size() > maxFileNameBytes)
            return ExportResult::writeFailed(words);
    }
    // The first page is the file the user chose to replace; a further page must never replace anything.
    // Checked before any page is made or written, so a refusal leaves every file as it was.
    for (int k = 1; k < pages; ++k) {
        // A dangling link is nothing to replace, but writing the page would create a file where it points.
        if ((FileManager::fileExistsAtPath(paths[k]) || FileManager::isSymbolicLinkAtPath(paths[k]))
            && !options.replaceablePages.contains(paths[k])) {
            return ExportResult::refused(words.text("FileExistsErrorTitle"_L1),
                words.text("FileExistsErrorText1"_L1) % PathUtils::lastPathComponent(paths[k])
                    % words.text("FileExistsErrorText2"_L1) % PathUtils::lastPathComponent(paths[0]) % "\"."_L1);
        }
    }

    if (options.pageStyle == HTMLOptions::PageStyle::Modern) {
        if (albumBased)
            return writePages(ModernAlbumPages(playlist, paths, options, words), paths, words);
        return writePages(
            ModernSongPages(songs, paths, playlist.getName(), fields.fields, options, words), paths, words);
    }
    if (albumBased)
        return writePages(AlbumPages(playlist, paths, options, words), paths, words);
    return writePages(SongPages(songs, paths, playlist.getName(), fields.fields, options, words), paths, words);
}
