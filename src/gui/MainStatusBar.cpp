/*
 * Adds its labels, a button and an activity indicator to the given status bar, and is a child of
 * that bar. The library text stretches on the left. The export message and its Show in Folder
 * button sit at the right and are visible only while there is a message. beginActivity starts a
 * half-second single-shot timer, and only when it fires are the indicator and the busy cursor
 * shown, so short work shows neither. endActivity stops the timer and undoes whatever was shown.
 */
#include "MainStatusBar.h"

#include "ElidedLabel.h"
#include "core/flow/StatusTexts.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

using namespace Qt::StringLiterals;

MainStatusBar::MainStatusBar(QStatusBar *bar)
    : QObject(bar)
{
    m_libraryStatus = new ElidedLabel(bar);
    m_libraryStatus->setObjectName(u"libraryStatusLabel"_s);
    m_libraryStatus->setContentsMargins(6, 0, 0, 0);
    m_exportStatus = new QLabel(bar);
    m_exportStatus->setObjectName(u"exportStatusLabel"_s);
    m_showInFolderButton = new QPushButton(Localization::localizedString("ShowInFolder"_L1), bar);
    m_showInFolderButton->setObjectName(u"showInFolderButton"_s);
    connect(m_showInFolderButton, &QPushButton::clicked, this, &MainStatusBar::showExportFolder);
    bar->addWidget(m_libraryStatus, 1);
    bar->addPermanentWidget(m_exportStatus);
    bar->addPermanentWidget(m_showInFolderButton);
    m_exportStatus->hide();
    m_showInFolderButton->hide();

    m_progress = new QWidget(bar);
    m_progress->setObjectName(u"activityIndicator"_s);
    auto *progressLayout = new QHBoxLayout(m_progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressText = new QLabel(m_progress);
    auto *progressBar = new QProgressBar(m_progress);
    progressBar->setRange(0, 0); // no measure of the whole: the moving bar of work going on
    progressBar->setMaximumWidth(160);
    progressLayout->addWidget(m_progressText);
    progressLayout->addWidget(progressBar);
    bar->addPermanentWidget(m_progress);
    m_progress->hide();
    m_progressDelay.setSingleShot(true);
    m_progressDelay.setInterval(500);
    connect(&m_progressDelay, &QTimer::timeout, this, [this] {
        m_progress->show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Records that an override cursor was pushed, so endActivity restores it only once and the
        // override stack stays balanced.
        m_cursorSet = true;
    });
}

void MainStatusBar::showLibrary(const QString &text)
{
    m_libraryStatus->setText(text);
}

void MainStatusBar::showExportResult(const QStringList &written, bool pageSet)
{
    const QString message = StatusTexts::wroteMessage(written, pageSet);
    // Only the first written file is kept for Show in Folder; an empty list clears it.
    m_lastExportFile = written.isEmpty() ? QString() : written.first();
    m_exportStatus->setText(message);
    // An empty message hides both the text and the button, so the button never appears without a
    // result.
    m_exportStatus->setVisible(!message.isEmpty());
    m_showInFolderButton->setVisible(!message.isEmpty());
}

void MainStatusBar::showExportFolder()
{
    if (m_lastExportFile.isEmpty())
        return;
    // The file manager's own way of showing a file (Nautilus, Dolphin, Nemo, Thunar…) selects it in its folder;
    // without one on the session bus, the folder opens in whatever opens folders.
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
        u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // ShowItems takes a list of file URIs and a startup identifier, which is left empty here.
    call << QStringList { QUrl::fromLocalFile(m_lastExportFile).toString() } << QString();
    // Blocks for up to three seconds. An error reply or a timeout counts as no file manager.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(PathUtils::stringByDeletingLastPathComponent(m_lastExportFile)));
}

QString MainStatusBar::lastExportFile() const
{
    return m_lastExportFile;
}

void MainStatusBar::beginActivity(const QString &activity)
{
    m_progressText->setText(activity);
    // A second call before the timer fires restarts the half-second wait with the new text.
    m_progressDelay.start();
}

void MainStatusBar::endActivity()
{
    m_progressDelay.stop();
    // Reads and clears the flag in one step, so repeated endActivity calls restore the cursor at
    // most once.
    if (std::exchange(m_cursorSet, false))
        QApplication::restoreOverrideCursor();
    m_progress->hide();
}
