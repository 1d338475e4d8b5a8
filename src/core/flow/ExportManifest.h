#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

// What the exporter wrote into one output folder: a hidden file listing each file with the playlist and format
// it belongs to and a hash of its bytes, so that a later run may rename, move or remove exactly its own
// unchanged files and nothing else.
//
// A run is made safe against being killed at any moment by a journal beside the manifest: a line synced to the
// disk before each change that the manifest alone could not tell afterwards (a new file, a move). Loading
// after such a run replays the journal, so the manifest never lists a file that is not there and never loses
// one that was written.
class ExportManifest
{
public:
    struct Entry
    {
        QString path; // relative to the output folder, "/" between levels
        QString playlist; // the playlist's persistent ID; empty for the site's index
        QString format; // the format's command-line name
        int page = 1; // of a page set
        QByteArray sha256; // hex
        // The file as it was when hashed: a file whose inode, size and modification time still match is known
        // unchanged without reading it.
        qint64 size = -1;
        qint64 mtimeNs = -1;
        quint64 inode = 0;
    };

    static const QString fileName;
    static const QString journalName;

    // The manifest in `dir`, after replaying the journal of a run that did not finish, without the entries
    // whose file is gone. With `repair`, what such a run left behind is also cleaned up (its temporary files);
    // without it, nothing on disk is changed.
    static ExportManifest load(const QString &dir, bool repair);

    ExportManifest();
    ~ExportManifest();
    ExportManifest(ExportManifest &&) noexcept;
    ExportManifest &operator=(ExportManifest &&) noexcept;

    // Whether the folder had a manifest (or a journal) at all: a folder written before there was one.
    bool existed() const { return m_existed; }
    const QString &dir() const { return m_dir; }
    QList<Entry> &entries() { return m_entries; }
    Entry *find(const QString &path);

    // Whether the file of `entry` still holds the bytes it was listed with.
    bool unchanged(Entry &entry) const;
    // Hashes the file at `path` (relative) into `entry`; false when it cannot be read.
    bool describe(Entry &entry) const;

    // Journal lines; each is on the disk before the answer. False when the journal cannot be written, and
    // then the change must not be made.
    // A run of `formats` begins; those of `pageSets` write page sets. A listed file the run then rewrites in
    // place needs no line of its own: after a kill, the listed files of these formats are taken as they are,
    // with the further pages that follow a listed first page.
    bool noteBegin(const QStringList &formats, const QStringList &pageSets);
    bool noteWrite(const QString &path, const QString &playlist, const QString &format, bool pageSet);
    bool noteMove(const QString &from, const QString &to);
    bool noteLeftAlone(const QString &path);

    // Writes the manifest (only when it changed) and ends the journal. False when the manifest cannot be
    // written; the journal then stays for the next run.
    bool save();

    // The hex SHA-256 of the file at the absolute `path`; empty when it cannot be read.
    static QByteArray hashOf(const QString &path);

private:
    bool note(const QByteArray &line);
    void replay(const QByteArray &journal, bool repair);
    QByteArray serialized() const;

    QString m_dir;
    QList<Entry> m_entries;
    bool m_existed = false;
    std::unique_ptr<QFile> m_journal;
};
