#include "ExportAll.h"

#include "ExportFlow.h"
#include "ExportFormat.h"
#include "ExportManifest.h"
#include "PlaylistTree.h"
#include "core/html/HTML.h"
#include "core/html/HTMLLinks.h"
#include "core/html/SiteIndex.h"
#include "core/library/Playlist.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/FileManager.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserInteraction.h"
#include "core/settings/SettingsValues.h"
#include "core/text/kwStringMethods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace ExportAll {

namespace {

// What is known of a file before a write: whether the write then changed it.
struct FileStamp
{
    qint64 size = -1;
    qint64 mtimeNs = -1;
    quint64 inode = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp { st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino) };
}

// A name on one line: a line break would read as two lines, and a name of any length as a wall.
QString shortName(const QString &name)
{
    constexpr qsizetype longest = 80;
    QString shown = name.size() > longest ? name.left(longest) + u"\u2026"_s : name;
    return shown.replace(u'\r', u' ').replace(u'\n', u' ');
}

// The run as it goes: the folder written into, the manifest, and what was done so far.
struct Sync
{
    const Request &request;
    const Say &say;
    Outcome &out;
    ExportManifest &manifest;
    QString dir; // the output folder
    // Where the files are made: the output folder, or for a dry run a temporary folder laid out the same, whose
    // files are then compared with the output folder's.
    QString root;
    bool legacy = false; // no manifest yet: files at the planned paths are taken over, as before there was one
    bool failed = false;
    QSet<QString> claimed; // paths of the manifest's entries this run wrote or kept
    QSet<QString> blockedPlaylists;

    void tell(const QString &line) const
    {
        if (say)
            say(line);
    }
    QString relative(const QString &path) const { return QDir(root).relativeFilePath(path); }
    QString real(const QString &relativePath) const { return dir + u'/' + relativePath; }
};

// Says what went wrong as the window's alert would; then a file that leaves songs out says so, so that a skip
// is never silent. Answers whether the export succeeded.
bool tellResult(const Sync &sync, const ExportResult &result, const ExportSettings &settings)
{
    if (result.error) {
        if (sync.request.alerts)
            ExportFlow::tellError(result, *sync.request.alerts, settings.words);
        else
            sync.tell(result.error->title + u": "_s + result.error->text);
    }
    // With music folders, how the songs were found is worth a line even when every song was.
    if (result.leftOutSongs || (settings.songFinder && !result.summary.isEmpty()))
        sync.tell(result.summary);
    return result.succeeded();
}

// Every file the run writes lands in its folder: a symbolic link where a file goes is removed (never what it
// points to), so that the new file takes its place.
bool removeLinks(const Sync &sync, const QStringList &paths)
{
    for (const QString &path : paths) {
        if (FileManager::isSymbolicLinkAtPath(path) && !QFile::remove(path)) {
            sync.tell(u"cannot replace the symbolic link "_s + path);
            return false;
        }
    }
    return true;
}

// Removes the folders from `relativeFolder` up while they are empty: the exporter made them for its files.
void removeEmptyFolders(const Sync &sync, QString relativeFolder)
{
    while (!relativeFolder.isEmpty() && relativeFolder != u"."_s && QDir(sync.dir).rmdir(relativeFolder)) {
        const qsizetype slash = relativeFolder.lastIndexOf(u'/');
        relativeFolder = slash < 0 ? QString() : relativeFolder.left(slash);
    }
}

QString folderOf(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

void leaveAlone(Sync &sync, const QString &relativePath, const QString &why)
{
    if (sync.out.leftAlone.contains(relativePath))
        return;
    sync.out.leftAlone.append(relativePath);
    if (!sync.request.dryRun)
        sync.manifest.noteLeftAlone(relativePath);
    sync.tell(u"left alone "_s + relativePath + u": "_s + why);
}

// Whether the run may put its file at `relativePath`: nothing is there, or what is there is the run's own and
// unchanged (or the folder has no manifest yet). Otherwise the file is named and left alone.
bool mayReplace(Sync &sync, const QString &relativePath)
{
    const QString path = sync.real(relativePath);
    const QFileInfo info(path);
    // A link is replaced by the file as before; a folder in the way fails the write, as before.
    if (info.isSymLink() || !info.exists() || !info.isFile() || sync.legacy)
        return true;
    ExportManifest::Entry *entry = sync.manifest.find(relativePath);
    if (!entry) {
        leaveAlone(sync, relativePath, u"not written by the exporter"_s);
        return false;
    }
    if (!sync.manifest.unchanged(*entry)) {
        leaveAlone(sync, relativePath, u"changed since it was written"_s);
        sync.manifest.entries().removeIf([&](const ExportManifest::Entry &e) { return e.path == relativePath; });
        return false;
    }
    return true;
}

// What the run wrote (or, dry, would write) at the paths of `written`, made in the root, for the manifest and
// the counts. `before` holds the files as they were before the write.
void record(Sync &sync, const QStringList &written, const QString &playlist, const QString &format,
    const QHash<QString, std::optional<FileStamp>> &before)
{
    for (qsizetype k = 0; k < written.size(); ++k) {
        const QString relativePath = sync.relative(written[k]);
        sync.claimed.insert(relativePath);
        ExportManifest::Entry fresh { relativePath, playlist, format, int(k + 1), {}, -1, -1, 0 };
        ExportManifest::Entry *listed = sync.manifest.find(relativePath);
        if (sync.request.dryRun) {
            const QByteArray made = ExportManifest::hashOf(written[k]);
            // A listed file was found unchanged before the write (or is where a rename would put it).
            const QByteArray there = listed ? listed->sha256 : ExportManifest::hashOf(sync.real(relativePath));
            if (made == there) {
                ++sync.out.unchanged;
            } else {
                ++sync.out.written;
                sync.out.bytesWritten += QFileInfo(written[k]).size();
                sync.tell(u"would write "_s + relativePath);
            }
            continue;
        }
        const std::optional<FileStamp> now = stampOf(written[k]);
        const std::optional<FileStamp> was = before.value(written[k]);
        const bool same = now && was && *now == *was;
        if (same) {
            ++sync.out.unchanged;
        } else {
            ++sync.out.written;
            sync.out.bytesWritten += now ? now->size : 0;
        }
        if (same && listed && listed->size == now->size && listed->mtimeNs == now->mtimeNs
            && listed->inode == now->inode) {
            fresh.sha256 = listed->sha256;
            fresh.size = listed->size;
            fresh.mtimeNs = listed->mtimeNs;
            fresh.inode = listed->inode;
        } else {
            sync.manifest.describe(fresh);
        }
        if (listed)
            *listed = fresh;
        else
            sync.manifest.entries().append(fresh);
    }
}

struct Written
{
    bool ok = false;
    QString first; // the file written (a page set's first page); empty when nothing was
};

// Writes one playlist in one format as the file `name` in the folder `levels` below the root, after checking
// that nothing of the user's is where it goes. Not ok, with the reason said, when it was not written; a file in
// the way is no failure of the run's own (the playlist is counted as blocked).
Written exportNamed(Sync &sync, QStringList levels, const QString &name, const Playlist &playlist,
    const ExportFormat &format, ExportSettings settings, const QString &playlistKey)
{
    // Each page set in a folder of its own, so that further pages of two playlists never collide.
    if (format.writesPageSet)
        levels.append(PathUtils::stringByDeletingPathExtension(name));
    const QString folder = levels.join(u'/');
    const QString relativeFirst = levels.isEmpty() ? name : folder + u'/' + name;
    const QString formatName = QString(format.commandLineName);
    if (!mayReplace(sync, relativeFirst)) {
        sync.blockedPlaylists.insert(playlistKey);
        return { true, {} };
    }
    const PlaylistTree::MadeFolder made = PlaylistTree::makeFolders(sync.root, levels);
    if (!made.ok) {
        sync.tell(made.error);
        return {};
    }
    const QString into = levels.isEmpty() ? sync.root : sync.root + u'/' + folder;
    const QString file = into + u'/' + name;
    const QStringList paths = format.writesPageSet ? HTML::pagePaths(file, HTML::maxPageFiles) : QStringList { file };
    QHash<QString, std::optional<FileStamp>> before;
    for (const QString &path : paths) {
        const std::optional<FileStamp> stamp = stampOf(path);
        if (!stamp)
            continue;
        before.insert(path, stamp);
        // Further pages the run wrote before are its own to replace.
        if (path != file && !sync.request.dryRun) {
            ExportManifest::Entry *entry = sync.manifest.find(sync.relative(path));
            if (sync.legacy || (entry && entry->playlist == playlistKey && sync.manifest.unchanged(*entry)))
                settings.html.replaceablePages.insert(path);
        }
    }
    if (!sync.request.dryRun) {
        const ExportManifest::Entry *entry = sync.manifest.find(relativeFirst);
        if ((!entry || entry->playlist != playlistKey || entry->format != formatName)
            && !sync.manifest.noteWrite(relativeFirst, playlistKey, formatName, format.writesPageSet)) {
            sync.tell(u"cannot write the journal in "_s + sync.dir);
            return {};
        }
    }
    if (!removeLinks(sync, paths))
        return {};
    const ExportResult result = format.save(file, playlist, settings);
    const bool written = tellResult(sync, result, settings);
    record(sync, result.written, playlistKey, formatName, before);
    // A playlist with nothing to show writes no page; leave no empty folder behind for it.
    if (format.writesPageSet && made.created && result.written.isEmpty())
        QDir().rmdir(into);
    return { written, written && !result.written.isEmpty() ? file : QString() };
}

// What the site's index tells of the playlists written, by their index in the library's summaries.
struct SitePlan
{
    bool on = false;
    QString root;
    QString format; // of the pages
    QHash<qsizetype, SiteIndex::Entry> written;
};

// A site when the pages are modern: an index at `root` and a link back to it on every page. Only with a list
// of formats or modern pages does a run become one; a single classic format writes its files alone.
SitePlan sitePlanFor(const QList<FormatRun> &runs, const QString &root)
{
    SitePlan site;
    site.root = root;
    for (const FormatRun &run : runs) {
        if (run.format->writesPageSet && run.settings.html.pageStyle == HTMLOptions::PageStyle::Modern) {
            site.on = true;
            site.format = QString(run.format->commandLineName);
        }
    }
    return site;
}

// The page set's link back to the index at the root, from the folder that holds its pages.
QString indexHrefFrom(const QString &pageFolder, const QString &root)
{
    return HTMLLinks::relativeHref(QDir(pageFolder).relativeFilePath(root + u"/index.html"_s));
}

// The names of one playlist's files, one per format: the first names its file as a single format would, so a
// folder playlist's folder never takes its name; the others take the same name with their own extension,
// unless that would not fit in a file name, when they are named on their own.
QStringList namesFor(const PlaylistTree &tree, qsizetype index, const QString &playlistName,
    const QList<FormatRun> &runs, QHash<QString, PlaylistTree::TakenNames> &takenIn)
{
    const QString folder = tree.relativeFolder(index);
    QStringList names { tree.fileName(index) };
    for (qsizetype i = 1; i < runs.size(); ++i) {
        const QString extension = runs[i].format->fileExtension(runs[i].settings);
        const bool pageSet = runs[i].format->writesPageSet;
        const QString same = PathUtils::stringByDeletingPathExtension(names[0]) + u'.' + extension;
        const qsizetype room = HTML::maxFileNameBytes - (pageSet ? QString::number(HTML::maxPageFiles).size() : 0);
        PlaylistTree::TakenNames &taken = takenIn[folder + QChar(0) + extension];
        if (same.toUtf8().size() <= room) {
            names.append(same);
            taken.insert(PlaylistTree::takenKey(same));
        } else {
            names.append(PlaylistTree::safeFileName(playlistName, extension, taken, pageSet));
        }
    }
    return names;
}

// The path of the playlist's first file in the format of `run`, relative to the folder.
QString relativeFirstPath(const QStringList &levels, const QString &name, const FormatRun &run)
{
    QStringList parts = levels;
    if (run.format->writesPageSet)
        parts.append(PathUtils::stringByDeletingPathExtension(name));
    parts.append(name);
    return parts.join(u'/');
}

// A playlist renamed or moved in the library: its unchanged files are renamed or moved to where they now go
// (when nothing is there), so that the write after finds them identical and leaves them be.
void moveFiles(Sync &sync, const QString &playlistKey, const QString &format, const QString &relativeFirst)
{
    QList<ExportManifest::Entry *> own;
    for (ExportManifest::Entry &entry : sync.manifest.entries()) {
        if (entry.playlist == playlistKey && entry.format == format)
            own.append(&entry);
    }
    const auto first = std::find_if(own.begin(), own.end(), [](const auto *e) { return e->page == 1; });
    if (first == own.end() || (*first)->path == relativeFirst)
        return;
    if (std::any_of(own.begin(), own.end(), [&](const auto *e) { return e->path == relativeFirst; }))
        return;
    const QStringList newPages = HTML::pagePaths(relativeFirst, HTML::maxPageFiles);
    QList<std::pair<ExportManifest::Entry *, QString>> moves;
    for (ExportManifest::Entry *entry : own) {
        if (entry->page < 1 || entry->page > newPages.size())
            return;
        const QString &to = newPages[entry->page - 1];
        const QFileInfo there(sync.real(to));
        if (there.exists() || there.isSymLink() || !sync.manifest.unchanged(*entry))
            return; // written afresh instead; the old files are then removed or left alone
        moves.append({ entry, to });
    }
    const QString oldFolder = folderOf((*first)->path);
    for (const auto &[entry, to] : moves) {
        if (sync.request.dryRun) {
            sync.tell(u"would rename "_s + entry->path + u" to "_s + to);
        } else {
            const QString toFolder = folderOf(to);
            const PlaylistTree::MadeFolder made
                = PlaylistTree::makeFolders(sync.dir, toFolder.isEmpty() ? QStringList() : toFolder.split(u'/'));
            if (!made.ok || !sync.manifest.noteMove(entry->path, to)
                || !QFile::rename(sync.real(entry->path), sync.real(to)))
                return;
        }
        ++sync.out.renamed;
        entry->path = to;
    }
    if (!sync.request.dryRun)
        removeEmptyFolders(sync, oldFolder);
}

// The files of the formats written that no playlist of this run claimed: those of playlists gone, left out,
// or with fewer pages now. Only unchanged ones are removed.
void removeLeftovers(Sync &sync, const QSet<QString> &formats)
{
    QSet<QString> emptied;
    QList<ExportManifest::Entry> kept;
    for (ExportManifest::Entry &entry : sync.manifest.entries()) {
        if (!formats.contains(entry.format) || sync.claimed.contains(entry.path)
            || sync.blockedPlaylists.contains(entry.playlist)) {
            kept.append(entry);
            continue;
        }
        if (!sync.manifest.unchanged(entry)) {
            leaveAlone(sync, entry.path, u"changed since it was written"_s);
            continue;
        }
        ++sync.out.removed;
        if (sync.request.dryRun) {
            sync.tell(u"would remove "_s + entry.path);
            continue;
        }
        if (!QFile::remove(sync.real(entry.path))) {
            sync.tell(u"cannot remove "_s + entry.path);
            --sync.out.removed;
            kept.append(entry);
            continue;
        }
        emptied.insert(folderOf(entry.path));
    }
    if (sync.request.dryRun)
        return;
    sync.manifest.entries() = kept;
    // Deepest first, so that a folder emptied of folders goes too.
    QStringList folders(emptied.cbegin(), emptied.cend());
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : folders)
        removeEmptyFolders(sync, folder);
}

// The site's index.html at the root: every playlist as the library nests them (or side by side when flat),
// the written ones linked to their first page.
bool writeSiteIndex(Sync &sync, const SitePlan &site, const QList<XMLAccessor::PlaylistSummary> &summaries,
    const ExportSettings &settings)
{
    QList<SiteIndex::Entry> entries;
    for (const ExportFlow::PlaylistItem &item : ExportFlow::playlistItems(summaries)) {
        SiteIndex::Entry entry = site.written.value(item.index);
        entry.name = item.title;
        entry.depth = sync.request.flat ? 0 : item.depth;
        entry.folder = item.folder && !sync.request.flat;
        entries.append(entry);
    }
    const QString relativePath = u"index.html"_s;
    if (!mayReplace(sync, relativePath))
        return true;
    const QString path = sync.root + u'/' + relativePath;
    if (!sync.request.dryRun && !sync.manifest.find(relativePath)
        && !sync.manifest.noteWrite(relativePath, QString(), site.format, false))
        return false;
    if (!removeLinks(sync, { path }))
        return false;
    const std::optional<FileStamp> before = stampOf(path);
    const QByteArray bytes
        = kwStringMethods::convertToUTF8(SiteIndex::makeText(entries, settings.html, settings.words));
    if (!FileManager::writeToFileAtomically(bytes, path)) {
        sync.tell(u"cannot write "_s + path);
        return false;
    }
    record(sync, { path }, QString(), site.format, { { path, before } });
    return true;
}

// The runs of a playlist in the folder `into` below `dir`, each with its paths taken from there: a playlist in
// a subfolder lies in the same subfolder of the player's playlist folder on the target, and players resolve a
// relative entry against the playlist file's own folder.
QList<FormatRun> runsInFolder(QList<FormatRun> runs, const QString &dir, const QString &into)
{
    if (into == dir)
        return runs;
    for (FormatRun &run : runs) {
        PlayerPlaylistOptions &player = run.settings.playerPlaylist;
        if (player.pathForm != PlayerPlaylistOptions::PathForm::Relative || player.playlistDir.isEmpty())
            continue;
        // The target's folder as the user wrote it: a Windows one may be written with "\" alone.
        const QChar separator = player.playlistDir.contains(u'\\') && !player.playlistDir.contains(u'/') ? u'\\' : u'/';
        QString below = QDir(dir).relativeFilePath(into);
        below.replace(u'/', separator);
        QString folder = player.playlistDir;
        while (folder.size() > 1 && folder.endsWith(separator))
            folder.chop(1);
        player.playlistDir = folder + separator + below;
    }
    return runs;
}

// Writes the formats of `runs` for one playlist, the page set last, so that its pages can offer the files just
// written as downloads. Answers false, with the reason said, at the first file not written.
bool exportFormatsInto(Sync &sync, const QStringList &levels, const QStringList &names, qsizetype index,
    const Playlist &playlist, const QList<FormatRun> &runs, const QString &playlistKey, SitePlan &site)
{
    const QString folder = levels.join(u'/');
    QList<HTMLOptions::Download> downloads;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (runs[i].format->writesPageSet)
            continue;
        if (!exportNamed(sync, levels, names[i], playlist, *runs[i].format, runs[i].settings, playlistKey).ok)
            return false;
        // The pages sit in a folder of their own beside these files.
        downloads.append({ runs[i].format->fileExtension(runs[i].settings).toUpper(),
            u"../"_s + HTMLLinks::relativeHref(names[i]) });
    }
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (!runs[i].format->writesPageSet)
            continue;
        ExportSettings settings = runs[i].settings;
        settings.html.downloads = downloads;
        const QString pageFolder = sync.root + u'/' + (levels.isEmpty() ? QString() : folder + u'/')
            + PathUtils::stringByDeletingPathExtension(names[i]);
        if (site.on)
            settings.html.indexHref = indexHrefFrom(pageFolder, site.root);
        const Written written = exportNamed(sync, levels, names[i], playlist, *runs[i].format, settings, playlistKey);
        if (!written.ok)
            return false;
        if (site.on) {
            SiteIndex::Entry &entry = site.written[index];
            entry.name = playlist.getName();
            entry.songs = playlist.getSongs().size();
            entry.totalTime = HTML::getTotalTimeForSongsAsString(playlist.getSongs(), settings.words);
            if (!written.first.isEmpty())
                entry.href = HTMLLinks::relativeHref(QDir(site.root).relativeFilePath(written.first));
        }
    }
    return true;
}

// How the manifest knows a playlist: its persistent ID, or for a library without them its name.
QString keyOf(const XMLAccessor::PlaylistSummary &summary)
{
    return summary.persistentId ? *summary.persistentId : u"name:"_s + summary.name;
}

} // namespace

QString Outcome::summary() const
{
    const QString would = dryRun ? u"would "_s : QString();
    QString text = (dryRun ? u"would write"_s : u"wrote"_s) + u" %1 file%2 (%3 bytes), %4 unchanged, "_s + would
        + (dryRun ? u"rename"_s : u"renamed"_s) + u" %5, "_s + would + (dryRun ? u"remove"_s : u"removed"_s) + u" %6"_s;
    text = text.arg(written)
               .arg(written == 1 ? QString() : u"s"_s)
               .arg(QLocale(QLocale::English).toString(bytesWritten))
               .arg(unchanged)
               .arg(renamed)
               .arg(removed);
    if (!leftAlone.isEmpty())
        text += u"; left alone: "_s + QString::number(leftAlone.size());
    return text;
}

FormatRun runFor(const ExportFormat &format, const SettingsValues &values, const Words &words)
{
    if (format.presetKey.isEmpty())
        return { &format, ExportSettings::read(values, words) };
    // "csv" is the delimited text with the comma, whatever delimiter is stored.
    QVariantMap own = values.userValues();
    own.insert(QString(format.presetKey), QVariant(format.presetValue));
    return { &format, ExportSettings::read(SettingsValues(own), words) };
}

Outcome run(const XMLAccessor &library, const Request &request, const Say &say)
{
    Outcome out;
    out.dryRun = request.dryRun;
    if (request.runs.isEmpty())
        return out;
    const QString dir = QDir::cleanPath(request.outputDir);
    if (!request.dryRun && !QDir().mkpath(dir)) {
        if (say)
            say(u"cannot make the folder "_s + dir);
        return out;
    }
    std::optional<QTemporaryDir> scratch;
    if (request.dryRun) {
        scratch.emplace();
        if (!scratch->isValid()) {
            if (say)
                say(u"cannot make a temporary folder for the dry run"_s);
            return out;
        }
    }
    ExportManifest manifest = ExportManifest::load(dir, !request.dryRun);
    Sync sync { request, say, out, manifest, dir, request.dryRun ? scratch->path() : dir, !manifest.existed(), false,
        {}, {} };

    const QList<FormatRun> &runs = request.runs;
    const QList<XMLAccessor::PlaylistSummary> summaries = library.getPlaylistSummaries();
    // The first format names the files as it would alone; the others take the same names.
    const FormatRun &naming = runs.first();
    const PlaylistTree tree = PlaylistTree::plan(summaries,
        { naming.format->fileExtension(naming.settings), naming.format->writesPageSet, request.flat,
            QFile::encodeName(dir).size() });
    // Known before anything is written: each refused branch is one line, and the others are still written.
    for (const PlaylistTree::Refusal &refusal : tree.refusals()) {
        sync.tell(u"\""_s + shortName(summaries.at(refusal.index).name)
            + (refusal.folder ? u"\" and what it holds were not written"_s : u"\" was not written"_s)
            + u": the path would be longer than "_s + QString::number(PlaylistTree::maxPathBytes) + u" bytes"_s);
    }
    QSet<QString> formats;
    QStringList formatList;
    QStringList pageSets;
    for (const FormatRun &run : runs) {
        formats.insert(QString(run.format->commandLineName));
        formatList.append(QString(run.format->commandLineName));
        if (run.format->writesPageSet)
            pageSets.append(QString(run.format->commandLineName));
    }
    if (!request.dryRun && !manifest.noteBegin(formatList, pageSets)) {
        sync.tell(u"cannot write the journal in "_s + dir);
        return out;
    }

    // Planned in library order before anything is written, so that renames and moves come first and the
    // writes after them find the files where they now belong.
    QHash<qsizetype, QStringList> namesAt;
    QHash<QString, PlaylistTree::TakenNames> takenIn;
    for (qsizetype at = 0; at < summaries.size(); ++at) {
        if (!tree.writes(at)
            || (!request.chosen.isEmpty() && !request.chosen.contains(summaries[at].persistentId.value_or(QString()))))
            continue;
        const QStringList names = namesFor(tree, at, summaries[at].name, runs, takenIn);
        namesAt.insert(at, names);
        for (qsizetype i = 0; i < runs.size(); ++i) {
            moveFiles(sync, keyOf(summaries[at]), QString(runs[i].format->commandLineName),
                relativeFirstPath(tree.folderComponents(at), names[i], runs[i]));
        }
    }

    SitePlan site = sitePlanFor(runs, sync.root);
    qsizetype index = 0;
    std::optional<QString> failed;
    library.forEachPlaylist([&](const Playlist &playlist) {
        const qsizetype at = index++;
        // The visit cannot be cut short: once a playlist failed, the rest are passed over. A failure is most
        // often the folder (full, or gone), and every further playlist would only repeat the same alert.
        if (failed || !namesAt.contains(at))
            return;
        const QStringList levels = tree.folderComponents(at);
        const QString into = levels.isEmpty() ? sync.root : sync.root + u'/' + levels.join(u'/');
        QList<FormatRun> here = runsInFolder(runs, sync.root, into);
        for (FormatRun &run : here)
            run.settings.persistentId = summaries.at(at).persistentId;
        if (!exportFormatsInto(sync, levels, namesAt.value(at), at, playlist, here, keyOf(summaries.at(at)), site))
            failed = playlist.getName();
    });
    if (failed) {
        sync.tell(u"\""_s + shortName(*failed) + u"\" was not written"_s);
    } else if (site.on && !writeSiteIndex(sync, site, summaries, runs.first().settings)) {
        failed = u"index.html"_s;
    }
    // A run that stopped short or refused a branch does not know what is gone: it removes nothing.
    if (!failed && tree.refusals().isEmpty())
        removeLeftovers(sync, formats);
    bool saved = true;
    if (!request.dryRun) {
        saved = manifest.save();
        if (!saved)
            sync.tell(u"cannot write the manifest in "_s + dir);
    }
    out.blocked = sync.blockedPlaylists.size();
    out.ok = !failed && tree.refusals().isEmpty() && out.blocked == 0 && saved;
    return out;
}

} // namespace ExportAll
