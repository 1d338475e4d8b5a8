#include "FolderSongFinder.h"

#include "MusicText.h"
#include "core/export/PlayerPlaylistPaths.h"
#include "core/library/Song.h"

#include <QDir>
#include <QFile>
#include <QStringView>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Rung = FoundSong::Rung;

// The last `count` components of `path` as compared, the last without its extension; empty when the path has
// fewer.
QString tailKey(QStringView path, int count)
{
    qsizetype end = path.size();
    qsizetype start = 0;
    qsizetype last = 0; // where the last component starts
    for (int i = 0; i < count; ++i) {
        qsizetype separator = end - 1;
        while (separator >= 0 && path[separator] != u'/' && path[separator] != u'\\')
            --separator;
        if (separator + 1 == end || (separator < 0 && i + 1 < count))
            return QString();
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
    QString key = MusicText::pathKey(path.sliced(start, stop - start));
    if (key.contains(u'\\'))
        key.replace(u'\\', u'/');
    return key;
}

// The library's lengths are whole seconds with the fraction cut off: the true length is in [s, s + 1).
bool lengthWithin(const Song &song, const IndexedFile &file, qint64 toleranceMs)
{
    const qint64 low = qint64(song.getTime()) * 1000;
    return file.durationMs >= low - toleranceMs && file.durationMs < low + 1000 + toleranceMs;
}

bool numberAgrees(int a, int b)
{
    return a == b || a == 0 || b == 0;
}

QString titleAlbumKey(const QString &title, const QString &album)
{
    QString key;
    key.reserve(title.size() + album.size() + 1);
    MusicText::appendTagKey(title, key);
    key.append(u'\x1f');
    MusicText::appendTagKey(album, key);
    return key;
}

} // namespace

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
        m_exists = [](const QString &path) {
            struct stat info;
            return !path.isEmpty() && stat(QFile::encodeName(path).constData(), &info) == 0;
        };

    QStringList roots;
    for (const QString &folder : folders)
        roots.append(MusicText::pathKey(QDir::cleanPath(folder)) + u'/');
    m_byPath.reserve(m_files.size());
    m_byTail3.reserve(m_files.size());
    m_byTail2.reserve(m_files.size());
    m_byTitleAlbum.reserve(m_files.size());
    m_titleAlbumKeys.reserve(m_files.size());
    m_artistKeys.reserve(m_files.size());
    m_albumArtistKeys.reserve(m_files.size());
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const IndexedFile &file = m_files[i];
        const QString path = MusicText::pathKey(file.path);
        m_byPath[path].append(i);
        // The tail must lie below the music folder: the folder's own name says nothing about the song. The
        // folder is passed by its number of components, the file's name being in another Unicode form maybe.
        qsizetype rootSeparators = 0;
        for (const QString &root : std::as_const(roots)) {
            if (path.startsWith(root))
                rootSeparators = qMax(rootSeparators, root.count(u'/'));
        }
        qsizetype below = 0;
        for (qsizetype seen = 0; seen < rootSeparators && below < file.path.size(); ++below) {
            if (file.path.at(below) == u'/')
                ++seen;
        }
        const QStringView relative = QStringView(file.path).sliced(below);
        if (const QString tail = tailKey(relative, 3); !tail.isEmpty())
            m_byTail3[tail].append(i);
        if (const QString tail = tailKey(relative, 2); !tail.isEmpty())
            m_byTail2[tail].append(i);
        m_titleAlbumKeys.append(titleAlbumKey(file.title, file.album));
        m_byTitleAlbum[m_titleAlbumKeys.back()].append(i);
        m_artistKeys.append(MusicText::tagKey(file.artist));
        m_albumArtistKeys.append(MusicText::tagKey(file.albumArtist));
    }
}

FolderSongFinder::~FolderSongFinder() = default;

const FolderSongFinder::SongKeys &FolderSongFinder::SongKeys::made()
{
    if (!m_made) {
        m_made = true;
        // A song without a title is no song to find by its tags: every untagged file would agree with it.
        titled = !m_song.getName().trimmed().isEmpty();
        titleAlbum = titleAlbumKey(m_song.getName(), m_song.getAlbum());
        artist = MusicText::tagKey(m_song.getArtist());
    }
    return *this;
}

bool FolderSongFinder::tagsAgree(SongKeys &keys, const IndexedFile &file) const
{
    const Song &song = keys.song();
    if (!lengthWithin(song, file, 2000) || !numberAgrees(song.getDiscNumber(), file.disc)
        || !numberAgrees(song.getTrackNumber(), file.track))
        return false;
    const qsizetype index = &file - m_files.constData();
    const SongKeys &made = keys.made();
    if (!made.titled || file.title.isEmpty() || made.titleAlbum != m_titleAlbumKeys.at(index))
        return false;
    return made.artist == m_artistKeys.at(index) || made.artist == m_albumArtistKeys.at(index);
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
    QString mapped;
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
        if (m_exists(mapped)) {
            found.rung = Rung::Mapped;
            found.path = mapped;
            return found;
        }
        break;
    }

    const QString extension = MusicText::extensionKey(location);
    if (!mapped.isEmpty()) {
        found = decide(Rung::Folded, m_byPath.value(MusicText::pathKey(mapped)), song, extension);
        if (found.rung != Rung::None)
            return found;
    }

    SongKeys keys(song);
    for (const auto &[count, table] : { std::pair { 3, &m_byTail3 }, std::pair { 2, &m_byTail2 } }) {
        const QString key = tailKey(location, count);
        if (key.isEmpty())
            continue;
        const auto tailed = table->constFind(key);
        if (tailed == table->cend())
            continue;
        Candidates candidates;
        for (const qsizetype i : *tailed) {
            const IndexedFile &file = m_files.at(i);
            if (MusicText::extensionKey(file.path) == extension || tagsAgree(keys, file))
                candidates.append(i);
        }
        found = decide(Rung::Tail, candidates, song, extension);
        if (found.rung != Rung::None)
            return found;
    }

    const auto titled = m_byTitleAlbum.constFind(keys.made().titleAlbum);
    if (titled == m_byTitleAlbum.cend())
        return FoundSong();
    Candidates candidates;
    for (const qsizetype i : *titled) {
        if (tagsAgree(keys, m_files.at(i)))
            candidates.append(i);
    }
    return decide(Rung::Tags, candidates, song, extension);
}
