#include "LibraryWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <sys/stat.h>

LibraryWatcher::Stamp LibraryWatcher::stampOf(const QString &path)
{
    Stamp stamp;
    struct stat st = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

LibraryWatcher::LibraryWatcher(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { settled(); });
}

LibraryWatcher::~LibraryWatcher() = default;

void LibraryWatcher::setFile(const QString &path)
{
    m_timer->stop();
    // A new watcher rather than removing paths: events already queued for the old file die with it.
    delete m_watcher;
    m_watcher = nullptr;
    m_watchedInode = 0;
    m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_last = stampOf(m_path);
    if (m_path.isEmpty())
        return;
    m_watcher = new QFileSystemWatcher(this);
    QObject::connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { fileEvent(); });
    QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { folderEvent(); });
    m_watcher->addPath(QFileInfo(m_path).absolutePath());
    watch();
}

QString LibraryWatcher::file() const
{
    return m_path;
}

void LibraryWatcher::setSettleTime(std::chrono::milliseconds time)
{
    m_settle = time;
}

std::chrono::milliseconds LibraryWatcher::settleTime() const
{
    return m_settle;
}

void LibraryWatcher::setOnChanged(std::function<void()> onChanged)
{
    m_onChanged = std::move(onChanged);
}

// The watch on the file follows its inode, not its name: once another file took the name, the watch is moved
// to it, or changes written into the new file would go unseen.
void LibraryWatcher::watch()
{
    const Stamp now = stampOf(m_path);
    const bool watched = m_watcher->files().contains(m_path);
    if (watched && (!now.exists || now.inode != m_watchedInode)) {
        m_watcher->removePath(m_path);
        m_watchedInode = 0;
    }
    if (now.exists && (!m_watcher->files().contains(m_path)) && m_watcher->addPath(m_path))
        m_watchedInode = now.inode;
    // A folder removed and made again (a restore, a sync of the whole folder) is watched again as well.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
}

void LibraryWatcher::fileEvent()
{
    watch();
    m_last = stampOf(m_path);
    m_timer->start(m_settle);
}

// The folder changes for every file made, renamed or removed in it (the Music app keeps more than the library
// there): only a change of the library file itself counts.
void LibraryWatcher::folderEvent()
{
    watch();
    const Stamp now = stampOf(m_path);
    if (now == m_last)
        return;
    m_last = now;
    m_timer->start(m_settle);
}

void LibraryWatcher::settled()
{
    if (!stampOf(m_path).exists || !m_onChanged)
        return;
    m_onChanged();
}
