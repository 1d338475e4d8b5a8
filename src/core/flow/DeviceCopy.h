#pragma once

#include "core/export/PlayerPlaylist.h"
#include "core/library/Playlist.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct ExportSettings;
class XMLAccessor;

// Copies the music files of some playlists into a folder on a stick or a phone, and writes each playlist
// beside them as a player playlist whose entries are relative to it, so that the folder plays anywhere.
//
// The folder holds a hidden manifest of what the copier put there. A run copies only what is not there yet (the
// same size, and the same modification time within FAT's two seconds), removes what it put there earlier that
// no chosen playlist needs any more (only while still as it wrote it), and never touches another file. Each file
// is written under a temporary name and renamed when complete, and enters the manifest (rewritten atomically)
// only after its rename, so that a stick pulled out or full leaves no half file under a real name and a manifest
// that is true.
class DeviceCopy
{
public:
    struct Progress
    {
        qsizetype files = 0; // copied so far in this run
        qsizetype totalFiles = 0; // to copy in this run
        qint64 bytes = 0;
        qint64 totalBytes = 0;
        qint64 elapsedMs = 0;
    };

    struct Options
    {
        QString dir; // the device's folder; made when missing
        // The source's own path below the music folder it lies in, instead of the layout by tags. A file under
        // none of `musicFolders` is laid out by its tags.
        bool keepLayout = false;
        QStringList musicFolders;
        // The user's player playlist options: line ends and the like. The paths are the copier's own: relative
        // to the device's folder with "/", no mapping, no streams, no URLs.
        PlayerPlaylistOptions playlist;
        // Where a song's file is on this machine; empty when it has none (a stream, not found).
        std::function<QString(const Song &)> sourceOf;
        // The bytes free on the file system of a folder; statvfs when not given (tests give a small number).
        std::function<std::optional<qint64>(const QString &)> freeBytes;
        // Told after each piece of a file copied, and once at the end.
        std::function<void(const Progress &)> progress;
    };

    struct Result
    {
        bool ok = false;
        QString error; // one line; set unless ok
        int copied = 0;
        qint64 copiedBytes = 0;
        int alreadyThere = 0;
        int removed = 0; // files and playlists the copier wrote earlier and no run needs any more
        int playlistsWritten = 0; // written or rewritten; a playlist whose bytes did not change is left alone
        // Lines worth telling: a playlist that leaves songs out, a file of the copier's kept since it changed.
        QStringList notes;

        // "copied 12 files (48.1 MB), 300 already there, removed 2"
        QString summary() const;
    };

    // The manifest's name in the device's folder.
    static QString manifestName();
    // The name a file is written under until it is complete, in the folder it goes into.
    static QString partName();

    // The options both front ends copy with: the songs' files where the path rules and the music folders' index
    // of `settings` find them (its finder is kept alive by the options), and the library's own music folder,
    // mapped to this machine, among the music folders a kept layout is taken below.
    static Options optionsFor(
        const XMLAccessor &library, const ExportSettings &settings, const QString &dir, bool keepLayout);

    explicit DeviceCopy(Options options);
    // Copies the songs of `playlists` and writes the playlists, each once, in the order given.
    Result run(const QList<Playlist> &playlists);

private:
    Options m_options;
};
