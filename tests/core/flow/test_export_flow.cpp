// The widget-free steps of the main window's export flow.
#include "core/flow/ExportFlow.h"
#include "core/flow/ExportFormat.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace Preferences;

// Every slash becomes a hyphen, leading and trailing ones included, so "//a/b/" keeps its length
// as "--a-b-". Colons, apostrophes and non-ASCII letters pass through unchanged, and the extension
// comes from the tab alone.
TEST(ExportFlowTest, ProposedNamesReplaceSlashesAndAddTheExtension)
{
    // The delimited text tab reads its extension from the settings, so a fresh environment is
    // needed; with nothing stored it gives "txt", as the third case expects.
    CoreEnvironment env;
    const struct
    {
        QString title;
        int tab;
        QString name;
    } cases[] = {
        { u"Rock/Pop"_s, ExportFlow::HTMLTab, u"Rock-Pop.html"_s },
        { u"Rock/Pop"_s, ExportFlow::QTSSTab, u"Rock-Pop.playlist"_s },
        { u"//a/b/"_s, ExportFlow::DelimitedTextTab, u"--a-b-.txt"_s },
        { u"Mix"_s, ExportFlow::M3UTab, u"Mix.m3u"_s },
        { u"Ça va: 90's"_s, ExportFlow::M3UTab, u"Ça va: 90's.m3u"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(ExportFlow::proposedFileName(c.title, c.tab), c.name);
    }
}

// Of the tabs checked here, only HTML's answer turns on the second argument. Delimited text asks
// even when it is true. M3U and QTSS are checked with false only, and neither asks.
TEST(ExportFlowTest, OnlySongBasedFormatsAskForFields)
{
    EXPECT_TRUE(ExportFlow::needsFieldSelection(ExportFlow::HTMLTab, false));
    EXPECT_FALSE(ExportFlow::needsFieldSelection(ExportFlow::HTMLTab, true));
    EXPECT_TRUE(ExportFlow::needsFieldSelection(ExportFlow::DelimitedTextTab, true));
    EXPECT_FALSE(ExportFlow::needsFieldSelection(ExportFlow::M3UTab, false));
    EXPECT_FALSE(ExportFlow::needsFieldSelection(ExportFlow::QTSSTab, false));
}

TEST(ExportFlowTest, SaveFolderStartsAtTheLastExportOrElseAtHome)
{
    CoreEnvironment env;
    EXPECT_EQ(ExportFlow::saveStartFolder(), env.home()) << "the registered \"~\"";

    // A stored "~/Exports/" must come back expanded against the home folder and without its
    // trailing slash, matching this path exactly.
    const QString folder = env.home() + u"/Exports"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // The store's setters take the value first and the key second.
    env.store().setObject(u"~/Exports/"_s, QString(prLastSaveDir));
    EXPECT_EQ(ExportFlow::saveStartFolder(), folder);
    // Once the stored folder no longer exists, the start folder falls back to home. An empty
    // stored value does the same.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(ExportFlow::saveStartFolder(), env.home());
    env.store().setObject(QString(), QString(prLastSaveDir));
    EXPECT_EQ(ExportFlow::saveStartFolder(), env.home());
}

// The library file does not exist, so the playlist cannot be found.
TEST(ExportFlowTest, FinishingStoresTheFolderEvenWithoutAPlaylist)
{
    CoreEnvironment env;
    const XMLAccessor library(env.path(u"no library.xml"_s));
    const QString chosen = env.path(u"out/gone.m3u"_s);

    // The export fails, yet the folder of the chosen path ("out") is still remembered for the next
    // save panel, no file is created, and no alert is raised.
    EXPECT_FALSE(ExportFlow::finishExport(library, u"No such playlist"_s, ExportFlow::M3UTab, env.settings(), chosen));
    EXPECT_EQ(env.store().stringForKey(QString(prLastSaveDir)), env.path(u"out"_s));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_TRUE(env.interaction().alerts.isEmpty()) << "a vanished playlist ends the export silently";
}

TEST(ExportFlowTest, FontSizesMapBothWays)
{
    CoreEnvironment env;
    // Titles go through the translation table, so the expected titles here are the German entries
    // it was given.
    Localization::setTable(
        { { u"Larger"_s, u"Größer"_s }, { u"Smaller"_s, u"Kleiner"_s }, { u"Normal"_s, u"Normal"_s } });
    const struct
    {
        qint64 stored;
        QString title;
        QString storedAgain;
    } cases[] = {
        { 1, u"Größer"_s, u"1"_s },
        { -1, u"Kleiner"_s, u"-1"_s },
        { 0, u"Normal"_s, u"0"_s },
        { 2, u"Normal"_s, u"0"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ExportFlow::fontSizeTitle(c.stored), c.title);
        EXPECT_EQ(ExportFlow::fontSizeValue(c.title), c.storedAgain);
        EXPECT_TRUE(ExportFlow::fontSizeTitles().contains(c.title));
    }
}

TEST(ExportFlowTest, PageSizeItemsAgreeInTitleAndTagAndKeepUnofferedValues)
{
    CoreEnvironment env;
    const QList<ExportFlow::PageSizeItem> offered = ExportFlow::pageSizeItems();
    ASSERT_FALSE(offered.isEmpty());
    // The first entry is always "Unlimited" with tag 0. Every later entry is titled by its own
    // tag, and the tags strictly rise.
    EXPECT_EQ(offered.first(), (ExportFlow::PageSizeItem { u"Unlimited"_s, 0 }));
    for (qsizetype i = 1; i < offered.size(); ++i) {
        EXPECT_EQ(offered.at(i).title, QString::number(offered.at(i).tag));
        EXPECT_LT(offered.at(i - 1).tag, offered.at(i).tag);
    }

    // Each case pairs the integer and string readings of one stored value. A value the usual list
    // lacks (30) is added as one more item. "050" parses to the offered 50 and adds nothing. "abc"
    // and -5 both show as "Unlimited".
    const struct
    {
        qint64 integerRead;
        QString stringRead;
        QString shown;
        qsizetype items;
    } cases[] = {
        { 0, u"0"_s, u"Unlimited"_s, offered.size() },
        { 0, u"abc"_s, u"Unlimited"_s, offered.size() },
        { 50, u"50"_s, u"50"_s, offered.size() },
        { 30, u"30"_s, u"30"_s, offered.size() + 1 },
        { 50, u"050"_s, u"50"_s, offered.size() },
        { -5, u"-5"_s, u"Unlimited"_s, offered.size() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stringRead.toStdString());
        const auto items = ExportFlow::pageSizeItemsFor(c.integerRead, c.stringRead);
        EXPECT_EQ(items.size(), c.items);
        const qsizetype index = ExportFlow::pageSizeIndex(items, c.integerRead, c.stringRead);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, items.size());
        EXPECT_EQ(items.at(index).title, c.shown);
        EXPECT_EQ(items.at(index).title, index == 0 ? u"Unlimited"_s : QString::number(items.at(index).tag));
    }
}

// At 1,000 songs a page, up to 75 pages are allowed. 75,001 songs would need 76 pages, so 2000 is
// added (38 pages). 150,001 at 2000 would need 76 pages, so 5000 follows. For 1,000,000 songs,
// 2000, 5000 and 10000 give 500, 200 and 100 pages, and only 20000 gives 50.
TEST(ExportFlowTest, LongPlaylistsAreOfferedSizesThatSplitThemIntoFewEnoughPages)
{
    CoreEnvironment env;
    const QList<ExportFlow::PageSizeItem> usual = ExportFlow::pageSizeItems();
    const struct
    {
        qint64 items;
        QList<int> added; // after the usual sizes, the last of them the first that fits
    } cases[] = {
        { 0, {} }, { 75'000, {} }, // 1,000 a page: exactly 75 pages
        { 75'001, { 2000 } }, { 150'001, { 2000, 5000 } }, { 1'000'000, { 2000, 5000, 10000, 20000 } },
        { qint64(std::numeric_limits<int>::max()) * 80, {} }, // no size fits; the series stops at what a page holds
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        const QList<ExportFlow::PageSizeItem> items = ExportFlow::pageSizeItems(c.items);
        ASSERT_GE(items.size(), usual.size());
        EXPECT_EQ(items.first(usual.size()), usual);
        QList<int> added;
        for (qsizetype i = usual.size(); i < items.size(); ++i) {
            EXPECT_EQ(items.at(i).title, QString::number(items.at(i).tag));
            EXPECT_GT(items.at(i).tag, items.at(i - 1).tag);
            added.append(items.at(i).tag);
        }
        // Past the range of int, the test only asks that the series adds something, not where it
        // stops.
        if (c.items > qint64(std::numeric_limits<int>::max()))
            EXPECT_FALSE(added.isEmpty());
        else
            EXPECT_EQ(added, c.added);
    }
    // A stored size stays offered beside the larger ones.
    const auto withStored = ExportFlow::pageSizeItemsFor(3000, u"3000"_s, 1'000'000);
    EXPECT_EQ(withStored.at(ExportFlow::pageSizeIndex(withStored, 3000, u"3000"_s)).tag, 3000);
}

TEST(ExportFlowTest, EncodingAndDelimiterIndexesFallBackToWhatTheExportWrites)
{
    CoreEnvironment env;
    // Titles are matched exactly and case-sensitively: "ascii" finds nothing and falls back to
    // index 0, UTF-8.
    EXPECT_EQ(ExportFlow::encodingTitles(), QStringList({ u"UTF-8"_s, u"Latin-1 (ISO 8859-1)"_s, u"ASCII"_s }));
    EXPECT_EQ(ExportFlow::encodingIndex(u"ASCII"_s), 2);
    EXPECT_EQ(ExportFlow::encodingIndex(u"ascii"_s), 0);
    EXPECT_EQ(ExportFlow::delimiterTitles().size(), 4);
    EXPECT_EQ(ExportFlow::delimiterTitles().at(3), u"Comma (CSV)"_s);
    // Stored delimiters outside 0 to 3 fall back to index 0.
    for (const auto &[stored, index] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 }, { -1, 0 } })
        EXPECT_EQ(ExportFlow::delimiterIndex(stored), index) << stored;
    // Of the indexes tested, padding is off only for 3, the comma, and an unknown index such as 9
    // still pads.
    for (const auto &[index, pads] : { std::pair { 0, true }, { 1, true }, { 2, true }, { 3, false }, { 9, true } })
        EXPECT_EQ(ExportFlow::paddingApplies(index), pads) << index;
}

// Only stored delimiter 3 (comma) gives "csv"; every other value, 7 included, gives "txt". The
// proposed name, the save panel and the csv short form must all agree for each value.
TEST(ExportFlowTest, TheDelimitedTextIsNamedAfterItsDelimiter)
{
    CoreEnvironment env;
    const ExportFormat *csv = ExportFormat::forCommandLineName(u"csv");
    ASSERT_NE(csv, nullptr);
    for (const auto &[stored, extension] :
        { std::pair { 0, "txt" }, { 1, "txt" }, { 2, "txt" }, { 3, "csv" }, { 7, "txt" } }) {
        SCOPED_TRACE(stored);
        // The setting changes on every pass, so each check below sees only this pass's delimiter.
        env.store().setInteger(stored, prDTDelimiter);
        const QString dotted = u"."_s + QLatin1StringView(extension);
        EXPECT_EQ(ExportFlow::proposedFileName(u"a/b"_s, ExportFlow::DelimitedTextTab), u"a-b"_s + dotted);
        const auto request = ExportFlow::savePanelRequest(u"a"_s, ExportFlow::DelimitedTextTab);
        EXPECT_EQ(request.proposedName, u"a"_s + dotted);
        EXPECT_EQ(request.requiredExtension, QLatin1StringView(extension));
        // The short form writes what its preset makes of the same row; the other tabs never change.
        EXPECT_EQ(csv->fileExtension(env.settings()), QLatin1StringView(extension));
        EXPECT_EQ(ExportFlow::extensionForTab(ExportFlow::M3UTab), u"m3u"_s);
    }
}

// Six rows share five tabs. A short form has a non-empty preset key and borrows the tab of the row
// it abbreviates, so forTab never returns the short form itself.
TEST(ExportFormatTest, EveryRowIsFoundByItsNameTabAndExtension)
{
    CoreEnvironment env;
    const auto formats = ExportFormat::all();
    ASSERT_EQ(formats.size(), 6u);
    QList<int> tabs;
    for (const ExportFormat &format : formats) {
        SCOPED_TRACE(QString(format.commandLineName).toStdString());
        EXPECT_EQ(ExportFormat::forCommandLineName(QString(format.commandLineName)), &format);
        EXPECT_EQ(ExportFormat::forExtension(QString(format.extension)), &format);
        EXPECT_FALSE(format.fileType.isEmpty());
        if (!format.presetKey.isEmpty()) {
            // A short form: the tab belongs to the row it abbreviates, and its preset is a setting of the table.
            EXPECT_NE(ExportFormat::forTab(format.tab), &format);
            EXPECT_EQ(ExportFormat::forTab(format.tab)->id, format.id);
            // A short form's preset must name an integer preference of the settings table; the
            // delimiter setting is one such integer.
            ASSERT_NE(Preferences::findKey(format.presetKey), nullptr);
            EXPECT_EQ(Preferences::findKey(format.presetKey)->kind, Preferences::Kind::Integer);
            continue;
        }
        EXPECT_EQ(ExportFormat::forTab(format.tab), &format);
        EXPECT_EQ(ExportFlow::extensionForTab(format.tab), QString(format.extension));
        tabs.append(format.tab);
    }
    // The main window has one tab per format, numbered from 0.
    std::sort(tabs.begin(), tabs.end());
    EXPECT_EQ(tabs, (QList<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(ExportFormat::forTab(ExportFlow::DelimitedTextTab)->id, ExportFormat::Id::DelimitedText);
    EXPECT_EQ(ExportFormat::forTab(ExportFlow::HTMLTab)->id, ExportFormat::Id::HTML);

    // Command line names match case-sensitively, and tabs outside 0 to 4 yield no row, no
    // extension and no field selection.
    EXPECT_EQ(ExportFormat::forCommandLineName(u"HTML"), nullptr);
    EXPECT_EQ(ExportFormat::forTab(ExportFlow::PlayerPlaylistTab)->id, ExportFormat::Id::PlayerPlaylist);
    EXPECT_EQ(ExportFormat::forTab(5), nullptr);
    EXPECT_EQ(ExportFormat::forTab(-1), nullptr);
    EXPECT_EQ(ExportFlow::extensionForTab(5), QString());
    EXPECT_FALSE(ExportFlow::needsFieldSelection(5, false));
    EXPECT_FALSE(ExportFlow::needsFieldSelection(ExportFlow::PlayerPlaylistTab, false));
    // The names are joined with commas in row order, the last after "or".
    EXPECT_EQ(ExportFormat::commandLineNames(), u"txt, csv, m3u, playlist, html or m3u8"_s);
}

// Only the exact values "m3u" and "m3u8" choose the file type. Nothing stored, "M3U" and "txt" all
// give "m3u8".
TEST(ExportFormatTest, ThePlayerPlaylistsFileTypeFollowsItsSetting)
{
    CoreEnvironment env;
    const struct
    {
        const char *stored;
        const char *extension;
    } cases[] = { { nullptr, "m3u8" }, { "m3u", "m3u" }, { "m3u8", "m3u8" }, { "M3U", "m3u8" }, { "txt", "m3u8" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "default");
        if (c.stored)
            env.store().setObject(QString::fromLatin1(c.stored), QString(prPPExtension));
        const UserInteraction::SavePanelRequest request
            = ExportFlow::savePanelRequest(u"Road Trip"_s, ExportFlow::PlayerPlaylistTab);
        EXPECT_EQ(request.requiredExtension, QLatin1StringView(c.extension));
        EXPECT_EQ(request.proposedName, u"Road Trip."_s + QLatin1StringView(c.extension));
    }
    // The M3U row keeps its own file type whatever the player playlist's says.
    EXPECT_EQ(ExportFlow::extensionForTab(ExportFlow::M3UTab), u"m3u"_s);
    EXPECT_EQ(ExportFormat::forExtension(u"m3u"), ExportFormat::forTab(ExportFlow::M3UTab));
}

TEST(ExportFlowTest, FinishingWritesTheFormatOfTheTab)
{
    CoreEnvironment env;
    // With Name as the only field, delimited text is one song title per line, which the expected
    // start below spells out.
    env.setFields({ u"Name"_s }, { u"Name"_s });
    const XMLAccessor library(sampleLibraryPath());
    const struct
    {
        int tab;
        QByteArray start;
    } cases[] = {
        { ExportFlow::HTMLTab, "<!DOCTYPE HTML" },
        { ExportFlow::DelimitedTextTab, "Energy Flow\nUntitled Demo\nVoice Memo\n" },
        { ExportFlow::M3UTab, "#EXTINF:" },
        { ExportFlow::QTSSTab, "*PLAY-LIST*\n" },
        { ExportFlow::PlayerPlaylistTab, "#EXTM3U\n#PLAYLIST:Downloaded\n#EXTINF:" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        const QString chosen = env.path(u"out/Downloaded."_s + ExportFlow::extensionForTab(c.tab));
        // mkpath succeeds when the folder already exists, so repeating it each pass is harmless.
        ASSERT_TRUE(QDir().mkpath(env.path(u"out"_s)));
        EXPECT_TRUE(ExportFlow::finishExport(library, u"Downloaded"_s, c.tab, env.settings(), chosen));
        EXPECT_TRUE(readFileBytes(chosen).startsWith(c.start)) << readFileBytes(chosen).left(80).toStdString();
    }
    // Tab 5 has no format, so nothing is written, and, as with the vanished playlist, no alert is
    // raised.
    EXPECT_FALSE(ExportFlow::finishExport(library, u"Downloaded"_s, 5, env.settings(), env.path(u"out/x"_s)));
    EXPECT_TRUE(env.interaction().alerts.isEmpty());
}

TEST(ExportFlowPlaylistItems, FoldersHoldTheirPlaylistsAndRepeatedNamesAreNumbered)
{
    using Summary = XMLAccessor::PlaylistSummary;
    // An empty id or parent string leaves that optional field unset instead of setting it to an
    // empty string.
    const auto entry = [](const char *name, const char *id, const char *parent, bool folder) {
        Summary s;
        s.name = QString::fromUtf8(name);
        if (*id)
            s.persistentId = QString::fromUtf8(id);
        if (*parent)
            s.parentPersistentId = QString::fromUtf8(parent);
        s.folder = folder;
        return s;
    };
    using Item = ExportFlow::PlaylistItem;
    // Each expected item is written as title, position in the summaries given, depth and folder
    // flag. Children come right after their folder: "Mix" is summary 0 but follows folder A, which
    // is summary 1.
    const struct
    {
        const char *what;
        QList<Summary> summaries;
        QList<Item> items;
    } cases[] = {
        { "children follow their folder, nested",
            { entry("Mix", "", "A", false), entry("A", "A", "", true), entry("B", "B", "A", true),
                entry("Mix", "", "B", false), entry("Top", "", "", false) },
            { { u"A"_s, 1, 0, true }, { u"Mix"_s, 0, 1, false }, { u"B"_s, 2, 1, true }, { u"Mix (2)"_s, 3, 2, false },
                { u"Top"_s, 4, 0, false } } },
        { "a parent that is missing or no folder leaves the playlist at the top",
            { entry("X", "X", "gone", false), entry("Y", "", "X", false) },
            { { u"X"_s, 0, 0, false }, { u"Y"_s, 1, 0, false } } },
        { "a loop of folders still shows every member", { entry("P", "P", "Q", true), entry("Q", "Q", "P", true) },
            { { u"P"_s, 0, 0, true }, { u"Q"_s, 1, 1, true } } },
        { "a folder below a loop stays below the loop's first entry",
            { entry("X", "X", "P", true), entry("P", "P", "Q", true), entry("Q", "Q", "P", true) },
            { { u"P"_s, 1, 0, true }, { u"X"_s, 0, 1, true }, { u"Q"_s, 2, 1, true } } },
        { "three of a name", { entry("D", "", "", false), entry("D", "", "", false), entry("D", "", "", false) },
            { { u"D"_s, 0, 0, false }, { u"D (2)"_s, 1, 0, false }, { u"D (3)"_s, 2, 0, false } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Item> items = ExportFlow::playlistItems(c.summaries);
        ASSERT_EQ(items.size(), c.items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].title.toStdString(), c.items[i].title.toStdString()) << i;
            EXPECT_EQ(items[i], c.items[i]) << i;
        }
    }
    // Each level of depth indents by four spaces, so depth 2 gives eight spaces.
    EXPECT_EQ(ExportFlow::playlistItemText({ u"Road"_s, 3, 2, false }), u"        Road"_s);
}

TEST(ExportFlowPlaylistItems, FoldersNestedThousandsDeepKeepShortEntries)
{
    // A chain of 20,000 folders, each the parent of the next, checks that building the list
    // reaches depth 19,999.
    constexpr int depth = 20000;
    QList<XMLAccessor::PlaylistSummary> summaries(depth);
    for (int i = 0; i < depth; ++i) {
        summaries[i].name = u"F"_s + QString::number(i);
        summaries[i].persistentId = QString::number(i);
        if (i)
            summaries[i].parentPersistentId = QString::number(i - 1);
        summaries[i].folder = true;
    }
    const QList<ExportFlow::PlaylistItem> items = ExportFlow::playlistItems(summaries);
    ASSERT_EQ(items.size(), depth);
    EXPECT_EQ(items.constLast().depth, depth - 1);
    // The indent stops growing at 32 spaces, which is eight levels. From depth 9 on, the depth
    // number and "›" come before the name instead, keeping even the deepest entry short.
    EXPECT_EQ(ExportFlow::playlistItemText(items[8]), QString(32, u' ') + u"F8"_s);
    EXPECT_EQ(ExportFlow::playlistItemText(items[9]), QString(32, u' ') + u"9\u203a F9"_s);
    EXPECT_EQ(ExportFlow::playlistItemText(items.constLast()), QString(32, u' ') + u"19999\u203a F19999"_s);
}
