#include "PlaylistTree.h"

#include "ExportFlow.h"
#include "core/html/HTML.h"
#include "core/platform/PathUtils.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

const qsizetype PlaylistTree::maxPathBytes = PATH_MAX - 1;

namespace {

// A file is written under a temporary name beside it (".XXXXXX" after its name) before it replaces the file.
constexpr qsizetype temporarySuffixBytes = 7;

// Cuts `name` so that it and `suffix` fit in `maxBytes` of UTF-8, never inside a surrogate pair.
QString fitted(const QString &name, const QString &suffix, qsizetype maxBytes)
{
    const qsizetype budget = maxBytes - suffix.toUtf8().size();
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        qsizetype len = 1;
        char32_t code = name.at(i).unicode();
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            len = 2;
        const qsizetype size = len == 2 ? 4 : (code < 0x80 ? 1 : (code < 0x800 ? 2 : 3));
        if (bytes + size > budget)
            break;
        cut += name.mid(i, len);
        bytes += size;
        i += len - 1;
    }
    return cut + suffix;
}

enum CharacterUse { Keep, Space, Drop };

// Line breaks and tabs would break a name across lines in every listing; other controls and the bidirectional
// overrides and isolates would make the name shown differ from the name stored.
CharacterUse fileNameCharacter(char16_t c)
{
    if ((c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029)
        return Space;
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
        return Drop;
    return Keep;
}

// Two names that a case-insensitive or normalising file system (or a person) takes for the same file.
QString sameNameKey(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString safeBase(const QString &playlistName)
{
    QString base;
    base.reserve(playlistName.size());
    for (const QChar ch : playlistName) {
        switch (fileNameCharacter(ch.unicode())) {
        case Keep:
            base += ch == u'/' ? u'-' : ch;
            break;
        case Space:
            base += u' ';
            break;
        case Drop:
            break;
        }
    }
    if (base.startsWith(u'.'))
        base[0] = u'_';
    if (base.isEmpty())
        base = u"Untitled"_s;
    return base;
}

// The file name for `playlistName`, numbered until neither it nor the entry it makes on disk is taken; both
// are then taken. The entry on disk is the file itself, or for a folder playlist and a page set the folder
// named like the file without its extension. So a file and a folder never take the same name on disk, and a
// folder's name stays the one its file would have had.
QString pickName(const QString &playlistName, const QString &extension, PlaylistTree::TakenNames &taken,
    bool roomForPages, bool makesFolder)
{
    const QString base = safeBase(playlistName);
    // Room for the number of a page set's last page, which goes between the name and the extension.
    const QString pageNumber = roomForPages ? QString(QString::number(HTML::maxPageFiles).size(), u'0') : QString();
    const QString dotExtension = u"."_s + extension;
    const auto fits = [&](const QString &suffix) -> QString {
        const QString name = fitted(base, suffix + pageNumber + dotExtension, HTML::maxFileNameBytes);
        return name.chopped(pageNumber.size() + dotExtension.size()) + dotExtension;
    };
    const auto keys = [&](const QString &name) {
        const QString onDisk = makesFolder ? PathUtils::stringByDeletingPathExtension(name) : name;
        return std::pair<QString, QString> { u"f:"_s + sameNameKey(name), u"d:"_s + sameNameKey(onDisk) };
    };
    QString name = fits(QString());
    for (int n = 2;; ++n) {
        const auto [file, onDisk] = keys(name);
        if (!taken.contains(file) && !taken.contains(onDisk)) {
            taken.insert(file);
            taken.insert(onDisk);
            return name;
        }
        name = fits(u" "_s + QString::number(n));
    }
}

qsizetype utf8Bytes(const QString &text)
{
    return QStringView(text).toUtf8().size();
}

// Opens the folder `name` below the folder `parent`, making it if need be and replacing a symbolic link by a
// real folder; answers its descriptor, or -1 with `error` set.
int openLevel(int parent, const QString &name, const QString &path, bool &created, QString &error)
{
    const QByteArray local = QFile::encodeName(name);
    created = false;
    // A level that changes under us more than a few times is left alone rather than fought over.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::openat(parent, local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno == ENOENT) {
            if (::mkdirat(parent, local.constData(), 0777) == 0)
                created = true;
            else if (errno != EEXIST)
                break;
            continue;
        }
        if (errno != ELOOP && errno != ENOTDIR)
            break;
        struct stat status = {};
        if (::fstatat(parent, local.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            break;
        if (!S_ISLNK(status.st_mode))
            break;
        if (::unlinkat(parent, local.constData(), 0) != 0) {
            error = u"cannot replace the symbolic link "_s + path;
            return -1;
        }
    }
    error = u"cannot make the folder "_s + path;
    return -1;
}

} // namespace

PlaylistTree PlaylistTree::plan(const QList<XMLAccessor::PlaylistSummary> &summaries, const Options &options)
{
    PlaylistTree tree;
    const qsizetype n = summaries.size();
    tree.m_folderOf = QList<qsizetype>(n, -1);
    tree.m_fileNames = QStringList(n);
    // Index 0 the output folder, k + 1 folder k: the names given in each.
    QList<TakenNames> taken(1);
    // The bytes each folder adds to the output folder's path, its "/" and those above it included.
    QList<qsizetype> pathBytes;
    const auto bytesBelow = [&](qsizetype folder) { return folder < 0 ? 0 : pathBytes[folder]; };

    // Folders first, from the top down, so that each is named before what it holds and a playlist never
    // takes the name of a folder beside it.
    if (!options.flat) {
        // The folder entered at each depth along the current branch, or noFolder below a refused one.
        QList<qsizetype> branch { -1 };
        for (const ExportFlow::PlaylistItem &item : ExportFlow::playlistItems(summaries)) {
            branch.resize(item.depth + 1);
            const qsizetype parent = branch[item.depth];
            tree.m_folderOf[item.index] = parent;
            if (!item.folder)
                continue;
            tree.m_folderOf[item.index] = noFolder;
            if (parent == noFolder) {
                branch.append(noFolder);
                continue;
            }
            const QString name = PathUtils::stringByDeletingPathExtension(
                pickName(summaries[item.index].name, options.extension, taken[parent + 1], options.pageSet, true));
            const qsizetype bytes = bytesBelow(parent) + 1 + utf8Bytes(name);
            // Room left for at least a "/" and a one-byte name below it, or nothing in it could be written.
            if (options.rootPathBytes + bytes + 2 > maxPathBytes) {
                tree.m_refusals.append({ item.index, true });
                branch.append(noFolder);
                continue;
            }
            tree.m_folders.append({ parent, name });
            pathBytes.append(bytes);
            taken.append(TakenNames());
            branch.append(tree.m_folders.size() - 1);
        }
    }

    // Then the files, in library order within each folder.
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype folder = tree.m_folderOf[i];
        if (folder == noFolder)
            continue;
        const QString name
            = pickName(summaries[i].name, options.extension, taken[folder + 1], options.pageSet, options.pageSet);
        qsizetype bytes = options.rootPathBytes + bytesBelow(folder) + 1 + utf8Bytes(name) + temporarySuffixBytes;
        if (options.pageSet) // the page set's folder, and the number of its last page
            bytes += utf8Bytes(PathUtils::stringByDeletingPathExtension(name)) + 1
                + QString::number(HTML::maxPageFiles).size();
        if (bytes > maxPathBytes) {
            tree.m_folderOf[i] = noFolder;
            tree.m_refusals.append({ i, false });
            continue;
        }
        tree.m_fileNames[i] = name;
    }
    std::sort(tree.m_refusals.begin(), tree.m_refusals.end(),
        [](const Refusal &a, const Refusal &b) { return a.index < b.index; });
    return tree;
}

bool PlaylistTree::writes(qsizetype index) const
{
    return index >= 0 && index < m_folderOf.size() && m_folderOf[index] != noFolder;
}

QStringList PlaylistTree::folderComponents(qsizetype index) const
{
    QStringList components;
    if (!writes(index))
        return components;
    for (qsizetype folder = m_folderOf[index]; folder >= 0; folder = m_folders[folder].parent)
        components.prepend(m_folders[folder].name);
    return components;
}

QString PlaylistTree::relativeFolder(qsizetype index) const
{
    return folderComponents(index).join(u'/');
}

QString PlaylistTree::fileName(qsizetype index) const
{
    return writes(index) ? m_fileNames[index] : QString();
}

QString PlaylistTree::safeFileName(
    const QString &playlistName, const QString &extension, TakenNames &taken, bool pageSet)
{
    return pickName(playlistName, extension, taken, pageSet, pageSet);
}

QString PlaylistTree::takenKey(const QString &name)
{
    return sameNameKey(name);
}

PlaylistTree::MadeFolder PlaylistTree::makeFolders(const QString &root, const QStringList &components)
{
    MadeFolder made;
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        made.error = u"cannot open the folder "_s + root;
        return made;
    }
    QString path = root;
    for (const QString &component : components) {
        path += u'/' + component;
        const int next = openLevel(fd, component, path, made.created, made.error);
        ::close(fd);
        if (next < 0)
            return made;
        fd = next;
    }
    ::close(fd);
    made.ok = true;
    return made;
}
