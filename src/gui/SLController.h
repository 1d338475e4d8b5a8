#pragma once

#include "core/export/PlayerPlaylist.h"
#include "core/flow/ExportSettings.h"
#include "core/library/Playlist.h"
#include "core/settings/ExportChoices.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class ElidedLabel;
class FieldSelectionSheet;
class QComboBox;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QThread;
class XMLAccessor;
namespace Ui {
class SLController;
}

// The one controller of the application: the main window with its playlist pop-up, export button and the
// five format tabs, the field-selection sheet, and the export flow. It owns the library accessor and the
// export choices that the exporters read while they run.
class SLController : public QMainWindow
{
    Q_OBJECT

public:
    // Registers the defaults of every setting with the standard store; run once before the first controller.
    static void initialize();

    // Wakes the controller: searches and reads the library (which may end the application: check
    // UserInteraction::current().isTerminating() afterwards; nothing else is set up then), shows the window
    // and loads every control from the settings. With a `libraryPath` (the command line's file) that library
    // is opened instead of searching; when it cannot be read the window says why and opens without one.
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
    XMLAccessor *library() const { return m_XMLAccess.get(); }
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
    void savePanelDidEnd(const std::optional<QString> &chosenPath);

    void toggleAlbumExport(bool albumBased);
    void setHTMLColorsToDefault();
    void setUpHTMLLinking();
    void setDTEncodingToDefault();
    // The padding check box is kept, but disabled, while the chosen delimiter does not pad.
    void applyDelimiterRule(int delimiterIndex);
    void showPrefs();
    // The README, opened in the desktop's viewer for it.
    void showHelp();
    // The installed README, or the source tree's when the program runs from its build tree.
    static QString helpDocumentPath();
    // Reads the library file again and refills the playlist pop-up, selecting the first playlist.
    void refreshLibrarySelector();
    // File › Open Library…: the chooser, then openLibrary().
    void chooseLibrary();
    // Opens the library file (or the folder holding one) and shows its playlists; an unreadable one gives an
    // alert with the reason and keeps the library open before. Answers whether it was opened.
    bool openLibrary(const QString &fileOrFolder);
    void addField();
    void removeField();
    // The application is about to quit: the controls are stored.
    void applicationWillTerminate();

    // The player playlist tab: the mapping table's buttons, and the preview of the selected playlist with the
    // tab's controls as they stand (not as stored).
    void addMapping();
    void removeMapping();
    void moveMapping(int by);
    void updatePlayerPlaylistPreview();
    // Whether the preview's count of the whole playlist is still being made.
    bool previewPending() const { return m_previewThread || m_previewRequest; }

    // Whether a library is being read or an export written, on a thread of their own (see runBusy()).
    bool isBusy() const { return m_busy; }
    // Playlists of at least this many entries are read on a thread of its own while the window stays usable;
    // smaller ones at once. For tests, which use small libraries; answers the size it replaces.
    static qsizetype setLargePlaylist(qsizetype entries);
    // Whether a selected large playlist is still being read.
    bool isReadingPlaylist() const { return m_playlistRead != nullptr; }
    // Quit from the menu: at once, or once the work running has ended.
    void requestQuit();

    // Runs the field-selection sheet in place of its modal loop; the runner must end the sheet with
    // FieldSelectionSheet::endFieldSelect(). For tests, which must never wait on a dialog.
    using SheetRunner = std::function<void(FieldSelectionSheet &)>;
    void setFieldSelectionRunner(SheetRunner runner) { m_sheetRunner = std::move(runner); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Runs `work` on a thread of its own (BackgroundWork::run) while the window stays responsive: a busy
    // cursor, and after half a second a progress bar in the status bar saying `activity`. Opening, reloading
    // and exporting are disabled meanwhile, and closing or quitting waits for the end.
    void runBusy(const QString &activity, const std::function<void()> &work);
    // Enables what needs a playlist, or nothing while busy.
    void updateActions();
    // Selects the playlist stored as the last one, when the library still has it.
    void selectStoredPlaylist();
    void applyAlbumBasedRule(bool albumBased);
    void fillPlaylistPopUp();
    void setUpLibraryControls();
    // The pop-up's placeholder, the export controls, the summary, the status bar and the recent menu, after
    // the library changed.
    void showLibraryState();
    void showPlaylistSummary();
    void rebuildRecentMenu();
    void reportUnreadableLibrary(const QString &path);
    void showExportResult(const QStringList &written, bool pageSet);
    void showExportFolder();
    // The playlist selected in the pop-up, built once per selection (on a thread of its own), and its title;
    // nothing when there is none. Waits for the playlist while it is being read.
    const std::optional<Playlist> &selectedPlaylist();
    // The same without waiting, for what only shows the playlist: null while a large playlist is read on a
    // thread of its own, the window usable meanwhile; once it is read, what shows it is updated. A small one
    // is read at once.
    const std::optional<Playlist> *selectedPlaylistIfRead();
    void startPlaylistRead(const QVariant &index);
    // Takes the playlist read on its own thread once that has ended: kept when it is still the one selected.
    void adoptPlaylistRead();
    // Waits for a playlist being read (the window responsive meanwhile) and takes it.
    void finishPlaylistRead();
    // The summary, page estimates and preview, after the selected playlist was read.
    void showSelectedPlaylist();
    QString selectedPlaylistTitle() const;
    void showAbout();
    void setUpPlayerPlaylistTab();
    void updateMappingButtons();
    // The preview's count of the whole playlist, made on a thread of its own: it takes as long as the export's
    // text, and the controls it follows change at every keystroke. Only the latest request's answer is shown;
    // one made while another runs waits for it.
    struct PreviewRequest
    {
        Playlist playlist;
        PlayerPlaylistOptions options;
        quint64 generation;
    };
    void requestPreviewReport(std::optional<PreviewRequest> request);
    void startPreviewReport();
    // Fills a page-size pop-up with the sizes offered for `playlistItems` songs or albums and selects the one
    // read from `integerRead` and `stringRead` as the stored setting is read.
    static void fillPageSizePopUp(
        QComboBox *popUp, qint64 integerRead, const QString &stringRead, qint64 playlistItems);
    // Beside each page-size pop-up, the pages the selected playlist would give; the sizes that would give too
    // many are marked, and a long playlist is offered sizes large enough.
    void updatePageEstimates();

    const std::unique_ptr<Ui::SLController> ui;
    std::unique_ptr<XMLAccessor> m_XMLAccess;
    ExportChoices m_choices;
    FieldSelectionSheet *m_sheet = nullptr;
    SheetRunner m_sheetRunner;
    bool m_controlsLoaded = false;
    QMenu *m_recentMenu = nullptr;
    QLabel *m_summaryLabel = nullptr;
    ElidedLabel *m_libraryStatus = nullptr;
    QLabel *m_exportStatus = nullptr;
    QPushButton *m_showInFolderButton = nullptr;
    QString m_lastExportFolder;
    QWidget *m_progress = nullptr; // the status bar's activity text and progress bar
    QLabel *m_progressText = nullptr;
    QString m_activity;
    bool m_busy = false;
    bool m_libraryPending = false; // the window shows before its library is read
    QAction *m_openAction = nullptr;
    std::optional<Playlist> m_selectedPlaylist;
    QVariant m_selectedIndex; // the pop-up item's data it was built for
    bool m_selectedBuilt = false;
    bool m_closeRequested = false;
    bool m_quitRequested = false;
    struct PlaylistRead;
    // The large playlist read on its own thread; shared with whatever waits for that thread to end.
    std::shared_ptr<PlaylistRead> m_playlistRead;
    quint64 m_playlistReadGeneration = 0;
    std::unique_ptr<QThread> m_previewThread;
    std::optional<PreviewRequest> m_previewRequest;
    quint64 m_previewGeneration = 0;
};
