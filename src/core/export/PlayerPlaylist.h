#pragma once

#include "SongFinder.h"
#include "core/library/Playlist.h"
#include "core/text/Words.h"

#include <QList>
#include <QLocale>
#include <QString>

// How a player playlist is written. The defaults give absolute paths as the library names them, NFC, LF.
struct PlayerPlaylistOptions
{
    enum class PathForm { Absolute, Relative };
    enum class Separator { Automatic, Slash, Backslash };
    enum class Normalization { NFC, NFD, AsIs };
    enum class LineEnd { LF, CRLF };

    // Rewrites the leading components `from` of a song's path to `to`. Both are plain paths (a "file:" URL is
    // read as the path it names); `to` may also be a URL such as "smb://nas/music", or empty for paths
    // relative to the music root. A rule with an empty `from` is ignored.
    struct Mapping
    {
        QString from;
        QString to;
    };

    // Ordered; the longest matching `from` wins. With at least one rule, a song that none matches is skipped.
    QList<Mapping> mappings;
    PathForm pathForm = PathForm::Absolute;
    // The folder the playlist will live in on the target, for relative paths. When empty, saving uses the
    // output file's folder passed through the mappings; `makeText` alone then writes absolute paths.
    QString playlistDir;
    // Automatic: a backslash for a drive-letter or UNC path (also when written relative), else "/".
    Separator separator = Separator::Automatic;
    Normalization normalization = Normalization::NFC;
    LineEnd lineEnd = LineEnd::LF;
    // Streams (locations with a URL scheme, such as "http://...") are written as they stand instead of skipped.
    bool includeStreams = false;
    // A path holding "#", "?" or "%" is written as a percent-encoded "file://" URL: some players (VLC) read those
    // characters as URL syntax even in a plain path. Such an entry is absolute even when paths are relative.
    bool fileUrlsForUrlCharacters = false;
};

// What a song finder made of one song of a player playlist, for the export's report.
struct PlayerPlaylistFinding
{
    int trackId = 0; // the library's "Track ID" of the song; 0 when it gives none
    QString location; // as the library gives it, decoded
    FoundSong::Rung rung = FoundSong::Rung::None;
    QString written; // the path written; null when the song was not written
    QStringList candidates; // with Ambiguous: the files it could be
};

// What writing one player playlist did with its songs.
struct PlayerPlaylistReport
{
    QString playlistName;
    int songs = 0; // in the playlist, a song listed twice counting twice
    int written = 0;
    int skippedWithoutFile = 0;
    int skippedStreams = 0;
    int skippedOutsideMappings = 0;

    // With a song finder: how many songs each rung found (by FoundSong::Rung), and each song's finding in
    // playlist order.
    bool usedFinder = false;
    int foundBy[int(FoundSong::Rung::NoFile) + 1] = {};
    QList<PlayerPlaylistFinding> findings = {};

    // One line: "\"Road Trip\": wrote 41 of 45 songs; skipped 3 without a file, 1 outside the path mappings",
    // naming only the kinds of skip that happened. With a finder, how the songs were found comes after the
    // count: "; found 310 by tags, 12 by path tail; 2 ambiguous, 5 not found".
    QString summary() const;
    // The same in `words`, its numbers written as `locale` writes them: what the window shows.
    QString summary(const Words &words, const QLocale &locale) const;
};

// The player playlist: an extended M3U in UTF-8 whose entries are paths a player on the target machine opens.
class PlayerPlaylist
{
public:
    PlayerPlaylist() = delete;

    // Writes `playlist` to `path` in UTF-8 with the export write steps; answers whether the file was written.
    // `report`, when given, is filled even when the write fails.
    // With `finder`, every song's file is looked for by it (see makeText).
    static bool savePlayerPlaylistTo(const QString &path, const Playlist &playlist,
        const PlayerPlaylistOptions &options, PlayerPlaylistReport *report, const SongFinder *finder = nullptr);
    // "#EXTM3U", "#PLAYLIST:" name, then for each song in playlist order that has a path to write:
    // "#EXTINF:" seconds "," [artist " - "] name, and its path. CR and LF inside a value become spaces.
    // With `finder`, a song is written where the finder finds it: a file found at its mapped path as without a
    // finder; a file found another way with its path as it is on disk (no Unicode form applied), then made
    // relative and given its separators as the options say; an ambiguous song or one not found is left out.
    static QString makeText(const Playlist &playlist, const PlayerPlaylistOptions &options,
        PlayerPlaylistReport *report, const SongFinder *finder = nullptr);
};
