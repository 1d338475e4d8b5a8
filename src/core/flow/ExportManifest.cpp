#include "ExportManifest.h"

#include "core/html/HTML.h"
#include "core/platform/FileManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

const QString ExportManifest::fileName = u".setlistry-manifest.json"_s;
const QString ExportManifest::journalName = u".setlistry-manifest.journal"_s;

namespace {

// A regular file's identity; false for anything else (a link included: the exporter never lists one).
bool statFile(const QString &path, qint64 &size, qint64 &mtimeNs, quint64 &inode)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    inode = st.st_ino;
    return true;
}

bool isRegularFile(const QString &path)
{
    qint64 size = 0;
    qint64 mtime = 0;
    quint64 inode = 0;
    return statFile(path, size, mtime, inode);
}

QJsonObject toJson(const ExportManifest::Entry &entry)
{
    return { { u"path"_s, entry.path }, { u"playlist"_s, entry.playlist }, { u"format"_s, entry.format },
        { u"page"_s, entry.page }, { u"sha256"_s, QString::fromLatin1(entry.sha256) }, { u"size"_s, entry.size },
        { u"mtimeNs"_s, QString::number(entry.mtimeNs) }, { u"inode"_s, QString::number(entry.inode) } };
}

ExportManifest::Entry fromJson(const QJsonObject &object)
{
    ExportManifest::Entry entry;
    entry.path = object.value(u"path"_s).toString();
    entry.playlist = object.value(u"playlist"_s).toString();
    entry.format = object.value(u"format"_s).toString();
    entry.page = object.value(u"page"_s).toInt(1);
    entry.sha256 = object.value(u"sha256"_s).toString().toLatin1();
    entry.size = qint64(object.value(u"size"_s).toDouble(-1));
    entry.mtimeNs = object.value(u"mtimeNs"_s).toString().toLongLong();
    entry.inode = object.value(u"inode"_s).toString().toULongLong();
    return entry;
}

// A path that stays inside the folder: a manifest edited or damaged by hand must not lead a removal elsewhere.
bool isInside(const QString &relative)
{
    return !relative.isEmpty() && !relative.startsWith(u'/') && !relative.split(u'/').contains(u".."_s);
}

} // namespace

ExportManifest::ExportManifest() = default;
ExportManifest::~ExportManifest() = default;
ExportManifest::ExportManifest(ExportManifest &&) noexcept = default;
ExportManifest &ExportManifest::operator=(ExportManifest &&) noexcept = default;

ExportManifest ExportManifest::load(const QString &dir, bool repair)
{
    ExportManifest manifest;
    manifest.m_dir = dir;
    QFile file(dir + u'/' + fileName);
    if (file.open(QIODevice::ReadOnly)) {
        manifest.m_existed = true;
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(u"entries"_s).toArray();
        for (const auto &value : entries) {
            Entry entry = fromJson(value.toObject());
            if (isInside(entry.path) && !entry.format.isEmpty())
                manifest.m_entries.append(entry);
        }
    }
    QFile journal(dir + u'/' + journalName);
    if (journal.open(QIODevice::ReadOnly)) {
        manifest.m_existed = true;
        manifest.replay(journal.readAll(), repair);
    }
    // A file removed by a run that was killed, or by hand, is no longer the manifest's.
    manifest.m_entries.removeIf([&](const Entry &entry) { return !isRegularFile(dir + u'/' + entry.path); });
    // What the journal told is made the manifest's before the next run notes anything: an old line replayed
    // again after a later kill could otherwise move an entry that has since been reused.
    if (repair && journal.isOpen()) {
        journal.close();
        manifest.save();
    }
    return manifest;
}

void ExportManifest::replay(const QByteArray &journal, bool repair)
{
    QSet<QString> adopt; // formats whose listed files the unfinished run may have rewritten in place
    QSet<QString> pageSets;
    QSet<QString> leftAlone;
    QSet<QString> touched; // every path the run wrote or meant to
    const auto add = [&](const QString &path, const QString &playlist, const QString &format, int page) {
        touched.insert(path);
        if (!isRegularFile(m_dir + u'/' + path))
            return false;
        Entry *entry = find(path);
        if (!entry)
            entry = &m_entries.emplace_back();
        *entry = { path, playlist, format, page, {}, -1, -1, 0 };
        return true;
    };
    for (const QByteArray &line : journal.split('\n')) {
        // A line cut short by the kill does not parse, and the change it announced was never made.
        const QJsonObject op = QJsonDocument::fromJson(line).object();
        const QString kind = op.value(u"op"_s).toString();
        const QString path = op.value(u"path"_s).toString();
        if (kind == u"begin"_s) {
            for (const auto &format : op.value(u"formats"_s).toArray())
                adopt.insert(format.toString());
            for (const auto &format : op.value(u"pageSets"_s).toArray())
                pageSets.insert(format.toString());
        } else if (kind == u"write"_s && isInside(path)) {
            const QString playlist = op.value(u"playlist"_s).toString();
            const QString format = op.value(u"format"_s).toString();
            if (!op.value(u"pages"_s).toBool()) {
                add(path, playlist, format, 1);
                continue;
            }
            // The pages of a set are written in order: the first one missing ends what the run wrote.
            const QStringList pages = HTML::pagePaths(path, HTML::maxPageFiles);
            for (int k = 0; k < pages.size() && add(pages[k], playlist, format, k + 1); ++k) { }
        } else if (kind == u"move"_s && isInside(path)) {
            const QString to = op.value(u"to"_s).toString();
            Entry *entry = find(path);
            if (entry && isInside(to) && !isRegularFile(m_dir + u'/' + path) && isRegularFile(m_dir + u'/' + to))
                entry->path = to;
        } else if (kind == u"leave"_s) {
            leftAlone.insert(path);
        }
    }
    // A page set rewritten in place may have grown: its further pages follow the first one without a gap.
    const QList<Entry> listed = m_entries;
    for (const Entry &entry : listed) {
        if (entry.page != 1 || !adopt.contains(entry.format) || !pageSets.contains(entry.format))
            continue;
        const QStringList pages = HTML::pagePaths(entry.path, HTML::maxPageFiles);
        for (int k = 1; k < pages.size() && (find(pages[k]) || add(pages[k], entry.playlist, entry.format, k + 1));
             ++k) { }
    }
    for (Entry &entry : m_entries) {
        if (entry.sha256.isEmpty() || (adopt.contains(entry.format) && !leftAlone.contains(entry.path)))
            describe(entry);
        touched.insert(entry.path);
    }
    if (!repair)
        return;
    // A file being written when the run was killed is still under its temporary name (".XXXXXX" after it).
    QHash<QString, QSet<QString>> namesIn;
    for (const QString &path : std::as_const(touched)) {
        const qsizetype slash = path.lastIndexOf(u'/');
        namesIn[slash < 0 ? QString() : path.left(slash)].insert(path.mid(slash + 1));
    }
    for (auto it = namesIn.cbegin(); it != namesIn.cend(); ++it) {
        const QDir folder(it.key().isEmpty() ? m_dir : m_dir + u'/' + it.key());
        for (const QString &name : folder.entryList({ u"*.??????"_s }, QDir::Files | QDir::Hidden | QDir::System)) {
            if (it.value().contains(name.chopped(7)))
                QFile::remove(folder.filePath(name));
        }
    }
}

ExportManifest::Entry *ExportManifest::find(const QString &path)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.path == path; });
    return it == m_entries.end() ? nullptr : &*it;
}

bool ExportManifest::unchanged(Entry &entry) const
{
    qint64 size = 0;
    qint64 mtime = 0;
    quint64 inode = 0;
    const QString full = m_dir + u'/' + entry.path;
    if (!statFile(full, size, mtime, inode))
        return false;
    if (size == entry.size && mtime == entry.mtimeNs && inode == entry.inode)
        return true;
    if (hashOf(full) != entry.sha256)
        return false;
    // Touched, or copied back, with the same bytes: remember it as it is now.
    entry.size = size;
    entry.mtimeNs = mtime;
    entry.inode = inode;
    return true;
}

bool ExportManifest::describe(Entry &entry) const
{
    const QString full = m_dir + u'/' + entry.path;
    if (!statFile(full, entry.size, entry.mtimeNs, entry.inode))
        return false;
    entry.sha256 = hashOf(full);
    return !entry.sha256.isEmpty();
}

QByteArray ExportManifest::hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool ExportManifest::note(const QByteArray &line)
{
    if (!m_journal) {
        m_journal = std::make_unique<QFile>(m_dir + u'/' + journalName);
        if (!m_journal->open(QIODevice::WriteOnly | QIODevice::Append)) {
            m_journal.reset();
            return false;
        }
    }
    const QByteArray whole = line + '\n';
    return m_journal->write(whole) == whole.size() && m_journal->flush() && ::fdatasync(m_journal->handle()) == 0;
}

bool ExportManifest::noteBegin(const QStringList &formats, const QStringList &pageSets)
{
    return note(
        QJsonDocument(QJsonObject { { u"op"_s, u"begin"_s }, { u"formats"_s, QJsonArray::fromStringList(formats) },
                          { u"pageSets"_s, QJsonArray::fromStringList(pageSets) } })
            .toJson(QJsonDocument::Compact));
}

bool ExportManifest::noteWrite(const QString &path, const QString &playlist, const QString &format, bool pageSet)
{
    return note(QJsonDocument(QJsonObject { { u"op"_s, u"write"_s }, { u"path"_s, path }, { u"playlist"_s, playlist },
                                  { u"format"_s, format }, { u"pages"_s, pageSet } })
                    .toJson(QJsonDocument::Compact));
}

bool ExportManifest::noteMove(const QString &from, const QString &to)
{
    return note(QJsonDocument(QJsonObject { { u"op"_s, u"move"_s }, { u"path"_s, from }, { u"to"_s, to } })
                    .toJson(QJsonDocument::Compact));
}

bool ExportManifest::noteLeftAlone(const QString &path)
{
    return note(
        QJsonDocument(QJsonObject { { u"op"_s, u"leave"_s }, { u"path"_s, path } }).toJson(QJsonDocument::Compact));
}

QByteArray ExportManifest::serialized() const
{
    QList<Entry> sorted = m_entries;
    std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    QJsonArray entries;
    for (const Entry &entry : sorted)
        entries.append(toJson(entry));
    return QJsonDocument(QJsonObject { { u"version"_s, 1 }, { u"entries"_s, entries } })
        .toJson(QJsonDocument::Indented);
}

bool ExportManifest::save()
{
    // Kept byte for byte when nothing changed: the write leaves an identical file alone.
    if (!FileManager::writeToFileAtomically(serialized(), m_dir + u'/' + fileName))
        return false;
    if (m_journal) {
        m_journal->close();
        m_journal.reset();
    }
    QFile::remove(m_dir + u'/' + journalName);
    return true;
}
