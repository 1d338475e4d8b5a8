#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class ElidedLabel;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

// What the main window's status bar shows: the library open, what the last export wrote with a way to its
// folder, and the activity of the work the window waits for.
class MainStatusBar : public QObject
{
public:
    // Puts its parts into `bar`.
    explicit MainStatusBar(QStatusBar *bar);

    void showLibrary(const QString &text);
    // The files an export wrote (empty: nothing, after a failure that said so in its alert).
    void showExportResult(const QStringList &written, bool pageSet);
    // Work that ends at a glance shows nothing: no cursor flickers, no bar flashes. After half a second a busy
    // cursor, and a progress bar saying `activity`.
    void beginActivity(const QString &activity);
    void endActivity();
    // The file Show in Folder selects: the first one the last export wrote.
    QString lastExportFile() const;

private:
    void showExportFolder();

    ElidedLabel *m_libraryStatus = nullptr;
    QLabel *m_exportStatus = nullptr;
    QPushButton *m_showInFolderButton = nullptr;
    QString m_lastExportFile;
    QWidget *m_progress = nullptr; // the activity's text and progress bar
    QLabel *m_progressText = nullptr;
    QTimer m_progressDelay;
    bool m_cursorSet = false;
};
