#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <optional>
#include <utility>

struct ExportFormat;

// One command line of the exporter, checked as far as the arguments alone can be.
struct ExportOptions
{
    enum class Command { List, Playlist, All };

    Command command = Command::List;
    const ExportFormat *format = nullptr; // set unless the command is List
    // Every format --format names, `format` first; more than one only with All, written side by side.
    QList<const ExportFormat *> formats;
    QString playlistName; // Playlist only, unless playlistId is set
    std::optional<QString> playlistId; // Playlist: the persistent ID given instead of a name
    bool json = false; // List: as a JSON array
    QString output; // the file for Playlist, the folder for All
    std::optional<QString> libraryPath; // none: searched for where the application looks
    QString settingsFile; // the user's settings unless --settings named another (which then exists)
    bool flat = false; // All: every playlist straight in the folder, folder playlists as files of their own
    bool dryRun = false; // All: say what would be written, renamed and removed, and change nothing
    bool albumBased = false; // --album-based; the stored setting can turn it on too
    QString reportFile; // --report: where the JSON of how each song was found goes; empty for none
    std::optional<QString> copyTo; // --copy-to: the music and playlists copied into this folder instead
    bool keepLayout = false; // --keep-layout, with copyTo
    // With copyTo, --playlist and --playlist-id may be given more than once: every one named, in that order.
    QStringList copyNames;
    QStringList copyIds;
    QList<std::pair<QString, QVariant>> overrides; // --set in the order given, each value of its key's kind
    // The process ends as soon as the command is done (the program's own run, not a caller that goes on):
    // its files are written and closed, and what it built is left to the system instead of being freed piece
    // by piece, which for a million songs takes a good part of a second.
    bool endProcessWhenDone = false;
    // All: keep running, and export again each time the library file changed and was then left alone for
    // `settle` (none: the watcher's own time).
    bool watch = false;
    std::optional<std::chrono::milliseconds> settle;
};
