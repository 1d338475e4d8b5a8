#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QFileSystemWatcher;
class QTimer;

// Tells when a library file changed on disk and has been left alone for a moment. The Music app and rsync
// replace the file by renaming a new one over it, which ends a watch on the file itself: the folder is watched
// too, and the file watched again under its name. A burst of changes gives one call.
class LibraryWatcher : public QObject
{
public:
    explicit LibraryWatcher(QObject *parent = nullptr);
    ~LibraryWatcher() override;

    // Starts watching `path` (empty: nothing); no call for what happened before. The file's folder must exist;
    // the file need not yet.
    void setFile(const QString &path);
    QString file() const;
    // How long the file must stay still before the call (by default a second); every further change starts
    // the wait again.
    void setSettleTime(std::chrono::milliseconds time);
    std::chrono::milliseconds settleTime() const;

    // Called on the watcher's thread (whose event loop must run) once per settled change. While the file is
    // missing there is no call: a file deleted and written again counts as one change once it is back.
    void setOnChanged(std::function<void()> onChanged);

private:
    // The identity and state of a file as the watcher compares them: a file renamed over it has another
    // inode even when its size and time are the same.
    struct Stamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    static Stamp stampOf(const QString &path);
    void watch();
    void fileEvent();
    void folderEvent();
    void settled();

    QString m_path;
    std::chrono::milliseconds m_settle { 1000 };
    std::function<void()> m_onChanged;
    QFileSystemWatcher *m_watcher = nullptr; // a child; none without a file
    QTimer *m_timer; // a child
    Stamp m_last; // the file as last seen
    quint64 m_watchedInode = 0; // the file the watch on it follows; 0: none
};
