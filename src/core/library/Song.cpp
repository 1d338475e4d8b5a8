#include "Song.h"

#include "SongCompare.h"
#include "core/fast/ByteHash.h"
#include "core/fields/FieldVocabulary.h"
#include "core/plist/PropertyList.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

int sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDriveAt(const QString &s, qsizetype i)
{
    // "C:" alone or followed by a separator; "C:x" is not a drive but a name with a colon.
    return i + 1 < s.size() && isAsciiLetter(s[i]) && s[i + 1] == u':'
        && (i + 2 == s.size() || s[i + 2] == u'/' || s[i + 2] == u'\\');
}

// The path part of a "file:" URL, still escaped, in the form the file system names it: what comes before it
// is cut off the text in place.
void keepNativePathOfFileURL(QString &url)
{
    constexpr qsizetype scheme = 5; // "file:"
    if (QStringView(url).mid(scheme, 2) != "//"_L1) {
        url.remove(0, scheme); // "file:/a/b": no authority at all
        return;
    }
    const qsizetype hostStart = scheme + 2;
    qsizetype pathStart = url.indexOf(u'/', hostStart);
    if (pathStart < 0)
        pathStart = url.size();
    const QStringView host = QStringView(url).sliced(hostStart, pathStart - hostStart);
    if (!host.isEmpty() && host.compare("localhost"_L1, Qt::CaseInsensitive) != 0) {
        url.remove(0, scheme); // a file on another machine is its UNC path, "//host/path"
        return;
    }
    // "file:///C:/x" names the drive, not a folder "C:" below "/".
    if (url.size() - pathStart >= 3 && isDriveAt(url, pathStart + 1)) {
        url.remove(0, pathStart + 1);
        return;
    }
    url.remove(0, pathStart); // "/a/b", or "//server/share/..." when the path itself is a UNC path
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The byte of the escape "%XY" at `i`, or -1 when there is none there.
int escapedByte(const QString &s, qsizetype i)
{
    if (i + 2 >= s.size() || s[i] != u'%')
        return -1;
    const int high = hexValue(s[i + 1]);
    const int low = hexValue(s[i + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Decodes the UTF-8 sequence whose escaped lead byte is at `i`. Answers its length in bytes, 0 when the bytes
// there are no valid sequence (overlong forms, surrogates and values past U+10FFFF included).
int decodeEscapedUTF8(const QString &s, qsizetype i, char32_t &codePoint)
{
    const int lead = escapedByte(s, i);
    int length = 0;
    int low = 0x80, high = 0xBF; // the range of the byte after the lead; later ones are always 80..BF
    if (lead < 0)
        return 0;
    if (lead < 0x80) {
        codePoint = char32_t(lead);
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const int byte = escapedByte(s, i + 3 * qsizetype(k));
        if (byte < low || byte > high)
            return 0;
        codePoint = (codePoint << 6) | char32_t(byte & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// Every escape that is part of a valid UTF-8 sequence decoded; every other character, "+" and escapes that
// decode to no character included, kept as written. One pass, in place (a decoded escape is never longer than
// what it replaces): this runs for every track of the library.
void percentDecode(QString &s)
{
    qsizetype i = s.indexOf(u'%');
    if (i < 0)
        return;
    const qsizetype n = s.size();
    QChar *out = s.data();
    qsizetype written = i;
    while (i < n) {
        char32_t codePoint = 0;
        const int length = s[i] == u'%' ? decodeEscapedUTF8(s, i, codePoint) : 0;
        if (length == 0) {
            out[written++] = s[i];
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            out[written++] = QChar::highSurrogate(codePoint);
            out[written++] = QChar::lowSurrogate(codePoint);
        } else {
            out[written++] = QChar(char16_t(codePoint));
        }
        i += 3 * qsizetype(length);
    }
    s.truncate(written);
}

// The location of a track from its "Location" text, which is changed into it.
void makeLocation(QString &url)
{
    if (!url.startsWith("file:"_L1, Qt::CaseInsensitive))
        return; // a stream address (or anything else) is the library's own text, untouched
    keepNativePathOfFileURL(url);
    percentDecode(url);
}

// A quick hash of a short text, for the table of shared texts; every bit of the text reaches the low bits that
// pick the slot.
quint64 hashOfBytes(QByteArrayView bytes)
{
    const quint64 h = ByteHash::of(bytes.data(), std::size_t(bytes.size()));
    return h ^ (h >> 29);
}

// The keys a song reads, in the order Song::fromValues() takes their values.
enum TrackKey {
    KeyArtist,
    KeyAlbum,
    KeyName,
    KeyGenre,
    KeyLocation,
    KeyComposer,
    KeyComments,
    KeyKind,
    KeySampleRate,
    KeyTotalTime,
    KeyBitRate,
    KeyRating,
    KeyPlayCount,
    KeyTrackNumber,
    KeyYear,
    KeyBPM,
    KeyDiscNumber,
    KeyDiscCount,
    KeySize,
    KeyTrackId,
    TrackKeyCount
};

const QLatin1StringView trackKeys[TrackKeyCount]
    = { "Artist"_L1, "Album"_L1, "Name"_L1, "Genre"_L1, "Location"_L1, "Composer"_L1, "Comments"_L1, "Kind"_L1,
          "Sample Rate"_L1, "Total Time"_L1, "Bit Rate"_L1, "Rating"_L1, "Play Count"_L1, "Track Number"_L1, "Year"_L1,
          "BPM"_L1, "Disc Number"_L1, "Disc Count"_L1, "Size"_L1, "Track ID"_L1 };

} // namespace

Song::Song(const Values &v)
    : m_artist(v.artist)
    , m_album(v.album)
    , m_name(v.name)
    , m_genre(v.genre)
    , m_location(v.location)
    , m_composer(v.composer)
    , m_comments(v.comments)
    , m_kind(v.kind)
    , m_sampleRate(v.sampleRate)
    , m_timeMs(v.timeMs ? v.timeMs : v.time * 1000)
    , m_bitRate(v.bitRate)
    , m_rating(v.rating)
    , m_playcount(v.playcount)
    , m_trackNumber(v.trackNumber)
    , m_year(v.year)
    , m_bpm(v.bpm)
    , m_discNumber(v.discNumber)
    , m_discCount(v.discCount)
    , m_size(v.size)
    , m_trackId(v.trackId)
{
}

template<typename Shared> Song Song::fromValues(const PlistValue *v, Shared &&shared)
{
    Song song;
    song.m_artist = shared(v[KeyArtist]);
    song.m_album = shared(v[KeyAlbum]);
    song.m_name = v[KeyName].toString();
    song.m_genre = shared(v[KeyGenre]);
    if (!v[KeyLocation].isNone()) {
        song.m_location = v[KeyLocation].toString();
        makeLocation(song.m_location);
    }
    song.m_composer = shared(v[KeyComposer]);
    song.m_comments = v[KeyComments].toString();
    song.m_kind = shared(v[KeyKind]);
    song.m_sampleRate = v[KeySampleRate].intValue();
    song.m_timeMs = v[KeyTotalTime].intValue();
    song.m_bitRate = v[KeyBitRate].intValue();
    song.m_rating = v[KeyRating].intValue() / 20;
    song.m_playcount = v[KeyPlayCount].intValue();
    song.m_trackNumber = v[KeyTrackNumber].intValue();
    song.m_year = v[KeyYear].intValue();
    song.m_bpm = v[KeyBPM].intValue();
    song.m_discNumber = v[KeyDiscNumber].intValue();
    song.m_discCount = v[KeyDiscCount].intValue();
    song.m_size = v[KeySize].intValue();
    song.m_trackId = v[KeyTrackId].intValue();
    return song;
}

Song Song::initWithDict(const PlistValue &dict)
{
    if (!dict.isDict())
        return Song();
    const PlistKeyTable keys(dict, trackKeys);
    PlistValue values[TrackKeyCount];
    keys.read(dict, values);
    return fromValues(values, [](const PlistValue &value) { return value.toString(); });
}

SongReader::SongReader(const PlistValue &inDocument)
    : m_keys(inDocument, trackKeys)
{
}

Song SongReader::read(const PlistValue &dict)
{
    if (!dict.isDict())
        return Song();
    PlistValue values[TrackKeyCount];
    m_keys.read(dict, values);
    return Song::fromValues(values, [this](const PlistValue &value) { return shared(value); });
}

QString SongReader::shared(const PlistValue &value)
{
    // A text read again for every track of an album or an artist is kept once: a million-track library
    // otherwise holds hundreds of thousands of copies of the same few names.
    const QByteArrayView bytes = value.utf8();
    if (bytes.isEmpty())
        return value.toString();
    if (2 * (m_sharedCount + 1) > m_shared.size())
        growShared();
    const quint64 hash = hashOfBytes(bytes);
    const std::size_t mask = m_shared.size() - 1;
    for (std::size_t slot = std::size_t(hash) & mask;; slot = (slot + 1) & mask) {
        SharedText &entry = m_shared[slot];
        if (entry.bytes.isNull()) {
            entry = SharedText { hash, bytes, value.toString() };
            ++m_sharedCount;
            return entry.text;
        }
        if (entry.hash == hash && entry.bytes == bytes)
            return entry.text;
    }
}

void SongReader::growShared()
{
    std::vector<SharedText> old(std::max<std::size_t>(64, 2 * m_shared.size()));
    old.swap(m_shared);
    const std::size_t mask = m_shared.size() - 1;
    for (SharedText &entry : old) {
        if (entry.bytes.isNull())
            continue;
        std::size_t slot = std::size_t(entry.hash) & mask;
        while (!m_shared[slot].bytes.isNull())
            slot = (slot + 1) & mask;
        m_shared[slot] = std::move(entry);
    }
}

QString Song::locationFromURL(const QString &url)
{
    QString location = url;
    makeLocation(location);
    return location;
}

int Song::alphanumericSort(const QString &x, const QString &y)
{
    return sign(QString::compare(x, y, Qt::CaseInsensitive));
}

int Song::intSort(int x, int y, bool reverse)
{
    if (x == y)
        return 0;
    if (reverse)
        return x > y ? -1 : 1;
    return x < y ? -1 : 1;
}

namespace SongCompare {

namespace {
bool reversedNumber(Field f)
{
    return f == Field::Rating || f == Field::PlayCount || f == Field::BPM;
}
} // namespace

int compareResolved(const QList<std::optional<Field>> &fields, const Song &a, const Song &b)
{
    for (const auto &field : fields) {
        if (!field)
            continue;
        const FieldInfo &info = FieldVocabulary::info(*field);
        if (info.isText) {
            const QString &x = FieldVocabulary::textValue(a, *field);
            const QString &y = FieldVocabulary::textValue(b, *field);
            if (x != y)
                return Song::alphanumericSort(x, y);
        } else {
            const int x = FieldVocabulary::numberValue(a, *field);
            const int y = FieldVocabulary::numberValue(b, *field);
            if (x != y)
                return Song::intSort(x, y, reversedNumber(*field));
        }
    }
    return 0;
}

} // namespace SongCompare

int Song::mainSort(const Song &other, const QStringList &sortKeys) const
{
    return SongCompare::compareResolved(
        FieldVocabulary::resolveKeys(sortKeys, FieldVocabulary::sortOrder()), *this, other);
}

bool Song::compareField(const QString &key, const Song &other) const
{
    const std::optional<Field> field = FieldVocabulary::fieldForKey(key, FieldVocabulary::compareOrder());
    if (!field)
        return false;
    if (FieldVocabulary::info(*field).isText)
        return FieldVocabulary::textValue(*this, *field) == FieldVocabulary::textValue(other, *field);
    return FieldVocabulary::numberValue(*this, *field) == FieldVocabulary::numberValue(other, *field);
}

int Song::trackNumberSort(const Song &other) const
{
    const int a = m_trackNumber;
    const int b = other.m_trackNumber;
    if (a == 0 && b == 0)
        return 0;
    if (a == 0)
        return 1;
    if (b == 0)
        return -1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

namespace FieldVocabulary {

const QString &textValue(const Song &song, Field field)
{
    static const QString empty;
    switch (field) {
    case Field::Artist:
        return song.getArtist();
    case Field::Album:
        return song.getAlbum();
    case Field::Name:
        return song.getName();
    case Field::Genre:
        return song.getGenre();
    case Field::Location:
        return song.getLocation();
    case Field::Composer:
        return song.getComposer();
    case Field::Comments:
        return song.getComments();
    case Field::Kind:
        return song.getKind();
    default:
        return empty;
    }
}

int numberValue(const Song &song, Field field)
{
    switch (field) {
    case Field::SampleRate:
        return song.getSampleRate();
    case Field::Time:
        return song.getTime();
    case Field::BitRate:
        return song.getBitRate();
    case Field::Rating:
        return song.getRating();
    case Field::PlayCount:
        return song.getPlaycount();
    case Field::TrackNumber:
        return song.getTrackNumber();
    case Field::Year:
        return song.getYear();
    case Field::BPM:
        return song.getBPM();
    case Field::DiscNumber:
        return song.getDiscNumber();
    case Field::DiscCount:
        return song.getDiscCount();
    case Field::Size:
        return song.getSize();
    default:
        return 0;
    }
}

} // namespace FieldVocabulary
