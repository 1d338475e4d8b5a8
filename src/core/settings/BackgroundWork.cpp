#include "BackgroundWork.h"

#include "ScopedCoreGlobals.h"
#include "core/platform/QueuedInteraction.h"
#include "core/platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <memory>

namespace BackgroundWork {

void run(const std::function<void()> &work)
{
    const std::unique_ptr<UserDefaults> store = UserDefaults::standardUserDefaults().snapshot();
    // Lives on this thread: the interaction's calls are delivered to it here.
    QObject context;
    QueuedInteraction interaction(UserInteraction::current(), &context);

    const std::unique_ptr<QThread> thread(QThread::create([&] {
        const ScopedThreadGlobals globals(*store, interaction);
        work();
    }));
    QEventLoop loop;
    // Queued to this thread, so it cannot be missed: a thread that ends before exec() is seen in it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The loop also ends when the application quits, and exec() returns at once once it has: the work is
    // waited for here, still answering what it asks in the meantime, which it may be waiting on.
    while (!thread->wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(&context);
}

} // namespace BackgroundWork
