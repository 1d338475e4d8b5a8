/*
 * Copies the music of the chosen playlists into a device folder through DeviceCopy and reports on
 * stderr. chosenPlaylists turns the options into playlists: by name and persistent ID for a
 * Playlist command, or else every playlist that is neither built in nor a folder. run builds the
 * copy options and attaches a throttled progress callback only when stderr is a terminal. It then
 * runs the copy, prints the notes, any error and the summary, and maps the result's ok to the exit
 * status.
 */
#include "CopyCommand.h"

#include "ExportCommand.h"
#include "core/flow/DeviceCopy.h"
#include "core/flow/ExportSettings.h"
#include "core/library/XMLAccessor.h"

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace CopyCommand {

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "setlistry-export: %s\n", text.toUtf8().constData());
}

// The chosen playlists in library order; nothing, with the reason printed, when the one named is not there.
std::optional<QList<Playlist>> chosenPlaylists(const XMLAccessor &library, const ExportOptions &options)
{
    // Names come first, then IDs, each in the order given; the first one not found stops the whole
    // choice.
    if (options.command == ExportOptions::Command::Playlist) {
        QList<Playlist> playlists;
        for (const QString &name : options.copyNames) {
            std::optional<Playlist> playlist = library.getPlaylist(name);
            if (!playlist) {
                printError(u"no playlist named \""_s + name + u"\""_s);
                return std::nullopt;
            }
            playlists.append(*playlist);
        }
        for (const QString &id : options.copyIds) {
            std::optional<Playlist> playlist = library.getPlaylistByPersistentId(id);
            if (!playlist) {
                printError(u"no playlist with the persistent ID \""_s + id + u"\""_s);
                return std::nullopt;
            }
            playlists.append(*playlist);
        }
        return playlists;
    }
    // The library's own lists would copy the whole library, and a folder's songs are its playlists' songs.
    QList<Playlist> playlists;
    const QList<XMLAccessor::PlaylistSummary> summaries = library.getPlaylistSummaries();
    // Index i of the summaries is handed to getPlaylistAt, so both must count playlists the same
    // way; an index that yields no playlist is skipped.
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        if (summaries[i].builtIn || summaries[i].folder)
            continue;
        if (std::optional<Playlist> playlist = library.getPlaylistAt(i))
            playlists.append(*playlist);
    }
    return playlists;
}

QString rate(const DeviceCopy::Progress &progress)
{
    const double seconds = double(progress.elapsedMs) / 1000.0;
    // Megabytes of 1,000,000 bytes; 50,000,000 bytes after 2000 ms gives "25.0 MB/s", and before
    // any time has passed "-".
    return seconds > 0 ? QString::number(double(progress.bytes) / 1e6 / seconds, 'f', 1) + u" MB/s"_s : u"-"_s;
}

} // namespace

int run(const XMLAccessor &library, const ExportOptions &options, const ExportSettings &settings)
{
    const std::optional<QList<Playlist>> playlists = chosenPlaylists(library, options);
    if (!playlists)
        return ExportCommand::Failure;

    DeviceCopy::Options copy = DeviceCopy::optionsFor(library, settings, *options.copyTo, options.keepLayout);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    bool shown = false;
    // Starting at -1000 lets the first report through at once: at elapsedMs 0 the gap is 1000,
    // which is not under 200.
    qint64 lastShownMs = -1000;
    if (terminal) {
        copy.progress = [&](const DeviceCopy::Progress &progress) {
            // The final report passes the 200 ms throttle, so the line ends on the full counts;
            // with no files nothing is shown at all.
            const bool last = progress.files == progress.totalFiles && progress.bytes == progress.totalBytes;
            if (progress.totalFiles == 0 || (!last && progress.elapsedMs - lastShownMs < 200))
                return;
            lastShownMs = progress.elapsedMs;
            shown = true;
            // The \r rewrites the same terminal line, and the trailing spaces cover what a longer
            // earlier line left.
            std::fprintf(stderr, "\rsetlistry-export: copying: %lld of %lld files, %s of %s, %s   ",
                static_cast<long long>(progress.files), static_cast<long long>(progress.totalFiles),
                QString::number(double(progress.bytes) / 1e6, 'f', 1).toUtf8().constData(),
                (QString::number(double(progress.totalBytes) / 1e6, 'f', 1) + u" MB"_s).toUtf8().constData(),
                rate(progress).toUtf8().constData());
            std::fflush(stderr);
        };
    }
    const DeviceCopy::Result result = DeviceCopy(copy).run(*playlists);
    // The newline is written only after a progress line, so the notes below start on a line of
    // their own.
    if (shown)
        std::fputc('\n', stderr);
    for (const QString &note : result.notes)
        printError(note);
    if (!result.ok)
        printError(result.error);
    // The summary is printed whether or not the copy succeeded.
    printError(result.summary());
    return result.ok ? ExportCommand::Success : ExportCommand::Failure;
}

} // namespace CopyCommand
