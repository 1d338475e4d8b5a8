#include "GuiTestSupport.h"
#include "core/platform/FileManager.h"
#include "core/settings/Preferences.h"
#include "gui/FieldSelectionSheet.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Holds the export's first sync of a file written off the window's thread until released, so a test sees the
// window while the export is under way. Syncs on the window's thread (the settings store's) pass at once.
std::atomic<bool> s_held = false;
std::atomic<bool> s_released = false;
std::atomic<int> s_offThreadSyncs = 0;

int holdingSync(int fileDescriptor)
{
    if (QThread::currentThread() != qApp->thread()) {
        ++s_offThreadSyncs;
        s_held = true;
        while (!s_released)
            QThread::msleep(1);
    }
    return ::fdatasync(fileDescriptor);
}

class BackgroundTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        s_held = false;
        s_released = false;
        s_offThreadSyncs = 0;
        m_previousSync = FileManager::setSyncFunction(holdingSync);
    }
    void TearDown() override
    {
        s_released = true;
        FileManager::setSyncFunction(m_previousSync);
        GuiTest::TearDown();
    }

    // Runs `check` from the window's event loop once the export is held in its sync, then lets it go on.
    void whileHeld(const std::function<void()> &check)
    {
        auto *poll = new QTimer(m_controller.get());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
            if (!s_held)
                return;
            poll->stop();
            check();
            s_released = true;
            poll->deleteLater();
        });
        poll->start(1);
    }

    FileManager::SyncFunction m_previousSync = nullptr;
};

} // namespace

TEST_F(BackgroundTest, TheWindowStaysLiveWhileAnExportIsWrittenOnItsOwnThread)
{
    start();
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    const QString target = env().path(u"Library.m3u"_s);
    interaction().savePanelAnswers.push_back(target);
    bool checked = false;
    whileHeld([&] {
        checked = true;
        EXPECT_TRUE(m_controller->isBusy());
        // Nothing that would change the library or start a second export while this one runs.
        EXPECT_FALSE(find<QPushButton>("exportButton")->isEnabled());
        EXPECT_FALSE(find<QAction>("openAction")->isEnabled());
        EXPECT_FALSE(find<QAction>("reloadAction")->isEnabled());
        // Closing waits for the end of the export.
        m_controller->close();
        EXPECT_TRUE(m_controller->isVisible());
    });
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();

    EXPECT_TRUE(checked);
    EXPECT_GE(s_offThreadSyncs.load(), 1) << "the file was written off the window's thread";
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(m_controller->isBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(find<QPushButton>("exportButton")->isEnabled());
    EXPECT_EQ(find<QLabel>("exportStatusLabel")->text(), u"Wrote Library.m3u"_s);
    // The close asked for meanwhile happens now.
    QCoreApplication::sendPostedEvents(m_controller.get(), QEvent::MetaCall);
    EXPECT_FALSE(m_controller->isVisible());
}

TEST_F(BackgroundTest, ALongExportShowsItsProgressAndTheSettingsItReadAreThoseOfItsStart)
{
    start();
    find<QTabWidget>("mainTabView")->setCurrentIndex(2);
    const QString target = env().path(u"Library.m3u"_s);
    interaction().savePanelAnswers.push_back(target);
    auto *const indicator = findIn<QWidget>(m_controller.get(), "activityIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());
    whileHeld([&] {
        // Past half a second the status bar shows the activity, and the pointer the busy cursor.
        QElapsedTimer waited;
        waited.start();
        while (!indicator->isVisible() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(indicator->isVisible());
        EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
    });
    find<QPushButton>("exportButton")->click();
    waitWhileBusy();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The folder was remembered by the window itself, not in the export's copy of the settings.
    EXPECT_EQ(Preferences::stringFor(Preferences::prLastSaveDir), QFileInfo(target).path());
}
