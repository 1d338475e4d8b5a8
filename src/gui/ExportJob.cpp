#include "ExportJob.h"

#include "core/flow/ExportFlow.h"
#include "core/platform/QueuedInteraction.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/ScopedCoreGlobals.h"

ExportJob::ExportJob() = default;
ExportJob::ExportJob(ExportJob &&) noexcept = default;
ExportJob &ExportJob::operator=(ExportJob &&) noexcept = default;
ExportJob::~ExportJob() = default;

ExportJob ExportJob::make(std::shared_ptr<const XMLAccessor> library, qsizetype playlistIndex, int tab, bool albumBased,
    const QString &path, const ExportChoices &choices, QObject *callContext)
{
    ExportJob job;
    job.m_library = std::move(library);
    job.m_playlistIndex = playlistIndex;
    job.m_tab = tab;
    job.m_albumBased = albumBased;
    job.m_path = path;
    job.m_store = UserDefaults::standardUserDefaults().snapshot();
    job.m_choices = choices;
    // An alert the export raises is the window's own, answered as usual.
    job.m_interaction = std::make_unique<QueuedInteraction>(UserInteraction::current(), callContext);
    return job;
}

std::optional<ExportFormat::Outcome> ExportJob::operator()()
{
    const ScopedThreadGlobals globals(*m_store, *m_interaction, &m_choices);
    return ExportFlow::writeExport(*m_library, m_playlistIndex, m_tab, m_albumBased, m_path);
}
