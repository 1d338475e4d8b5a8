#include "Playlist.h"

#include "SongSort.h"
#include "core/fast/Parallel.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The number whose decimal text `key` is exactly (QString::number() of it gives `key` back); nothing for any
// other text. `key` is UTF-16 or UTF-8: only ASCII digits and "-" make a number in either.
char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

template<typename Text> std::optional<qint64> canonicalNumber(Text key)
{
    const bool negative = !key.isEmpty() && unit(key.front()) == u'-';
    const Text digits = negative ? key.sliced(1) : key;
    if (digits.isEmpty() || digits.size() > 19 || (unit(digits.front()) == u'0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    quint64 value = 0;
    for (const auto c : digits) {
        const char16_t u = unit(c);
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + quint64(u - u'0'); // 19 digits cannot wrap a 64-bit unsigned
    }
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (value > limit)
        return std::nullopt;
    return negative ? qint64(0 - value) : qint64(value);
}

} // namespace

TrackIndex::TrackIndex(const PlistValue &tracks)
    : m_tracks(tracks)
{
    const qsizetype n = tracks.count();
    // A key given twice resolves to the later entry, as a lookup in the dictionary would.
    std::vector<IdSlot> ids;
    ids.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        // The key's own bytes: no text is made for a key that is a number, as a library's keys all are.
        if (const std::optional<qint64> id = canonicalNumber(tracks.keyUtf8At(i)))
            ids.push_back(IdSlot { *id, i + 1 });
        else
            m_byText.insert(tracks.keyAt(i), i);
    }
    if (ids.empty())
        return;
    const auto [least, most]
        = std::minmax_element(ids.cbegin(), ids.cend(), [](const IdSlot &a, const IdSlot &b) { return a.id < b.id; });
    const quint64 span = quint64(most->id) - quint64(least->id); // cannot overflow in unsigned arithmetic
    if (span < 8 * quint64(ids.size()) + 64 && n < qsizetype(std::numeric_limits<quint32>::max())) {
        m_denseFirst = least->id;
        m_denseBy.assign(std::size_t(span) + 1, 0);
        for (const IdSlot &id : ids) {
            quint32 &entry = m_denseBy[std::size_t(quint64(id.id) - quint64(m_denseFirst))];
            if (!entry)
                ++m_idCount;
            entry = quint32(id.entry);
        }
        return;
    }
    std::size_t capacity = 16;
    while (capacity < 2 * ids.size())
        capacity *= 2;
    m_byId.resize(capacity);
    m_idShift = 64 - std::countr_zero(capacity);
    for (const IdSlot &id : ids) {
        IdSlot *slot = idSlot(id.id);
        if (!slot->entry)
            ++m_idCount;
        *slot = id;
    }
}

TrackIndex::IdSlot *TrackIndex::idSlot(qint64 id)
{
    // The slot that holds `id`, or the empty one where it would go.
    if (m_byId.empty())
        return nullptr;
    const std::size_t mask = m_byId.size() - 1;
    std::size_t at = m_idShift >= 64 ? 0 : std::size_t((quint64(id) * 0x9E3779B97F4A7C15ull) >> m_idShift);
    for (;; at = (at + 1) & mask) {
        IdSlot &slot = m_byId[at];
        if (!slot.entry || slot.id == id)
            return &slot;
    }
}

PlistValue TrackIndex::find(const QString &key) const
{
    if (const std::optional<qint64> id = canonicalNumber(QStringView(key)))
        return find(*id);
    auto it = m_byText.constFind(key);
    if (it == m_byText.cend())
        return PlistValue();
    return m_tracks.valueAt(*it);
}

PlistValue TrackIndex::find(qint64 id) const
{
    if (!m_denseBy.empty()) {
        const quint64 at = quint64(id) - quint64(m_denseFirst);
        if (at >= m_denseBy.size() || !m_denseBy[std::size_t(at)])
            return PlistValue();
        return m_tracks.valueAt(m_denseBy[std::size_t(at)] - 1);
    }
    const IdSlot *slot = idSlot(id);
    if (!slot || !slot->entry)
        return PlistValue();
    return m_tracks.valueAt(slot->entry - 1);
}

Playlist::Playlist(const QString &name, const SongList &songs)
    : m_name(name)
    , m_songs(songs)
{
}

AlbumList Playlist::getAlbums() const
{
    std::call_once(m_albums->grouped, [this] { m_albums->list = groupIntoAlbums(m_songs); });
    return m_albums->list;
}

Playlist Playlist::initWithDict(const PlistValue &dict, const TrackIndex &tracks)
{
    Playlist playlist;
    const PlistValue name = dict.value("Name"_L1);
    if (name.isString())
        playlist.m_name = name.toString();

    const PlistValue items = dict.value("Playlist Items"_L1);
    const qsizetype n = items.count();
    playlist.m_songs.resize(n);
    SongPtr *const songs = playlist.m_songs.data();
    static constexpr QLatin1StringView itemKeys[] = { "Track ID"_L1 };
    const PlistKeyTable itemKey(dict, itemKeys);
    const auto read = [&](qsizetype from, qsizetype to) {
        SongReader reader(dict);
        for (qsizetype i = from; i < to; ++i) {
            PlistValue trackID;
            itemKey.read(items.valueAt(i), &trackID);
            // An entry whose track is missing still gets its (empty) record, so every entry has one.
            PlistValue track;
            if (trackID.isInteger())
                track = tracks.find(trackID.int64Value());
            songs[i] = std::make_shared<const Song>(reader.read(track));
        }
    };
    // A long playlist is read in two halves at once where a second processor is there: the document and the
    // track index are only read, and each half has a reader of its own. (Each half then decodes the texts
    // many tracks share once for itself.)
    if (n >= Parallel::policy().halvesFrom && Parallel::policy().twoProcessors)
        Parallel::run(
            true, [&] { read(n / 2, n); }, [&] { read(0, n / 2); });
    else
        read(0, n);
    return playlist;
}

AlbumList Playlist::groupIntoAlbums(const SongList &songs)
{
    AlbumList albums;
    // Title to album index: the same albums in the same order as scanning the albums built so far.
    QHash<QString, qsizetype> byTitle;
    // The songs of one library share one copy of each album title (SongReader), so most are found by where
    // their title's characters are, without hashing or comparing the text; the same characters are the same
    // title.
    // The tracks of an album mostly follow one another: the title of the song before is looked at first.
    QHash<std::pair<const QChar *, qsizetype>, qsizetype> byCharacters;
    std::pair<const QChar *, qsizetype> previous(nullptr, 0);
    qsizetype previousAlbum = -1;
    for (const SongPtr &song : songs) {
        const QString &album = song->getAlbum();
        if (album.isEmpty())
            continue;
        const std::pair<const QChar *, qsizetype> characters(album.constData(), album.size());
        if (characters == previous) {
            albums[previousAlbum].append(song);
            continue;
        }
        previous = characters;
        auto known = byCharacters.constFind(characters);
        if (known != byCharacters.cend()) {
            previousAlbum = *known;
            albums[*known].append(song);
            continue;
        }
        auto it = byTitle.constFind(album);
        if (it == byTitle.cend()) {
            it = byTitle.insert(album, albums.size());
            albums.append(SongList { song });
        } else {
            albums[*it].append(song);
        }
        previousAlbum = *it;
        byCharacters.insert(characters, *it);
    }
    for (SongList &album : albums)
        SongSort::sortByTrackNumber(album);
    return albums;
}
