#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

// Tells when a library file changed on disk and has been left alone for a moment. The Music app and rsync
// replace the file by renaming a new one over it, which ends a watch on the file itself: the folder is watched
// too, and the file watched again under its name. A burst of changes gives one call.
class LibraryWatcher : public QObject
{
public:
    explicit LibraryWatcher(QObject *parent = nullptr);
    ~LibraryWatcher() override;

    // Starts watching `path` (empty: nothing); no call for what happened before.
    void setFile(const QString &path);
    QString file() const;
    // How long the file must stay still before the call (by default a second).
    void setSettleTime(std::chrono::milliseconds time);

    // Called on the watcher's thread (whose event loop must run) once per settled change.
    void setOnChanged(std::function<void()> onChanged);

private:
    QString m_path;
    std::chrono::milliseconds m_settle { 1000 };
    std::function<void()> m_onChanged;
};
