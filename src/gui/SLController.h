#pragma once

#include "ControlBindings.h"
#include "SelectedPlaylist.h"
#include "core/flow/ExportAll.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/ExportSettings.h"
#include "core/flow/Worker.h"
#include "core/settings/ExportChoices.h"

#include <QMainWindow>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class CopyToDeviceDialog;
class EmptyLibraryPage;
class ExportAllDialog;
class FieldSelectionSheet;
class HelpWindow;
class InlineMessage;
class LibraryWatcher;
class MainStatusBar;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class XMLAccessor;
namespace Ui {
class SLController;
}

// The main window: the playlist selector, the format tabs (each a widget of its own), Export and the work
// that runs meanwhile. It owns the library accessor and the export choices, and one worker that opens
// libraries, reads large playlists, counts the player playlist preview and writes exports, one at a time.
class SLController : public QMainWindow
{
    Q_OBJECT

public:
    // Registers the defaults of every setting with the standard store; run once before the first controller.
    static void initialize();

    // Wakes the controller: looks for the library where it was last and in the usual places, without asking,
    // shows the window, loads every control from the settings and has the worker read the library. With a
    // `libraryPath` (the command line's file) that library is opened instead of searching. Without a library
    // the window shows how to open one; a missing or unreadable one is said in a bar at the window's top.
    explicit SLController(QWidget *parent = nullptr, const QString &libraryPath = QString());
    ~SLController() override;

    // The controller once it has woken; nullptr before.
    static SLController *getMain();
    QStringList &getFieldOrder() { return m_choices.getFieldOrder(); }
    QStringList &getSortOrder() { return m_choices.getSortOrder(); }
    ExportChoices &exportChoices() { return m_choices; }
    // What an export from the window writes with: the stored settings, the field lists as the sheet left them
    // and the words of the window's language. Built here, on the window's thread, and handed to the export.
    ExportSettings exportSettings() const;
    // Null only while the library is read again.
    XMLAccessor *library() const { return m_library.get(); }
    FieldSelectionSheet *fieldSelectionSheet() const { return m_sheet; }

    // Whether setUpControls() has run. Until then the controls hold nothing that was loaded, and storing
    // them would overwrite the user's settings.
    bool controlsLoaded() const { return m_controlsLoaded; }

    // Loads the lists and every control from the settings.
    void setUpControls();
    // Stores every control into the settings by one write of the file (nothing before setUpControls() has run).
    void saveControlStates();

    // The export button ("export" itself is a reserved word): stores the controls, asks for the fields where
    // the format uses them, then opens the save panel.
    void startExport();
    // The save panel for the selected playlist and tab; its end arrives at savePanelDidEnd().
    void saveExport();
    // Hands the export to the worker; the window is busy until it has been written.
    void savePanelDidEnd(const std::optional<QString> &chosenPath);

    // File › Export All…: the dialog, showing the last Export All's choice; accepting it stores the choice and
    // runs the export.
    void showExportAll();
    // The dialog once it was shown; nullptr before.
    ExportAllDialog *exportAllDialog() const { return m_exportAllDialog; }
    // File › Sync: the last Export All again, with its folder, format and playlists as stored; nothing before
    // there was one.
    void sync();
    // Runs `request` on the worker; the window is busy until it has ended. The status bar tells the outcome; an
    // alert tells a failure and the files left alone.
    void runExportAll(const ExportAll::Request &request);
    // File › Copy to Device…: the dialog, showing the last copy's folder and layout; accepting it stores them and
    // copies the chosen playlists (or, when none is chosen, the one selected) with their music.
    void showCopyToDevice();
    // The dialog once it was shown; nullptr before.
    CopyToDeviceDialog *copyToDeviceDialog() const { return m_copyToDeviceDialog; }
    // The persistent IDs of the playlists chosen for Export All. The choice starts as the last Export All's.
    const QSet<QString> &chosenPlaylists() const { return m_chosen; }
    // Chooses the playlist selected, or leaves it out (a playlist without a persistent ID cannot be chosen).
    void setSelectedPlaylistChosen(bool chosen);

    // The library file changed on disk: the bar says so and offers to read it again. The watcher calls it.
    void libraryChangedOnDisk();
    // Reads the library again, keeping the playlist selected where it still exists (by its persistent ID).
    void reloadChangedLibrary();
    LibraryWatcher *libraryWatcher() const { return m_watcher; }

    void showPrefs();
    // The user guide, at the page of the tab shown.
    void showHelp();
    // The guide's window once it was shown; nullptr before.
    HelpWindow *helpWindow() const { return m_help; }
    // The guide's page about tab `tab`.
    static QString helpPageForTab(int tab);
    // The bar that says what became of a library that could not be opened.
    InlineMessage *libraryMessage() const { return m_message; }
    // Reads the library file again and refills the playlist pop-up, selecting the first playlist.
    void refreshLibrarySelector();
    // File › Open Library…: the chooser, then openLibrary().
    void chooseLibrary();
    // Opens the library file (or the folder holding one) and shows its playlists once the worker has read it;
    // an unreadable one gives an alert with the reason and keeps the library open before. Answers whether a
    // library file was found there and its reading began.
    bool openLibrary(const QString &fileOrFolder);
    // The application is about to quit: the controls are stored.
    void applicationWillTerminate();

    // Whether the player playlist preview's count of the whole playlist is still being made.
    bool previewPending() const;
    // Whether a library is being read or an export written (Open, Reload and Export wait meanwhile).
    bool isBusy() const { return m_busy; }
    // Playlists of at least this many entries are read by the worker while the window stays usable; smaller
    // ones at once. For tests, which use small libraries; answers the size it replaces.
    static qsizetype setLargePlaylist(qsizetype entries);
    // Whether a selected large playlist is still being read.
    bool isReadingPlaylist() const { return m_selected.isReading(); }
    // Whether the worker has anything left to answer.
    bool hasPendingWork() const { return !m_worker->isIdle(); }
    // Quit from the menu: at once, or once the work running has ended.
    void requestQuit();

    // Runs the field-selection sheet in place of its modal loop; the runner must end the sheet with
    // FieldSelectionSheet::endFieldSelect(). For tests, which must never wait on a dialog.
    using SheetRunner = std::function<void(FieldSelectionSheet &)>;
    void setFieldSelectionRunner(SheetRunner runner) { m_sheetRunner = std::move(runner); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Every control of the window that holds a setting, in the order they are loaded and stored.
    QList<ControlBindings::Row> controlBindings();
    void setUpLibraryControls();
    // Opening, reloading and exporting wait while the worker reads a library or writes an export, and the
    // status bar says `activity`. The selector stays usable, and keeps the keyboard focus.
    void beginBusy(const QString &activity);
    void endBusy();
    void updateActions();

    // The library: the worker reads `file`; `named` is what the user named (for the alert). An `opening`
    // replaces the library only when it could be read, and remembers it; otherwise the file read replaces it
    // either way (the search's library at the start, a reload).
    void loadLibrary(const QString &file, const QString &named, bool opening);
    void libraryLoaded(std::shared_ptr<XMLAccessor> read, const QString &named, bool opening);
    void reportUnreadableLibrary(const QString &path, const QString &reason);
    void fillPlaylistPopUp();
    // The pop-up's placeholder, the export controls, the summary, the status bar and the recent menu, after
    // the library changed.
    void showLibraryState();
    void rebuildRecentMenu();
    void showMissingLibrary(const QString &path);
    void updateExportButton();

    void readSelectedPlaylist();
    // The summary, page estimates and preview, after the selection or the playlist read changed.
    void showSelectedPlaylist();
    QString selectedPlaylistTitle() const;
    void showPrefsPanel(bool links);

    // The export's one way back from the worker (ExportJob::make() gathers what it reads).
    struct ExportTargets;
    void exportFinished(const ExportTargets &targets, const std::optional<ExportResult> &result);
    void showAbout();

    // What an Export All run gives back: its outcome and the lines it told meanwhile.
    struct ExportAllResult
    {
        ExportAll::Outcome outcome;
        QStringList lines;
    };
    void exportAllAccepted();
    void exportAllFinished(const ExportAllResult &result);
    bool hasLastExportAll() const;
    void copyToDeviceAccepted();
    // Copies on the worker; the window is busy until it has ended, the status bar tells the outcome.
    void runCopyToDevice(const QString &folder, bool keepLayout);
    void filterPlaylists(const QString &filter);
    void updateChosenButton();

    const std::unique_ptr<Ui::SLController> ui;
    // Ended first of all, in the destructor: its last request waited for, no answer reaches what goes next.
    std::unique_ptr<Worker> m_worker;
    std::shared_ptr<XMLAccessor> m_library;
    ExportChoices m_choices;
    FieldSelectionSheet *m_sheet = nullptr;
    SheetRunner m_sheetRunner;
    bool m_controlsLoaded = false;
    QMenu *m_recentMenu = nullptr;
    QAction *m_openAction = nullptr;
    QStackedWidget *m_pages = nullptr; // the empty page, or the controls once a library is open
    EmptyLibraryPage *m_emptyPage = nullptr;
    InlineMessage *m_message = nullptr;
    HelpWindow *m_help = nullptr;
    QLabel *m_summaryLabel = nullptr;
    MainStatusBar *m_status = nullptr;
    QLineEdit *m_filterField = nullptr;
    QCheckBox *m_chosenButton = nullptr;
    QLabel *m_chosenCaption = nullptr;
    QAction *m_exportAllAction = nullptr;
    QAction *m_syncAction = nullptr;
    QAction *m_reloadChangedAction = nullptr;
    ExportAllDialog *m_exportAllDialog = nullptr;
    QAction *m_copyToDeviceAction = nullptr;
    CopyToDeviceDialog *m_copyToDeviceDialog = nullptr;
    LibraryWatcher *m_watcher = nullptr;
    QSet<QString> m_chosen;
    // The playlist a reload of the changed library selects again, by its persistent ID.
    std::optional<QString> m_reselectId;
    bool m_busy = false;
    bool m_libraryPending = false; // the window shows before its library is read
    bool m_closeRequested = false;
    bool m_quitRequested = false;
    SelectedPlaylist m_selected;
    // The preferences were shown while the playlist was read: they get it once it is.
    bool m_prefsAwaitPlaylist = false;
};
