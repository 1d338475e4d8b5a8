// The main window: loading and storing the controls, the album-based rule, the export flow up to the save
// panel, the colour reset, the reload, and quitting during the library search.
#include "GuiTestSupport.h"
#include "core/export/Common.h"
#include "core/export/M3U.h"
#include "core/flow/ExportFlow.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "gui/ColorWell.h"
#include "gui/FieldListModel.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/HelpWindow.h"
#include "gui/PrefsPanel.h"
#include "gui/slTextView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextOption>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace Preferences;

namespace {

QString colorOf(const ColorWell *well)
{
    // Converts the well's colour to the hex string form the exporters store. The tests compare it
    // with lowercase six-digit strings such as "e7e7e7".
    return Common::NSColorToRGBString(well->color());
}

// Returns each item's text in list order, exactly as shown, so comparisons include the four-space
// indent of a folder's child and the " (2)" that sets apart a repeated playlist name.
QStringList itemsOf(const QComboBox *popUp)
{
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items.append(popUp->itemText(i));
    return items;
}

// These nine boxes are toggled and checked as a group. The first test shows that only
// htmlIncludeRowNumbersButton starts checked, so after one toggle each every box except that one
// is checked.
const char *const checkBoxes[] = { "htmlUseStarsButton", "htmlIncludeRowNumbersButton", "htmlRemoveDupesButton",
    "htmlIncludeLinksButton", "htmlAlbumBasedExportButton", "dtRemoveDupesButton", "dtPaddingButton",
    "dtHeaderRowButton", "iTunesOrderingButton" };

} // namespace

// Adds nothing to GuiTest. Each test works through its start, restart, find, store, interaction
// and env helpers.
class ControllerTest : public GuiTest
{
};

TEST_F(ControllerTest, FirstStartShowsTheRegisteredDefaults)
{
    // A user who never chose fields.
    store().removeObject(QString(prFieldOrder));
    // prFieldOrder has just been removed, so the controller has no stored field choice and must
    // fall back to the suggested columns checked below.
    SLController &controller = start();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_TRUE(controller.isVisible());
    EXPECT_TRUE(controller.controlsLoaded());
    EXPECT_EQ(SLController::getMain(), &controller);

    EXPECT_EQ(colorOf(find<ColorWell>("htmlOddColorWell")), u"e7e7e7"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlEvenColorWell")), u"ffffff"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlBGColorWell")), u"ffffff"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlTextColorWell")), u"000000"_s);
    EXPECT_EQ(find<QComboBox>("htmlFontSizePopUp")->currentText(), u"Normal"_s);
    EXPECT_EQ(find<QComboBox>("htmlMaxSongsPerFilePopUp")->currentText(), u"Unlimited"_s);
    EXPECT_EQ(find<QComboBox>("htmlMaxAlbumsPerFilePopUp")->currentText(), u"Unlimited"_s);
    for (const char *name : checkBoxes) {
        SCOPED_TRACE(name);
        // Only the row-number box is expected to be checked. A mismatch names the box through the
        // SCOPED_TRACE above.
        EXPECT_EQ(find<QCheckBox>(name)->isChecked(), std::string_view(name) == "htmlIncludeRowNumbersButton");
    }
    EXPECT_EQ(find<QComboBox>("dtEncodingPopUp")->currentText(), u"UTF-8"_s);
    EXPECT_EQ(find<QComboBox>("dtDelimiterPopUp")->currentIndex(), 0);
    EXPECT_TRUE(find<slTextView>("htmlHeaderTextField")->string().isEmpty());

    // The sheet suggests the columns most lists have, ready to continue with.
    EXPECT_TRUE(find<QPushButton>("saveButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("exportButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("addFieldButton")->icon().isNull());
    EXPECT_FALSE(find<QPushButton>("removeFieldButton")->icon().isNull());
    // With no stored order, the four suggested fields fill the field list and the remaining 14
    // appear here, 18 fields in all. QuitAndRestartRestoresEveryControl relies on that total.
    EXPECT_EQ(titles(find<QListView>("optionsView")),
        QStringList({ u"BPM"_s, u"Bit Rate"_s, u"Comments"_s, u"Composer"_s, u"Disc Number"_s, u"Genre"_s, u"Kind"_s,
            u"Location"_s, u"Play Count"_s, u"Rating"_s, u"Sample Rate"_s, u"Size"_s, u"Track Number"_s, u"Year"_s }));
    const QStringList suggested = { u"Name"_s, u"Artist"_s, u"Album"_s, u"Time"_s };
    EXPECT_EQ(titles(find<QListView>("fieldView")), suggested);
    EXPECT_EQ(titles(find<QListView>("sortView")), suggested);

    const auto *playlists = find<QComboBox>("playlistPopUp");
    EXPECT_EQ(playlists->currentIndex(), 0);
    EXPECT_EQ(playlists->currentText(), u"Library"_s);

    // Loading stores nothing; only the library search has written the path it found.
    EXPECT_EQ(store().userValues().keys(), QStringList { QString(prMusicDataFolder) });
}

// Only checks that the arrow images load from the resources. The message names the plug-in package
// most likely to be missing when they don't.
TEST_F(ControllerTest, TheArrowImagesComeFromTheResources)
{
    // When the TIFF reader is missing the buttons fall back to the style's arrows; this shows which.
    EXPECT_FALSE(QPixmap(u":/images/arrow_r.tif"_s).isNull()) << "no TIFF image reader (qt6-image-formats-plugins)";
    EXPECT_FALSE(QPixmap(u":/images/arrow_l.tif"_s).isNull());
}

TEST_F(ControllerTest, QuitAndRestartRestoresEveryControl)
{
    start();
    // Field and sort lists now hold Name, Artist, Time, in that order, so Time is at row 2 of the
    // sort model.
    addFields({ u"Name"_s, u"Artist"_s, u"Time"_s });
    // The sort list gets its own order by a drop: Time above Name.
    FieldListModel *sortModel = sheet()->sortModel();
    // Row 2, which is Time, is packed as a drag and dropped at row 0 under the root, so the sort
    // order becomes Time, Name, Artist, as checked after the restart.
    std::unique_ptr<QMimeData> drag(sortModel->mimeData({ sortModel->index(2, 0) }));
    ASSERT_TRUE(sortModel->dropMimeData(drag.get(), Qt::CopyAction, 0, 0, QModelIndex()));

    find<ColorWell>("htmlOddColorWell")->setColor(Common::RGBStringToNSColor(u"123456"_s));
    find<ColorWell>("htmlEvenColorWell")->setColor(Common::RGBStringToNSColor(u"abcdef"_s));
    find<ColorWell>("htmlBGColorWell")->setColor(Common::RGBStringToNSColor(u"7f0080"_s));
    find<ColorWell>("htmlTextColorWell")->setColor(Common::RGBStringToNSColor(u"010203"_s));
    find<QComboBox>("htmlFontSizePopUp")->setCurrentText(u"Smaller"_s);
    find<QComboBox>("htmlMaxSongsPerFilePopUp")->setCurrentText(u"50"_s);
    find<QComboBox>("htmlMaxAlbumsPerFilePopUp")->setCurrentText(u"10"_s);
    find<slTextView>("htmlHeaderTextField")->setString(u"My <b>songs</b>\nsecond line"_s);
    find<QComboBox>("dtEncodingPopUp")->setCurrentText(u"ASCII"_s);
    find<QComboBox>("dtDelimiterPopUp")->setCurrentIndex(2);
    // Toggling flips each box from its default. iTunesOrderingButton goes on, and that is why the
    // sort rows are hidden after the restart.
    for (const char *name : checkBoxes)
        find<QCheckBox>(name)->toggle();

    // Every change above must reach the store and come back into the controls across the restart.
    // Nothing in the test saves explicitly.
    restart();

    EXPECT_EQ(titles(find<QListView>("fieldView")), QStringList({ u"Name"_s, u"Artist"_s, u"Time"_s }));
    // iTunes ordering is now on, so the sort list shows no rows. getSortOrder still returns the
    // dropped order below.
    EXPECT_EQ(sheet()->sortModel()->rowCount(), 0) << "the playlist order is kept, so no sort rows show";
    EXPECT_EQ(SLController::getMain()->getSortOrder(), QStringList({ u"Time"_s, u"Name"_s, u"Artist"_s }));
    // 18 fields in all minus the 3 now in the field list leaves 15 options. Album has gone back to
    // this list.
    EXPECT_EQ(titles(find<QListView>("optionsView")).size(), 15);
    EXPECT_TRUE(find<QPushButton>("saveButton")->isEnabled());
    EXPECT_EQ(colorOf(find<ColorWell>("htmlOddColorWell")), u"123456"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlEvenColorWell")), u"abcdef"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlBGColorWell")), u"7f0080"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlTextColorWell")), u"010203"_s);
    EXPECT_EQ(find<QComboBox>("htmlFontSizePopUp")->currentText(), u"Smaller"_s);
    EXPECT_EQ(find<QComboBox>("htmlMaxSongsPerFilePopUp")->currentText(), u"50"_s);
    EXPECT_EQ(find<QComboBox>("htmlMaxAlbumsPerFilePopUp")->currentText(), u"10"_s);
    EXPECT_EQ(find<slTextView>("htmlHeaderTextField")->string(), u"My <b>songs</b>\nsecond line"_s);
    EXPECT_EQ(find<QComboBox>("dtEncodingPopUp")->currentText(), u"ASCII"_s);
    EXPECT_EQ(find<QComboBox>("dtDelimiterPopUp")->currentIndex(), 2);
    for (const char *name : checkBoxes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find<QCheckBox>(name)->isChecked(), std::string_view(name) != "htmlIncludeRowNumbersButton");
    }

    // The kinds the exporters read.
    EXPECT_EQ(store().objectForKey(QString(prHTMLFontSize)), QVariant(u"-1"_s));
    // The per-file limit is stored so that it reads back both as the number 50 and as the string
    // "50".
    EXPECT_EQ(store().objectForKey(QString(prHTMLMaxSongsPerFile)).toLongLong(), 50);
    EXPECT_EQ(store().stringForKey(QString(prHTMLMaxSongsPerFile)), u"50"_s);
    // The delimiter is stored as the pop-up's index, here 2, not as its text.
    EXPECT_EQ(store().integerForKey(QString(prDTDelimiter)), 2);
    // The stars box was off by default, so the toggle leaves it on and it is stored as a boolean
    // true.
    EXPECT_EQ(store().objectForKey(QString(prHTMLUseStars)), QVariant(true));
    EXPECT_EQ(store().stringForKey(QString(prDTEncoding)), u"ASCII"_s);
}

TEST_F(ControllerTest, FontSizeAndPerPageChoicesStoreWhatTheExportReads)
{
    // One pop-up choice: the pop-up's object name, the text to select, the preference key it saves
    // under, and the value the exporters expect under that key.
    struct Case
    {
        const char *popUp;
        QString choice;
        QLatin1StringView key;
        QVariant stored;
    };
    // Font sizes are stored as signed number strings ("1", "0", "-1"). Page limits are stored as
    // integers, with Unlimited as 0. Page styles are stored as lowercase words.
    const Case cases[] = {
        { "htmlFontSizePopUp", u"Larger"_s, prHTMLFontSize, QVariant(u"1"_s) },
        { "htmlFontSizePopUp", u"Normal"_s, prHTMLFontSize, QVariant(u"0"_s) },
        { "htmlFontSizePopUp", u"Smaller"_s, prHTMLFontSize, QVariant(u"-1"_s) },
        { "htmlMaxSongsPerFilePopUp", u"Unlimited"_s, prHTMLMaxSongsPerFile, QVariant(qint64(0)) },
        { "htmlMaxSongsPerFilePopUp", u"100"_s, prHTMLMaxSongsPerFile, QVariant(qint64(100)) },
        { "htmlMaxAlbumsPerFilePopUp", u"1000"_s, prHTMLMaxAlbumsPerFile, QVariant(qint64(1000)) },
        { "htmlPageStylePopUp", u"Modern"_s, prHTMLPageStyle, QVariant(u"modern"_s) },
        { "htmlPageStylePopUp", u"Classic"_s, prHTMLPageStyle, QVariant(u"classic"_s) },
    };
    start();
    for (const Case &c : cases) {
        // Joins the pop-up name and the choice into one trace label, so a failing case names both.
        SCOPED_TRACE(c.popUp + QString(u" "_s + c.choice).toStdString());
        auto *popUp = find<QComboBox>(c.popUp);
        popUp->setCurrentText(c.choice);
        // Fails fast if the pop-up has no item with exactly this text, since setCurrentText would
        // then leave the old one selected.
        ASSERT_EQ(popUp->currentText(), c.choice);
        m_controller->saveControlStates();
        // Both sides go through toString, so the integer 100 and the string "100" count as equal
        // here. The type is checked elsewhere.
        EXPECT_EQ(store().objectForKey(QString(c.key)).toString(), c.stored.toString());
        // The same choice has to come back after a restart, so each case is a full save-and-load
        // round trip.
        restart();
        EXPECT_EQ(find<QComboBox>(c.popUp)->currentText(), c.choice);
    }
}

TEST_F(ControllerTest, AHeaderOfOneLongRunIsWrappedAnywhere)
{
    // Wrapped at word boundaries, a run without one costs the layout time that grows with its square.
    const QString header(100'000, u'x');
    // One 100,000-character run with no space, stored before start so the view loads it during
    // setup.
    store().setObject(header, QString(prHTMLHeader));
    start();
    auto *view = find<slTextView>("htmlHeaderTextField");
    EXPECT_EQ(view->string(), header);
    // A single long run gets WrapAnywhere. Replacing it with ordinary words below switches the
    // view back to word-boundary wrapping.
    EXPECT_EQ(view->wordWrapMode(), QTextOption::WrapAnywhere);
    view->setString(u"Songs of the night"_s);
    EXPECT_EQ(view->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(ControllerTest, StoredValuesThatNoItemOffersAreShownWithoutLosingThem)
{
    // Written by hand or by the command-line exporter's --set: the window shows what the export would do.
    store().setInteger(30, QString(prHTMLMaxSongsPerFile));
    store().setObject(u"7"_s, QString(prHTMLFontSize));
    store().setObject(u"EBCDIC"_s, QString(prDTEncoding));
    store().setInteger(9, QString(prDTDelimiter));
    start();
    // The unlisted song limit is shown as its own number, while the unmatched font size, encoding
    // and delimiter show their defaults.
    EXPECT_EQ(find<QComboBox>("htmlMaxSongsPerFilePopUp")->currentText(), u"30"_s);
    EXPECT_EQ(find<QComboBox>("htmlFontSizePopUp")->currentText(), u"Normal"_s);
    EXPECT_EQ(find<QComboBox>("dtEncodingPopUp")->currentText(), u"UTF-8"_s);
    EXPECT_EQ(find<QComboBox>("dtDelimiterPopUp")->currentIndex(), 0);
    // Saving the controls must write back the same 30 rather than a nearby listed size.
    m_controller->saveControlStates();
    EXPECT_EQ(store().integerForKey(QString(prHTMLMaxSongsPerFile)), 30);
}

TEST_F(ControllerTest, AlbumBasedRuleSwitchesOnlyItsFourControls)
{
    start();
    auto *albumBased = find<QCheckBox>("htmlAlbumBasedExportButton");
    auto *rowNumbers = find<QCheckBox>("htmlIncludeRowNumbersButton");
    auto *removeDupes = find<QCheckBox>("htmlRemoveDupesButton");
    auto *maxSongs = find<QComboBox>("htmlMaxSongsPerFilePopUp");
    auto *maxAlbums = find<QComboBox>("htmlMaxAlbumsPerFilePopUp");
    // HTML controls that must stay enabled whether or not the album-based rule is on.
    const QStringList untouched = { u"htmlOddColorWell"_s, u"htmlEvenColorWell"_s, u"htmlBGColorWell"_s,
        u"htmlTextColorWell"_s, u"htmlFontSizePopUp"_s, u"htmlUseStarsButton"_s, u"htmlHeaderTextField"_s,
        u"htmlIncludeLinksButton"_s, u"htmlSetUpLinkingButton"_s, u"htmlColorDefaultsButton"_s };
    // Snapshot of the stored values, to prove that flipping the rule stores nothing by itself.
    const QVariantMap storedBefore = store().userValues();

    // The sequence ends with the rule on, so the restart below checks that it loads as on.
    for (const bool on : { true, false, true }) {
        SCOPED_TRACE(on ? "album-based" : "song-based");
        albumBased->setChecked(on);
        // Album-based turns off row numbers, duplicate removal and the per-file song limit, and
        // turns on the per-file album limit.
        EXPECT_EQ(rowNumbers->isEnabled(), !on);
        EXPECT_EQ(removeDupes->isEnabled(), !on);
        EXPECT_EQ(maxSongs->isEnabled(), !on);
        EXPECT_EQ(maxAlbums->isEnabled(), on);
        // The row-number box stays checked while disabled. Only whether it can be clicked changes.
        EXPECT_TRUE(rowNumbers->isChecked()) << "disabling changes no state";
        for (const QString &name : untouched)
            EXPECT_TRUE(m_controller->findChild<QWidget *>(name)->isEnabled()) << name.toStdString();
    }
    // Nothing was stored by the toggling, yet the restart below sees the rule on, so the restart
    // itself must store the controls.
    EXPECT_EQ(store().userValues(), storedBefore);

    // Stored on, the rule holds from the start.
    restart();
    EXPECT_FALSE(find<QCheckBox>("htmlIncludeRowNumbersButton")->isEnabled());
    EXPECT_TRUE(find<QComboBox>("htmlMaxAlbumsPerFilePopUp")->isEnabled());
}

TEST_F(ControllerTest, TheSheetComesOnlyBeforeSongBasedExports)
{
    // One export: the tab shown, the album-based box, whether the field sheet should run, and the
    // extension the save panel must require.
    struct Case
    {
        int tab;
        bool albumBased;
        bool sheet;
        const char *extension;
    };
    // The sheet runs before song-based HTML and before every text export, and never before M3U or
    // player playlists. Album-based HTML skips it.
    const Case cases[] = {
        { 0, false, true, "html" },
        { 0, true, false, "html" },
        { 1, false, true, "txt" },
        { 1, true, true, "txt" },
        { 2, false, false, "m3u" },
        { 3, false, false, "playlist" },
    };
    start();
    int sheetRuns = 0;
    // Replaces the sheet's own modal run. The sheet is confirmed at once, so each export goes on
    // to the save panel.
    m_controller->setFieldSelectionRunner([&](FieldSelectionSheet &s) {
        ++sheetRuns;
        EXPECT_TRUE(s.isVisible());
        // The sheet must be modal to the main window only, not to the whole application.
        EXPECT_EQ(s.windowModality(), Qt::WindowModal);
        s.endFieldSelect(s.saveButton());
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << (c.albumBased ? " album-based" : ""));
        sheetRuns = 0;
        interaction().savePanelRequests.clear();
        find<QTabWidget>("mainTabView")->setCurrentIndex(c.tab);
        find<QCheckBox>("htmlAlbumBasedExportButton")->setChecked(c.albumBased);
        find<QPushButton>("exportButton")->click();
        waitWhileBusy();
        EXPECT_EQ(sheetRuns, c.sheet ? 1 : 0);
        // Whether or not the sheet ran, each export asks for exactly one save panel.
        ASSERT_EQ(interaction().savePanelRequests.size(), 1);
        EXPECT_EQ(interaction().savePanelRequests.first().requiredExtension, QLatin1StringView(c.extension));
        // After each export the sheet is hidden again, so the next case starts clean.
        EXPECT_FALSE(sheet()->isVisible());
    }
}

TEST_F(ControllerTest, CSVDisablesPaddingAndNamesTheFileCSV)
{
    start();
    auto *delimiter = find<QComboBox>("dtDelimiterPopUp");
    auto *padding = find<QCheckBox>("dtPaddingButton");
    // Index 3 is the CSV delimiter. The loop below moves on and off it.
    EXPECT_EQ(delimiter->itemText(3), u"Comma (CSV)"_s);
    padding->setChecked(true);
    // CSV disables padding and the other delimiters enable it. The box keeps its check throughout,
    // so padding comes back when a delimiter that pads is chosen.
    for (const auto &[index, enabled] : { std::pair { 3, false }, { 1, true }, { 3, false }, { 0, true } }) {
        delimiter->setCurrentIndex(index);
        EXPECT_EQ(padding->isEnabled(), enabled) << index;
        EXPECT_TRUE(padding->isChecked()) << "kept for the delimiters that pad";
    }

    // Stored with CSV: the window starts with the box disabled, and the save panel asks for ".csv".
    delimiter->setCurrentIndex(3);
    find<QCheckBox>("dtHeaderRowButton")->setChecked(true);
    // CSV at index 3 and the header row must both be stored across the restart, and the padding
    // box must start disabled.
    restart();
    EXPECT_EQ(find<QComboBox>("dtDelimiterPopUp")->currentIndex(), 3);
    EXPECT_FALSE(find<QCheckBox>("dtPaddingButton")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("dtHeaderRowButton")->isChecked());
    EXPECT_EQ(store().objectForKey(QString(prDTHeaderRow)), QVariant(true));

    m_controller->setFieldSelectionRunner([](FieldSelectionSheet &s) { s.endFieldSelect(s.saveButton()); });
    // The slash in this playlist name becomes a hyphen in the proposed file name, which gives
    // "Rock-Pop.csv".
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Rock/Pop"_s);
    find<QTabWidget>("mainTabView")->setCurrentIndex(1);
    // An empty answer is a cancelled save panel, so the export stops after the panel request is
    // recorded.
    interaction().savePanelAnswers.push_back(std::nullopt);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    ASSERT_EQ(interaction().savePanelRequests.size(), 1);
    EXPECT_EQ(interaction().savePanelRequests.first().proposedName, u"Rock-Pop.csv"_s);
    EXPECT_EQ(interaction().savePanelRequests.first().requiredExtension, u"csv"_s);
}

TEST_F(ControllerTest, CancellingTheSheetEndsTheExportKeepsStoredControlsAndRestoresTheLists)
{
    start();
    find<QTabWidget>("mainTabView")->setCurrentIndex(1);
    // Set before the export, to show it is stored when the export begins, before the sheet is
    // cancelled.
    find<QCheckBox>("dtPaddingButton")->setChecked(true);
    m_controller->setFieldSelectionRunner([&](FieldSelectionSheet &s) {
        // The sheet's edits, a field and the ordering box, are thrown away by the cancel. The
        // stored order and getFieldOrder stay empty.
        addFields({ u"Artist"_s });
        s.iTunesOrderingButton()->setChecked(true);
        s.endFieldSelect(s.cancelButton());
    });
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();

    // Cancelling the sheet means no save panel is ever asked for.
    EXPECT_TRUE(interaction().savePanelRequests.isEmpty());
    EXPECT_TRUE(store().boolForKey(QString(prDTPadding))) << "stored when the export began";
    EXPECT_TRUE(store().stringListForKey(QString(prFieldOrder)).isEmpty()) << "the sheet's edits are not stored";
    EXPECT_FALSE(store().boolForKey(QString(priTunesOrdering)));
    EXPECT_TRUE(m_controller->getFieldOrder().isEmpty()) << "and the lists are as the sheet found them";

    // Escape or closing the sheet's window counts as cancel too.
    m_controller->setFieldSelectionRunner([](FieldSelectionSheet &s) { s.reject(); });
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    EXPECT_TRUE(interaction().savePanelRequests.isEmpty());
}

TEST_F(ControllerTest, ConfirmingTheSheetStoresAgainAndACancelledPanelStoresNoFolder)
{
    start();
    find<QTabWidget>("mainTabView")->setCurrentIndex(0);
    m_controller->setFieldSelectionRunner([&](FieldSelectionSheet &s) {
        addFields({ u"Name"_s, u"Year"_s });
        s.iTunesOrderingButton()->setChecked(true);
        s.endFieldSelect(s.saveButton());
    });
    // The panel is cancelled, so the export ends without writing and no last folder may be stored.
    interaction().savePanelAnswers.push_back(std::nullopt);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();

    ASSERT_EQ(interaction().savePanelRequests.size(), 1);
    // Confirming the sheet stores its field order and ordering choice, even though the save panel
    // is then cancelled.
    EXPECT_EQ(store().stringListForKey(QString(prFieldOrder)), QStringList({ u"Name"_s, u"Year"_s }));
    EXPECT_TRUE(store().boolForKey(QString(priTunesOrdering)));
    EXPECT_FALSE(store().hasUserValue(QString(prLastSaveDir)));
}

TEST_F(ControllerTest, SavePanelProposesTheNameAndStartsInTheLastFolder)
{
    start();
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Rock/Pop"_s);
    const QString folder = env().path(u"exports"_s);
    ASSERT_TRUE(QDir().mkpath(folder));

    // Indexed by tab number. The loop below covers only the M3U and player-playlist tabs, at
    // indexes 2 and 3.
    const char *const names[] = { "Rock-Pop.html", "Rock-Pop.txt", "Rock-Pop.m3u", "Rock-Pop.playlist" };
    for (int tab = 2; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        find<QTabWidget>("mainTabView")->setCurrentIndex(tab);
        interaction().savePanelRequests.clear();
        // Each answer saves into the exports folder under the proposed name, so the second panel
        // should open there.
        interaction().savePanelAnswers.push_back(folder + u'/' + QLatin1StringView(names[tab]));
        find<QPushButton>("exportButton")->click();
        waitWhileBusy();
        ASSERT_EQ(interaction().savePanelRequests.size(), 1);
        const auto &request = interaction().savePanelRequests.first();
        EXPECT_EQ(request.proposedName, QLatin1StringView(names[tab]));
        // The first panel starts at home (the registered "~"), the next one where the last export went.
        EXPECT_EQ(request.startFolder, tab == 2 ? env().home() : folder);
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QLatin1StringView(names[tab])));
    }
    EXPECT_EQ(store().stringForKey(QString(prLastSaveDir)), folder);

    // Also after a restart; and once the folder has gone, the panel starts at home again.
    restart();
    // The stored folder survives the restart, and the flow still proposes it while it exists.
    EXPECT_EQ(ExportFlow::saveStartFolder(), folder);
    // With the folder gone, the next panel falls back to home, as the check below shows.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    interaction().savePanelRequests.clear();
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    ASSERT_EQ(interaction().savePanelRequests.size(), 1);
    EXPECT_EQ(interaction().savePanelRequests.first().startFolder, env().home());
}

TEST_F(ControllerTest, PlaylistsSharingANameAreToldApartAndEachExportsItself)
{
    start();
    // The library holds two playlists named "Mix". The second is listed as "Mix (2)" so the two
    // can be told apart.
    EXPECT_EQ(itemsOf(find<QComboBox>("playlistPopUp")),
        QStringList({ u"Library"_s, u"Rock/Pop"_s, u"Mix"_s, u"Empty"_s, u"Mix (2)"_s }));

    const struct
    {
        QString item;
        const char *has;
        const char *hasNot;
    } cases[] = { { u"Mix"_s, "Alpha", "Beta" }, { u"Mix (2)"_s, "Beta", "Alpha" } };
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    for (const auto &c : cases) {
        find<QComboBox>("playlistPopUp")->setCurrentText(c.item);
        const QString target = env().path(c.item + u".m3u"_s);
        interaction().savePanelAnswers.push_back(target);
        find<QPushButton>("exportButton")->click();
        waitWhileBusy();
        // The proposed file name uses the shown item text, " (2)" included.
        EXPECT_EQ(interaction().savePanelRequests.last().proposedName, c.item + u".m3u"_s);
        const QByteArray written = readFileBytes(target);
        // Track Alpha belongs only to the first Mix and Beta only to the second. Each file must
        // hold its own track and not the other's.
        EXPECT_TRUE(written.contains(c.has)) << written.constData();
        EXPECT_FALSE(written.contains(c.hasNot)) << written.constData();
    }
}

TEST_F(ControllerTest, FoldersShowTheirPlaylistsUnderThemAndExportTheirOwnSongs)
{
    // Two tracks and three playlists. Trips holds both tracks, Loose holds track 2 and Road holds
    // track 1.
    QByteArray xml = libraryXml({ { 1, u"Alpha"_s, u"Zed"_s, u"One"_s }, { 2, u"Beta"_s, u"Abba"_s, u"Two"_s } },
        { { u"Trips"_s, { 1, 2 } }, { u"Loose"_s, { 2 } }, { u"Road"_s, { 1 } } });
    // Adds raw property-list keys right after a playlist's name line. This depends on libraryXml
    // writing each name as "<string>Name</string>" followed by a newline.
    const auto mark = [&xml](const char *name, const char *keys) {
        const QByteArray at = QByteArray("<string>") + name + "</string>\n";
        xml.replace(at, QByteArray(at + keys));
    };
    // Makes Trips a folder with persistent ID F1. The next line makes Road its child by giving it
    // that parent ID.
    mark("Trips", "<key>Playlist Persistent ID</key><string>F1</string><key>Folder</key><true/>\n");
    mark("Road", "<key>Parent Persistent ID</key><string>F1</string>\n");
    writeLibrary(xml);
    start();

    QComboBox *popUp = find<QComboBox>("playlistPopUp");
    // The child comes right under its folder, indented four spaces, and the playlist outside the
    // folder follows.
    EXPECT_EQ(itemsOf(popUp), QStringList({ u"Trips"_s, u"    Road"_s, u"Loose"_s }));
    // Only the folder is bold and carries an icon. Its child has neither.
    EXPECT_TRUE(popUp->itemData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(popUp->itemIcon(0).isNull());
    EXPECT_TRUE(popUp->itemIcon(1).isNull());

    popUp->setCurrentIndex(0);
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    const QString target = env().path(u"Trips.m3u"_s);
    interaction().savePanelAnswers.push_back(target);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    const QByteArray written = readFileBytes(target);
    // Exporting the folder writes both tracks that Trips holds.
    EXPECT_TRUE(written.contains("Alpha") && written.contains("Beta")) << written.constData();

    // The title, not the indented text, is what is proposed and stored.
    popUp->setCurrentIndex(1);
    m_controller->saveControlStates();
    // The stored playlist is the title "Road", without the indent the pop-up shows.
    EXPECT_EQ(store().stringForKey(QString(prLastPlaylist)), u"Road"_s);
}

TEST_F(ControllerTest, AnEmptyLibraryOpensNoSavePanel)
{
    writeLibrary(libraryXml({}, {}));
    start();
    // A library with no playlists leaves the pop-up empty, so the export has nothing to propose
    // and asks for no panel.
    EXPECT_EQ(find<QComboBox>("playlistPopUp")->count(), 0);
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    EXPECT_TRUE(interaction().savePanelRequests.isEmpty());
}

TEST_F(ControllerTest, ReloadReadsTheLibraryAgainAndSelectsTheFirstPlaylist)
{
    start();
    addFields({ u"Album"_s });
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Empty"_s);
    find<QCheckBox>("dtPaddingButton")->setChecked(true);
    // The new library drops "Empty" and keeps "Rock/Pop", and it is written after start so only
    // the reload can read it.
    writeLibrary(
        libraryXml({ { 1, u"Only"_s, u"One"_s, u"Album"_s } }, { { u"Fresh"_s, { 1 } }, { u"Rock/Pop"_s, { 1 } } }));

    m_controller->findChild<QAction *>(u"reloadAction"_s)->trigger();
    waitWhileBusy();

    EXPECT_EQ(itemsOf(find<QComboBox>("playlistPopUp")), QStringList({ u"Fresh"_s, u"Rock/Pop"_s }));
    // The first playlist is selected even though the previously chosen one is gone.
    EXPECT_EQ(find<QComboBox>("playlistPopUp")->currentIndex(), 0);
    // Reloading keeps the field order and the text options set before it, and raises no alert.
    EXPECT_EQ(m_controller->getFieldOrder(), QStringList { u"Album"_s });
    EXPECT_TRUE(find<QCheckBox>("dtPaddingButton")->isChecked());
    EXPECT_TRUE(interaction().alerts.isEmpty());
}

TEST_F(ControllerTest, ColorResetStoresTheDefaultsAtOnce)
{
    start();
    for (const char *name : { "htmlOddColorWell", "htmlEvenColorWell", "htmlBGColorWell", "htmlTextColorWell" })
        find<ColorWell>(name)->setColor(Common::RGBStringToNSColor(u"336699"_s));
    // Stores non-default colours first, so the reset must overwrite values already on disk.
    m_controller->saveControlStates();

    find<QPushButton>("htmlColorDefaultsButton")->click();

    EXPECT_EQ(colorOf(find<ColorWell>("htmlOddColorWell")), u"e7e7e7"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlTextColorWell")), u"000000"_s);
    // On disk already, without any further storing: a store read afresh from the file has them.
    UserDefaults onDisk(store().filePath());
    EXPECT_EQ(onDisk.stringForKey(QString(prHTMLOddColor)), u"e7e7e7"_s);
    // The stored defaults keep their own case ("FFFFFF") while colorOf shows the same colour in
    // lowercase.
    EXPECT_EQ(onDisk.stringForKey(QString(prHTMLEvenColor)), u"FFFFFF"_s);
    EXPECT_EQ(onDisk.stringForKey(QString(prHTMLBGColor)), u"FFFFFF"_s);
    EXPECT_EQ(onDisk.stringForKey(QString(prHTMLTextColor)), u"000000"_s);
}

// The text is read on the background and on both row colours: the note names the weakest pair, rounded down,
// as soon as the colours are loaded, picked or reset.
TEST_F(ControllerTest, ContrastNoteBesideTheColourWells)
{
    // Stored before start, so the note must already be set when the controls load.
    store().setObject(u"777777"_s, QString(prHTMLTextColor)); // 4.48:1 on white, 3.6:1 on the odd rows
    start();
    auto *note = find<QLabel>("htmlContrastNoteLabel");
    EXPECT_TRUE(note->text().contains(u"3.6:1"_s)) << note->text().toStdString();

    find<QPushButton>("htmlColorDefaultsButton")->click();
    // The default colours give no weak pair, so the note is empty.
    EXPECT_TRUE(note->text().isEmpty()) << note->text().toStdString();

    // The next chooser answers a dark grey for the even rows. The text, black after the reset, is
    // then weakest against those rows.
    interaction().colorAnswers = { u"202020"_s };
    find<ColorWell>("htmlEvenColorWell")->click();
    EXPECT_TRUE(note->text().contains(u"1.2:1"_s)) << note->text().toStdString();
}

TEST_F(ControllerTest, ColorWellsPickThroughTheInteractionAndAreStoredWithTheControls)
{
    start();
    auto *well = find<ColorWell>("htmlOddColorWell");
    int changes = 0;
    QObject::connect(well, &ColorWell::colorChanged, well, [&changes] { ++changes; });

    // A cancelled chooser leaves the well as it was.
    interaction().colorAnswers = { std::nullopt, u"123456"_s };
    well->click();
    EXPECT_EQ(colorOf(well), u"e7e7e7"_s);
    EXPECT_EQ(changes, 0);
    well->click();
    EXPECT_EQ(colorOf(well), u"123456"_s);
    EXPECT_EQ(changes, 1);

    // Both choosers open on e7e7e7, because the cancelled first one changed nothing.
    ASSERT_EQ(interaction().colorRequests.size(), 2);
    for (const ScriptedInteraction::ColorRequest &request : std::as_const(interaction().colorRequests)) {
        EXPECT_EQ(request.currentColor, u"e7e7e7"_s) << "the chooser starts on the well's colour";
        EXPECT_EQ(request.title, u"Odd row color"_s);
    }
    // Unlike the colour reset, a picked colour waits to be stored with the other controls. Here
    // that happens at the restart.
    EXPECT_FALSE(store().hasUserValue(QString(prHTMLOddColor))) << "stored with the other controls, not at once";

    restart();
    EXPECT_EQ(store().stringForKey(QString(prHTMLOddColor)), u"123456"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlOddColorWell")), u"123456"_s);
    EXPECT_EQ(colorOf(find<ColorWell>("htmlEvenColorWell")), u"ffffff"_s);
}

TEST_F(ControllerTest, AboutBoxGoesThroughTheInteraction)
{
    start();
    find<QAction>("aboutAction")->trigger();
    ASSERT_EQ(interaction().abouts.size(), 1);
    EXPECT_EQ(interaction().abouts.first().title, u"About Setlistry"_s);
    // The about text must carry the running version and the sentence saying the library is never
    // changed.
    EXPECT_TRUE(interaction().abouts.first().text.contains(QCoreApplication::applicationVersion()));
    EXPECT_TRUE(interaction().abouts.first().text.contains(u"never changes it"_s));
}

TEST_F(ControllerTest, TheHelpMenuOpensTheGuideAtTheTabAndBothAboutBoxes)
{
    start();
    QAction *help = find<QAction>("helpAction");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    // Every tab has its page, and F1 opens the one of the tab shown.
    auto *tabs = find<QTabWidget>("mainTabView");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        tabs->setCurrentIndex(tab);
        help->trigger();
        ASSERT_NE(m_controller->helpWindow(), nullptr);
        EXPECT_TRUE(m_controller->helpWindow()->isVisible());
        // The helper that maps tab to page is the one the controller uses, so this checks the
        // window agrees with it. The page text is then checked to name the tab.
        EXPECT_EQ(m_controller->helpWindow()->currentPage(), SLController::helpPageForTab(tab));
        const QString shown = m_controller->helpWindow()->browser()->toPlainText();
        // Tab titles hold "&" for their keyboard mnemonic, and the guide's text does not.
        EXPECT_TRUE(shown.contains(tabs->tabText(tab).remove(u'&'))) << shown.toStdString();
    }

    const QList<QAction *> menu = find<QMenu>("helpMenu")->actions();
    for (const char *name : { "helpAction", "aboutAction", "aboutQtAction" })
        EXPECT_TRUE(menu.contains(find<QAction>(name))) << name;
    find<QAction>("aboutQtAction")->trigger();
    // The toolkit's own about box goes through the interaction and is counted, not shown.
    EXPECT_EQ(interaction().toolkitAbouts, 1);
    find<QAction>("aboutAction")->trigger();
    ASSERT_EQ(interaction().abouts.size(), 1);
    const QString about = interaction().abouts.first().text;
    EXPECT_TRUE(about.contains(u"MIT"_s));
    EXPECT_TRUE(about.contains(u"https://setlistry.org/"_s));
    for (const QString &format : { u"HTML"_s, u"CSV"_s, u"M3U"_s, u"QuickTime Streaming Server"_s, u"M3U8"_s })
        EXPECT_TRUE(about.contains(format)) << format.toStdString();
}

TEST_F(ControllerTest, TheWindowComesBackWhereItWasLeft)
{
    start();
    // Size, tab and playlist chosen here must all return after the restart.
    m_controller->resize(900, 760);
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    find<QComboBox>("playlistPopUp")->setCurrentText(u"Rock/Pop"_s);

    restart();
    EXPECT_EQ(m_controller->size(), QSize(900, 760));
    EXPECT_EQ(find<QTabWidget>("mainTabView")->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>("playlistPopUp")->currentText(), u"Rock/Pop"_s);

    // A playlist gone from the library, or a tab that no longer exists, leaves the first of each.
    store().setObject(u"Gone"_s, QString(prLastPlaylist));
    // Tab 99 and the playlist "Gone" match nothing, and setUpControls reads the store again
    // without a restart.
    store().setInteger(99, QString(prLastTab));
    m_controller->setUpControls();
    EXPECT_EQ(find<QComboBox>("playlistPopUp")->currentIndex(), 0);
    EXPECT_EQ(find<QTabWidget>("mainTabView")->currentIndex(), 0);
}

TEST_F(ControllerTest, DefaultEncodingButtonSelectsUTF8WithoutStoring)
{
    start();
    find<QComboBox>("dtEncodingPopUp")->setCurrentText(u"Latin-1 (ISO 8859-1)"_s);
    // Latin-1 is stored, so the check below can show the button changes only the pop-up.
    m_controller->saveControlStates();
    find<QPushButton>("dtDefaultEncodingButton")->click();
    EXPECT_EQ(find<QComboBox>("dtEncodingPopUp")->currentText(), u"UTF-8"_s);
    // The store still holds Latin-1 until the controls are saved again.
    EXPECT_EQ(store().stringForKey(QString(prDTEncoding)), u"Latin-1 (ISO 8859-1)"_s);
}

TEST_F(ControllerTest, LinkSetUpOpensThePreferencesOnTheLinksTab)
{
    start();
    find<QPushButton>("htmlSetUpLinkingButton")->click();
    ASSERT_TRUE(PrefsPanel::hasSharedInstance());
    PrefsPanel &prefs = PrefsPanel::sharedInstance();
    ASSERT_NE(prefs.window(), nullptr);
    EXPECT_TRUE(prefs.window()->isVisible());
    // The links tab is at index 0, and it is the tab holding the music path field.
    EXPECT_EQ(prefs.mainTabView()->currentIndex(), 0);
    EXPECT_EQ(
        prefs.mainTabView()->currentWidget()->findChild<QLineEdit *>(u"musicPathField"_s), prefs.musicPathField());
}

TEST_F(ControllerTest, PageSizePopUpsSayHowManyPagesTheSelectedPlaylistGives)
{
    // 760 songs over 80 albums, and a playlist of five of them.
    QList<TestTrack> tracks;
    QList<int> all;
    // Track ids 1 to 760 with album id % 80 give 80 albums of 9 or 10 songs each. Small takes ids
    // 1 to 5, which is five different albums.
    for (int id = 1; id <= 760; ++id) {
        tracks.append({ id, u"Song "_s + QString::number(id), u"Artist"_s, u"Album "_s + QString::number(id % 80) });
        all.append(id);
    }
    writeLibrary(libraryXml(tracks, { { u"Big"_s, all }, { u"Small"_s, all.first(5) } }));
    // 10 songs and 1 album per file, stored before start so both labels begin from them.
    store().setInteger(10, QString(prHTMLMaxSongsPerFile));
    store().setInteger(1, QString(prHTMLMaxAlbumsPerFile));
    start();
    auto *playlists = find<QComboBox>("playlistPopUp");
    auto *songs = find<QComboBox>("htmlMaxSongsPerFilePopUp");
    auto *songPages = find<QLabel>("htmlSongPagesEstimateLabel");
    auto *albumPages = find<QLabel>("htmlAlbumPagesEstimateLabel");
    // A marked size says in its tool tip how many pages it would give.
    auto marked = [songs](const QString &size) {
        return !songs->itemData(songs->findText(size), Qt::ToolTipRole).toString().isEmpty();
    };

    playlists->setCurrentText(u"Big"_s);
    // 760 songs at 10 per page is 76 pages, and 80 albums at 1 per page is 80. Both are over 75,
    // so both are marked.
    EXPECT_EQ(songPages->text(), u"76 pages: more than 75"_s);
    EXPECT_EQ(albumPages->text(), u"80 pages: more than 75"_s);
    EXPECT_TRUE(marked(u"10"_s));
    EXPECT_EQ(songs->itemData(songs->findText(u"10"_s), Qt::ToolTipRole).toString(), u"76 pages: more than 75"_s);
    EXPECT_FALSE(songs->itemIcon(songs->findText(u"10"_s)).isNull());
    // 25 per page gives 31 pages, under the 75 that marks a size, so it has no tool tip.
    EXPECT_FALSE(marked(u"25"_s));
    EXPECT_FALSE(marked(u"Unlimited"_s));
    songs->setCurrentText(u"25"_s);
    // 760 / 25 = 30.4, rounded up to 31 pages.
    EXPECT_EQ(songPages->text(), u"31 pages"_s);
    // Left-out duplicates can only make fewer pages.
    find<QCheckBox>("htmlRemoveDupesButton")->setChecked(true);
    // With duplicates left out the count is only an upper bound, so it is prefixed with "≈".
    EXPECT_EQ(songPages->text(), u"\u2248 31 pages"_s);

    playlists->setCurrentText(u"Small"_s);
    EXPECT_EQ(songs->currentText(), u"25"_s) << "the chosen size stays";
    // Five songs at 25 per page fit on 1 page, still marked "≈" while duplicate removal is on.
    // Five albums at 1 per page make 5 pages.
    EXPECT_EQ(songPages->text(), u"\u2248 1 page"_s);
    EXPECT_EQ(albumPages->text(), u"5 pages"_s);
    // Ten songs per page gives Small a single page, so the size loses its mark.
    EXPECT_FALSE(marked(u"10"_s));
    m_controller->saveControlStates();
    EXPECT_EQ(store().integerForKey(QString(prHTMLMaxSongsPerFile)), 25);
}

// Ctrl+E is Export wherever the focus is, text fields included (which take it for the end of the line); the
// button says what the tab shown makes; and an export starts with no word left from the one before. The text
// fields claim Ctrl+E only under the desktops' key schemes (X11, KDE, GNOME), not the offscreen platform's: run
// under xvfb-run with QT_QPA_PLATFORM=xcb to see the shortcut taken from them.
TEST_F(ControllerTest, CtrlEExportsFromATextFieldAndTheButtonNamesTheFormat)
{
    start();
    m_controller->show();
    m_controller->activateWindow();
    // Key shortcuts reach only the active window, so the test waits until the window really is
    // active.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_controller.get(); }));
    // Button texts for each tab, with "&" before the mnemonic and a trailing ellipsis. They are
    // read as UTF-8 because of the ellipsis.
    const struct
    {
        int tab;
        const char *button;
    } names[] = { { 0, "E&xport HTML…" }, { 1, "E&xport Text…" }, { 2, "E&xport M3U…" }, { 3, "E&xport QTSS…" },
        { 4, "E&xport Player Playlist…" } };
    auto *tabs = find<QTabWidget>("mainTabView");
    for (const auto &name : names) {
        tabs->setCurrentIndex(name.tab);
        EXPECT_EQ(find<QPushButton>("exportButton")->text(), QString::fromUtf8(name.button));
    }

    // A line edit that could take Ctrl+E itself. Focus is on it when the keys are sent.
    auto *field = find<QLineEdit>("ppPlaylistDirField");
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    // A message left from an earlier export, which must be gone once the new export starts.
    m_controller->statusBar()->showMessage(u"2 songs left out"_s);
    // The last tab set above is the player playlist tab, so its panel is answered with an .m3u8
    // path.
    interaction().savePanelAnswers.push_back(env().path(u"out.m3u8"_s));
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    waitWhileBusy();
    // Exactly one save panel shows that the shortcut reached the export and ran it once.
    EXPECT_EQ(interaction().savePanelRequests.size(), 1);
    // What this export says of itself, if anything, but nothing of the one before.
    EXPECT_NE(m_controller->statusBar()->currentMessage(), u"2 songs left out"_s);
}
