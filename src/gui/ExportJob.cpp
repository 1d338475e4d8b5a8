/*
 * Holds its own copy of everything one export reads, except the library, which is shared. It runs
 * the export later through its const call operator. When a finder is needed, the call indexes the
 * music folders first and reports progress through the callback given by setProgress.
 */
#include "ExportJob.h"

#include "core/flow/ExportFlow.h"
#include "core/flow/MusicFolders.h"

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
    // Every format but the delimited text writes the songs' paths, and so looks for their files.
    if (m_tab == ExportFlow::DelimitedTextTab || m_settings.musicFolders.isEmpty() || m_settings.songFinder)
        return ExportFlow::writeExport(*m_library, m_playlistIndex, m_tab, m_settings, m_path);
    // The settings are copied because the operator is const: m_settings never gains the finder, so
    // every call that reaches this point indexes afresh.
    ExportSettings settings = m_settings;
    settings.songFinder
        = MusicFolders::prepareFinder(settings.musicFolders, settings.playerPlaylist, m_progress).finder;
    return ExportFlow::writeExport(*m_library, m_playlistIndex, m_tab, settings, m_path);
}
