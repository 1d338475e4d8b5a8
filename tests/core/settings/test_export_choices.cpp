/*
 * Tests ExportChoices, which holds three lists: the chosen fields, the sort order and the offered
 * options, which are the known fields not chosen, ordered by their titles in the window's
 * language. fillFromSettings reads the first two from the store under prFieldOrder and prSortOrder
 * and derives the options; addField and removeField change the lists and storeToSettings writes
 * them back. Stored entries may be keys or titles of a shipped language and are turned into keys.
 * The static moveByDrop, moveUp and moveDown reorder any plain list.
 */
#include "core/platform/Localization.h"
#include "core/settings/ExportChoices.h"
#include "core/settings/Preferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// The keys of the offered fields, in the order of their English titles.
const QStringList allSorted = { u"Album"_s, u"Artist"_s, u"BPM"_s, u"BitRate"_s, u"Comments"_s, u"Composer"_s,
    u"Disc Number"_s, u"Genre"_s, u"Kind"_s, u"Location"_s, u"Name"_s, u"PlayCount"_s, u"Rating"_s, u"SampleRate"_s,
    u"Size"_s, u"Time"_s, u"TrackNumber"_s, u"Year"_s };

// The table loop calls this only when some list is non-empty, so "empty store" reads a store with
// neither key set.
void store(CoreEnvironment &env, const QStringList &fields, const QStringList &sort)
{
    env.store().setObject(fields, QString(Preferences::prFieldOrder));
    env.store().setObject(sort, QString(Preferences::prSortOrder));
}
} // namespace

TEST(ExportChoices, FilledFromTheStoredLists)
{
    struct Case
    {
        const char *what;
        QStringList fields, sort;
        QStringList expectFields, expectSort;
        qsizetype options;
    };
    // Options count the 18 known fields minus the chosen ones that name a field: "two fields"
    // leaves 16, "keys and titles" 15, while "Nothing" removes none and leaves 18. An empty field
    // list also yields an empty sort list even when a sort list was stored. "Track Number" in the
    // sort list comes back as the key "TrackNumber".
    const Case cases[] = {
        { "empty store", {}, {}, {}, {}, 18 },
        { "two fields", { u"Name"_s, u"Artist"_s }, { u"Artist"_s, u"Name"_s }, { u"Name"_s, u"Artist"_s },
            { u"Artist"_s, u"Name"_s }, 16 },
        { "no fields but a sort list", {}, { u"Name"_s }, {}, {}, 18 },
        { "unknown title", { u"Nothing"_s }, { u"Nothing"_s }, { u"Nothing"_s }, { u"Nothing"_s }, 18 },
        { "keys and titles", { u"SampleRate"_s, u"Name"_s, u"PlayCount"_s },
            { u"PlayCount"_s, u"Track Number"_s, u"SampleRate"_s }, { u"SampleRate"_s, u"Name"_s, u"PlayCount"_s },
            { u"PlayCount"_s, u"TrackNumber"_s, u"SampleRate"_s }, 15 },
        { "titles of a German window", { u"Titel"_s, u"Abtastrate"_s }, { u"Abtastrate"_s, u"Titel"_s },
            { u"Name"_s, u"SampleRate"_s }, { u"SampleRate"_s, u"Name"_s }, 16 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CoreEnvironment env;
        if (!c.fields.isEmpty() || !c.sort.isEmpty())
            store(env, c.fields, c.sort);
        ExportChoices choices;
        choices.fillFromSettings(env.store());
        EXPECT_EQ(choices.getFieldOrder(), c.expectFields);
        EXPECT_EQ(choices.getSortOrder(), c.expectSort);
        EXPECT_EQ(choices.getExportOptions().size(), c.options);
        // The full order is compared only when no known field was chosen, since then every option
        // is offered.
        if (c.options == 18) {
            EXPECT_EQ(choices.getExportOptions(), allSorted);
        }
        // Nothing chosen may be offered as well.
        for (const QString &title : choices.getFieldOrder())
            EXPECT_FALSE(choices.getExportOptions().contains(title)) << "offered twice: " << title.toStdString();
    }
}

TEST(ExportChoices, AddRemoveKeepTheInvariantsAndStoreBack)
{
    CoreEnvironment env;
    ExportChoices &choices = env.choices();
    choices.fillFromSettings(env.store());
    // With 18 options, index 18 is one past the end and is refused. Index 1 is Artist; once Artist
    // leaves the options, Album is still at index 0.
    EXPECT_FALSE(choices.addField(18));
    ASSERT_TRUE(choices.addField(1)); // Artist
    ASSERT_TRUE(choices.addField(0)); // Album
    EXPECT_EQ(choices.getFieldOrder(), (QStringList { u"Artist"_s, u"Album"_s }));
    // Each added field is appended to the sort order too.
    EXPECT_EQ(choices.getSortOrder(), (QStringList { u"Artist"_s, u"Album"_s }));
    EXPECT_EQ(choices.getExportOptions().size(), 16);

    // Removing Artist drops it from both lists and puts it back among the options at its title's
    // place, index 0.
    choices.removeField(u"Artist"_s);
    EXPECT_EQ(choices.getFieldOrder(), QStringList { u"Album"_s });
    EXPECT_EQ(choices.getSortOrder(), QStringList { u"Album"_s });
    EXPECT_EQ(choices.getExportOptions().value(0), u"Artist"_s);
    EXPECT_EQ(choices.getExportOptions(), QStringList(allSorted.mid(1))) << "in the order of their titles";

    // The round trip through the store must give the same lists back.
    choices.storeToSettings(env.store());
    ExportChoices restored;
    restored.fillFromSettings(env.store());
    EXPECT_EQ(restored.getFieldOrder(), QStringList { u"Album"_s });
    EXPECT_EQ(restored.getExportOptions(), choices.getExportOptions());
}

TEST(ExportChoices, TheOptionsListFollowsTheTitlesOfTheWindowsLanguage)
{
    CoreEnvironment env;
    ExportChoices choices;
    // With the German table the options sort by German titles, so SampleRate ("Abtastrate") comes
    // first and PlayCount ("Wiedergaben") last.
    choices.fillFromSettings(env.store(), Words(Localization::tableFor(u"de"_s)));
    const QStringList options = choices.getExportOptions();
    ASSERT_EQ(options.size(), 18);
    // "Abtastrate", "Album", "Art", "BPM", ... "Titel", "Titelnummer", "Wiedergaben".
    EXPECT_EQ(options.mid(0, 4), QStringList({ u"SampleRate"_s, u"Album"_s, u"Kind"_s, u"BPM"_s }));
    EXPECT_EQ(options.mid(15), QStringList({ u"Name"_s, u"TrackNumber"_s, u"PlayCount"_s }));
}

TEST(ExportChoices, DropsReorderWithinOneList)
{
    const QStringList abcd = { u"A"_s, u"B"_s, u"C"_s, u"D"_s };
    struct Case
    {
        QString title;
        qsizetype row;
        QStringList result;
        qsizetype index;
    };
    // The row counts positions before the dragged entry is taken out, and the result is its new
    // index. For A above row 2, removing A makes C sit at 1, so A lands at 1: B A C D. B above row
    // 1 or 2 stays at 1. Row 4 and row -1 both move A to the end, index 3.
    const Case cases[] = {
        { u"A"_s, 2, { u"B"_s, u"A"_s, u"C"_s, u"D"_s }, 1 },
        { u"D"_s, 1, { u"A"_s, u"D"_s, u"B"_s, u"C"_s }, 1 },
        { u"B"_s, 1, abcd, 1 },
        { u"B"_s, 2, abcd, 1 },
        { u"A"_s, 4, { u"B"_s, u"C"_s, u"D"_s, u"A"_s }, 3 },
        { u"A"_s, -1, { u"B"_s, u"C"_s, u"D"_s, u"A"_s }, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " above " + std::to_string(c.row));
        QStringList list = abcd;
        EXPECT_EQ(ExportChoices::moveByDrop(list, c.title, c.row), c.index);
        EXPECT_EQ(list, c.result);
    }
    QStringList list = abcd;
    // A title not in the list gives -1 and leaves the list as it was.
    EXPECT_EQ(ExportChoices::moveByDrop(list, u"Z"_s, 0), -1);
    EXPECT_EQ(list, abcd);
}

TEST(ExportChoices, MovesUpAndDownByOneRow)
{
    const QStringList abc = { u"A"_s, u"B"_s, u"C"_s };
    struct Case
    {
        bool up;
        qsizetype row;
        bool moved;
        QStringList result;
    };
    // moveUp swaps a row with the one above and moveDown with the one below; row 0 cannot go up,
    // the last row cannot go down, and rows outside the list return false with no change.
    const Case cases[] = {
        { true, 1, true, { u"B"_s, u"A"_s, u"C"_s } },
        { true, 2, true, { u"A"_s, u"C"_s, u"B"_s } },
        { true, 0, false, abc },
        { true, 3, false, abc },
        { true, -1, false, abc },
        { false, 0, true, { u"B"_s, u"A"_s, u"C"_s } },
        { false, 1, true, { u"A"_s, u"C"_s, u"B"_s } },
        { false, 2, false, abc },
        { false, -1, false, abc },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.up ? "up " : "down ") + std::to_string(c.row));
        QStringList list = abc;
        EXPECT_EQ(c.up ? ExportChoices::moveUp(list, c.row) : ExportChoices::moveDown(list, c.row), c.moved);
        EXPECT_EQ(list, c.result);
    }
}

// Lists stored by earlier versions hold the titles of the window's language; they read as keys, so that an
// export in another language finds every field.
TEST(ExportChoices, StoredListsOfEveryShippedLanguageReadAsKeys)
{
    struct Case
    {
        const char *what;
        QStringList stored;
        QStringList keys;
    };
    // English and German titles become keys; entries that match no title exactly, such as a
    // lower-case title, one with a trailing space, an empty string or "Disc Count", pass through
    // unchanged. Order and repeats are kept, so "Dauer" and "Time" both give "Time".
    const Case cases[] = {
        { "keys", { u"Name"_s, u"Artist"_s, u"Time"_s, u"SampleRate"_s, u"Disc Number"_s },
            { u"Name"_s, u"Artist"_s, u"Time"_s, u"SampleRate"_s, u"Disc Number"_s } },
        { "English titles", { u"Sample Rate"_s, u"Play Count"_s, u"Track Number"_s, u"Bit Rate"_s, u"Disc Count"_s },
            { u"SampleRate"_s, u"PlayCount"_s, u"TrackNumber"_s, u"BitRate"_s, u"Disc Count"_s } },
        { "German titles", { u"Titel"_s, u"Interpret"_s, u"Dauer"_s, u"Abtastrate"_s, u"CD-Nummer"_s, u"Größe"_s },
            { u"Name"_s, u"Artist"_s, u"Time"_s, u"SampleRate"_s, u"Disc Number"_s, u"Size"_s } },
        { "the same word in both", { u"Album"_s, u"Genre"_s, u"BPM"_s }, { u"Album"_s, u"Genre"_s, u"BPM"_s } },
        { "entries that name no field", { u"Nothing"_s, u"sample rate"_s, u"Titel "_s, QString() },
            { u"Nothing"_s, u"sample rate"_s, u"Titel "_s, QString() } },
        { "mixed, in order, repeats kept", { u"Dauer"_s, u"Time"_s, u"Nothing"_s, u"Play Count"_s },
            { u"Time"_s, u"Time"_s, u"Nothing"_s, u"PlayCount"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExportChoices::keysOfStored(c.stored), c.keys);
    }
}
