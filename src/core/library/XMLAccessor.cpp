/*
 * Reads one exported library property list and answers its playlists. readFile() parses the file,
 * keeps the document in m_data and takes its root's "Tracks" and "Playlists" values; close()
 * clears the track index and both values before releasing the document. Every playlist query walks
 * m_playlists in document order and considers only entries whose "Name" is a string, so names,
 * summaries and indexes line up. Playlists are built against trackIndex(), which is made from the
 * tracks on first use and kept until close().
 */
#include "XMLAccessor.h"

#include "core/platform/FileManager.h"
#include "core/platform/PathUtils.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
// The iTunes application's own name first; "Library.xml" is what the Music application exports.
const QString itunesFileName = u"iTunes Music Library.xml"_s;
const QString exportedFileName = u"Library.xml"_s;

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}
} // namespace

// The path is kept even when this first read fails, so reload() tries the same file again;
// m_readError then holds the reason.
XMLAccessor::XMLAccessor(const QString &path)
    : m_dataFilePath(path)
{
    readFile(path);
}

QStringList XMLAccessor::libraryFileNames()
{
    return { itunesFileName, exportedFileName };
}

// A path that is not a folder is accepted under any name as long as it exists; in a folder, the
// first existing non-folder of libraryFileNames() wins, the iTunes name before "Library.xml".
std::optional<QString> XMLAccessor::libraryFileIn(const QString &fileOrFolder)
{
    if (fileOrFolder.isEmpty())
        return std::nullopt;
    if (!isFolder(fileOrFolder))
        return FileManager::fileExistsAtPath(fileOrFolder) ? std::optional(fileOrFolder) : std::nullopt;
    for (const QString &name : libraryFileNames()) {
        const QString path = PathUtils::stringByAppendingPathComponent(fileOrFolder, name);
        if (FileManager::fileExistsAtPath(path) && !isFolder(path))
            return path;
    }
    return std::nullopt;
}

void XMLAccessor::close()
{
    {
        // The block scopes the lock to dropping the index, the only member trackIndex() builds
        // under it.
        const QMutexLocker locked(&m_trackIndexLock);
        m_trackIndex.reset();
    }
    m_tracks = PlistValue();
    m_playlists = PlistValue();
    m_data.reset();
}

bool XMLAccessor::reload()
{
    // Unlike open(), a failed re-read here leaves no library held, since close() already ran.
    close();
    return readFile(m_dataFilePath);
}

bool XMLAccessor::open(const QString &fileOrFolder)
{
    const std::optional<QString> path = libraryFileIn(fileOrFolder);
    if (!path) {
        // An empty argument is no folder, so it also gets "no such file".
        m_readError = isFolder(fileOrFolder)
            ? u"no \u201C"_s + itunesFileName + u"\u201D or \u201C"_s + exportedFileName + u"\u201D in the folder"_s
            : u"no such file"_s;
        return false;
    }
    if (!readFile(*path))
        return false;
    // Remembered only after a successful read, so reload() keeps re-reading the last good file.
    m_dataFilePath = *path;
    return true;
}

bool XMLAccessor::readFile(const QString &path)
{
    // A file that cannot be read leaves the library held as it was; the reason is kept for the message.
    PropertyListError error;
    std::shared_ptr<const PropertyList> data = readPropertyList(path, &error);
    if (!data) {
        m_readError = error.toString();
        return false;
    }
    // close() also drops the track index, so the next trackIndex() call rebuilds it from the new
    // tracks.
    close();
    m_readError.clear();
    m_data = std::move(data);
    const PlistValue root = m_data->root();
    m_tracks = root.value("Tracks"_L1);
    m_playlists = root.value("Playlists"_L1);
    return true;
}

const TrackIndex &XMLAccessor::trackIndex() const
{
    const QMutexLocker locked(&m_trackIndexLock);
    // Built at most once between closes even when several threads ask first at the same moment;
    // the returned reference stays valid until close().
    if (!m_trackIndex)
        m_trackIndex = std::make_unique<TrackIndex>(m_tracks);
    return *m_trackIndex;
}

QString XMLAccessor::musicFolder() const
{
    // With no document the answer is an empty string, not a decoded empty URL.
    if (!m_data)
        return QString();
    // Written as a "file:" URL, like the songs' locations, so decoded the same way to compare with them.
    return Song::locationFromURL(m_data->root().value("Music Folder"_L1).toString());
}

QStringList XMLAccessor::getPlaylistNames() const
{
    QStringList names;
    const qsizetype n = m_playlists.count();
    for (qsizetype i = 0; i < n; ++i) {
        // An entry without a "Name" has nothing to offer in the selector and could never be chosen by name.
        const PlistValue name = m_playlists.valueAt(i).value("Name"_L1);
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

std::optional<Playlist> XMLAccessor::getPlaylist(const QString &name) const
{
    if (!m_data)
        return std::nullopt;
    const qsizetype n = m_playlists.count();
    for (qsizetype i = 0; i < n; ++i) {
        const PlistValue entry = m_playlists.valueAt(i);
        const PlistValue entryName = entry.value("Name"_L1);
        // Names compare exactly and case-sensitively; with duplicate names only the first entry
        // can be reached this way.
        if (entryName.isString() && entryName.toString() == name)
            return Playlist::initWithDict(entry, trackIndex());
    }
    return std::nullopt;
}

QList<XMLAccessor::PlaylistSummary> XMLAccessor::getPlaylistSummaries() const
{
    QList<PlaylistSummary> summaries;
    const auto text = [](const PlistValue &value) -> std::optional<QString> {
        if (value.isString())
            return value.toString();
        return std::nullopt;
    };
    const qsizetype n = m_playlists.count();
    for (qsizetype i = 0; i < n; ++i) {
        const PlistValue entry = m_playlists.valueAt(i);
        const PlistValue name = entry.value("Name"_L1);
        if (!name.isString())
            continue;
        PlaylistSummary summary;
        summary.name = name.toString();
        summary.persistentId = text(entry.value("Playlist Persistent ID"_L1));
        summary.parentPersistentId = text(entry.value("Parent Persistent ID"_L1));
        // The number of entries in "Playlist Items", not the number of tracks they resolve to.
        summary.items = entry.value("Playlist Items"_L1).count();
        summary.folder = entry.value("Folder"_L1).boolValue();
        // Built in when marked "Master" or when any "Distinguished Kind" is present, whatever its
        // value.
        summary.builtIn = entry.value("Master"_L1).boolValue() || !entry.value("Distinguished Kind"_L1).isNone();
        summary.smart = !entry.value("Smart Info"_L1).isNone() || !entry.value("Smart Criteria"_L1).isNone();
        summaries.append(std::move(summary));
    }
    return summaries;
}

std::optional<Playlist> XMLAccessor::getPlaylistByPersistentId(const QString &persistentId) const
{
    if (!m_data)
        return std::nullopt;
    const qsizetype n = m_playlists.count();
    for (qsizetype i = 0; i < n; ++i) {
        const PlistValue entry = m_playlists.valueAt(i);
        const PlistValue id = entry.value("Playlist Persistent ID"_L1);
        // Entries without a string name are skipped here too, so an id found in the summaries
        // always resolves to the same entry.
        if (entry.value("Name"_L1).isString() && id.isString() && id.toString() == persistentId)
            return Playlist::initWithDict(entry, trackIndex());
    }
    return std::nullopt;
}

std::optional<Playlist> XMLAccessor::getPlaylistAt(qsizetype index) const
{
    if (!m_data || index < 0)
        return std::nullopt;
    const qsizetype n = m_playlists.count();
    for (qsizetype i = 0; i < n; ++i) {
        const PlistValue entry = m_playlists.valueAt(i);
        if (!entry.value("Name"_L1).isString())
            continue;
        // Only named entries count, so `index` matches positions in getPlaylistNames(): for
        // entries named, unnamed, named, index 1 gives the third.
        if (index-- == 0)
            return Playlist::initWithDict(entry, trackIndex());
    }
    return std::nullopt;
}

void XMLAccessor::forEachPlaylist(const std::function<void(const Playlist &)> &visit) const
{
    if (!m_data)
        return;
    const qsizetype n = m_playlists.count();
    for (qsizetype i = 0; i < n; ++i) {
        const PlistValue entry = m_playlists.valueAt(i);
        // Each Playlist is built for this call of `visit` alone.
        if (entry.value("Name"_L1).isString())
            visit(Playlist::initWithDict(entry, trackIndex()));
    }
}
