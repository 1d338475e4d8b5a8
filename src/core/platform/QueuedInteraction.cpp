#include "QueuedInteraction.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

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
    if (context->thread() == QThread::currentThread())
        call();
    else
        QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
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
