#pragma once

#include "core/export/ExportResult.h"
#include "core/flow/ExportSettings.h"

#include <QString>
#include <functional>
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

    // Hears, on the worker's thread, how far indexing the music folders is: files read of files to read.
    using Progress = std::function<void(qsizetype done, qsizetype total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // On the worker's thread: builds the playlist and writes it, a player playlist after indexing the music
    // folders the settings name (and with no finder when the index cannot be used). Nothing when the library
    // has no playlist at that index any more.
    std::optional<ExportResult> operator()() const;

private:
    std::shared_ptr<const XMLAccessor> m_library;
    qsizetype m_playlistIndex = 0;
    int m_tab = 0;
    ExportSettings m_settings;
    QString m_path;
    Progress m_progress;
};
