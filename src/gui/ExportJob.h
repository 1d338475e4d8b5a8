#pragma once

#include "core/flow/ExportFormat.h"
#include "core/settings/ExportChoices.h"

#include <QString>
#include <memory>
#include <optional>

class QObject;
class QueuedInteraction;
class UserDefaults;
class XMLAccessor;

// An export as the window's worker writes it: everything it reads is taken on the window's thread when it is
// asked for, so that the window may go on changing its own settings and choices meanwhile.
class ExportJob
{
public:
    // The one place where an export's inputs are gathered: the standard store as it is now (a snapshot), a
    // copy of `choices`, and the user interaction, whose calls are answered on the thread of `callContext`
    // while the worker waits for them.
    static ExportJob make(std::shared_ptr<const XMLAccessor> library, qsizetype playlistIndex, int tab, bool albumBased,
        const QString &path, const ExportChoices &choices, QObject *callContext);

    ExportJob(ExportJob &&) noexcept;
    ExportJob &operator=(ExportJob &&) noexcept;
    ~ExportJob();

    // On the worker's thread: builds the playlist and writes it with what was gathered.
    std::optional<ExportFormat::Outcome> operator()();

private:
    ExportJob();

    std::shared_ptr<const XMLAccessor> m_library;
    qsizetype m_playlistIndex = 0;
    int m_tab = 0;
    bool m_albumBased = false;
    QString m_path;
    std::unique_ptr<UserDefaults> m_store;
    ExportChoices m_choices;
    std::unique_ptr<QueuedInteraction> m_interaction;
};
