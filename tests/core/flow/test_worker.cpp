// The window's one worker: requests in order on one thread of its own, answers on the caller's, a newer
// request of a lane making the older stale, what a request holds let go of over there, and an end that waits
// for the request running while answering what it asks.
#include "core/flow/Worker.h"
#include "core/platform/QueuedInteraction.h"
#include "core/settings/ScopedCoreGlobals.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Requests answer through the caller's event loop: an application must exist, as in the window.
class WorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app.emplace(m_argc, m_argv);
    }

    // Runs the event loop until `worker` has answered everything.
    static void settle(const Worker &worker)
    {
        QDeadlineTimer deadline(30000);
        while (!worker.isIdle() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(worker.isIdle()) << "the worker never answered";
    }

    // A request that holds the worker until open() is called, so that what is asked meanwhile queues.
    void hold(Worker &worker)
    {
        worker.submit(
            [gate = m_gate] {
                while (!gate->load())
                    QThread::msleep(1);
                return 0;
            },
            [](int) {});
    }
    void open() { *m_gate = true; }

    int m_argc = 1;
    char m_name[8] = "test";
    char *m_argv[2] = { m_name, nullptr };
    std::optional<QCoreApplication> m_app;
    CoreEnvironment m_env;
    std::shared_ptr<std::atomic<bool>> m_gate = std::make_shared<std::atomic<bool>>(false);
};

// Says on which thread it went; a moved-from one says nothing.
struct Tracer
{
    explicit Tracer(std::shared_ptr<std::atomic<QThread *>> endedOn)
        : m_endedOn(std::move(endedOn))
    {
    }
    Tracer(Tracer &&) noexcept = default;
    Tracer &operator=(Tracer &&) noexcept = default;
    Tracer(const Tracer &) = delete;
    Tracer &operator=(const Tracer &) = delete;
    ~Tracer()
    {
        if (m_endedOn)
            *m_endedOn = QThread::currentThread();
    }
    std::shared_ptr<std::atomic<QThread *>> m_endedOn;
};

} // namespace

TEST_F(WorkerTest, RequestsRunInOrderOnOneThreadAndAnswerOnTheCallersThread)
{
    Worker worker;
    QThread *const caller = QThread::currentThread();
    std::atomic<QThread *> ranOn = nullptr;
    std::atomic<bool> oneThread = true;
    QStringList answers;
    bool answeredHere = true;
    for (const QString &word : { u"one"_s, u"two"_s, u"three"_s }) {
        worker.submit(
            [word, &ranOn, &oneThread] {
                QThread *const expected = ranOn.exchange(QThread::currentThread());
                if (expected && expected != QThread::currentThread())
                    oneThread = false;
                return word;
            },
            [&](const QString &answer) {
                answers.append(answer);
                answeredHere = answeredHere && QThread::currentThread() == caller;
            });
    }
    EXPECT_FALSE(worker.isIdle());
    settle(worker);
    EXPECT_EQ(answers, (QStringList { u"one"_s, u"two"_s, u"three"_s }));
    EXPECT_TRUE(answeredHere);
    EXPECT_TRUE(oneThread);
    EXPECT_NE(ranOn.load(), caller);
}

TEST_F(WorkerTest, ANewerRequestOfALaneMakesTheOlderStaleWithoutStoppingOthers)
{
    Worker worker;
    Worker::Lane reads;
    std::atomic<int> runs = 0;
    QStringList answers;
    const auto read = [&](const QString &what) {
        worker.submit(
            reads,
            [what, &runs] {
                ++runs;
                return what;
            },
            [&](const QString &answer) { answers.append(answer); });
    };
    hold(worker);
    read(u"first"_s);
    worker.submit([] { return u"export"_s; }, [&](const QString &answer) { answers.append(answer); });
    read(u"second"_s);
    EXPECT_TRUE(reads.pending());
    open();
    settle(worker);
    EXPECT_EQ(answers, (QStringList { u"export"_s, u"second"_s })) << "the other request still answers";
    EXPECT_EQ(runs.load(), 1) << "a stale request that had not started is not run";
    EXPECT_FALSE(reads.pending());

    // Cancelled: no answer at all.
    *m_gate = false;
    hold(worker);
    read(u"third"_s);
    reads.cancel();
    EXPECT_FALSE(reads.pending());
    open();
    settle(worker);
    EXPECT_EQ(answers.size(), 2);

    // The lane may go before its requests answer.
    *m_gate = false;
    hold(worker);
    {
        Worker::Lane gone;
        worker.submit(
            gone, [] { return 1; }, [&](int) { answers.append(u"gone"_s); });
    }
    open();
    settle(worker);
    EXPECT_EQ(answers.last(), u"gone"_s);
}

TEST_F(WorkerTest, WhatARequestHoldsAndAStaleAnswerAreLetGoOfOnTheWorkersThread)
{
    QThread *const caller = QThread::currentThread();
    const auto inputEnded = std::make_shared<std::atomic<QThread *>>(nullptr);
    const auto answerEnded = std::make_shared<std::atomic<QThread *>>(nullptr);
    const auto droppedEnded = std::make_shared<std::atomic<QThread *>>(nullptr);
    Worker worker;
    Worker::Lane lane;
    bool delivered = false;
    const auto started = std::make_shared<std::atomic<bool>>(false);
    worker.submit(
        lane,
        [input = Tracer(inputEnded), answerEnded, started, gate = m_gate] {
            *started = true;
            while (!gate->load())
                QThread::msleep(1);
            return Tracer(answerEnded);
        },
        [&](const Tracer &) { delivered = true; });
    // Stale while it runs, as when the user chose another playlist meanwhile.
    while (!started->load())
        QThread::msleep(1);
    lane.cancel();
    open();
    worker.drop(Tracer(droppedEnded));
    settle(worker);
    // The drop comes after the answer, in the worker's order.
    QDeadlineTimer deadline(30000);
    while (!droppedEnded->load() && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_FALSE(delivered);
    for (const auto &ended : { inputEnded, answerEnded, droppedEnded }) {
        EXPECT_NE(ended->load(), nullptr);
        EXPECT_NE(ended->load(), caller);
    }
}

TEST_F(WorkerTest, TheEndWaitsForTheRequestRunningAndAnswersWhatItAsks)
{
    std::atomic<bool> ended = false;
    std::atomic<bool> queuedRan = false;
    bool answered = false;
    {
        Worker worker;
        const auto interaction = std::make_shared<QueuedInteraction>(UserInteraction::current(), worker.callContext());
        std::atomic<bool> started = false;
        worker.submit(
            [&, interaction] {
                started = true;
                QThread::msleep(50);
                // Asked while the worker is being destroyed: only its end answers it.
                interaction->beep();
                ended = true;
                return 0;
            },
            [&](int) { answered = true; });
        worker.submit([&] { return queuedRan = true; }, [](bool) {});
        while (!started)
            QThread::msleep(1);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_env.interaction().beeps, 1);
    EXPECT_FALSE(queuedRan) << "what was still queued is dropped";
    EXPECT_FALSE(answered) << "no answer reaches a caller that has gone";
}
