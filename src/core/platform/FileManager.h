#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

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
// whether it succeeded. A symbolic link at `path` is written through; a dangling one is refused.
bool writeToFileAtomically(const QByteArray &bytes, const QString &path);

// The same written in pieces: the target is replaced only by commit(), once every piece was written and the
// file synced. Dropped without commit(), the temporary file goes and the target stays as it was.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // False once any write failed (or the file could not be made); later writes then write nothing.
    bool write(QByteArrayView bytes);
    bool commit();

private:
    std::unique_ptr<QSaveFile> m_file;
    bool m_ok = false;
};

// The call writeToFileAtomically() and AtomicFile sync a written file with: fdatasync, unless a test puts in one that
// fails or counts. nullptr puts fdatasync back. Answers the one it replaces.
using SyncFunction = int (*)(int fileDescriptor);
SyncFunction setSyncFunction(SyncFunction sync);

} // namespace FileManager
