#pragma once

#include "UserInteraction.h"

#include <QPointer>

class QObject;

// A user interaction for work on a thread of its own: every call is handed to `target` on the thread of
// `context` (the user's thread, whose event loop must keep running), and the calling thread waits for the
// answer. So an alert raised by a background export is the window's own alert, answered as usual.
class QueuedInteraction final : public UserInteraction
{
public:
    QueuedInteraction(UserInteraction &target, QObject *context);

    AlertButton runCriticalAlert(const QString &title, const QString &message, const QString &defaultButton,
        const QString &alternateButton = QString()) override;
    void beep() override;
    std::optional<QString> chooseFolder(const QString &startFolder) override;
    // `done` is called on the context's thread.
    void beginSavePanel(const SavePanelRequest &request, std::function<void(std::optional<QString>)> done) override;
    std::optional<QString> chooseColor(const QString &currentColor, const QString &title) override;
    std::optional<QString> chooseFileToOpen(const OpenFileRequest &request) override;
    void showAbout(const QString &title, const QString &text) override;
    void showAboutToolkit() override;
    void terminate() override;
    bool isTerminating() const override;

private:
    // Runs `call` on the context's thread and waits for it; at once when called there.
    void onContextThread(const std::function<void()> &call) const;

    UserInteraction &m_target;
    QPointer<QObject> m_context;
};
