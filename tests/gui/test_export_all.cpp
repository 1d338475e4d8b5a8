// The window's ways to publish a whole library and keep it current: the playlist filter, the playlists chosen
// for Export All, the Export All dialog and Sync, and the notice that the library changed on disk.
#include "GuiTestSupport.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/LibraryWatcher.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"
#include "gui/ControlBindings.h"
#include "gui/ExportAllDialog.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/InlineMessage.h"
#include "gui/PlaylistFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace Preferences;

namespace {

// The titles the closed selector offers, in order.
QStringList offered(const QComboBox *popUp)
{
    // Rows the filter hides are hidden rows of the selector's list view; hidden rows are left out.
    const auto *view = qobject_cast<const QListView *>(popUp->view());
    QStringList titles;
    for (int row = 0; row < popUp->count(); ++row) {
        if (!view->isRowHidden(row))
            titles.append(popUp->itemData(row, ControlBindings::playlistTitleRole).toString());
    }
    // Titles come from the title role rather than the shown text, so the list compares plain
    // titles.
    return titles;
}

// Three playlists with persistent IDs and one without.
QByteArray libraryWithIds(const QList<TestPlaylist> &playlists)
{
    // Two tracks; the playlists are whatever the caller passes.
    return libraryXml(
        { { 1, u"Alpha"_s, u"Zed"_s, u"One"_s, 1, 201 }, { 2, u"Beta"_s, u"Abba"_s, u"Two"_s, 1, 95 } }, playlists);
}

// "No ID" has no persistent ID, so it cannot be chosen; the reload test reuses the first two
// entries by index.
const QList<TestPlaylist> idPlaylists = {
    { u"Road Trip"_s, { 1, 2 }, u"AAAA000000000001"_s },
    { u"Café del Mar"_s, { 2 }, u"AAAA000000000002"_s },
    { u"Sleep"_s, { 1 }, u"AAAA000000000003"_s },
    { u"No ID"_s, { 1 } },
};

} // namespace

TEST(PlaylistFilterText, MatchesAnyPartWithoutRegardToCaseOrAccents)
{
    const struct
    {
        QString title, filter;
        // Whether the filter should accept the title.
        bool matches;
    } cases[] = {
        { u"Café del Mar"_s, u"cafe"_s, true },
        { u"Cafe del Mar"_s, u"CAFÉ"_s, true },
        { u"Motörhead Live"_s, u"ORHEAD"_s, true },
        { u"Rock/Pop"_s, u"k/p"_s, true },
        { u"Rock/Pop"_s, QString(), true },
        { u"Mix"_s, u"mx"_s, false },
        { u"Mix"_s, u"mix tape"_s, false },
        // Compatibility forms compare as what they stand for.
        { u"ﬁnal cut"_s, u"fin"_s, true },
    };
    // SCOPED_TRACE labels a failure with its title and filter, for example "Mix / mx".
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.title + u" / "_s + c.filter).toStdString());
        EXPECT_EQ(PlaylistFilter::matches(c.title, c.filter), c.matches);
    }
}

class ExportAllWindowTest : public GuiTest
{
protected:
    QComboBox *popUp() { return find<QComboBox>("playlistPopUp"); }
    QLineEdit *filterField() { return find<QLineEdit>("playlistFilterField"); }
    // The persistent ID of the selected playlist, read from its data role.
    QString selectedId() { return popUp()->currentData(ControlBindings::playlistIdRole).toString(); }
    void select(const QString &title)
    {
        // findData returns -1 when no title matches, which clears the selection; the assertion
        // catches that instead of later checks failing obscurely.
        popUp()->setCurrentIndex(popUp()->findData(title, ControlBindings::playlistTitleRole));
        ASSERT_EQ(popUp()->currentData(ControlBindings::playlistTitleRole).toString(), title);
    }
    QString exportFolder() const { return m_env->home() + u"/Published"_s; }
};

TEST_F(ExportAllWindowTest, TheFilterNarrowsThePlaylistsOfferedAndEscapeOffersAllAgain)
{
    start();
    const QStringList all = offered(popUp());
    // The five playlists of the library start() loads, in offered order.
    ASSERT_EQ(all, QStringList({ u"Library"_s, u"Rock/Pop"_s, u"Mix"_s, u"Empty"_s, u"Mix (2)"_s }));
    select(u"Rock/Pop"_s);

    // The selection the filter hides moves to the first playlist offered, which is read as a choice would be.
    QTest::keyClicks(filterField(), u"MI"_s);
    // Matching ignores case, so "MI" keeps Mix and Mix (2) and hides Rock/Pop, which was selected.
    EXPECT_EQ(offered(popUp()), QStringList({ u"Mix"_s, u"Mix (2)"_s }));
    EXPECT_EQ(popUp()->currentText().trimmed(), u"Mix"_s);
    EXPECT_FALSE(filterField()->accessibleDescription().isEmpty());
    // The closed selector's arrow keys pass over what the filter hides.
    QTest::keyClick(popUp(), Qt::Key_Up);
    EXPECT_EQ(popUp()->currentText().trimmed(), u"Mix"_s);
    // Down from Mix skips the hidden Empty row and lands on Mix (2).
    QTest::keyClick(popUp(), Qt::Key_Down);
    EXPECT_EQ(popUp()->currentData(ControlBindings::playlistTitleRole).toString(), u"Mix (2)"_s);

    // Nothing offered: the playlist selected stays, for the tabs to export.
    filterField()->setText(u"zzz"_s);
    EXPECT_EQ(offered(popUp()), QStringList());
    EXPECT_EQ(popUp()->currentData(ControlBindings::playlistTitleRole).toString(), u"Mix (2)"_s);

    // Escape empties the filter and offers all rows again without moving the selection.
    QTest::keyClick(filterField(), Qt::Key_Escape);
    EXPECT_TRUE(filterField()->text().isEmpty());
    EXPECT_EQ(offered(popUp()), all);
    EXPECT_EQ(popUp()->currentData(ControlBindings::playlistTitleRole).toString(), u"Mix (2)"_s);

    // A library read while a filter is typed is offered filtered too.
    filterField()->setText(u"rock"_s);
    find<QAction>("reloadAction")->trigger();
    waitWhileBusy();
    EXPECT_EQ(offered(popUp()), QStringList { u"Rock/Pop"_s });
    EXPECT_EQ(popUp()->currentText(), u"Rock/Pop"_s);
}

TEST_F(ExportAllWindowTest, TheFilterIsLabelledForTheKeyboardAndScreenReaders)
{
    start();
    const auto *label = find<QLabel>("playlistFilterLabel");
    // The label's buddy gives the filter its mnemonic key.
    EXPECT_EQ(label->buddy(), filterField());
    EXPECT_FALSE(filterField()->accessibleName().isEmpty());
    // Tab goes from the filter straight to the playlists it narrows.
    EXPECT_EQ(filterField()->nextInFocusChain(), popUp());
}

TEST_F(ExportAllWindowTest, PlaylistsAreChosenByTheirPersistentIdsAndMarkedInTheList)
{
    writeLibrary(libraryWithIds(idPlaylists));
    start();
    auto *chosen = find<QCheckBox>("playlistChosenButton");
    select(u"Café del Mar"_s);
    chosen->click();
    // The box shows the selected playlist's state, so it clears when an unchosen playlist is
    // selected.
    select(u"Sleep"_s);
    EXPECT_FALSE(chosen->isChecked());
    chosen->click();
    // Choices are kept as persistent IDs, not titles.
    EXPECT_EQ(m_controller->chosenPlaylists(), QSet<QString>({ u"AAAA000000000002"_s, u"AAAA000000000003"_s }));
    // Chosen playlists carry a check mark in the selector's list.
    EXPECT_EQ(popUp()->itemData(popUp()->findText(u"Café del Mar"_s), Qt::CheckStateRole), int(Qt::Checked));
    EXPECT_EQ(popUp()->itemData(popUp()->findText(u"Road Trip"_s), Qt::CheckStateRole), int(Qt::Unchecked));

    select(u"Café del Mar"_s);
    EXPECT_TRUE(chosen->isChecked());
    // The box's caption takes the click too.
    QTest::mouseClick(find<QLabel>("playlistChosenCaption"), Qt::LeftButton);
    EXPECT_EQ(m_controller->chosenPlaylists(), QSet<QString> { u"AAAA000000000003"_s });

    // Without a persistent ID a playlist cannot be told apart from one run to the next.
    select(u"No ID"_s);
    EXPECT_FALSE(chosen->isEnabled());
}

TEST(ExportAllRequest, IsMadeFromTheDialogsChoice)
{
    // Supplies the home folder that a leading "~" expands to.
    CoreEnvironment env;
    const SettingsValues values;
    const Words words(Localization::table());
    const QSet<QString> chosen { u"A"_s, u"B"_s };
    const struct
    {
        ExportAllDialog::Choice choice;
        // Empty when the choice must give no request.
        std::optional<QString> outputDir; // nothing: no request
        QSet<QString> chosen;
    } cases[] = {
        { { u"/srv/media/lists"_s, u"m3u8"_s, false }, u"/srv/media/lists"_s, {} },
        { { u"/srv/media/lists/"_s, u"html"_s, true }, u"/srv/media/lists"_s, chosen },
        { { u"~/Published"_s, u"csv"_s, false }, env.home() + u"/Published"_s, {} },
        { { u"Published"_s, u"m3u"_s, false }, std::nullopt, {} },
        { { QString(), u"m3u"_s, false }, std::nullopt, {} },
        { { u"/srv"_s, u"wav"_s, false }, std::nullopt, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.choice.folder + u" "_s + c.choice.format).toStdString());
        const std::optional<ExportAll::Request> request = ExportAllDialog::makeRequest(c.choice, chosen, values, words);
        ASSERT_EQ(request.has_value(), c.outputDir.has_value());
        if (!request)
            continue;
        EXPECT_EQ(request->outputDir, *c.outputDir);
        EXPECT_EQ(request->chosen, c.chosen);
        // Neither flat output nor a dry run is asked for by any of these choices.
        EXPECT_FALSE(request->flat);
        EXPECT_FALSE(request->dryRun);
        ASSERT_EQ(request->runs.size(), 1);
        // The short form is its own row, with its fixed setting.
        EXPECT_EQ(request->runs.first().format, ExportFormat::forCommandLineName(c.choice.format));
    }
}

TEST_F(ExportAllWindowTest, ExportAllStoresItsChoiceAndSyncRepeatsIt)
{
    writeLibrary(libraryWithIds(idPlaylists));
    start();
    auto *exportAll = find<QAction>("exportAllAction");
    auto *sync = find<QAction>("syncAction");
    EXPECT_TRUE(exportAll->isEnabled());
    // Sync has nothing to repeat before an Export All has been stored.
    EXPECT_FALSE(sync->isEnabled());
    select(u"Sleep"_s);
    find<QCheckBox>("playlistChosenButton")->click();

    // The first time the dialog proposes the format of the tab shown.
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    exportAll->trigger();
    ExportAllDialog *dialog = m_controller->exportAllDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->formatPopUp()->currentData().toString(), u"m3u"_s);
    EXPECT_TRUE(dialog->folderField()->text().isEmpty());
    EXPECT_FALSE(dialog->onlyChosenButton()->isHidden());
    EXPECT_FALSE(dialog->onlyChosenButton()->isChecked());

    interaction().folderAnswers.push_back(exportFolder());
    findIn<QPushButton>(dialog, "exportAllChooseButton")->click();
    // The field shows the folder with the platform's separators.
    EXPECT_EQ(dialog->folderField()->text(), QDir::toNativeSeparators(exportFolder()));
    dialog->formatPopUp()->setCurrentIndex(dialog->formatPopUp()->findData(u"m3u8"_s));
    dialog->onlyChosenButton()->setChecked(true);
    dialog->accept();
    EXPECT_TRUE(m_controller->isBusy());
    // Sync stays off while a run is busy.
    EXPECT_FALSE(sync->isEnabled());
    waitWhileBusy();

    EXPECT_EQ(store().stringForKey(QString(prExportAllFolder)), exportFolder());
    EXPECT_EQ(store().stringForKey(QString(prExportAllFormat)), u"m3u8"_s);
    // Only the chosen playlist's ID is stored, because "only chosen" was ticked.
    EXPECT_EQ(store().stringListForKey(QString(prExportAllPlaylists)), QStringList { u"AAAA000000000003"_s });
    EXPECT_TRUE(sync->isEnabled());

    // After a restart the choice is the last Export All's, and so is the dialog.
    restart();
    EXPECT_EQ(m_controller->chosenPlaylists(), QSet<QString> { u"AAAA000000000003"_s });
    EXPECT_TRUE(find<QAction>("syncAction")->isEnabled());
    find<QAction>("exportAllAction")->trigger();
    // Folder, format and the only-chosen flag all come back from the stored settings.
    EXPECT_EQ(m_controller->exportAllDialog()->choice(), (ExportAllDialog::Choice { exportFolder(), u"m3u8"_s, true }));
    m_controller->exportAllDialog()->reject();

    // Sync runs at once, without the dialog.
    find<QAction>("syncAction")->trigger();
    EXPECT_TRUE(m_controller->isBusy());
    EXPECT_FALSE(m_controller->exportAllDialog()->isVisible());
    waitWhileBusy();
    // The one folder request is the Choose button's from before the restart; Sync asked for none.
    EXPECT_EQ(interaction().folderRequests.size(), 1);
}

TEST_F(ExportAllWindowTest, ExportAllWritesTheChosenPlaylistsIntoTheFolder)
{
    writeLibrary(libraryWithIds(idPlaylists));
    start();
    for (const QString &title : { u"Road Trip"_s, u"Sleep"_s }) {
        select(title);
        find<QCheckBox>("playlistChosenButton")->click();
    }
    find<QAction>("exportAllAction")->trigger();
    ExportAllDialog *dialog = m_controller->exportAllDialog();
    dialog->folderField()->setText(exportFolder());
    dialog->formatPopUp()->setCurrentIndex(dialog->formatPopUp()->findData(u"m3u"_s));
    dialog->onlyChosenButton()->setChecked(true);
    dialog->accept();
    waitWhileBusy();

    EXPECT_TRUE(interaction().alerts.isEmpty());
    QStringList written;
    // Only .m3u files are counted, at any depth; the extension is dropped and the names sorted so
    // order does not matter.
    for (QDirIterator it(exportFolder(), { u"*.m3u"_s }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written.append(QFileInfo(it.next()).completeBaseName());
    written.sort();
    // Café del Mar and No ID were not chosen, so neither is written.
    EXPECT_EQ(written, QStringList({ u"Road Trip"_s, u"Sleep"_s }));
    EXPECT_FALSE(m_controller->statusBar()->currentMessage().isEmpty());
}

TEST_F(ExportAllWindowTest, AFailedRunIsToldInAnAlertAndTheWindowIsFreeAgain)
{
    start();
    // A folder that cannot be made: a file is in its way.
    writeFileBytes(exportFolder(), "not a folder");
    ExportAll::Request request;
    request.outputDir = exportFolder() + u"/lists"_s;
    request.runs = { ExportAll::runFor(
        *ExportFormat::forCommandLineName(u"m3u"_s), SettingsValues(store()), Words(Localization::table())) };
    // The request is built directly and handed over, bypassing the dialog.
    m_controller->runExportAll(request);
    waitWhileBusy();
    ASSERT_EQ(interaction().alerts.size(), 1);
    EXPECT_EQ(interaction().alerts.first().title, u"Export All"_s);
    // After the failure the window is no longer busy and Export All can run again.
    EXPECT_TRUE(find<QAction>("exportAllAction")->isEnabled());
}

TEST_F(ExportAllWindowTest, ALibraryChangedOnDiskIsOfferedForReloadKeepingThePlaylist)
{
    writeLibrary(libraryWithIds(idPlaylists));
    start();
    // The watcher follows the library file the window read.
    EXPECT_EQ(m_controller->libraryWatcher()->file(), libraryPath());
    select(u"Sleep"_s);
    InlineMessage *message = m_controller->libraryMessage();
    EXPECT_FALSE(message->isVisible());

    // The watcher's call, as it comes once the file has settled.
    m_controller->libraryChangedOnDisk();
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), u"The library file changed on disk."_s);
    ASSERT_EQ(message->actionButtons().size(), 1);

    // Renamed and moved: found by its persistent ID.
    writeLibrary(libraryWithIds({ { u"New"_s, { 1 }, u"AAAA000000000009"_s }, idPlaylists.at(0),
        { u"Sleep (longer)"_s, { 1, 2 }, u"AAAA000000000003"_s } }));
    message->actionButtons().first()->click();
    waitWhileBusy();
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(offered(popUp()), QStringList({ u"New"_s, u"Road Trip"_s, u"Sleep (longer)"_s }));
    // The reload reselects the playlist by its ID, not its title or position.
    EXPECT_EQ(selectedId(), u"AAAA000000000003"_s);

    // Gone: the first playlist, as any reload selects.
    m_controller->libraryChangedOnDisk();
    // Sleep's ID no longer exists, so the reload falls back to index 0.
    writeLibrary(libraryWithIds({ idPlaylists.at(0), idPlaylists.at(1) }));
    message->actionButtons().first()->click();
    waitWhileBusy();
    EXPECT_EQ(popUp()->currentIndex(), 0);
    // After reloading, the watcher still follows the same path.
    EXPECT_EQ(m_controller->libraryWatcher()->file(), libraryPath());
}
