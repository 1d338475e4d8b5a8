// Opening a library by every way the window offers, what it says about an unreadable or empty one, the
// summary under the playlist selector and the status bar.
#include "GuiTestSupport.h"
#include "core/flow/LibraryLocation.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "core/settings/Preferences.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/InlineMessage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace Preferences;

namespace {

QStringList itemsOf(const QComboBox *popUp)
{
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items.append(popUp->itemText(i));
    return items;
}

// Two playlists of the library are named "Mix": each is its own item.
const QStringList standardPlaylists = { u"Library"_s, u"Rock/Pop"_s, u"Mix"_s, u"Empty"_s, u"Mix (2)"_s };

QByteArray otherLibraryXml()
{
    return libraryXml({ { 1, u"Only"_s, u"One"_s, u"Album"_s, 1, 150 } }, { { u"Elsewhere"_s, { 1 } } });
}

} // namespace

class LibraryWindowTest : public GuiTest
{
protected:
    // A second library of another name, outside the places the search looks.
    QString writeOther(const QString &name = u"Library.xml"_s)
    {
        const QString path = env().path(u"exports/"_s + name);
        QDir().mkpath(env().path(u"exports"_s));
        writeFileBytes(path, otherLibraryXml());
        return path;
    }
    QString damagedFixture() const { return QStringLiteral(SETLISTRY_FIXTURES_DIR "/library/damaged.xml"); }

    // `chosen`: opened by the user rather than found by the search, and so the first of the recent ones.
    void expectOpened(const QString &path, const QStringList &playlists, bool chosen = true)
    {
        EXPECT_EQ(itemsOf(find<QComboBox>("playlistPopUp")), playlists);
        EXPECT_EQ(m_controller->library()->dataFilePath(), path);
        EXPECT_EQ(store().stringForKey(QString(prMusicDataFolder)), path) << "the next start opens it";
        if (chosen) {
            EXPECT_EQ(LibraryLocation::recentLibraries(store()).value(0), path);
        }
        EXPECT_TRUE(find<QPushButton>("exportButton")->isEnabled());
        EXPECT_TRUE(find<QLabel>("libraryStatusLabel")->text().contains(QDir(path).dirName()));
    }

    QMenu *recentMenu() { return find<QMenu>("openRecentMenu"); }
    // The menu's libraries, by the path each opens (its tool tip), without the separator and Clear List.
    QStringList recentPaths()
    {
        QStringList paths;
        for (const QAction *item : recentMenu()->actions()) {
            if (!item->isSeparator() && item->objectName() != u"clearRecentAction"_s)
                paths.append(item->toolTip());
        }
        return paths;
    }
    InlineMessage *message() { return find<InlineMessage>("libraryMessage"); }
};

TEST_F(LibraryWindowTest, OpenLibraryTakesAChosenFileOfAnyName)
{
    start();
    const QString other = writeOther(u"exported library.plist"_s);
    interaction().openFileAnswers = { std::nullopt, other };

    QAction *open = find<QAction>("openAction");
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    open->trigger(); // cancelled: nothing changes
    waitWhileBusy();
    EXPECT_EQ(itemsOf(find<QComboBox>("playlistPopUp")), standardPlaylists);
    open->trigger();
    waitWhileBusy();

    ASSERT_EQ(interaction().openFileRequests.size(), 2);
    const auto &request = interaction().openFileRequests.first();
    EXPECT_EQ(request.startFolder, QFileInfo(libraryPath()).path()) << "starts beside the library open now";
    ASSERT_EQ(request.nameFilters.size(), 2);
    EXPECT_TRUE(request.nameFilters[0].contains(u"*.xml"_s));
    EXPECT_TRUE(request.nameFilters[1].contains(u"(*)"_s));
    expectOpened(other, { u"Elsewhere"_s });
    EXPECT_TRUE(interaction().alerts.isEmpty());

    // Reload reads the opened file, not the one the search would find.
    writeFileBytes(other, libraryXml({}, { { u"Renamed"_s, {} } }));
    find<QAction>("reloadAction")->trigger();
    waitWhileBusy();
    EXPECT_EQ(itemsOf(find<QComboBox>("playlistPopUp")), QStringList { u"Renamed"_s });

    // And so does the next start.
    restart();
    EXPECT_EQ(m_controller->library()->dataFilePath(), other);
}

TEST_F(LibraryWindowTest, OpenRecentListsTheLastLibrariesAndOpensThem)
{
    start();
    EXPECT_TRUE(recentMenu()->actions().isEmpty());
    EXPECT_FALSE(recentMenu()->isEnabled());

    const QString other = writeOther();
    ASSERT_TRUE(m_controller->openLibrary(other));
    waitWhileBusy();
    // The library it replaced comes along, so that the way back is in the menu.
    const QList<QAction *> items = recentMenu()->actions();
    EXPECT_EQ(recentPaths(), QStringList({ other, libraryPath() }));
    // Named as other programs name them: the file, numbered for the keyboard; the path in the tool tip.
    EXPECT_EQ(items[0]->text(), u"&1 Library.xml"_s);
    EXPECT_EQ(items[1]->text(), u"&2 iTunes Music Library.xml"_s);

    items[1]->trigger();
    waitWhileBusy();
    expectOpened(libraryPath(), standardPlaylists);
    EXPECT_EQ(recentPaths().value(0), libraryPath());

    // Kept across a restart.
    restart();
    EXPECT_EQ(recentPaths().size(), 2);

    // Clear List empties the menu and what is stored, not the library open.
    find<QAction>("clearRecentAction")->trigger();
    EXPECT_TRUE(recentPaths().isEmpty());
    EXPECT_FALSE(recentMenu()->isEnabled());
    EXPECT_TRUE(LibraryLocation::recentLibraries(store()).isEmpty());
    EXPECT_EQ(m_controller->library()->dataFilePath(), libraryPath());
}

TEST_F(LibraryWindowTest, RecentLibrariesOfTheSameNameShowTheirFolders)
{
    start();
    const QString first = writeOther(u"Library.xml"_s);
    const QString elsewhere = env().path(u"backup/Library.xml"_s);
    QDir().mkpath(env().path(u"backup"_s));
    writeFileBytes(elsewhere, readFileBytes(first));
    for (const QString &path : { first, elsewhere }) {
        ASSERT_TRUE(m_controller->openLibrary(path));
        waitWhileBusy();
    }
    const QList<QAction *> items = recentMenu()->actions();
    EXPECT_EQ(items[0]->text(), u"&1 Library.xml (in %1)"_s.arg(QDir::toNativeSeparators(env().path(u"backup"_s))));
    EXPECT_EQ(items[1]->text(), u"&2 Library.xml (in %1)"_s.arg(QDir::toNativeSeparators(env().path(u"exports"_s))));
    EXPECT_EQ(items[2]->text(), u"&3 iTunes Music Library.xml"_s);
}

TEST_F(LibraryWindowTest, ALibraryFileDroppedOnTheWindowIsOpened)
{
    start();
    const QString other = writeOther();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(other) });

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_controller.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_controller.get(), &drop);
    waitWhileBusy();
    EXPECT_TRUE(drop.isAccepted());
    expectOpened(other, { u"Elsewhere"_s });

    // Anything but one local file is refused at the door.
    QMimeData web;
    web.setUrls({ QUrl(u"https://example.com/Library.xml"_s) });
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QCoreApplication::sendEvent(m_controller.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(LibraryWindowTest, TheCommandLineFileIsOpenedWithoutASearch)
{
    QFile::remove(libraryPath()); // the search would find nothing and ask
    const QString other = writeOther();
    SLController::initialize();
    m_controller = std::make_unique<SLController>(nullptr, other);
    waitWhileBusy();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_TRUE(m_controller->isVisible());
    expectOpened(other, { u"Elsewhere"_s });
}

TEST_F(LibraryWindowTest, TheSearchFindsAnExportedLibraryXml)
{
    const QString exported = QFileInfo(libraryPath()).path() + u"/Library.xml"_s;
    QFile::rename(libraryPath(), exported);
    start();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    expectOpened(exported, standardPlaylists, false);
}

TEST_F(LibraryWindowTest, AnUnreadableLibrarySaysWhyAndLeavesTheWindowOpen)
{
    writeFileBytes(libraryPath(), readFileBytes(damagedFixture()));
    start();
    // Said in the window, not in an alert: the bar names the file, says why and offers the ways on.
    EXPECT_TRUE(interaction().alerts.isEmpty());
    ASSERT_TRUE(message()->isVisible());
    const QString said = message()->text();
    EXPECT_TRUE(said.contains(u"line 12: a key without its value"_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(libraryPath())) << said.toStdString();
    QStringList offered;
    for (const QAction *action : message()->actions())
        offered.append(action->objectName());
    EXPECT_EQ(offered, QStringList({ u"openAction"_s, u"openRecentAction"_s }));
    EXPECT_FALSE(interaction().terminated);
    EXPECT_TRUE(m_controller->isVisible());
    EXPECT_TRUE(find<QAction>("openAction")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("exportButton")->isEnabled());
    EXPECT_FALSE(find<QAction>("exportAction")->isEnabled());
    EXPECT_EQ(find<QComboBox>("playlistPopUp")->placeholderText(), u"No library open"_s);

    // Opening a good one from here works; a damaged one opened later keeps the good one.
    const QString other = writeOther();
    interaction().openFileAnswers = { other, damagedFixture() };
    find<QAction>("openAction")->trigger();
    waitWhileBusy();
    expectOpened(other, { u"Elsewhere"_s });
    EXPECT_FALSE(message()->isVisible()) << "gone once a library could be read";
    find<QAction>("openAction")->trigger();
    waitWhileBusy();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_TRUE(message()->isVisible());
    EXPECT_TRUE(message()->text().contains(u"a key without its value"_s));
    expectOpened(other, { u"Elsewhere"_s });
    EXPECT_EQ(find<QStackedWidget>("windowPages")->currentIndex(), 1) << "the good library's controls stay";
}

// No library anywhere, or the remembered one gone: the window opens all the same, never with an alert, and
// shows the ways to a library.
TEST_F(LibraryWindowTest, WithoutALibraryTheWindowOpensAndShowsTheWayToOne)
{
    QFile::remove(libraryPath());
    const QVariantMap storedBefore = store().userValues();
    start();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_FALSE(interaction().terminated);
    EXPECT_TRUE(m_controller->isVisible());
    EXPECT_TRUE(m_controller->controlsLoaded());
    EXPECT_EQ(find<QStackedWidget>("windowPages")->currentWidget(), find<QWidget>("emptyLibraryPage"));
    EXPECT_FALSE(message()->isVisible()) << "a first start has nothing gone wrong to tell";
    EXPECT_FALSE(find<QAction>("exportAction")->isEnabled());
    EXPECT_EQ(store().userValues(), storedBefore) << "nothing found, nothing stored";

    // Its buttons are the menu's actions.
    const QString other = writeOther();
    interaction().openFileAnswers = { other };
    find<QPushButton>("emptyOpenButton")->click();
    waitWhileBusy();
    expectOpened(other, { u"Elsewhere"_s });
    EXPECT_EQ(find<QStackedWidget>("windowPages")->currentIndex(), 1);

    // The library opened last is gone at the next start: named, with the way to the others.
    QFile::remove(other);
    restart();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_EQ(find<QStackedWidget>("windowPages")->currentWidget(), find<QWidget>("emptyLibraryPage"));
    ASSERT_TRUE(message()->isVisible());
    EXPECT_TRUE(message()->text().contains(u"“Library.xml”"_s)) << message()->text().toStdString();
    EXPECT_TRUE(message()->text().contains(QDir::toNativeSeparators(QFileInfo(other).path())));
    EXPECT_EQ(message()->actionButtons().size(), 2);
    EXPECT_TRUE(find<QPushButton>("emptyRecentButton")->isEnabled());
}

TEST_F(LibraryWindowTest, ReloadingALibraryThatWentAwayKeepsTheOneShown)
{
    start();
    QFile::remove(libraryPath());
    find<QAction>("reloadAction")->trigger();
    waitWhileBusy();
    EXPECT_TRUE(interaction().alerts.isEmpty());
    EXPECT_TRUE(message()->isVisible());
    EXPECT_TRUE(message()->text().contains(u"“iTunes Music Library.xml”"_s));
    EXPECT_EQ(itemsOf(find<QComboBox>("playlistPopUp")), standardPlaylists);
}

TEST_F(LibraryWindowTest, ALibraryWithoutPlaylistsSaysSoAndCannotExport)
{
    writeLibrary(libraryXml({ { 1, u"Lone"_s, u"A"_s, u"B"_s } }, {}));
    start();
    const auto *popUp = find<QComboBox>("playlistPopUp");
    EXPECT_EQ(popUp->count(), 0);
    EXPECT_EQ(popUp->placeholderText(), u"This library has no playlists"_s);
    EXPECT_FALSE(find<QPushButton>("exportButton")->isEnabled());
    EXPECT_FALSE(find<QAction>("exportAction")->isEnabled());
    EXPECT_TRUE(find<QLabel>("playlistSummaryLabel")->text().isEmpty());
    EXPECT_TRUE(interaction().alerts.isEmpty());

    // Reloading once the library has playlists enables the export again.
    writeLibrary(standardLibraryXml());
    find<QAction>("reloadAction")->trigger();
    waitWhileBusy();
    EXPECT_TRUE(find<QPushButton>("exportButton")->isEnabled());
    EXPECT_TRUE(find<QAction>("exportAction")->isEnabled());
}

TEST_F(LibraryWindowTest, TheSummaryFollowsTheSelectedPlaylistAndTheStatusBarTheLibrary)
{
    start();
    auto *popUp = find<QComboBox>("playlistPopUp");
    const auto *summary = find<QLabel>("playlistSummaryLabel");
    const struct
    {
        QString playlist;
        QString summary;
    } cases[] = {
        { u"Library"_s, u"5 songs, 1 h 13 min"_s }, { u"Rock/Pop"_s, u"3 songs, 1 h 7 min"_s },
        { u"Empty"_s, u"No songs"_s },
        { u"Mix"_s, u"1 song, 3 min"_s }, // the first of the two, which is the one exported
    };
    for (const auto &c : cases) {
        popUp->setCurrentText(c.playlist);
        EXPECT_EQ(summary->text(), c.summary) << c.playlist.toStdString();
    }
    EXPECT_EQ(find<QLabel>("libraryStatusLabel")->text(), u"~/Music/iTunes/iTunes Music Library.xml \u2014 5 songs"_s);
}

TEST_F(LibraryWindowTest, ALargePlaylistIsReadWhileTheWindowStaysUsable)
{
    // Here "large" is two songs or more: "Library" (5) and "Rock/Pop" (3) are read on a thread of their own.
    const qsizetype large = SLController::setLargePlaylist(2);
    const auto restore = qScopeGuard([large] { SLController::setLargePlaylist(large); });
    const QString reading = Localization::localizedString("ReadingPlaylist"_L1);
    const auto waitForRead = [this] {
        QDeadlineTimer deadline(30000);
        while (m_controller->isReadingPlaylist() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(m_controller->isReadingPlaylist()) << "the playlist was never read";
        QCoreApplication::processEvents();
    };
    start();
    auto *popUp = find<QComboBox>("playlistPopUp");
    const auto *summary = find<QLabel>("playlistSummaryLabel");
    const auto *songPages = find<QLabel>("htmlSongPagesEstimateLabel");
    ASSERT_EQ(popUp->currentText(), u"Library"_s);
    EXPECT_TRUE(m_controller->isReadingPlaylist());
    EXPECT_EQ(summary->text(), reading);
    EXPECT_TRUE(songPages->text().isEmpty());
    EXPECT_TRUE(popUp->isEnabled());
    EXPECT_TRUE(find<QPushButton>("exportButton")->isEnabled());
    waitForRead();
    EXPECT_EQ(summary->text(), u"5 songs, 1 h 13 min"_s);
    EXPECT_EQ(songPages->text(), u"1 page"_s);

    // A small playlist chosen while a large one is read shows at once, and stays when the read ends.
    popUp->setCurrentText(u"Rock/Pop"_s);
    EXPECT_EQ(summary->text(), reading);
    popUp->setCurrentText(u"Empty"_s);
    EXPECT_EQ(summary->text(), u"No songs"_s);
    waitForRead();
    EXPECT_EQ(summary->text(), u"No songs"_s);
    // A large one chosen while another is read is read next.
    popUp->setCurrentText(u"Library"_s);
    popUp->setCurrentText(u"Rock/Pop"_s);
    waitForRead();
    waitForRead();
    EXPECT_EQ(summary->text(), u"3 songs, 1 h 7 min"_s);

    // Exporting does not wait for the read; reloading waits for it and reads again.
    popUp->setCurrentText(u"Library"_s);
    ASSERT_TRUE(m_controller->isReadingPlaylist());
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    const QString target = env().path(u"Library.m3u"_s);
    interaction().savePanelAnswers.push_back(target);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    EXPECT_EQ(readFileBytes(target).count("#EXTINF"), 5);
    find<QAction>("reloadAction")->trigger();
    waitWhileBusy();
    waitForRead();
    EXPECT_EQ(summary->text(), u"5 songs, 1 h 13 min"_s);
    EXPECT_TRUE(interaction().alerts.isEmpty());

    // A library that cannot be read leaves the one held, and the playlist read meanwhile shows.
    popUp->setCurrentText(u"Rock/Pop"_s);
    ASSERT_TRUE(m_controller->isReadingPlaylist());
    interaction().openFileAnswers = { damagedFixture() };
    find<QAction>("openAction")->trigger();
    waitWhileBusy();
    EXPECT_TRUE(message()->isVisible());
    EXPECT_FALSE(m_controller->isReadingPlaylist());
    EXPECT_EQ(summary->text(), u"3 songs, 1 h 7 min"_s);

    // A window closed while it reads waits for the read.
    popUp->setCurrentText(u"Library"_s);
    ASSERT_TRUE(m_controller->isReadingPlaylist());
    m_controller.reset();
}

TEST_F(LibraryWindowTest, TheSelectorKeepsTheFocusWhileTheKeyboardStepsThroughPlaylists)
{
    // Each step reads the playlist chosen: at once, or, where "large" is two songs or more, on the worker.
    for (const qsizetype large : { qsizetype(20'000), qsizetype(2) }) {
        SCOPED_TRACE(large);
        const qsizetype usual = SLController::setLargePlaylist(large);
        const auto restore = qScopeGuard([usual] { SLController::setLargePlaylist(usual); });
        start();
        m_controller->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller.get()));
        auto *popUp = find<QComboBox>("playlistPopUp");
        popUp->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), popUp);

        QTest::keyClick(popUp, Qt::Key_Down);
        QTest::keyClick(popUp, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), popUp);
        EXPECT_EQ(popUp->currentText(), u"Mix"_s);
        QDeadlineTimer deadline(30000);
        while (m_controller->isReadingPlaylist() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(QApplication::focusWidget(), popUp);
        EXPECT_EQ(find<QLabel>("playlistSummaryLabel")->text(), u"1 song, 3 min"_s);
    }
}

TEST_F(LibraryWindowTest, AfterAnExportTheStatusBarSaysWhatWasWritten)
{
    start();
    const auto *status = find<QLabel>("exportStatusLabel");
    const auto *showInFolder = find<QPushButton>("showInFolderButton");
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(showInFolder->isVisible());

    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    const QString target = env().path(u"Library.m3u"_s);
    interaction().savePanelAnswers.push_back(target);
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(status->text(), u"Wrote Library.m3u"_s);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(showInFolder->isVisible());
    EXPECT_EQ(showInFolder->text(), u"Show in Folder"_s);

    // A failed export keeps its alert and claims nothing.
    interaction().savePanelAnswers.push_back(env().path(u"no such folder/Library.m3u"_s));
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    EXPECT_EQ(interaction().alerts.size(), 1);
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(showInFolder->isVisible());
}
