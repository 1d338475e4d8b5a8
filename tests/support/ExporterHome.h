#pragma once

#include <QProcessEnvironment>
#include <QString>

// Puts a run of the exporter under `home`: its settings in home/config and its music index in home/cache, so
// that nothing of the user running the tests is read or written.
inline void setExporterHome(QProcessEnvironment &environment, const QString &home)
{
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
}
