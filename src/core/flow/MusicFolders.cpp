/*
 * Finds where the index database lives under the XDG cache folder and builds a song finder. The
 * index is updated first; its counts and files feed the finder only when that update succeeds.
 */
#include "MusicFolders.h"

#include "core/music/FolderSongFinder.h"

#include <QDir>
#include <QtGlobal>

using namespace Qt::StringLiterals;

QString MusicFolders::indexPath()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // As XDG has it: a relative value is no cache folder and is ignored.
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + u"/.cache"_s;
    return cache + u"/setlistry/music-index.sqlite"_s;
}

MusicFolders::Prepared MusicFolders::prepareFinder(const QStringList &folders, const PlayerPlaylistOptions &options,
    const MusicIndex::Progress &progress, const QString &databasePath)
{
    Prepared prepared;
    MusicIndex index(databasePath);
    // On failure, only the error is filled in: the finder stays a null pointer and the counts keep
    // their defaults.
    if (!index.update(folders, progress)) {
        prepared.error = index.errorString();
        return prepared;
    }
    prepared.counts = index.counts();
    prepared.finder = std::make_shared<const FolderSongFinder>(index.files(), folders, options.mappings);
    return prepared;
}
