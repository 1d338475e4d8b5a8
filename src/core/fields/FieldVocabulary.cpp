/*
 * Holds the table of song fields, each with its key and two flags, and the orders in which
 * different features walk those fields. Every lookup goes through info, which indexes the table by
 * enum value. A key resolves to a field by a linear search over whichever order the caller passes,
 * so a field left out of that order never resolves. Titles come from a Words catalogue by the
 * field's key, and keyForStored turns a title saved in any of the given languages back into its
 * key.
 */
#include "FieldVocabulary.h"

#include "core/text/Words.h"

using namespace Qt::StringLiterals;

namespace FieldVocabulary {

// info indexes this array by enum value, so the entries must stay in enum order and the size must
// match the number of fields, nineteen here.
const std::array<FieldInfo, 19> &all()
{
    static const std::array<FieldInfo, 19> fields = { {
        { Field::Artist, "Artist"_L1, true, true },
        { Field::Album, "Album"_L1, true, true },
        { Field::Name, "Name"_L1, true, true },
        { Field::Genre, "Genre"_L1, true, true },
        { Field::Location, "Location"_L1, true, true },
        { Field::SampleRate, "SampleRate"_L1, true, false },
        { Field::Time, "Time"_L1, true, false },
        { Field::BitRate, "BitRate"_L1, true, false },
        { Field::Rating, "Rating"_L1, true, false },
        { Field::PlayCount, "PlayCount"_L1, true, false },
        { Field::TrackNumber, "TrackNumber"_L1, true, false },
        { Field::Composer, "Composer"_L1, true, true },
        { Field::Comments, "Comments"_L1, true, true },
        { Field::Year, "Year"_L1, true, false },
        { Field::Kind, "Kind"_L1, true, true },
        { Field::BPM, "BPM"_L1, true, false },
        { Field::DiscNumber, "Disc Number"_L1, true, false },
        { Field::Size, "Size"_L1, true, false },
        { Field::DiscCount, "Disc Count"_L1, false, false },
    } };
    return fields;
}

const FieldInfo &info(Field field)
{
    // all() is laid out in enum order.
    return all()[static_cast<size_t>(field)];
}

QString title(Field field, const Words &words)
{
    return words.text(info(field).titleKey);
}

// A key that names no field comes back unchanged rather than empty, so an unknown column still
// shows its stored text.
QString titleOf(const QString &key, const Words &words)
{
    const std::optional<Field> field = fieldForKey(key, compareOrder());
    return field ? title(*field, words) : key;
}

QStringList offeredKeys()
{
    QStringList keys;
    for (const FieldInfo &f : all()) {
        if (f.offered)
            keys.append(f.titleKey);
    }
    return keys;
}

// Returns the first match. With exportOrder, which lacks DiscCount, the key "Disc Count" gives
// nullopt.
std::optional<Field> fieldForKey(const QString &key, std::span<const Field> order)
{
    for (Field f : order) {
        if (key == info(f).titleKey)
            return f;
    }
    return std::nullopt;
}

// An entry that is already a key wins. Otherwise each language is tried in the order given, and
// the first whose title matches supplies the key. An entry that matches nothing comes back as it
// was.
QString keyForStored(const QString &entry, std::span<const Words> languages)
{
    if (fieldForKey(entry, compareOrder()))
        return entry;
    for (const Words &words : languages) {
        for (Field f : compareOrder()) {
            if (entry == title(f, words))
                return QString(info(f).titleKey);
        }
    }
    return entry;
}

// Gives one result per key in the same position, nullopt where a key names no field in `order`, so
// callers can line the results up with their keys.
QList<std::optional<Field>> resolveKeys(const QStringList &keys, std::span<const Field> order)
{
    QList<std::optional<Field>> fields;
    fields.reserve(keys.size());
    for (const QString &key : keys)
        fields.append(fieldForKey(key, order));
    return fields;
}

std::span<const Field> sortOrder()
{
    // These are function-local static arrays, so the spans handed out stay valid for the whole
    // run.
    static constexpr Field order[] = {
        Field::Name,
        Field::Kind,
        Field::Artist,
        Field::Album,
        Field::Location,
        Field::Genre,
        Field::SampleRate,
        Field::Time,
        Field::BitRate,
        Field::Rating,
        Field::PlayCount,
        Field::BPM,
        Field::DiscNumber,
        Field::DiscCount,
        Field::Size,
        Field::TrackNumber,
        Field::Year,
        Field::Composer,
        Field::Comments,
    };
    return order;
}

std::span<const Field> compareOrder()
{
    // Lists every field of all(), so fieldForKey and keyForStored recognise any key with this
    // order.
    static constexpr Field order[] = {
        Field::Name,
        Field::Artist,
        Field::Album,
        Field::Location,
        Field::Genre,
        Field::Kind,
        Field::Composer,
        Field::Comments,
        Field::SampleRate,
        Field::Time,
        Field::BitRate,
        Field::Rating,
        Field::PlayCount,
        Field::TrackNumber,
        Field::Year,
        Field::BPM,
        Field::DiscNumber,
        Field::DiscCount,
        Field::Size,
    };
    return order;
}

std::span<const Field> exportOrder()
{
    // "Disc Count" is no column of its own: it names nothing here.
    static constexpr Field order[] = {
        Field::Name,
        Field::Artist,
        Field::Album,
        Field::Location,
        Field::Genre,
        Field::Kind,
        Field::Composer,
        Field::Comments,
        Field::SampleRate,
        Field::Time,
        Field::BitRate,
        Field::Rating,
        Field::PlayCount,
        Field::TrackNumber,
        Field::Year,
        Field::BPM,
        Field::DiscNumber,
        Field::Size,
    };
    return order;
}

std::span<const Field> htmlOrder()
{
    // Differs from exportOrder only in putting Composer before Kind.
    static constexpr Field order[] = {
        Field::Name,
        Field::Artist,
        Field::Album,
        Field::Location,
        Field::Genre,
        Field::Composer,
        Field::Kind,
        Field::Comments,
        Field::SampleRate,
        Field::Time,
        Field::BitRate,
        Field::Rating,
        Field::PlayCount,
        Field::TrackNumber,
        Field::Year,
        Field::BPM,
        Field::DiscNumber,
        Field::Size,
    };
    return order;
}

} // namespace FieldVocabulary
