#pragma once

#include <QString>
#include <QStringList>

class Song;

// Where a song's file is on the machine the playlists are written for, when that is not simply where the library
// says it was. An export asks its finder, when it has one, for every song before it writes the song's path; with
// none, every path is the library's location under the mapping rules, as it always was.
//
// A finder is made once per export from the music folders the user named, is immutable while the export runs,
// and may be asked from several threads at once.
struct FoundSong
{
    // How the file was found, in the order they are tried; the words are those of the export report.
    enum class Rung {
        Mapped, // "mapped": the path the mapping rules make exists
        Folded, // "folded": the same path compared after NFC and case folding
        Tail, // "tail": the last components of the path, under a music folder
        Tags, // "tags": title, artists, album, disc, track and duration
        None, // "none": nothing found
        Ambiguous, // "ambiguous": more than one file, none clearly the one
        Stream, // "stream": the location is an address, not a file
        NoFile, // "nofile": the library gives no location
    };

    Rung rung = Rung::None;
    // The file found, exactly as it is named on disk (its bytes, Unicode form included); empty unless found.
    QString path;
    // With Ambiguous: the files it could be.
    QStringList candidates;

    bool found() const { return !path.isEmpty(); }
};

class SongFinder
{
public:
    virtual ~SongFinder() = default;
    virtual FoundSong find(const Song &song) const = 0;
};
