#pragma once

#include "IndexedFile.h"
#include "core/export/PlayerPlaylist.h"
#include "core/export/SongFinder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <vector>

class PlayerPlaylistPaths;

// Finds a library song's file among the indexed files of the music folders, by a ladder of ways from the surest
// to the loosest, stopping at the first that gives exactly one file:
//  1. the path the mapping rules make (the location itself without rules) exists;
//  2. an indexed file has the same path after NFC and case folding;
//  3. an indexed file ends in the same last three, then two, components (compared the same way) below its music
//     folder; one of another type only when its tags agree as well (rung 4's test);
//  4. an indexed file has the same title (not empty), album, disc and track, the song's artist as its artist or
//     album artist (MusicText::tagKey on both sides; a disc or track number of 0 agrees with any), and a length
//     within 2 seconds of the library's (its milliseconds).
// Where a rung gives more than one file, the song is ambiguous, unless exactly one of them has the song's type and
// a length within half a second.
class FolderSongFinder : public SongFinder
{
public:
    // Answers whether a file exists; the disk's answer unless a test gives another.
    using Exists = std::function<bool(const QString &path)>;

    // Over `files`, each under one of `folders`; `mappings` are the player playlist's rules. A file of `files` is
    // taken to exist without asking `exists`: the index has just seen it. Without `exists`, the disk is asked,
    // and a folder found missing stays missing for this finder, which is a picture of the music as it was made.
    FolderSongFinder(QList<IndexedFile> files, const QStringList &folders,
        const QList<PlayerPlaylistOptions::Mapping> &mappings, Exists exists = {});
    ~FolderSongFinder() override;

    FoundSong find(const Song &song) const override;

    const QList<IndexedFile> &files() const { return m_files; }

private:
    using Candidates = QVarLengthArray<qsizetype, 4>;

    // One way of looking files up: a key's hash and the file that has it, by hash, a file's in file order. The
    // hash only narrows the search; a file is taken only once its whole key agrees. Flat arrays rather than a
    // hash of lists: made and let go in a few allocations for tens of thousands of files, and a lookup (most find
    // nothing) costs a probe or two where a binary search waits on memory a dozen times.
    struct Keyed
    {
        quint64 hash;
        qsizetype file;
        auto operator<=>(const Keyed &) const = default;
    };
    class Table
    {
    public:
        void add(quint64 hash, qsizetype file) { m_entries.push_back({ hash, file }); }
        void reserve(qsizetype count) { m_entries.reserve(std::size_t(count)); }
        // Ready for lookups once every entry is added.
        void seal();
        // The entries with `hash`, in file order.
        std::pair<const Keyed *, const Keyed *> find(quint64 hash) const;

    private:
        std::vector<Keyed> m_entries; // by hash
        std::vector<quint32> m_slots; // open addressing: 1 + where a hash's entries start, 0 for an empty slot
        std::size_t m_mask = 0;
        // One bit for each hash held, by other bits of the hash than the slot's: most songs are in no table, and
        // a bit in a few kilobytes that stay in the cache tells so without a look at the slots.
        std::vector<quint64> m_held;
        std::size_t m_heldMask = 0;
    };

    // A file's keys, as their hashes.
    struct FileKeys
    {
        quint64 path = 0;
        quint64 tail3 = 0; // with hasTail3: the path has three components below its music folder
        quint64 tail2 = 0;
        quint64 titleAlbum = 0;
        quint64 artist = 0;
        quint64 albumArtist = 0;
        qsizetype below = 0; // where its path continues below its music folder
        bool hasTail3 = false;
        bool hasTail2 = false;
    };

    // A song's tags as compared, made once per song and only when a rung compares them, into texts the caller
    // keeps.
    class SongKeys
    {
    public:
        SongKeys(const Song &song, QString &titleAlbum, QString &artist)
            : titleAlbum(titleAlbum)
            , artist(artist)
            , m_song(song)
        {
        }
        const Song &song() const { return m_song; }
        const SongKeys &made();

        bool titled = false;
        QString &titleAlbum;
        QString &artist;
        quint64 titleAlbumHash = 0;
        quint64 artistHash = 0;

    private:
        const Song &m_song;
        bool m_made = false;
    };

    // The files of `table` whose key is `key` (hashed as `hash`), as `keyOf` makes a file's key.
    template<typename KeyOf>
    Candidates lookUp(const Table &table, const QString &key, quint64 hash, const KeyOf &keyOf) const;
    // Rung 4's test for one file; `titleAlbumCompared` when its title and album keys were already found equal.
    bool tagsAgree(SongKeys &keys, qsizetype file, bool titleAlbumCompared = false) const;
    // The rung's answer from its candidates: found, ambiguous, or nothing when there are none. `extension` is the
    // song's, as compared.
    FoundSong decide(
        FoundSong::Rung rung, const Candidates &candidates, const Song &song, const QString &extension) const;

    QList<IndexedFile> m_files;
    std::unique_ptr<const PlayerPlaylistPaths> m_mapping;
    Exists m_exists;
    Table m_byPath;
    Table m_byTail3;
    Table m_byTail2;
    Table m_byTitleAlbum;
    std::vector<FileKeys> m_keys; // by file
};
