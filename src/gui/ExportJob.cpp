#include "ExportJob.h"

#include "core/flow/ExportFlow.h"

ExportJob::ExportJob(
    std::shared_ptr<const XMLAccessor> library, qsizetype playlistIndex, int tab, ExportSettings settings, QString path)
    : m_library(std::move(library))
    , m_playlistIndex(playlistIndex)
    , m_tab(tab)
    , m_settings(std::move(settings))
    , m_path(std::move(path))
{
}

std::optional<ExportResult> ExportJob::operator()() const
{
    return ExportFlow::writeExport(*m_library, m_playlistIndex, m_tab, m_settings, m_path);
}
