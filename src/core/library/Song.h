#pragma once

#include "core/fields/FieldVocabulary.h"
#include "core/plist/PropertyList.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One library track, built once from its track dictionary and never changed.
class Song
{
public:
    Song() = default; // the empty record: every text "", every number 0

    // Fills every field from one track dictionary of the library; a none value gives the empty record.
    // SongReader builds the same records for many tracks at a time.
    static Song initWithDict(const PlistValue &dict);

    // The location of a track from the library's "Location" value. A "file:" URL becomes the path the file
    // system names: "file://localhost/a" and "file:///a" give "/a", a drive letter loses the slash before it
    // ("C:/a"), another host or a UNC path gives "//server/share/...". Its escapes are then decoded as UTF-8,
    // one that is no part of a valid sequence staying as written; no Unicode normalisation. Any other
    // location (a stream's address) is kept exactly as the library holds it.
    static QString locationFromURL(const QString &url);

    const QString &getName() const { return m_name; }
    const QString &getArtist() const { return m_artist; }
    const QString &getAlbum() const { return m_album; }
    const QString &getGenre() const { return m_genre; }
    const QString &getLocation() const { return m_location; }
    const QString &getComposer() const { return m_composer; }
    const QString &getComments() const { return m_comments; }
    const QString &getKind() const { return m_kind; }
    int getSampleRate() const { return m_sampleRate; }
    // The length in whole seconds, the fraction cut off, as every export shows it.
    int getTime() const { return m_timeMs / 1000; }
    // The length as the library gives it, in milliseconds.
    int getTimeMs() const { return m_timeMs; }
    int getBitRate() const { return m_bitRate; }
    int getRating() const { return m_rating; }
    int getPlaycount() const { return m_playcount; }
    int getTrackNumber() const { return m_trackNumber; }
    int getYear() const { return m_year; }
    int getBPM() const { return m_bpm; }
    int getDiscNumber() const { return m_discNumber; }
    int getDiscCount() const { return m_discCount; }
    int getSize() const { return m_size; }
    // The library's "Track ID": what its playlists name the track by; 0 when it gives none.
    int getTrackId() const { return m_trackId; }

    // Orders this song against `other` by the fields of `sortKeys` (a sort list of field keys; an entry that
    // names no field is skipped): -1, 0 or 1.
    int mainSort(const Song &other, const QStringList &sortKeys) const;
    // Case-insensitive comparison of two texts: -1, 0 or 1.
    static int alphanumericSort(const QString &x, const QString &y);
    // -1 when x is smaller (larger with `reverse`), 1 the other way round, 0 when equal.
    static int intSort(int x, int y, bool reverse);
    // Whether both songs hold the same value in the field that `key` names; false when it names none.
    bool compareField(const QString &key, const Song &other) const;
    // Track-number order within an album: numbered tracks first, ascending; unnumbered (0) last.
    int trackNumberSort(const Song &other) const;

    // Field-by-field construction, for tests and benchmarks.
    struct Values
    {
        QString artist, album, name, genre, location, composer, comments, kind;
        // `time` in seconds; `timeMs`, when not 0, the length in milliseconds instead.
        int sampleRate = 0, time = 0, timeMs = 0, bitRate = 0, rating = 0, playcount = 0, trackNumber = 0, year = 0,
            bpm = 0, discNumber = 0, discCount = 0, size = 0, trackId = 0;
    };
    explicit Song(const Values &v);

private:
    friend class SongReader;
    // The song from the values of SongReader's keys, in the order it lists them; `shared` gives the text of a
    // value that many tracks hold.
    template<typename Shared> static Song fromValues(const PlistValue *values, Shared &&shared);

    QString m_artist;
    QString m_album;
    QString m_name;
    QString m_genre;
    QString m_location;
    QString m_composer;
    QString m_comments;
    QString m_kind;
    int m_sampleRate = 0;
    int m_timeMs = 0;
    int m_bitRate = 0;
    int m_rating = 0;
    int m_playcount = 0;
    int m_trackNumber = 0;
    int m_year = 0;
    int m_bpm = 0;
    int m_discNumber = 0;
    int m_discCount = 0;
    int m_size = 0;
    // Fits in the padding after the numbers above: a record of a million-track library grows by nothing.
    int m_trackId = 0;
};

// Builds the songs of many track dictionaries of one document, as Song::initWithDict() would one by one: the
// track keys are resolved once, and each text that many tracks share (artist, album, genre, kind, composer)
// is decoded once and held by every song that has it, instead of one copy per song.
class SongReader
{
public:
    // For the dictionaries of the document `inDocument` belongs to; valid while that document is alive.
    explicit SongReader(const PlistValue &inDocument);

    Song read(const PlistValue &dict);

private:
    QString shared(const PlistValue &value);
    void growShared();

    // The shared texts by the document's own bytes, so that no text is decoded to find one: open addressing,
    // a power-of-two table at most half full.
    struct SharedText
    {
        quint64 hash = 0;
        QByteArrayView bytes;
        QString text;
    };

    PlistKeyTable m_keys;
    std::vector<SharedText> m_shared;
    std::size_t m_sharedCount = 0;
};

// Records are shared by every list that holds them.
using SongPtr = std::shared_ptr<const Song>;
using SongList = QList<SongPtr>;
using AlbumList = QList<SongList>;

namespace FieldVocabulary {

// A song's value of a text field (empty for number fields), and of a number field (0 for text fields).
const QString &textValue(const Song &song, Field field);
int numberValue(const Song &song, Field field);

} // namespace FieldVocabulary
