#include "LibraryWatcher.h"

// Placeholder until the watcher lands: it watches nothing yet.
LibraryWatcher::LibraryWatcher(QObject *parent)
    : QObject(parent)
{
}

LibraryWatcher::~LibraryWatcher() = default;

void LibraryWatcher::setFile(const QString &path)
{
    m_path = path;
}

QString LibraryWatcher::file() const
{
    return m_path;
}

void LibraryWatcher::setSettleTime(std::chrono::milliseconds time)
{
    m_settle = time;
}

void LibraryWatcher::setOnChanged(std::function<void()> onChanged)
{
    m_onChanged = std::move(onChanged);
}
