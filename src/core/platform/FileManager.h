#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class QFile;
class QSaveFile;

// File checks and writes.
namespace FileManager {

// Whether a file or folder exists at `path`, symbolic links followed (a dangling link does not exist).
bool fileExistsAtPath(const QString &path);
// Whether the current user may write the file or folder at `path` (false when nothing is there).
bool isWritableFileAtPath(const QString &path);
// Whether `path` is a symbolic link, dangling or not.
bool isSymbolicLinkAtPath(const QString &path);
// Writes `bytes` to `path` through a temporary file in the same folder that replaces the target only when
// complete and synced to the disk; on failure (a failed sync included) the target is left as it was. Answers
// whether it succeeded. A symbolic link at `path` is written through; a dangling one is refused. A file that
// already holds exactly `bytes` is left alone (same inode, same modification time): a server watching the
// folder sees no change where there is none.
bool writeToFileAtomically(const QByteArray &bytes, const QString &path);

// The same written in pieces: the target is replaced only by commit(), once every piece was written and the
// file synced. Dropped without commit(), the temporary file goes and the target stays as it was. Pieces that
// repeat the target's bytes are only compared; the temporary file is made at the first byte that differs, so
// a target that comes out identical is never touched.
class AtomicFile
{
public:
    // `finalSize`, when known, is the size the whole file will have: a target of another size is not compared.
    explicit AtomicFile(const QString &path, qint64 finalSize = -1);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // False once any write failed (or the file could not be made); later writes then write nothing.
    bool write(QByteArrayView bytes);
    bool commit();

private:
    bool startWriting();

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    // The file already at the path while the pieces still repeat it; closed once they differ.
    std::unique_ptr<QFile> m_old;
    qint64 m_same = 0; // bytes of the target the pieces have repeated so far
    bool m_ok = false;
};

// The call writeToFileAtomically() and AtomicFile sync a written file with: fdatasync, unless a test puts in one that
// fails or counts. nullptr puts fdatasync back. Answers the one it replaces.
using SyncFunction = int (*)(int fileDescriptor);
SyncFunction setSyncFunction(SyncFunction sync);

} // namespace FileManager
