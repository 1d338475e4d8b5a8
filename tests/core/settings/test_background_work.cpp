#include "core/settings/BackgroundWork.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The work runs while the calling thread's event loop does: an application must exist, as in the window.
class BackgroundWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app.emplace(m_argc, m_argv);
    }

    int m_argc = 1;
    char m_name[8] = "test";
    char *m_argv[2] = { m_name, nullptr };
    std::optional<QCoreApplication> m_app;
    CoreEnvironment m_env;
};

// Runs `work` after the event loop has turned once; until then the calling thread spins.
void spinUntil(const std::atomic<bool> &flag)
{
    while (!flag.load())
        QThread::msleep(1);
}

} // namespace

TEST_F(BackgroundWorkTest, WorkReadsASnapshotOfTheSettingsWhileTheCallerGoesOn)
{
    UserDefaults &store = m_env.store();
    store.setObject(u"before"_s, u"HTMLHeader"_s);

    std::atomic<bool> changedHere = false;
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The caller's own changes while the work runs, made from its event loop.
        if (++timerTicks == 1) {
            store.setObject(u"after"_s, u"HTMLHeader"_s);
            changedHere = true;
        }
    });
    ticker.start(1);

    QString headerSeen;
    bool onOtherThread = false;
    QThread *const caller = QThread::currentThread();
    BackgroundWork::run([&] {
        onOtherThread = QThread::currentThread() != caller;
        spinUntil(changedHere);
        headerSeen = UserDefaults::standardUserDefaults().stringForKey(u"HTMLHeader"_s);
        UserDefaults::standardUserDefaults().setObject(u"from the work"_s, u"HTMLHeader"_s);
    });

    EXPECT_TRUE(onOtherThread);
    EXPECT_GE(timerTicks, 1) << "the caller's event loop ran while the work did";
    EXPECT_EQ(headerSeen, u"before"_s);
    EXPECT_EQ(store.stringForKey(u"HTMLHeader"_s), u"after"_s) << "the work's writes stay in its snapshot";
    // Back on the calling thread, the globals are the caller's again.
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), &store);
}

TEST_F(BackgroundWorkTest, TheWorksAlertsAreAnsweredOnTheCallingThread)
{
    m_env.interaction().alertAnswers = { UserInteraction::AlertButton::Alternate };
    UserInteraction::AlertButton pressed = UserInteraction::AlertButton::Default;
    bool terminating = true;
    BackgroundWork::run([&] {
        pressed = UserInteraction::current().runCriticalAlert(u"Title"_s, u"Text"_s, u"OK"_s, u"Other"_s);
        UserInteraction::current().beep();
        terminating = UserInteraction::current().isTerminating();
    });
    ASSERT_EQ(m_env.interaction().alerts.size(), 1);
    EXPECT_EQ(m_env.interaction().alerts[0].message, u"Text"_s);
    EXPECT_EQ(pressed, UserInteraction::AlertButton::Alternate);
    EXPECT_EQ(m_env.interaction().beeps, 1);
    EXPECT_FALSE(terminating);
}

TEST_F(BackgroundWorkTest, QuittingWhileWorkRunsWaitsForItsEnd)
{
    // The application's quit ends every event loop of the thread; the call still returns only after the
    // work, answering what the work asks meanwhile.
    bool ended = false;
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    BackgroundWork::run([&] {
        QThread::msleep(50);
        UserInteraction::current().beep();
        ended = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_env.interaction().beeps, 1);
}
