#include "QueuedInteraction.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
#define SETLISTRY_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SETLISTRY_UNDER_TSAN 1
#endif
#endif
#ifdef SETLISTRY_UNDER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// A blocking queued call returns only after the call has run, through a semaphore inside Qt that
// ThreadSanitizer cannot see (Qt is not built with it). These two tell it so, so that an answer written on the
// context's thread and read by the caller is not taken for a race.
void callHasRun([[maybe_unused]] void *handOver)
{
#ifdef SETLISTRY_UNDER_TSAN
    __tsan_release(handOver);
#endif
}

void callerResumes([[maybe_unused]] void *handOver)
{
#ifdef SETLISTRY_UNDER_TSAN
    __tsan_acquire(handOver);
#endif
}

} // namespace

QueuedInteraction::QueuedInteraction(UserInteraction &target, QObject *context)
    : m_target(target)
    , m_context(context)
{
}

void QueuedInteraction::onContextThread(const std::function<void()> &call) const
{
    QObject *const context = m_context.data();
    // Without its context (the window gone) nobody can answer: the calls answer as a cancel would.
    if (!context)
        return;
    if (context->thread() == QThread::currentThread()) {
        call();
        return;
    }
    int handOver = 0;
    QMetaObject::invokeMethod(
        context,
        [&] {
            call();
            callHasRun(&handOver);
        },
        Qt::BlockingQueuedConnection);
    callerResumes(&handOver);
}

UserInteraction::AlertButton QueuedInteraction::runCriticalAlert(
    const QString &title, const QString &message, const QString &defaultButton, const QString &alternateButton)
{
    AlertButton pressed = AlertButton::Default;
    onContextThread([&] { pressed = m_target.runCriticalAlert(title, message, defaultButton, alternateButton); });
    return pressed;
}

void QueuedInteraction::beep()
{
    onContextThread([&] { m_target.beep(); });
}

std::optional<QString> QueuedInteraction::chooseFolder(const QString &startFolder)
{
    std::optional<QString> chosen;
    onContextThread([&] { chosen = m_target.chooseFolder(startFolder); });
    return chosen;
}

void QueuedInteraction::beginSavePanel(
    const SavePanelRequest &request, std::function<void(std::optional<QString>)> done)
{
    onContextThread([&] { m_target.beginSavePanel(request, std::move(done)); });
}

std::optional<QString> QueuedInteraction::chooseColor(const QString &currentColor, const QString &title)
{
    std::optional<QString> chosen;
    onContextThread([&] { chosen = m_target.chooseColor(currentColor, title); });
    return chosen;
}

std::optional<QString> QueuedInteraction::chooseFileToOpen(const OpenFileRequest &request)
{
    std::optional<QString> chosen;
    onContextThread([&] { chosen = m_target.chooseFileToOpen(request); });
    return chosen;
}

void QueuedInteraction::showAbout(const QString &title, const QString &text)
{
    onContextThread([&] { m_target.showAbout(title, text); });
}

void QueuedInteraction::showAboutToolkit()
{
    onContextThread([&] { m_target.showAboutToolkit(); });
}

void QueuedInteraction::terminate()
{
    onContextThread([&] { m_target.terminate(); });
}

bool QueuedInteraction::isTerminating() const
{
    // Nobody left to answer is an application that is ending.
    bool terminating = true;
    onContextThread([&] { terminating = m_target.isTerminating(); });
    return terminating;
}
