/*
 * The table of export formats and the lookups over it. Each row joins a format's id, command-line
 * name, extension, tab, field-list rule and the function that saves it; the save functions turn
 * ExportSettings into the arguments each exporter takes. Every lookup scans the rows in table
 * order and answers the first match, or null. The "csv" row is a short form of the delimited text:
 * it shares that row's id, tab and save function, and adds a preset of the delimiter setting.
 */
#include "ExportFormat.h"

#include "ExportFlow.h"
#include "ExportSettings.h"
#include "core/export/DelimitedText.h"
#include "core/export/DelimitedTextItems.h"
#include "core/export/M3U.h"
#include "core/export/MusicPaths.h"
#include "core/export/QTSS.h"
#include "core/html/HTML.h"
#include "core/settings/Preferences.h"

#include <QLocale>
#include <array>

using namespace Qt::StringLiterals;

namespace {

using Id = ExportFormat::Id;
using FieldLists = ExportFormat::FieldLists;

// The report is filled whether or not the write succeeds. It goes to the finding log under the
// playlist's persistent ID when a log is set, and it gives the result both summaries; leftOutSongs
// is set when fewer songs were written than the playlist holds.
ExportResult savePlayerPlaylist(const QString &path, const Playlist &playlist, const ExportSettings &settings)
{
    PlayerPlaylistReport report;
    const bool written = PlayerPlaylist::savePlayerPlaylistTo(
        path, playlist, settings.playerPlaylist, &report, settings.songFinder.get());
    if (settings.findingLog)
        settings.findingLog->add(report, settings.persistentId);
    ExportResult result = written ? ExportResult::wrote(path) : ExportResult::writeFailed(settings.words);
    result.summary = report.summary();
    result.shownSummary = report.summary(settings.words, QLocale());
    result.leftOutSongs = report.written < report.songs;
    return result;
}

ExportResult saveDelimitedText(const QString &path, const Playlist &playlist, const ExportSettings &settings)
{
    return DelimitedText::saveDTTo(path, playlist, settings.delimitedText, settings.fields, settings.words);
}

// Row order is the order of all() and of commandLineNames(). The csv row fixes the delimiter
// preference to the CSV index for the run, and its empty extension setting makes no difference,
// because fileExtension() takes the delimited text's extension from the delimiter.
const std::array<ExportFormat, 6> formats { {
    { Id::DelimitedText, "txt"_L1, "txt"_L1, {}, ExportFlow::DelimitedTextTab, FieldLists::Always, false,
        "Delimited text"_L1, &saveDelimitedText },
    { Id::DelimitedText, "csv"_L1, "csv"_L1, {}, ExportFlow::DelimitedTextTab, FieldLists::Always, false,
        "Comma-separated values"_L1, &saveDelimitedText, Preferences::prDTDelimiter, DelimitedTextItems::csvIndex },
    { Id::M3U, "m3u"_L1, "m3u"_L1, {}, ExportFlow::M3UTab, FieldLists::None, false, "M3U playlists"_L1,
        [](const QString &path, const Playlist &playlist, const ExportSettings &settings) {
            return M3U::saveM3UTo(
                path, playlist, MusicPaths(settings.playerPlaylist, settings.songFinder.get()), settings.words);
        } },
    { Id::QTSS, "playlist"_L1, "playlist"_L1, {}, ExportFlow::QTSSTab, FieldLists::None, false, "QTSS playlists"_L1,
        [](const QString &path, const Playlist &playlist, const ExportSettings &settings) {
            return QTSS::saveQTSSTo(
                path, playlist, MusicPaths(settings.playerPlaylist, settings.songFinder.get()), settings.words);
        } },
    { Id::HTML, "html"_L1, "html"_L1, {}, ExportFlow::HTMLTab, FieldLists::SongBasedOnly, true, "HTML pages"_L1,
        [](const QString &path, const Playlist &playlist, const ExportSettings &settings) {
            // Without a song finder and without path mappings, the stored HTML options are used as
            // they are. Otherwise a copy gets music paths that are built from the same settings as
            // the M3U and QTSS rows.
            if (!settings.songFinder && settings.playerPlaylist.mappings.isEmpty())
                return HTML::saveHTMLTo(path, playlist, settings.html, settings.fields, settings.words);
            // The links point at the files where they are now.
            HTMLOptions html = settings.html;
            html.musicPaths = std::make_shared<const MusicPaths>(settings.playerPlaylist, settings.songFinder.get());
            return HTML::saveHTMLTo(path, playlist, html, settings.fields, settings.words);
        } },
    { Id::PlayerPlaylist, "m3u8"_L1, "m3u8"_L1, Preferences::prPPExtension, ExportFlow::PlayerPlaylistTab,
        FieldLists::None, false, "Player playlists"_L1, &savePlayerPlaylist },
} };

template<typename Matches> const ExportFormat *find(Matches matches)
{
    for (const ExportFormat &format : formats) {
        if (matches(format))
            return &format;
    }
    return nullptr;
}

} // namespace

QString ExportFormat::fileExtension(const ExportSettings &settings) const
{
    // Both delimited-text rows take the delimiter's extension, so the "txt" row written with the
    // comma delimiter answers "csv".
    if (id == Id::DelimitedText)
        return DelimitedTextItems::delimiterFor(settings.delimitedText.delimiter).extension;
    if (extensionSetting.isEmpty())
        return extension;
    return settings.playerPlaylistExtension;
}

std::span<const ExportFormat> ExportFormat::all()
{
    return formats;
}

const ExportFormat *ExportFormat::forCommandLineName(QStringView name)
{
    return find([name](const ExportFormat &format) { return name == format.commandLineName; });
}

const ExportFormat *ExportFormat::forTab(int tab)
{
    // Rows with a preset key are skipped, so the delimited text tab finds the "txt" row and never
    // the "csv" row.
    return find([tab](const ExportFormat &format) { return tab == format.tab && format.presetKey.isEmpty(); });
}

const ExportFormat *ExportFormat::forExtension(QStringView extension)
{
    // This matches the fixed extension of each row, not one that a setting names; "m3u" finds the
    // M3U row.
    return find([extension](const ExportFormat &format) { return extension == format.extension; });
}

QString ExportFormat::commandLineNames()
{
    QString names;
    // The names are joined by ", ", and " or " goes before the last one; with the six rows this
    // gives "txt, csv, m3u, playlist, html or m3u8".
    for (size_t i = 0; i < formats.size(); ++i) {
        if (i > 0)
            names += i + 1 == formats.size() ? u" or "_s : u", "_s;
        names += formats[i].commandLineName;
    }
    return names;
}
