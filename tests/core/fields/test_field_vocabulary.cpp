#include "core/fields/FieldVocabulary.h"
#include "core/platform/Localization.h"
#include "core/text/Words.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FieldVocabulary, TitlesAreWordsAndEveryKeyNamesItsFieldExactly)
{
    const Words english(Localization::tableFor(u"en"_s));
    const std::pair<Field, QString> words[] = {
        { Field::SampleRate, u"Sample Rate"_s },
        { Field::BitRate, u"Bit Rate"_s },
        { Field::PlayCount, u"Play Count"_s },
        { Field::TrackNumber, u"Track Number"_s },
        { Field::DiscNumber, u"Disc Number"_s },
        { Field::BPM, u"BPM"_s },
    };
    for (const auto &[field, word] : words)
        EXPECT_EQ(FieldVocabulary::title(field, english), word);

    for (const std::span<const Field> order : { FieldVocabulary::sortOrder(), FieldVocabulary::compareOrder(),
             FieldVocabulary::exportOrder(), FieldVocabulary::htmlOrder() }) {
        for (const Field field : order) {
            const FieldInfo &info = FieldVocabulary::info(field);
            EXPECT_EQ(FieldVocabulary::fieldForKey(QString(info.titleKey), order), field) << info.titleKey.data();
        }
    }
    // A title is no key: exports resolve keys only, whatever language the titles were in.
    const std::span<const Field> order = FieldVocabulary::compareOrder();
    for (const QString &text : { u"Sample Rate"_s, u"Abtastrate"_s, u"samplerate"_s, QString() })
        EXPECT_EQ(FieldVocabulary::fieldForKey(text, order), std::nullopt) << text.toStdString();
    EXPECT_EQ(FieldVocabulary::resolveKeys({ u"SampleRate"_s, u"Titel"_s, u"Name"_s }, order),
        (QList<std::optional<Field>> { Field::SampleRate, std::nullopt, Field::Name }));
    // "Disc Count" is no delimited text column.
    EXPECT_EQ(FieldVocabulary::fieldForKey(u"Disc Count"_s, FieldVocabulary::exportOrder()), std::nullopt);

    // An entry that names no field shows as it stands; a key shows its title in the words given.
    const Words german(Localization::tableFor(u"de"_s));
    EXPECT_EQ(FieldVocabulary::titleOf(u"SampleRate"_s, german), u"Abtastrate"_s);
    EXPECT_EQ(FieldVocabulary::titleOf(u"Comment Field"_s, german), u"Comment Field"_s);
}
