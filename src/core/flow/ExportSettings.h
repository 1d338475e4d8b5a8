#pragma once

#include "FindingLog.h"
#include "core/export/DelimitedTextOptions.h"
#include "core/export/ExportFields.h"
#include "core/export/PlayerPlaylist.h"
#include "core/export/SongFinder.h"
#include "core/html/HTMLOptions.h"
#include "core/settings/SettingsValues.h"
#include "core/text/Words.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ExportChoices;

// Everything an export depends on, as one value: the field and sort lists, the options of each format and the
// words its texts are in. A front end builds it once, at the edge (the window from its store and its
// choices, the command-line exporter from its settings file and options), and hands it down by const
// reference; nothing below reads a setting on its own.
struct ExportSettings
{
    ExportFields fields;
    DelimitedTextOptions delimitedText;
    HTMLOptions html;
    PlayerPlaylistOptions playerPlaylist;
    // The file type the player playlist is written as, without the ".": "m3u8" or "m3u".
    QString playerPlaylistExtension = QStringLiteral("m3u8");
    Words words;
    // Finds the songs' files under the music folders the user named; null when none is named, and every path is
    // then the library's location under the mapping rules.
    std::shared_ptr<const SongFinder> songFinder;
    // The folders the songs' files are looked for in (the stored MusicFolders); the front end makes the finder
    // from them (MusicFolders::prepareFinder), since indexing them is slow.
    QStringList musicFolders;
    // Gathers how each player playlist's songs were found, when the front end writes a report of it; null
    // otherwise.
    std::shared_ptr<FindingLog> findingLog;
    // The library's persistent ID of the playlist being written, for that report: set by whoever writes a
    // playlist of the library (none for a playlist the library does not give one).
    std::optional<QString> persistentId;

    // The settings `values` hold, with the field and sort lists of `choices`, in `words`. Colour settings that
    // are no colour read as their defaults.
    static ExportSettings read(const SettingsValues &values, const ExportChoices &choices, const Words &words);
    // The same with the field and sort lists `values` store.
    static ExportSettings read(const SettingsValues &values, const Words &words);
};
