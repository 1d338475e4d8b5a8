#pragma once

#include "core/export/ExportResult.h"
#include "core/flow/ExportSettings.h"

#include <QString>
#include <memory>
#include <optional>

class XMLAccessor;

// An export as the window's worker writes it: everything it reads is taken on the window's thread when it is
// asked for (the settings as one value), so that the window may go on changing its own settings and choices
// meanwhile. It asks the user nothing: what went wrong comes back in its result.
class ExportJob
{
public:
    ExportJob(std::shared_ptr<const XMLAccessor> library, qsizetype playlistIndex, int tab, ExportSettings settings,
        QString path);

    // On the worker's thread: builds the playlist and writes it. Nothing when the library has no playlist at
    // that index any more.
    std::optional<ExportResult> operator()() const;

private:
    std::shared_ptr<const XMLAccessor> m_library;
    qsizetype m_playlistIndex = 0;
    int m_tab = 0;
    ExportSettings m_settings;
    QString m_path;
};
