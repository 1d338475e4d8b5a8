#include "DeviceCopy.h"

#include "DeviceNames.h"
#include "ExportSettings.h"
#include "core/export/MusicPaths.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/FileManager.h"
#include "core/text/kwStringMethods.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// FAT keeps modification times in steps of two seconds.
constexpr qint64 timeToleranceMs = 2000;
constexpr qint64 pieceBytes = 1 << 20;

// One file the copier put in the device's folder, as it left it.
struct Written
{
    QString path; // below the device's folder, "/" between components
    qint64 size = 0;
    qint64 mtimeMs = 0;
    QString source; // empty for a playlist
};

struct Manifest
{
    QList<Written> files;
    QList<Written> playlists;
};

struct Stat
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeMs = 0;
};

Stat statOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return { true, info.size(), info.lastModified().toMSecsSinceEpoch() };
}

bool sameTimes(qint64 a, qint64 b)
{
    return std::abs(a - b) <= timeToleranceMs;
}

bool stillAsWritten(const Stat &now, const Written &written)
{
    return now.exists && now.size == written.size && sameTimes(now.mtimeMs, written.mtimeMs);
}

QJsonArray toJson(const QList<Written> &list)
{
    QJsonArray array;
    for (const Written &written : list) {
        QJsonObject object { { u"path"_s, written.path }, { u"size"_s, written.size },
            { u"mtime"_s, written.mtimeMs } };
        if (!written.source.isEmpty())
            object.insert(u"source"_s, written.source);
        array.append(object);
    }
    return array;
}

QList<Written> fromJson(const QJsonArray &array)
{
    QList<Written> list;
    for (const auto &value : array) {
        const QJsonObject object = value.toObject();
        const QString path = object.value(u"path"_s).toString();
        // A manifest edited by hand must not send a removal outside the folder.
        if (path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(u".."_s))
            continue;
        list.append({ path, object.value(u"size"_s).toInteger(), object.value(u"mtime"_s).toInteger(),
            object.value(u"source"_s).toString() });
    }
    return list;
}

std::optional<Manifest> readManifest(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return Manifest();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    return Manifest { fromJson(root.value(u"files"_s).toArray()), fromJson(root.value(u"playlists"_s).toArray()) };
}

bool writeManifest(const QString &path, const Manifest &manifest)
{
    const QJsonObject root { { u"version"_s, 1 }, { u"files"_s, toJson(manifest.files) },
        { u"playlists"_s, toJson(manifest.playlists) } };
    return FileManager::writeToFileAtomically(QJsonDocument(root).toJson(QJsonDocument::Indented), path);
}

std::optional<qint64> statvfsFree(const QString &dir)
{
    struct statvfs info
    {
    };
    if (::statvfs(QFile::encodeName(dir).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', 1) + u" MB"_s;
}

QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

bool isStream(const QString &location)
{
    const qsizetype colon = location.indexOf(u"://"_s);
    return colon > 1 && !location.startsWith("file:"_L1, Qt::CaseInsensitive);
}

// Removes the folders of `path` below `root` that are empty, deepest first.
void removeEmptyFolders(const QString &root, QString path)
{
    for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0; slash = path.lastIndexOf(u'/')) {
        path.truncate(slash);
        if (!QDir().rmdir(root + u'/' + path))
            return;
    }
}

// Copies `from` to `to` through the part file of `to`'s folder: written, given `mtimeMs`, synced, then renamed.
// Answers the reason when it failed; the part file is gone then.
QString copyFile(const QString &from, const QString &to, qint64 mtimeMs, const std::function<void(qint64)> &wrote)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return u"cannot read "_s + from;
    const QString part = QFileInfo(to).path() + u'/' + DeviceCopy::partName();
    QFile target(part);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"cannot write "_s + part + u": "_s + target.errorString();
    const auto failed = [&](const QString &why) {
        target.close();
        QFile::remove(part);
        return why;
    };
    QByteArray piece;
    for (;;) {
        piece = source.read(pieceBytes);
        if (piece.isEmpty())
            break;
        if (target.write(piece) != piece.size())
            return failed(u"cannot write "_s + to + u": "_s + target.errorString());
        wrote(piece.size());
    }
    if (source.error() != QFileDevice::NoError)
        return failed(u"cannot read "_s + from);
    if (!target.flush() || ::fdatasync(target.handle()) != 0)
        return failed(u"cannot write "_s + to + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
    target.setFileTime(QDateTime::fromMSecsSinceEpoch(mtimeMs, Qt::UTC), QFileDevice::FileModificationTime);
    target.close();
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0)
        return failed(u"cannot write "_s + to + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

// The components of the place `source`, the file of `song`, takes on the device: its path below the longest
// music folder it lies in with `keepLayout`, else (or outside every one) the layout by tags.
QStringList placeOf(const Song &song, const QString &source, const QStringList &musicFolders, bool keepLayout)
{
    QStringList components;
    if (keepLayout) {
        for (const QString &folder : musicFolders) {
            if (source.startsWith(folder + u'/')) {
                for (const QString &part : source.mid(folder.size() + 1).split(u'/', Qt::SkipEmptyParts))
                    components.append(DeviceNames::safeComponent(part));
                break;
            }
        }
    }
    if (components.isEmpty()) {
        components = DeviceNames::layout({ QString(), song.getArtist(), song.getAlbum(), song.getName(),
                                             song.getTrackNumber(), song.getDiscNumber(), song.getDiscCount() },
            extensionOf(source));
    }
    return components;
}

// One file to be on the device.
struct Planned
{
    QString source;
    QString path; // below the device's folder
    Stat from;
    bool copy = false;
};

// Writes `playlists` flat in `dir` as player playlists whose entries are the copies' paths relative to it, each
// file only when its bytes change; removes the playlists of `before` (the copier's) no longer written, while as
// it wrote them. Answers the playlists the manifest lists now.
QList<Written> writePlaylists(const QList<Playlist> &playlists, PlayerPlaylistOptions options, const QString &dir,
    const QHash<const Song *, QString> &copiedPathOf, DeviceNames &names, const QList<Written> &before,
    DeviceCopy::Result &result)
{
    QHash<QString, Written> ownPlaylist;
    for (const Written &written : before)
        ownPlaylist.insert(written.path, written);
    // The user's line ends and such stay; the paths are the copier's: relative to the device's folder with "/",
    // no mapping rule, no stream, no URL.
    options.mappings.clear();
    options.pathForm = PlayerPlaylistOptions::PathForm::Relative;
    options.playlistDir = dir;
    options.separator = PlayerPlaylistOptions::Separator::Slash;
    options.includeStreams = false;
    options.fileUrlsForUrlCharacters = false;
    struct CopiedFinder : SongFinder
    {
        const QHash<const Song *, QString> *paths;
        FoundSong find(const Song &song) const override
        {
            const QString path = paths->value(&song);
            if (path.isEmpty())
                return { isStream(song.getLocation()) ? FoundSong::Rung::Stream : FoundSong::Rung::None, {}, {} };
            return { FoundSong::Rung::Tags, path, {} };
        }
    } finder;
    finder.paths = &copiedPathOf;
    QList<Written> playlistsWritten;
    for (const Playlist &playlist : playlists) {
        PlayerPlaylistReport report;
        const QByteArray bytes
            = kwStringMethods::convertToUTF8(PlayerPlaylist::makeText(playlist, options, &report, &finder));
        const QStringList components { DeviceNames::safeComponent(playlist.getName(), u"m3u8"_s, u"Playlist"_s) };
        const QString path = names.claim(components, [&](const QString &candidate) {
            const Stat now = statOf(dir + u'/' + candidate);
            if (!now.exists || (ownPlaylist.contains(candidate) && stillAsWritten(now, ownPlaylist[candidate])))
                return true;
            QFile there(dir + u'/' + candidate);
            return there.open(QIODevice::ReadOnly) && there.readAll() == bytes;
        });
        const QString target = dir + u'/' + path;
        QFile there(target);
        const bool same = there.open(QIODevice::ReadOnly) && there.readAll() == bytes;
        there.close();
        if (!same) {
            if (!FileManager::writeToFileAtomically(bytes, target)) {
                result.error = u"cannot write "_s + target;
                break;
            }
            ++result.playlistsWritten;
        }
        const Stat now = statOf(target);
        playlistsWritten.append({ path, now.size, now.mtimeMs, QString() });
        if (report.written < report.songs) {
            // Told as any player playlist tells its skips: a song the copier has no file for is one without a
            // file, whatever way of finding it failed.
            report.skippedWithoutFile += report.foundBy[int(FoundSong::Rung::None)];
            report.usedFinder = false;
            result.notes.append(report.summary());
        }
    }
    // Playlists of an earlier choice go, while as the copier wrote them; one the user edited stays.
    QSet<QString> nowWritten;
    for (const Written &written : std::as_const(playlistsWritten))
        nowWritten.insert(written.path);
    for (const Written &written : std::as_const(before)) {
        if (nowWritten.contains(written.path))
            continue;
        if (!result.error.isEmpty()) {
            playlistsWritten.append(written);
            continue;
        }
        const Stat there = statOf(dir + u'/' + written.path);
        if (stillAsWritten(there, written)) {
            if (QFile::remove(dir + u'/' + written.path))
                ++result.removed;
            else
                playlistsWritten.append(written);
        } else if (there.exists) {
            result.notes.append(u"kept "_s + written.path + u": changed since it was written"_s);
        }
    }
    return playlistsWritten;
}

// The plan: each source once, at a name of its own. A file that is not the copier's and not this source's
// copy keeps its name; the song takes the next one.
struct Plan
{
    QList<Planned> planned;
    QHash<const Song *, QString> copiedPathOf; // where each song's copy goes
};

Plan planCopies(const QList<Playlist> &playlists, const DeviceCopy::Options &options, const QString &dir,
    const Manifest &manifest, const QHash<QString, qsizetype> &ownFile, DeviceNames &names)
{
    Plan result;
    QList<Planned> &planned = result.planned;
    QHash<QString, qsizetype> bySource;
    QStringList musicFolders;
    for (const QString &folder : options.musicFolders)
        musicFolders.append(QDir::cleanPath(folder));
    std::sort(musicFolders.begin(), musicFolders.end(),
        [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const Playlist &playlist : playlists) {
        for (const SongPtr &song : playlist.getSongs()) {
            const QString source = options.sourceOf ? options.sourceOf(*song) : QString();
            if (source.isEmpty() || !QFileInfo(source).isFile())
                continue;
            auto known = bySource.constFind(source);
            if (known == bySource.constEnd()) {
                Planned plan { source, QString(), statOf(source) };
                const QStringList components = placeOf(*song, source, musicFolders, options.keepLayout);
                // A file of the copier's may be replaced, unless it was changed since.
                plan.path = names.claim(components, [&](const QString &path) {
                    const Stat there = statOf(dir + u'/' + path);
                    const auto own = ownFile.constFind(path);
                    return !there.exists
                        || (there.size == plan.from.size && sameTimes(there.mtimeMs, plan.from.mtimeMs))
                        || (own != ownFile.constEnd() && stillAsWritten(there, manifest.files[*own]));
                });
                known = bySource.insert(source, planned.size());
                planned.append(plan);
            }
            result.copiedPathOf.insert(song.get(), dir + u'/' + planned[*known].path);
        }
    }
    return result;
}

// Copies what `planned` marks to copy into `dir`, each file recorded in `manifest` once it is in place, with
// `report` told how far it is. False, with `result.error` set, when a file could not be copied or the
// manifest written.
bool copyPlanned(const QList<Planned> &planned, const QString &dir, const QString &manifestPath, Manifest &manifest,
    const DeviceCopy::Progress &total, const std::function<void(const DeviceCopy::Progress &)> &report,
    DeviceCopy::Result &result)
{
    QHash<QString, qsizetype> ownFile;
    for (qsizetype i = 0; i < manifest.files.size(); ++i)
        ownFile.insert(manifest.files[i].path, i);
    const auto record = [&](const Planned &plan, const Stat &now) {
        const Written written { plan.path, now.size, now.mtimeMs, plan.source };
        if (const auto at = ownFile.constFind(plan.path); at != ownFile.constEnd()) {
            manifest.files[*at] = written;
        } else {
            ownFile.insert(plan.path, manifest.files.size());
            manifest.files.append(written);
        }
    };

    QElapsedTimer clock;
    clock.start();
    DeviceCopy::Progress progress = total;
    // Whether the manifest held in memory lists more than the one on the disk.
    bool recorded = false;
    QElapsedTimer sinceManifest;
    sinceManifest.start();
    for (const Planned &plan : std::as_const(planned)) {
        const QString target = dir + u'/' + plan.path;
        if (!plan.copy) {
            ++result.alreadyThere;
            // A copy made by a run whose manifest was lost is the copier's again.
            const auto at = ownFile.constFind(plan.path);
            if (at == ownFile.constEnd() || manifest.files[*at].source != plan.source) {
                record(plan, statOf(target));
                recorded = true;
            }
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).path())) {
            result.error = u"cannot make the folder "_s + QFileInfo(target).path();
            break;
        }
        const QString why = copyFile(plan.source, target, plan.from.mtimeMs, [&](qint64 bytes) {
            progress.bytes += bytes;
            progress.elapsedMs = clock.elapsed();
            if (report)
                report(progress);
        });
        if (!why.isEmpty()) {
            result.error = why;
            break;
        }
        ++progress.files;
        ++result.copied;
        result.copiedBytes += plan.from.size;
        record(plan, statOf(target));
        // Rewritten at most about once a second: a collection of thousands of songs would otherwise write the
        // whole list thousands of times. A run killed in between forgets the last few copies; a later run that
        // still wants them finds them as they should be and takes them back.
        if (sinceManifest.hasExpired(1000)) {
            if (!writeManifest(manifestPath, manifest)) {
                result.error = u"cannot write "_s + manifestPath;
                return false;
            }
            sinceManifest.start();
            recorded = false;
        } else {
            recorded = true;
        }
    }
    progress.elapsedMs = clock.elapsed();
    if (report)
        report(progress);
    if (!result.error.isEmpty()) {
        if (recorded)
            writeManifest(manifestPath, manifest);
        return false;
    }
    return true;
}

} // namespace

QString DeviceCopy::Result::summary() const
{
    return u"copied %1 files (%2), %3 already there, removed %4"_s.arg(copied)
        .arg(megabytes(copiedBytes))
        .arg(alreadyThere)
        .arg(removed);
}

QString DeviceCopy::manifestName()
{
    return u".setlistry-copy.json"_s;
}

QString DeviceCopy::partName()
{
    return u".setlistry-part"_s;
}

DeviceCopy::Options DeviceCopy::optionsFor(
    const XMLAccessor &library, const ExportSettings &settings, const QString &dir, bool keepLayout)
{
    Options copy;
    copy.dir = dir;
    copy.keepLayout = keepLayout;
    copy.playlist = settings.playerPlaylist;
    // The paths hold the finder by a plain pointer: the options own both, however long they are kept.
    auto paths = std::make_shared<const MusicPaths>(settings.playerPlaylist, settings.songFinder.get());
    copy.sourceOf = [paths, finder = settings.songFinder](const Song &song) {
        const QString path = paths->pathOf(song);
        return QFileInfo(path).isAbsolute() ? path : QString();
    };
    copy.musicFolders = settings.musicFolders;
    // The library's own music folder, where the rules put it on this machine.
    if (const QString folder = library.musicFolder(); !folder.isEmpty()) {
        Song::Values probe;
        probe.location = QDir::cleanPath(folder) + u"/_"_s;
        const QString mapped = paths->pathOf(Song(probe));
        if (mapped.endsWith(u"/_"_s))
            copy.musicFolders.append(mapped.chopped(2));
    }
    return copy;
}

DeviceCopy::DeviceCopy(Options options)
    : m_options(std::move(options))
{
    if (!m_options.freeBytes)
        m_options.freeBytes = statvfsFree;
}

DeviceCopy::Result DeviceCopy::run(const QList<Playlist> &playlists)
{
    Result result;
    const QString dir = QDir::cleanPath(QFileInfo(m_options.dir).absoluteFilePath());
    if (!QDir().mkpath(dir)) {
        result.error = u"cannot make the folder "_s + dir;
        return result;
    }
    const QString manifestPath = dir + u'/' + manifestName();
    std::optional<Manifest> read = readManifest(manifestPath);
    if (!read) {
        result.error = u"cannot read "_s + manifestPath + u"; remove it to start afresh"_s;
        return result;
    }
    Manifest manifest = std::move(*read);
    QHash<QString, qsizetype> ownFile; // path -> index in manifest.files
    for (qsizetype i = 0; i < manifest.files.size(); ++i)
        ownFile.insert(manifest.files[i].path, i);

    DeviceNames names;
    Plan plan = planCopies(playlists, m_options, dir, manifest, ownFile, names);
    QList<Planned> &planned = plan.planned;

    // What is there already, what goes, and whether the rest fits.
    QSet<QString> needed;
    qint64 toCopy = 0;
    qint64 freed = 0;
    qsizetype filesToCopy = 0;
    for (Planned &plan : planned) {
        needed.insert(plan.path);
        const Stat there = statOf(dir + u'/' + plan.path);
        plan.copy = !(there.exists && there.size == plan.from.size && sameTimes(there.mtimeMs, plan.from.mtimeMs));
        if (plan.copy) {
            toCopy += plan.from.size;
            freed += there.size;
            ++filesToCopy;
        }
    }
    QList<Written> stale;
    QList<Written> kept;
    for (const Written &written : std::as_const(manifest.files)) {
        if (needed.contains(written.path)) {
            kept.append(written);
            continue;
        }
        const Stat there = statOf(dir + u'/' + written.path);
        if (stillAsWritten(there, written)) {
            stale.append(written);
            freed += there.size;
        } else if (there.exists) {
            result.notes.append(u"kept "_s + written.path + u": changed since it was copied"_s);
        }
    }
    const std::optional<qint64> free = m_options.freeBytes(dir);
    if (free && *free + freed < toCopy) {
        result.error = u"not enough room in "_s + dir + u": "_s + megabytes(toCopy) + u" to copy, "_s
            + megabytes(*free + freed) + u" free; nothing was copied"_s;
        return result;
    }

    // Removals first: a stick that holds the old choice may need the room for the new one.
    manifest.files = kept;
    for (const Written &written : std::as_const(stale)) {
        if (!QFile::remove(dir + u'/' + written.path)) {
            manifest.files.append(written);
            result.notes.append(u"cannot remove "_s + written.path);
            continue;
        }
        ++result.removed;
        removeEmptyFolders(dir, written.path);
    }
    if (!stale.isEmpty() && !writeManifest(manifestPath, manifest)) {
        result.error = u"cannot write "_s + manifestPath;
        return result;
    }

    // A part file a killed run left behind in a folder that is used again.
    QSet<QString> folders;
    for (const Planned &plan : std::as_const(planned))
        folders.insert(QFileInfo(dir + u'/' + plan.path).path());
    for (const QString &folder : std::as_const(folders))
        QFile::remove(folder + u'/' + partName());

    if (!copyPlanned(
            planned, dir, manifestPath, manifest, { 0, filesToCopy, 0, toCopy, 0 }, m_options.progress, result))
        return result;

    manifest.playlists
        = writePlaylists(playlists, m_options.playlist, dir, plan.copiedPathOf, names, manifest.playlists, result);
    if (!writeManifest(manifestPath, manifest) && result.error.isEmpty())
        result.error = u"cannot write "_s + manifestPath;
    result.ok = result.error.isEmpty();
    return result;
}
