#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>

class Words;

// The fields of a track that the user can choose, sort by and export.
enum class Field {
    Artist,
    Album,
    Name,
    Genre,
    Location,
    SampleRate,
    Time,
    BitRate,
    Rating,
    PlayCount,
    TrackNumber,
    Composer,
    Comments,
    Year,
    Kind,
    BPM,
    DiscNumber,
    Size,
    DiscCount,
};

struct FieldInfo
{
    Field field;
    // The field's stable key: what the stored field lists hold, and the string-table key of its title.
    QLatin1StringView titleKey;
    bool offered; // offered to the user (all but "Disc Count")
    bool isText; // compares as text; otherwise as a number
};

namespace FieldVocabulary {

// All 19 fields, the 18 offered ones first, in the order the options list is built from.
const std::array<FieldInfo, 19> &all();
const FieldInfo &info(Field field);

// The title of a field in `words`: its title key looked up.
QString title(Field field, const Words &words);
// The title of the field whose title key is `key`, or `key` itself when it names no field: how a list of keys
// shows an entry that names nothing.
QString titleOf(const QString &key, const Words &words);
// The title keys of the 18 offered fields, in the order of all().
QStringList offeredKeys();

// The field of `order` whose title key is exactly `key` (letter case significant); nothing when none is.
std::optional<Field> fieldForKey(const QString &key, std::span<const Field> order);
// The key a stored list entry stands for: the entry itself when it is a title key, else the key of the field
// it is the title of in one of `languages` (the first that has it), else the entry as it stands. Lists of
// earlier versions hold titles in the window's language.
QString keyForStored(const QString &entry, std::span<const Words> languages);

// The fields each part of the system looks a key up among: a key outside its part's list names nothing there
// ("Disc Count" is no column of its own).
std::span<const Field> sortOrder(); // ordering (mainSort)
std::span<const Field> compareOrder(); // field comparison and duplicate removal
std::span<const Field> exportOrder(); // delimited text cells
std::span<const Field> htmlOrder(); // song-based page cells

// The field of every key of `keys` under `order`, worked out once for a whole export or sort.
QList<std::optional<Field>> resolveKeys(const QStringList &keys, std::span<const Field> order);

} // namespace FieldVocabulary
