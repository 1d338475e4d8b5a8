#include "SLController.h"

#include "DelimitedTextTab.h"
#include "ExportJob.h"
#include "FieldSelectionSheet.h"
#include "HTMLTab.h"
#include "MainStatusBar.h"
#include "PlayerPlaylistTab.h"
#include "PrefsPanel.h"
#include "core/flow/ExportFlow.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/LibraryLocation.h"
#include "core/flow/StatusTexts.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/platform/UserInteraction.h"
#include "core/settings/Preferences.h"
#include "ui_SLController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>

using namespace Qt::StringLiterals;
using ControlBindings::playlistEntriesRole;
using ControlBindings::playlistTitleRole;

namespace {

SLController *s_mainController = nullptr;

UserDefaults &store()
{
    return UserDefaults::standardUserDefaults();
}

// Once per run of failures (the store calls it only after a write that succeeded): a full disk would
// otherwise alert at every keystroke in the preferences.
void alertSettingsNotSaved(const QString &reason)
{
    UserInteraction::current().runCriticalAlert(Localization::localizedString("SettingsNotSavedTitle"_L1),
        Localization::localizedString("SettingsNotSavedText"_L1) + reason,
        Localization::localizedString("OKButtonText"_L1));
}

} // namespace

// What the window compares after the export, to tell what is on disk now.
struct SLController::ExportTargets
{
    QList<StatusTexts::FileStamp> before;
    bool pageSet = false;
};

void SLController::initialize()
{
    UserDefaults &s = UserDefaults::standardUserDefaults();
    Preferences::registerDefaults(s);
    s.setWriteFailureHandler(alertSettingsNotSaved);
    // The main window's controls keep what the user sees when another instance changes the file, as the export
    // uses what is shown.
    s.watchFile(PrefsPanel::settingsChangedOnDisk);
}

SLController::SLController(QWidget *parent, const QString &libraryPath)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::SLController>())
    , m_worker(std::make_unique<Worker>())
    , m_selected(*m_worker)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(u":/icons/setlistry-256.png"_s));
    m_sheet = new FieldSelectionSheet(m_choices, this);
    ui->ppTab->setWorker(m_worker.get());

    connect(ui->exportButton, &QPushButton::clicked, this, &SLController::startExport);
    connect(ui->exportAction, &QAction::triggered, this, &SLController::startExport);
    connect(ui->reloadAction, &QAction::triggered, this, &SLController::refreshLibrarySelector);
    connect(ui->preferencesAction, &QAction::triggered, this, &SLController::showPrefs);
    connect(ui->quitAction, &QAction::triggered, this, &SLController::requestQuit);
    connect(ui->helpAction, &QAction::triggered, this, &SLController::showHelp);
    connect(ui->aboutAction, &QAction::triggered, this, &SLController::showAbout);
    connect(ui->aboutQtAction, &QAction::triggered, this, [] { UserInteraction::current().showAboutToolkit(); });
    connect(ui->htmlTab, &HTMLTab::linkingRequested, this, [this] { showPrefsPanel(true); });
    connect(ui->playlistPopUp, &QComboBox::currentIndexChanged, this, &SLController::readSelectedPlaylist);
    setUpLibraryControls();
    m_status = new MainStatusBar(statusBar());

    // The library's search comes first: it may ask the user, or end the application before anything shows. A
    // library named on the command line is opened as it is, without any search. The worker reads the file
    // once the window shows.
    m_library = std::make_shared<XMLAccessor>(QString());
    const QString searched
        = libraryPath.isEmpty() ? LibraryLocation::locate(*m_library, store(), UserInteraction::current()) : QString();
    if (UserInteraction::current().isTerminating())
        return;

    // The sheet's double-click and drag settings are made with the sheet.
    s_mainController = this;
    // Loaded before showing, as a restored geometry asks: the window appears once, where it was left.
    m_libraryPending = true;
    setUpControls();
    show();
    activateWindow();
    if (libraryPath.isEmpty())
        loadLibrary(searched, searched, false);
    else
        openLibrary(libraryPath);
}

SLController::~SLController()
{
    m_worker.reset();
    if (s_mainController == this)
        s_mainController = nullptr;
}

SLController *SLController::getMain()
{
    return s_mainController;
}

qsizetype SLController::setLargePlaylist(qsizetype entries)
{
    return SelectedPlaylist::setLarge(entries);
}

bool SLController::previewPending() const
{
    return ui->ppTab->previewPending();
}

void SLController::setUpLibraryControls()
{
    // Made here rather than in the form, which the format tabs share.
    m_openAction = new QAction(tr("&Open Library…"), this);
    m_openAction->setObjectName(u"openAction"_s);
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, &SLController::chooseLibrary);
    m_recentMenu = new QMenu(tr("Open &Recent"), this);
    m_recentMenu->setObjectName(u"openRecentMenu"_s);
    ui->fileMenu->insertAction(ui->exportAction, m_openAction);
    ui->fileMenu->insertMenu(ui->exportAction, m_recentMenu);
    ui->fileMenu->insertSeparator(ui->exportAction);

    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(u"playlistSummaryLabel"_s);
    m_summaryLabel->setEnabled(false); // the dimmed look of a caption
    // Under the selector it speaks of, not under its label. An indent: a frame drops contents margins wider than
    // itself when it is polished, and a long label's are.
    m_summaryLabel->setIndent(ui->playlistLabel->sizeHint().width() + ui->playlistRow->spacing());
    ui->mainLayout->insertWidget(ui->mainLayout->indexOf(ui->playlistRow) + 1, m_summaryLabel);
    setAcceptDrops(true);
}

QList<ControlBindings::Row> SLController::controlBindings()
{
    using namespace Preferences;
    using ControlBindings::Binding;
    QList<ControlBindings::Row> rows { { m_sheet->iTunesOrderingButton(), priTunesOrdering, Binding::CheckBox } };
    rows += ui->htmlTab->bindings();
    rows += ui->dtTab->bindings();
    rows += ui->ppTab->bindings();
    rows += QList<ControlBindings::Row> {
        { this, prWindowGeometry, Binding::WindowGeometry },
        { ui->mainTabView, prLastTab, Binding::TabIndex },
        { ui->playlistPopUp, prLastPlaylist, Binding::PlaylistPopUp },
    };
    return rows;
}

void SLController::setUpControls()
{
    m_choices.fillFromSettings(store());
    m_sheet->setUpButtonImages();
    // Filled before the controls are loaded, so that the stored playlist can be selected in it; read once.
    fillPlaylistPopUp();
    {
        const QSignalBlocker quiet(ui->playlistPopUp);
        // Before the sheet's tables are filled: the iTunes ordering decides whether the sort rows show.
        for (const ControlBindings::Row &row : controlBindings())
            ControlBindings::load(row);
    }
    m_sheet->updateSaveButton();
    m_sheet->reloadTables();
    ui->htmlTab->controlsLoaded();
    ui->dtTab->controlsLoaded();
    m_controlsLoaded = true;
    readSelectedPlaylist();
}

void SLController::saveControlStates()
{
    if (!m_controlsLoaded)
        return;
    UserDefaults &s = store();
    // One write of the file for all of them: quick with a large header, and a crash leaves all old or all new.
    UserDefaults::Group group(s);
    m_choices.storeToSettings(s);
    for (const ControlBindings::Row &row : controlBindings())
        ControlBindings::store(row, s);
    group.commit();
}

void SLController::beginBusy(const QString &activity)
{
    m_busy = true;
    m_status->beginActivity(activity);
    updateActions();
}

void SLController::endBusy()
{
    m_status->endActivity();
    m_busy = false;
    updateActions();
    // What was asked for meanwhile, once this answer has returned to the event loop.
    if (std::exchange(m_quitRequested, false))
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    else if (std::exchange(m_closeRequested, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void SLController::updateActions()
{
    // The selector is never disabled for the work: it would hand the keyboard focus on to the tab bar.
    const bool hasPlaylists = ui->playlistPopUp->count() > 0;
    ui->playlistPopUp->setEnabled(hasPlaylists);
    ui->exportButton->setEnabled(!m_busy && hasPlaylists);
    ui->exportAction->setEnabled(!m_busy && hasPlaylists);
    ui->reloadAction->setEnabled(!m_busy && m_library && !m_library->dataFilePath().isEmpty());
    m_openAction->setEnabled(!m_busy);
    m_recentMenu->setEnabled(!m_busy && !m_recentMenu->isEmpty());
}

void SLController::requestQuit()
{
    if (m_busy)
        m_quitRequested = true;
    else
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void SLController::closeEvent(QCloseEvent *event)
{
    // The work in progress holds the library and the files it writes: the window closes once it has ended.
    if (m_busy) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void SLController::loadLibrary(const QString &file, const QString &named, bool opening)
{
    beginBusy(Localization::localizedString("LoadingLibrary"_L1));
    m_worker->submit([file] { return std::make_shared<XMLAccessor>(file); },
        [this, named, opening](std::shared_ptr<XMLAccessor> read) { libraryLoaded(std::move(read), named, opening); });
}

void SLController::libraryLoaded(std::shared_ptr<XMLAccessor> read, const QString &named, bool opening)
{
    const bool readable = read->hasDocument();
    const QString reason = read->readError();
    const bool atStart = std::exchange(m_libraryPending, false);
    if (readable || !opening) {
        if (readable && opening) {
            LibraryLocation::rememberOpened(store(),
                m_library && m_library->hasDocument() ? m_library->dataFilePath() : QString(), read->dataFilePath());
        }
        // The library it replaces may be the last holder of a great many songs.
        m_worker->drop(std::exchange(m_library, std::move(read)));
        ui->ppTab->setLibraryMusicFolder(m_library->musicFolder());
        fillPlaylistPopUp();
        if (atStart) {
            const QSignalBlocker quiet(ui->playlistPopUp);
            ControlBindings::load(
                { ui->playlistPopUp, Preferences::prLastPlaylist, ControlBindings::Binding::PlaylistPopUp });
        }
        readSelectedPlaylist();
    } else {
        showLibraryState();
    }
    endBusy();
    if (!readable)
        reportUnreadableLibrary(named, reason);
}

bool SLController::openLibrary(const QString &fileOrFolder)
{
    if (m_busy || !m_library)
        return false;
    const std::optional<QString> file = XMLAccessor::libraryFileIn(fileOrFolder);
    if (!file) {
        // Reads nothing and keeps the library: only says why.
        m_library->open(fileOrFolder);
        m_libraryPending = false;
        showLibraryState();
        reportUnreadableLibrary(fileOrFolder, m_library->readError());
        return false;
    }
    loadLibrary(*file, fileOrFolder, true);
    return true;
}

void SLController::refreshLibrarySelector()
{
    if (m_busy || !m_library)
        return;
    const QString file = LibraryLocation::locate(*m_library, store(), UserInteraction::current());
    if (UserInteraction::current().isTerminating())
        return;
    // Let go of before it is read again, or a large library would be held twice meanwhile.
    m_worker->drop(std::exchange(m_library, nullptr));
    fillPlaylistPopUp();
    readSelectedPlaylist();
    loadLibrary(file, file, false);
}

void SLController::chooseLibrary()
{
    UserInteraction::OpenFileRequest request;
    request.title = Localization::localizedString("ChooseLibraryTitle"_L1);
    const QString current = m_library ? m_library->dataFilePath() : QString();
    request.startFolder
        = current.isEmpty() ? PathUtils::homeDirectory() : PathUtils::stringByDeletingLastPathComponent(current);
    request.nameFilters
        = { Localization::localizedString("LibraryFileFilter"_L1), Localization::localizedString("AllFilesFilter"_L1) };
    if (const std::optional<QString> chosen = UserInteraction::current().chooseFileToOpen(request))
        openLibrary(*chosen);
}

void SLController::reportUnreadableLibrary(const QString &path, const QString &reason)
{
    UserInteraction::current().runCriticalAlert(Localization::localizedString("UnreadableLibraryTitle"_L1),
        Localization::localizedString("UnreadableLibraryText"_L1).arg(path, reason),
        Localization::localizedString("OKButtonText"_L1));
}

void SLController::fillPlaylistPopUp()
{
    QComboBox *const popUp = ui->playlistPopUp;
    {
        // The caller reads the playlist selected in the end, once.
        const QSignalBlocker quiet(popUp);
        popUp->clear();
        const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
        const QList<XMLAccessor::PlaylistSummary> summaries
            = m_library ? m_library->getPlaylistSummaries() : QList<XMLAccessor::PlaylistSummary>();
        for (const ExportFlow::PlaylistItem &item : ExportFlow::playlistItems(summaries)) {
            popUp->addItem(ExportFlow::playlistItemText(item), QVariant::fromValue(item.index));
            const int at = popUp->count() - 1;
            popUp->setItemData(at, item.title, playlistTitleRole);
            popUp->setItemData(at, summaries.at(item.index).items, playlistEntriesRole);
            if (item.folder) {
                popUp->setItemIcon(at, folderIcon);
                QFont bold = popUp->font();
                bold.setBold(true);
                popUp->setItemData(at, bold, Qt::FontRole);
            }
        }
        if (popUp->count() > 0)
            popUp->setCurrentIndex(0);
    }
    showLibraryState();
}

void SLController::showLibraryState()
{
    const bool loaded = m_library && m_library->hasDocument();
    const QString noLibrary
        = Localization::localizedString(m_libraryPending || !m_library ? "LoadingLibrary"_L1 : "NoLibraryOpen"_L1);
    ui->playlistPopUp->setPlaceholderText(loaded ? Localization::localizedString("NoPlaylists"_L1) : noLibrary);
    m_status->showLibrary(
        loaded ? StatusTexts::libraryStatus(m_library->dataFilePath(), m_library->songCount()) : noLibrary);
    rebuildRecentMenu();
    updateActions();
}

void SLController::rebuildRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &path : LibraryLocation::recentLibraries(store())) {
        QAction *item = m_recentMenu->addAction(path);
        connect(item, &QAction::triggered, this, [this, path] { openLibrary(path); });
    }
    m_recentMenu->setEnabled(!m_busy && !m_recentMenu->isEmpty());
}

void SLController::readSelectedPlaylist()
{
    const QVariant index = ui->playlistPopUp->currentData();
    m_selected.select(m_library, index.isValid() ? std::optional(index.value<qsizetype>()) : std::nullopt,
        ui->playlistPopUp->currentData(playlistEntriesRole).toLongLong(), [this] { showSelectedPlaylist(); });
    showSelectedPlaylist();
}

void SLController::showSelectedPlaylist()
{
    const std::optional<Playlist> *read = m_selected.ifRead();
    m_summaryLabel->setText(!read ? Localization::localizedString("ReadingPlaylist"_L1)
            : *read               ? StatusTexts::playlistSummary(**read)
                                  : QString());
    if (!m_controlsLoaded)
        return;
    ui->htmlTab->showPlaylist(read);
    ui->ppTab->showPlaylist(read);
    if (read && std::exchange(m_prefsAwaitPlaylist, false) && PrefsPanel::hasSharedInstance())
        PrefsPanel::sharedInstance().setCurrentPlaylist(*read, m_library ? m_library->musicFolder() : QString());
}

QString SLController::selectedPlaylistTitle() const
{
    return ui->playlistPopUp->currentData(playlistTitleRole).toString();
}

void SLController::showPrefs()
{
    showPrefsPanel(false);
}

void SLController::showPrefsPanel(bool links)
{
    // A playlist still being read reaches the panel once it has been.
    const std::optional<Playlist> *read = m_selected.ifRead();
    m_prefsAwaitPlaylist = !read;
    PrefsPanel &prefs = PrefsPanel::sharedInstance();
    prefs.setCurrentPlaylist(read ? *read : std::nullopt, m_library ? m_library->musicFolder() : QString());
    if (links)
        prefs.showLinksPanel();
    else
        prefs.showPanel();
}

void SLController::startExport()
{
    if (m_busy)
        return;
    const int tab = ui->mainTabView->currentIndex();
    saveControlStates();
    if (ExportFlow::needsFieldSelection(tab, ui->htmlTab->albumBased())) {
        // The sheet edits the lists in place: a cancel keeps the edits but ends the export.
        if (!m_sheet->runModal(m_sheetRunner))
            return;
        saveControlStates();
    }
    saveExport();
}

void SLController::saveExport()
{
    // A library without playlists has nothing to export.
    if (ui->playlistPopUp->count() == 0)
        return;
    const int tab = ui->mainTabView->currentIndex();
    const auto request = ExportFlow::savePanelRequest(selectedPlaylistTitle(), tab);
    QPointer<SLController> self(this);
    UserInteraction::current().beginSavePanel(request, [self](const std::optional<QString> &chosenPath) {
        if (self)
            self->savePanelDidEnd(chosenPath);
    });
}

void SLController::savePanelDidEnd(const std::optional<QString> &chosenPath)
{
    if (!chosenPath || m_busy || !m_library)
        return;
    const ExportFormat *format = ExportFormat::forTab(ui->mainTabView->currentIndex());
    ExportTargets targets;
    targets.pageSet = format && format->writesPageSet;
    targets.before = StatusTexts::stampExportTargets(*chosenPath, targets.pageSet);
    // Stored here, where the settings live; the export writes with a copy of them taken after this.
    ExportFlow::rememberSaveFolder(*chosenPath);
    beginBusy(Localization::localizedString("ExportingPlaylist"_L1));
    ExportJob job(m_library, ui->playlistPopUp->currentData().value<qsizetype>(), ui->mainTabView->currentIndex(),
        exportSettings(), *chosenPath);
    QPointer<SLController> self(this);
    job.setProgress([self](qsizetype done, qsizetype total) {
        QMetaObject::invokeMethod(
            qApp,
            [self, done, total] {
                if (self)
                    self->statusBar()->showMessage(
                        tr("Indexing the music folders: %1 of %2 files").arg(done).arg(total));
            },
            Qt::QueuedConnection);
    });
    m_worker->submit([job = std::move(job)] { return job(); },
        [this, targets](const std::optional<ExportResult> &result) { exportFinished(targets, result); });
}

void SLController::exportFinished(const ExportTargets &targets, const std::optional<ExportResult> &result)
{
    // A failure is told in its alert; the status bar only ever tells what is on disk now.
    if (result)
        ExportFlow::tellError(*result, UserInteraction::current(), Words(Localization::table()));
    m_status->showExportResult(StatusTexts::writtenSince(targets.before), targets.pageSet);
    // Told where it does not stop the user: a skipped song must not go unseen, but needs no answer.
    if (result && !result->summary.isEmpty())
        statusBar()->showMessage(result->summary);
    endBusy();
}

ExportSettings SLController::exportSettings() const
{
    return ExportSettings::read(store(), m_choices, Words(Localization::table()));
}

void SLController::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void SLController::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (m_busy || urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    openLibrary(urls.first().toLocalFile());
}

void SLController::applicationWillTerminate()
{
    saveControlStates();
}

void SLController::showAbout()
{
    UserInteraction::current().showAbout(tr("About Setlistry"),
        u"<h3>Setlistry "_s + QCoreApplication::applicationVersion() + u"</h3>"_s
            + tr("<p>Publishes the playlists of your iTunes library as HTML pages, delimited text, "
                 "M3U playlists and QuickTime Streaming Server playlists.</p>"
                 "<p>Setlistry only reads the library file; it never changes it.</p>"
                 "<p>Free software under the MIT licence.</p>"));
}

QString SLController::helpDocumentPath()
{
    // The installed copy sits at the same place relative to the program wherever the whole tree was installed;
    // a program run from its build tree has only the source's.
    const QString installed
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(SETLISTRY_DOC_FROM_BIN) + u"/README.md"_s;
    return QFileInfo::exists(installed) ? QFileInfo(installed).canonicalFilePath()
                                        : QStringLiteral(SETLISTRY_SOURCE_README);
}

void SLController::showHelp()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpDocumentPath()));
}
