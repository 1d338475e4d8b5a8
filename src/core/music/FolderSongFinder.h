#pragma once

#include "IndexedFile.h"
#include "core/export/PlayerPlaylist.h"
#include "core/export/SongFinder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PlayerPlaylistPaths;

// Finds a library song's file among the indexed files of the music folders, by a ladder of ways from the surest
// to the loosest, stopping at the first that gives exactly one file:
//  1. the path the mapping rules make (the location itself without rules) exists;
//  2. an indexed file has the same path after NFC and case folding;
//  3. an indexed file ends in the same last three, then two, components (compared the same way) below its music
//     folder; one of another type only when its tags agree as well (rung 4's test);
//  4. an indexed file has the same title (not empty), album, disc and track, the song's artist as its artist or album
//  artist
//     (MusicText::tagKey on both sides; a disc or track number of 0 agrees with any), and a length within
//     2 seconds.
// Where a rung gives more than one file, the song is ambiguous, unless exactly one of them has the song's type and
// a length within half a second. The library gives lengths in whole seconds (the fraction cut off), so each
// window is widened by that second.
class FolderSongFinder : public SongFinder
{
public:
    // Answers whether a file exists; the disk's answer unless a test gives another.
    using Exists = std::function<bool(const QString &path)>;

    // Over `files`, each under one of `folders`; `mappings` are the player playlist's rules.
    FolderSongFinder(QList<IndexedFile> files, const QStringList &folders,
        const QList<PlayerPlaylistOptions::Mapping> &mappings, Exists exists = {});
    ~FolderSongFinder() override;

    FoundSong find(const Song &song) const override;

    const QList<IndexedFile> &files() const { return m_files; }

private:
    using Candidates = QList<qsizetype>;

    // A song's tags as compared, made once per song and only when a rung compares them.
    class SongKeys
    {
    public:
        explicit SongKeys(const Song &song)
            : m_song(song)
        {
        }
        const Song &song() const { return m_song; }
        const SongKeys &made();

        bool titled = false;
        QString titleAlbum;
        QString artist;

    private:
        const Song &m_song;
        bool m_made = false;
    };

    // Rung 4's test for one file.
    bool tagsAgree(SongKeys &keys, const IndexedFile &file) const;
    // The rung's answer from its candidates: found, ambiguous, or nothing when there are none. `extension` is the
    // song's, as compared.
    FoundSong decide(
        FoundSong::Rung rung, const Candidates &candidates, const Song &song, const QString &extension) const;

    QList<IndexedFile> m_files;
    std::unique_ptr<const PlayerPlaylistPaths> m_mapping;
    Exists m_exists;
    QHash<QString, Candidates> m_byPath;
    QHash<QString, Candidates> m_byTail3;
    QHash<QString, Candidates> m_byTail2;
    QHash<QString, Candidates> m_byTitleAlbum;
    // By file, as its tags are compared.
    QList<QString> m_titleAlbumKeys;
    QList<QString> m_artistKeys;
    QList<QString> m_albumArtistKeys;
};
