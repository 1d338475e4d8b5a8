#include "FolderSongFinder.h"

#include "MusicText.h"
#include "core/export/PlayerPlaylistPaths.h"
#include "core/fast/ByteHash.h"
#include "core/fast/Parallel.h"
#include "core/library/Song.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Rung = FoundSong::Rung;

quint64 keyHash(QStringView key)
{
    return ByteHash::of(reinterpret_cast<const char *>(key.utf16()), std::size_t(key.size()) * sizeof(char16_t));
}

// The texts keys are made in, kept by each thread from song to song: an export looks up tens of thousands of
// songs, and their keys, made in place, then cost no allocation.
struct Scratch
{
    QString mapped; // the song's path under the mapping rules
    QString songKey; // the key of the song being looked up
    QString fileKey; // the key of the file it is compared with
    QString titleAlbum; // the song's tag keys
    QString artist;
};

Scratch &scratch()
{
    thread_local Scratch texts;
    return texts;
}

// Appends the last `count` components of `path` as compared, the last without its extension; false, with
// nothing appended, when the path has fewer.
bool appendTailKey(QStringView path, int count, QString &out)
{
    qsizetype end = path.size();
    qsizetype start = 0;
    qsizetype last = 0; // where the last component starts
    for (int i = 0; i < count; ++i) {
        qsizetype separator = end - 1;
        while (separator >= 0 && path[separator] != u'/' && path[separator] != u'\\')
            --separator;
        if (separator + 1 == end || (separator < 0 && i + 1 < count))
            return false;
        start = separator + 1;
        end = separator;
        if (i == 0)
            last = start;
    }
    qsizetype stop = path.size();
    for (qsizetype dot = path.size() - 1; dot > last; --dot) {
        if (path[dot] == u'.') {
            stop = dot;
            break;
        }
    }
    const qsizetype from = out.size();
    MusicText::appendPathKey(path.sliced(start, stop - start), out);
    if (out.indexOf(u'\\', from) >= 0) {
        QChar *const key = out.data();
        for (qsizetype i = from; i < out.size(); ++i) {
            if (key[i] == u'\\')
                key[i] = u'/';
        }
    }
    return true;
}

bool lengthWithin(const Song &song, const IndexedFile &file, qint64 toleranceMs)
{
    return qAbs(file.durationMs - qint64(song.getTimeMs())) <= toleranceMs;
}

bool numberAgrees(int a, int b)
{
    return a == b || a == 0 || b == 0;
}

void appendTitleAlbumKey(const QString &title, const QString &album, QString &out)
{
    MusicText::appendTagKey(title, out);
    out.append(u'\x1f');
    MusicText::appendTagKey(album, out);
}

// Whether the file at `path` exists, on the disk. A song's folder that is not there (the library's own, on a
// machine it was never on) is asked about once, not once for each of its songs.
class DiskExists
{
public:
    bool operator()(const QString &path) const
    {
        if (path.isEmpty())
            return false;
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash > 0) {
            // Raw data: a folder already known is found without a copy of its name.
            const QString folder = QString::fromRawData(path.constData(), slash);
            // The songs of an album come one after another: the last folder this thread asked about answers
            // most of them without the shared table's lock.
            thread_local Recent recent;
            if (recent.state == m_state->id && recent.folder == folder) {
                if (!recent.exists)
                    return false;
                return statOf(path);
            }
            bool folderExists = false;
            {
                const QMutexLocker lock(&m_state->mutex);
                const auto known = m_state->folders.constFind(folder);
                if (known != m_state->folders.cend()) {
                    folderExists = *known;
                } else {
                    folderExists = statOf(folder);
                    m_state->folders.insert(QString(folder.constData(), folder.size()), folderExists);
                }
            }
            recent.state = m_state->id;
            recent.folder = QString(folder.constData(), folder.size());
            recent.exists = folderExists;
            if (!folderExists)
                return false;
        }
        return statOf(path);
    }

private:
    static bool statOf(const QString &path)
    {
        struct stat info;
        return stat(QFile::encodeName(path).constData(), &info) == 0;
    }

    struct State
    {
        QMutex mutex;
        QHash<QString, bool> folders;
        // Which finder's answers a thread's recent folder is (a number never reused, unlike an address).
        const quint64 id = nextId.fetch_add(1, std::memory_order_relaxed);
    };
    struct Recent
    {
        quint64 state = 0;
        QString folder;
        bool exists = false;
    };
    static inline std::atomic<quint64> nextId { 1 };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

void FolderSongFinder::Table::seal()
{
    std::sort(m_entries.begin(), m_entries.end());
    std::size_t size = 16;
    while (size < 2 * m_entries.size())
        size *= 2;
    m_slots.assign(size, 0);
    m_mask = size - 1;
    // Eight bits for each slot, at most one in sixteen set: a song in no table seldom gets past them.
    m_held.assign(std::max<std::size_t>(1, size / 8), 0);
    m_heldMask = m_held.size() * 64 - 1;
    for (std::size_t at = 0; at < m_entries.size(); ++at) {
        if (at > 0 && m_entries[at - 1].hash == m_entries[at].hash)
            continue;
        const std::size_t bit = std::size_t(m_entries[at].hash >> 32) & m_heldMask;
        m_held[bit / 64] |= quint64(1) << (bit % 64);
        std::size_t slot = std::size_t(m_entries[at].hash) & m_mask;
        while (m_slots[slot])
            slot = (slot + 1) & m_mask;
        m_slots[slot] = quint32(at + 1);
    }
}

std::pair<const FolderSongFinder::Keyed *, const FolderSongFinder::Keyed *> FolderSongFinder::Table::find(
    quint64 hash) const
{
    const std::size_t bit = std::size_t(hash >> 32) & m_heldMask;
    if (!(m_held[bit / 64] & (quint64(1) << (bit % 64))))
        return { nullptr, nullptr };
    const Keyed *const entries = m_entries.data();
    for (std::size_t slot = std::size_t(hash) & m_mask; m_slots[slot]; slot = (slot + 1) & m_mask) {
        const Keyed *first = entries + (m_slots[slot] - 1);
        if (first->hash != hash)
            continue;
        const Keyed *last = first;
        const Keyed *const end = entries + m_entries.size();
        while (last != end && last->hash == hash)
            ++last;
        return { first, last };
    }
    return { nullptr, nullptr };
}

FolderSongFinder::FolderSongFinder(QList<IndexedFile> files, const QStringList &folders,
    const QList<PlayerPlaylistOptions::Mapping> &mappings, Exists exists)
    : m_files(std::move(files))
    , m_exists(std::move(exists))
{
    PlayerPlaylistOptions options;
    options.mappings = mappings;
    options.separator = PlayerPlaylistOptions::Separator::Slash;
    options.normalization = PlayerPlaylistOptions::Normalization::AsIs;
    m_mapping = std::make_unique<const PlayerPlaylistPaths>(options);
    if (!m_exists)
        m_exists = DiskExists();

    QStringList roots;
    for (const QString &folder : folders)
        roots.append(MusicText::pathKey(QDir::cleanPath(folder)) + u'/');
    const qsizetype count = m_files.size();
    m_keys.resize(std::size_t(count));
    const auto makeKeys = [&](qsizetype from, qsizetype to) {
        QString key;
        for (qsizetype i = from; i < to; ++i) {
            const IndexedFile &file = m_files.at(i); // not [], which would copy a list shared with the index
            FileKeys &keys = m_keys[std::size_t(i)];
            key.resize(0);
            MusicText::appendPathKey(file.path, key);
            keys.path = keyHash(key);
            // The tail must lie below the music folder: the folder's own name says nothing about the song. The
            // folder is passed by its number of components, the file's name being in another Unicode form maybe.
            qsizetype rootSeparators = 0;
            for (const QString &root : std::as_const(roots)) {
                if (key.startsWith(root))
                    rootSeparators = qMax(rootSeparators, root.count(u'/'));
            }
            qsizetype below = 0;
            for (qsizetype seen = 0; seen < rootSeparators && below < file.path.size(); ++below) {
                if (file.path.at(below) == u'/')
                    ++seen;
            }
            keys.below = below;
            const QStringView relative = QStringView(file.path).sliced(below);
            key.resize(0);
            keys.hasTail3 = appendTailKey(relative, 3, key);
            keys.tail3 = keyHash(key);
            key.resize(0);
            keys.hasTail2 = appendTailKey(relative, 2, key);
            keys.tail2 = keyHash(key);
            key.resize(0);
            appendTitleAlbumKey(file.title, file.album, key);
            keys.titleAlbum = keyHash(key);
            key.resize(0);
            MusicText::appendTagKey(file.artist, key);
            keys.artist = keyHash(key);
            key.resize(0);
            MusicText::appendTagKey(file.albumArtist, key);
            keys.albumArtist = keyHash(key);
        }
    };
    // Each half of the files on a processor of its own where there are two: each writes only its own files' keys.
    Parallel::run(
        Parallel::policy().twoProcessors && count >= 1000, [&] { makeKeys(count / 2, count); },
        [&] { makeKeys(0, count / 2); });
    m_byPath.reserve(count);
    m_byTail3.reserve(count);
    m_byTail2.reserve(count);
    m_byTitleAlbum.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const FileKeys &keys = m_keys[std::size_t(i)];
        m_byPath.add(keys.path, i);
        if (keys.hasTail3)
            m_byTail3.add(keys.tail3, i);
        if (keys.hasTail2)
            m_byTail2.add(keys.tail2, i);
        m_byTitleAlbum.add(keys.titleAlbum, i);
    }
    for (Table *table : { &m_byPath, &m_byTail3, &m_byTail2, &m_byTitleAlbum })
        table->seal();
}

FolderSongFinder::~FolderSongFinder() = default;

const FolderSongFinder::SongKeys &FolderSongFinder::SongKeys::made()
{
    if (!m_made) {
        m_made = true;
        // A song without a title is no song to find by its tags: every untagged file would agree with it.
        const QString &name = m_song.getName();
        titled = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return !c.isSpace(); });
        titleAlbum.resize(0);
        appendTitleAlbumKey(m_song.getName(), m_song.getAlbum(), titleAlbum);
        titleAlbumHash = keyHash(titleAlbum);
        artist.resize(0);
        MusicText::appendTagKey(m_song.getArtist(), artist);
        artistHash = keyHash(artist);
    }
    return *this;
}

template<typename KeyOf>
FolderSongFinder::Candidates FolderSongFinder::lookUp(
    const Table &table, const QString &key, quint64 hash, const KeyOf &keyOf) const
{
    Candidates found;
    QString &fileKey = scratch().fileKey;
    const auto [first, last] = table.find(hash);
    for (const Keyed *it = first; it != last; ++it) {
        fileKey.resize(0);
        keyOf(m_files.at(it->file), m_keys[std::size_t(it->file)], fileKey);
        if (fileKey == key)
            found.append(it->file);
    }
    return found;
}

bool FolderSongFinder::tagsAgree(SongKeys &keys, qsizetype index, bool titleAlbumCompared) const
{
    const Song &song = keys.song();
    const IndexedFile &file = m_files.at(index);
    if (!lengthWithin(song, file, 2000) || !numberAgrees(song.getDiscNumber(), file.disc)
        || !numberAgrees(song.getTrackNumber(), file.track))
        return false;
    const SongKeys &made = keys.made();
    const FileKeys &fileKeys = m_keys[std::size_t(index)];
    if (!made.titled || file.title.isEmpty() || made.titleAlbumHash != fileKeys.titleAlbum)
        return false;
    const bool byArtist = made.artistHash == fileKeys.artist;
    const bool byAlbumArtist = made.artistHash == fileKeys.albumArtist;
    if (!byArtist && !byAlbumArtist)
        return false;
    // The hashes agree: the keys themselves must as well.
    QString &fileKey = scratch().fileKey;
    if (!titleAlbumCompared) {
        fileKey.resize(0);
        appendTitleAlbumKey(file.title, file.album, fileKey);
        if (fileKey != made.titleAlbum)
            return false;
    }
    for (const auto &[agrees, tag] :
        { std::pair { byArtist, &file.artist }, std::pair { byAlbumArtist, &file.albumArtist } }) {
        if (!agrees)
            continue;
        fileKey.resize(0);
        MusicText::appendTagKey(*tag, fileKey);
        if (fileKey == made.artist)
            return true;
    }
    return false;
}

FoundSong FolderSongFinder::decide(
    Rung rung, const Candidates &candidates, const Song &song, const QString &extension) const
{
    FoundSong found;
    if (candidates.isEmpty())
        return found;
    if (candidates.size() == 1) {
        found.rung = rung;
        found.path = m_files.at(candidates.front()).path;
        return found;
    }
    // Two copies of a song are told apart only by what the library knows for sure: its type and its length.
    qsizetype chosen = -1;
    int close = 0;
    for (const qsizetype i : candidates) {
        const IndexedFile &file = m_files.at(i);
        if (MusicText::extensionKey(file.path) == extension && lengthWithin(song, file, 500)) {
            chosen = i;
            ++close;
        }
    }
    if (close == 1) {
        found.rung = rung;
        found.path = m_files.at(chosen).path;
        return found;
    }
    found.rung = Rung::Ambiguous;
    for (const qsizetype i : candidates)
        found.candidates.append(m_files.at(i).path);
    return found;
}

FoundSong FolderSongFinder::find(const Song &song) const
{
    FoundSong found;
    const QString &location = song.getLocation();
    Scratch &texts = scratch();
    QString &mapped = texts.mapped;
    Candidates samePath;
    switch (m_mapping->fastPath(location, mapped)) {
    case PlayerPlaylistPaths::Outcome::WithoutFile:
        found.rung = Rung::NoFile;
        return found;
    case PlayerPlaylistPaths::Outcome::Stream:
        found.rung = Rung::Stream;
        return found;
    case PlayerPlaylistPaths::Outcome::OutsideMappings:
        mapped.clear();
        break;
    case PlayerPlaylistPaths::Outcome::Written:
        texts.songKey.resize(0);
        MusicText::appendPathKey(mapped, texts.songKey);
        samePath = lookUp(m_byPath, texts.songKey, keyHash(texts.songKey),
            [](const IndexedFile &file, const FileKeys &, QString &out) { MusicText::appendPathKey(file.path, out); });
        // A file the index has just seen exists as far as it knows; only what it lacks is asked of the disk.
        const bool indexed = std::any_of(
            samePath.cbegin(), samePath.cend(), [&](qsizetype i) { return m_files.at(i).path == mapped; });
        if (indexed || m_exists(mapped)) {
            found.rung = Rung::Mapped;
            found.path = mapped;
            return found;
        }
        break;
    }

    // The song's type, as compared: asked for only where a rung has files to choose from.
    QString extension;
    bool extensionMade = false;
    const auto songExtension = [&]() -> const QString & {
        if (!extensionMade) {
            extension = MusicText::extensionKey(location);
            extensionMade = true;
        }
        return extension;
    };
    if (!mapped.isEmpty() && !samePath.isEmpty()) {
        found = decide(Rung::Folded, samePath, song, songExtension());
        if (found.rung != Rung::None)
            return found;
    }

    SongKeys keys(song, texts.titleAlbum, texts.artist);
    for (const auto &[count, table] : { std::pair { 3, &m_byTail3 }, std::pair { 2, &m_byTail2 } }) {
        texts.songKey.resize(0);
        if (!appendTailKey(location, count, texts.songKey))
            continue;
        const Candidates tailed = lookUp(*table, texts.songKey, keyHash(texts.songKey),
            [count = count](const IndexedFile &file, const FileKeys &keys, QString &out) {
                appendTailKey(QStringView(file.path).sliced(keys.below), count, out);
            });
        Candidates candidates;
        for (const qsizetype i : tailed) {
            if (MusicText::extensionKey(m_files.at(i).path) == songExtension() || tagsAgree(keys, i))
                candidates.append(i);
        }
        if (candidates.isEmpty())
            continue;
        found = decide(Rung::Tail, candidates, song, songExtension());
        if (found.rung != Rung::None)
            return found;
    }

    const SongKeys &made = keys.made();
    const Candidates titled = lookUp(m_byTitleAlbum, made.titleAlbum, made.titleAlbumHash,
        [](const IndexedFile &file, const FileKeys &, QString &out) {
            appendTitleAlbumKey(file.title, file.album, out);
        });
    if (titled.isEmpty())
        return FoundSong();
    Candidates candidates;
    for (const qsizetype i : titled) {
        if (tagsAgree(keys, i, true)) // the lookup compared the whole title and album keys
            candidates.append(i);
    }
    return decide(Rung::Tags, candidates, song, candidates.size() > 1 ? songExtension() : QString());
}
