#include "Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

using namespace Qt::StringLiterals;

Worker::Worker(QObject *parent)
    : QObject(parent)
    , m_context(std::make_unique<QObject>())
    , m_calls(std::make_unique<QObject>())
{
    m_thread.setObjectName(u"Worker"_s);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

Worker::~Worker()
{
    m_closing = true;
    // After the requests queued before it, which are skipped but still let go of their inputs over there.
    QMetaObject::invokeMethod(
        m_context.get(),
        [context = m_context.get(), owner = thread()] {
            context->moveToThread(owner);
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // The request running may wait for an answer from this thread (an alert, say), which only this loop gives.
    while (!m_thread.wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(m_calls.get(), QEvent::MetaCall);
}

void Worker::post(std::shared_ptr<JobBase> job)
{
    ++m_outstanding;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, job = std::move(job)] {
            job->run(m_closing || job->stale());
            // Gone stale while it ran: the answer goes here, not where the window paints.
            if (job->stale())
                job->takeAnswer();
            if (!m_closing)
                QMetaObject::invokeMethod(
                    this, [this, job] { finish(job); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Worker::dispose(std::shared_ptr<Disposable> value)
{
    QMetaObject::invokeMethod(
        m_context.get(), [value = std::move(value)]() mutable { value.reset(); }, Qt::QueuedConnection);
}

void Worker::finish(const std::shared_ptr<JobBase> &job)
{
    --m_outstanding;
    if (job->stale()) {
        if (std::shared_ptr<Disposable> answer = job->takeAnswer())
            dispose(std::move(answer));
        return;
    }
    job->answered();
    job->deliver();
}
