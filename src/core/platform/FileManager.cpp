#include "FileManager.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <unistd.h>
#include <utility>

namespace FileManager {

namespace {
SyncFunction s_sync = ::fdatasync;
}

bool fileExistsAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // QFileInfo::exists follows symbolic links: a dangling link is not there.
    return QFileInfo::exists(path);
}

bool isWritableFileAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool isSymbolicLinkAtPath(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isSymLink();
}

bool writeToFileAtomically(const QByteArray &bytes, const QString &path)
{
    AtomicFile file(path, bytes.size());
    return file.write(bytes) && file.commit();
}

AtomicFile::AtomicFile(const QString &path, qint64 finalSize)
    : m_path(path)
{
    if (path.isEmpty())
        return;
    // QSaveFile writes through a symbolic link, which is what a user who chose a link wants; but through a
    // dangling one it would create a file wherever the link points.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return;
    if (info.isFile() && (finalSize < 0 || info.size() == finalSize)) {
        m_old = std::make_unique<QFile>(path);
        if (m_old->open(QIODevice::ReadOnly)) {
            m_ok = true;
            return;
        }
        m_old.reset();
    }
    m_ok = startWriting();
}

AtomicFile::~AtomicFile()
{
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

bool AtomicFile::startWriting()
{
    m_file = std::make_unique<QSaveFile>(m_path);
    // Never fall back to writing the target in place: a failed write must leave it as it was.
    m_file->setDirectWriteFallback(false);
    if (!m_file->open(QIODevice::WriteOnly))
        return false;
    // What the pieces repeated is taken from the target itself: only the bytes compared are held, never all.
    if (m_old && m_same > 0) {
        if (!m_old->seek(0))
            return false;
        constexpr qint64 chunk = 1 << 16;
        for (qint64 left = m_same; left > 0;) {
            const QByteArray piece = m_old->read(std::min(left, chunk));
            if (piece.isEmpty() || m_file->write(piece) != piece.size())
                return false;
            left -= piece.size();
        }
    }
    m_old.reset();
    return true;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (!m_ok || bytes.isEmpty())
        return m_ok;
    if (m_old) {
        if (m_same + bytes.size() <= m_old->size() && m_old->read(bytes.size()) == bytes) {
            m_same += bytes.size();
            return true;
        }
        m_ok = startWriting();
        if (!m_ok)
            return false;
    }
    m_ok = m_file->write(bytes.data(), bytes.size()) == bytes.size();
    return m_ok;
}

bool AtomicFile::commit()
{
    if (!m_ok)
        return false;
    m_ok = false;
    if (m_old) {
        if (m_same == m_old->size()) {
            m_old.reset();
            return true; // identical: the file stays as it is
        }
        if (!startWriting())
            return false;
    }
    // QSaveFile::commit() syncs the temporary file but ignores the answer (Qt 6.4), while a disk or a network
    // share may report a lost write only there; synced here, such a failure leaves the target as it was.
    if (!m_file->flush() || s_sync(m_file->handle()) != 0) {
        m_file->cancelWriting();
        return false;
    }
    return m_file->commit();
}

SyncFunction setSyncFunction(SyncFunction sync)
{
    return std::exchange(s_sync, sync ? sync : ::fdatasync);
}

} // namespace FileManager
