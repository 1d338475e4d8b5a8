#include "SLController.h"

#include "CopyToDeviceDialog.h"
#include "DelimitedTextTab.h"
#include "EmptyLibraryPage.h"
#include "ExportAllDialog.h"
#include "ExportJob.h"
#include "FieldSelectionSheet.h"
#include "HTMLTab.h"
#include "HelpWindow.h"
#include "InlineMessage.h"
#include "MainStatusBar.h"
#include "PlayerPlaylistTab.h"
#include "PlaylistFilter.h"
#include "PrefsPanel.h"
#include "core/flow/DeviceCopy.h"
#include "core/flow/ExportFlow.h"
#include "core/flow/ExportFormat.h"
#include "core/flow/LibraryLocation.h"
#include "core/flow/LibraryWatcher.h"
#include "core/flow/MusicFolders.h"
#include "core/flow/StatusTexts.h"
#include "core/library/XMLAccessor.h"
#include "core/platform/FileManager.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/platform/UserInteraction.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"
#include "ui_SLController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using ControlBindings::playlistEntriesRole;
using ControlBindings::playlistIdRole;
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
    connect(ui->mainTabView, &QTabWidget::currentChanged, this, &SLController::updateExportButton);
    setUpLibraryControls();
    // The watcher speaks on its own thread (this one, as it stands); the window hears it from its event loop.
    m_watcher = new LibraryWatcher(this);
    m_watcher->setOnChanged([self = QPointer<SLController>(this)] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self)
                    self->libraryChangedOnDisk();
            },
            Qt::QueuedConnection);
    });
    m_status = new MainStatusBar(statusBar());
    updateExportButton();

    // The search never asks: without a library the window opens all the same, and says how to get one. A
    // library named on the command line is opened as it is, without any search. The worker reads the file
    // once the window shows.
    m_library = std::make_shared<XMLAccessor>(QString());
    // What the user's last library was; the registered default names a folder, not a library that went away.
    const QString remembered = store().hasUserValue(QString(Preferences::prMusicDataFolder))
        ? store().stringForKey(QString(Preferences::prMusicDataFolder))
        : QString();
    QString searched;
    if (libraryPath.isEmpty()) {
        if (const std::optional<QString> found = LibraryLocation::findAutomatically(store())) {
            searched = *found;
            m_library->setDataFilePath(searched);
            // Found elsewhere than last time (or for the first time): the next start looks here first.
            if (searched != remembered)
                store().setObject(searched, QString(Preferences::prMusicDataFolder));
        }
    }

    // The sheet's double-click and drag settings are made with the sheet.
    s_mainController = this;
    // Loaded before showing, as a restored geometry asks: the window appears once, where it was left.
    m_libraryPending = !libraryPath.isEmpty() || !searched.isEmpty();
    setUpControls();
    show();
    activateWindow();
    if (!libraryPath.isEmpty()) {
        openLibrary(libraryPath);
    } else if (!searched.isEmpty()) {
        loadLibrary(searched, searched, false);
    } else {
        showLibraryState();
        // A library opened before and gone since is named; a first start only shows the way to one.
        if (!remembered.isEmpty())
            showMissingLibrary(remembered);
    }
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
    // Not "Open &Recent": R is Reload's.
    m_recentMenu = new QMenu(tr("Open Rece&nt"), this);
    m_recentMenu->setObjectName(u"openRecentMenu"_s);
    m_recentMenu->menuAction()->setObjectName(u"openRecentAction"_s);
    ui->fileMenu->insertAction(ui->exportAction, m_openAction);
    ui->fileMenu->insertMenu(ui->exportAction, m_recentMenu);
    ui->fileMenu->insertSeparator(ui->exportAction);
    m_exportAllAction = new QAction(tr("Export &All…"), this);
    m_exportAllAction->setObjectName(u"exportAllAction"_s);
    m_exportAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(m_exportAllAction, &QAction::triggered, this, &SLController::showExportAll);
    m_syncAction = new QAction(tr("&Sync"), this);
    m_syncAction->setObjectName(u"syncAction"_s);
    m_syncAction->setStatusTip(tr("Export all playlists again, as the last Export All did"));
    connect(m_syncAction, &QAction::triggered, this, &SLController::sync);
    const QList<QAction *> fileItems = ui->fileMenu->actions();
    QAction *const afterExport = fileItems.value(fileItems.indexOf(ui->exportAction) + 1);
    ui->fileMenu->insertAction(afterExport, m_exportAllAction);
    ui->fileMenu->insertAction(afterExport, m_syncAction);
    m_copyToDeviceAction = new QAction(tr("Copy to De&vice…"), this);
    m_copyToDeviceAction->setObjectName(u"copyToDeviceAction"_s);
    m_copyToDeviceAction->setStatusTip(tr("Copy the chosen playlists and their music onto a stick or a phone"));
    connect(m_copyToDeviceAction, &QAction::triggered, this, &SLController::showCopyToDevice);
    ui->fileMenu->insertAction(afterExport, m_copyToDeviceAction);
    // The bar's way out when the library changed on disk; unlike File › Reload Library it keeps the playlist.
    m_reloadChangedAction = new QAction(tr("&Reload"), this);
    m_reloadChangedAction->setObjectName(u"reloadChangedAction"_s);
    m_reloadChangedAction->setToolTip(tr("Read the library again"));
    connect(m_reloadChangedAction, &QAction::triggered, this, &SLController::reloadChangedLibrary);

    // Above the selector, in its column: a library of hundreds of playlists is searched rather than scrolled.
    // The window's controls have taken every letter but this one.
    auto *filterLabel = new QLabel(tr("Show &just:"), this);
    filterLabel->setObjectName(u"playlistFilterLabel"_s);
    m_filterField = new QLineEdit(this);
    m_filterField->setObjectName(u"playlistFilterField"_s);
    m_filterField->setPlaceholderText(tr("Part of a playlist's name"));
    m_filterField->setAccessibleName(tr("Filter playlists"));
    m_filterField->setToolTip(tr("Offers only the playlists whose names hold this text; Escape offers all again"));
    m_filterField->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filterField);
    const int labelWidth = std::max(filterLabel->sizeHint().width(), ui->playlistLabel->sizeHint().width());
    filterLabel->setMinimumWidth(labelWidth);
    ui->playlistLabel->setMinimumWidth(labelWidth);
    m_filterField->setFixedWidth(ui->playlistPopUp->sizeHint().width());
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(ui->playlistRow->spacing());
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filterField);
    filterRow->addStretch();
    ui->mainLayout->insertLayout(ui->mainLayout->indexOf(ui->playlistRow), filterRow);
    connect(m_filterField, &QLineEdit::textChanged, this, &SLController::filterPlaylists);

    // No letter is left for it: the box itself is named, and its caption beside it takes a click as well.
    m_chosenButton = new QCheckBox(this);
    m_chosenButton->setObjectName(u"playlistChosenButton"_s);
    m_chosenButton->setAccessibleName(tr("Chosen for Export All"));
    auto *chosenCaption = new QLabel(tr("Chosen for Export All"), this);
    chosenCaption->setObjectName(u"playlistChosenCaption"_s);
    chosenCaption->installEventFilter(this);
    m_chosenCaption = chosenCaption;
    const int chosenAt = ui->playlistRow->indexOf(ui->playlistPopUp) + 1;
    ui->playlistRow->insertWidget(chosenAt, m_chosenButton);
    ui->playlistRow->insertWidget(chosenAt + 1, chosenCaption);
    connect(m_chosenButton, &QCheckBox::clicked, this, &SLController::setSelectedPlaylistChosen);
    QWidget::setTabOrder(m_filterField, ui->playlistPopUp);
    QWidget::setTabOrder(ui->playlistPopUp, m_chosenButton);
    QWidget::setTabOrder(m_chosenButton, ui->mainTabView);

    // The window's content: the controls, or while there is no library the way to one; above either the bar
    // that says what became of a library that could not be opened.
    QWidget *controls = takeCentralWidget();
    auto *central = new QWidget(this);
    central->setObjectName(u"windowContent"_s);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_message = new InlineMessage(central);
    m_message->setObjectName(u"libraryMessage"_s);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(u"windowPages"_s);
    m_emptyPage = new EmptyLibraryPage(m_openAction, m_recentMenu, ui->helpAction, m_pages);
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(controls);
    m_pages->setCurrentWidget(controls);
    column->addWidget(m_message);
    column->addWidget(m_pages, 1);
    setCentralWidget(central);

    // The text fields take Ctrl+E for the end of the line; here it is Export, as the menu says.
    for (QWidget *field : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(field) || qobject_cast<QPlainTextEdit *>(field))
            field->installEventFilter(this);
    }

    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(u"playlistSummaryLabel"_s);
    m_summaryLabel->setEnabled(false); // the dimmed look of a caption
    // Under the selector it speaks of, not under its label. An indent: a frame drops contents margins wider than
    // itself when it is polished, and a long label's are.
    m_summaryLabel->setIndent(std::max(ui->playlistLabel->sizeHint().width(), ui->playlistLabel->minimumWidth())
        + ui->playlistRow->spacing());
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
    // A first run suggests the columns most lists have; stored only once the user exports with them.
    if (!store().hasUserValue(QString(Preferences::prFieldOrder))) {
        for (const QString &key : FieldSelectionSheet::firstRunFields())
            m_choices.addField(m_choices.getExportOptions().indexOf(key));
    }
    m_sheet->setUpButtonImages();
    const QStringList chosen = store().stringListForKey(QString(Preferences::prExportAllPlaylists));
    m_chosen = QSet<QString>(chosen.cbegin(), chosen.cend());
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
    m_reloadChangedAction->setEnabled(ui->reloadAction->isEnabled());
    m_exportAllAction->setEnabled(!m_busy && hasPlaylists);
    m_syncAction->setEnabled(!m_busy && hasPlaylists && hasLastExportAll());
    m_copyToDeviceAction->setEnabled(!m_busy && hasPlaylists);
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
        if (readable)
            m_message->hide();
        m_worker->drop(std::exchange(m_library, std::move(read)));
        ui->ppTab->setLibraryMusicFolder(m_library->musicFolder());
        if (readable)
            m_watcher->setFile(m_library->dataFilePath());
        fillPlaylistPopUp();
        if (atStart) {
            const QSignalBlocker quiet(ui->playlistPopUp);
            ControlBindings::load(
                { ui->playlistPopUp, Preferences::prLastPlaylist, ControlBindings::Binding::PlaylistPopUp });
        }
        if (const std::optional<QString> id = std::exchange(m_reselectId, std::nullopt)) {
            const QSignalBlocker quiet(ui->playlistPopUp);
            const int at = ui->playlistPopUp->findData(*id, playlistIdRole);
            if (at >= 0)
                ui->playlistPopUp->setCurrentIndex(at);
            PlaylistFilter::apply(ui->playlistPopUp, m_filterField->text());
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
    // Reload reads the library shown; one that went away meanwhile is said, and the one read stays.
    const QString file = m_library->dataFilePath();
    if (file.isEmpty())
        return;
    if (!FileManager::fileExistsAtPath(file)) {
        showMissingLibrary(file);
        return;
    }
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
    // In the window, which may well show another library meanwhile: nothing needs an answer.
    m_message->showError(tr("Setlistry cannot read the library “%1”: %2.").arg(QDir::toNativeSeparators(path), reason),
        { m_openAction, m_recentMenu->menuAction() });
}

void SLController::showMissingLibrary(const QString &path)
{
    m_message->showError(tr("The library “%1” is no longer in %2: it was moved, renamed or deleted. Open it "
                            "where it is now, or another one.")
                             .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(QFileInfo(path).path())),
        { m_openAction, m_recentMenu->menuAction() });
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
            const XMLAccessor::PlaylistSummary &summary = summaries.at(item.index);
            popUp->setItemData(at, summary.items, playlistEntriesRole);
            const QString id = summary.persistentId.value_or(QString());
            popUp->setItemData(at, id, playlistIdRole);
            // The list shows which playlists Export All may be limited to.
            if (!id.isEmpty())
                popUp->setItemData(at, m_chosen.contains(id) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            if (item.folder) {
                popUp->setItemIcon(at, folderIcon);
                QFont bold = popUp->font();
                bold.setBold(true);
                popUp->setItemData(at, bold, Qt::FontRole);
            }
        }
        if (popUp->count() > 0)
            popUp->setCurrentIndex(0);
        PlaylistFilter::apply(popUp, m_filterField->text());
    }
    showLibraryState();
}

void SLController::showLibraryState()
{
    const bool loaded = m_library && m_library->hasDocument();
    const QString noLibrary
        = Localization::localizedString(m_libraryPending || !m_library ? "LoadingLibrary"_L1 : "NoLibraryOpen"_L1);
    ui->playlistPopUp->setPlaceholderText(loaded ? Localization::localizedString("NoPlaylists"_L1) : noLibrary);
    // A library being read, or one shown while another could not be opened, keeps the controls.
    m_pages->setCurrentIndex(loaded || m_libraryPending ? 1 : 0);
    m_status->showLibrary(
        loaded ? StatusTexts::libraryStatus(m_library->dataFilePath(), m_library->songCount()) : noLibrary);
    rebuildRecentMenu();
    updateActions();
}

void SLController::rebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList recent = LibraryLocation::recentLibraries(store());
    // The file's name, as other programs' recent menus show it; the folder only where two names are the same.
    // Numbered for the keyboard.
    QStringList names;
    for (const QString &path : recent)
        names.append(QFileInfo(path).fileName());
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString &path = recent.at(i);
        QString shown = names.at(i);
        if (names.count(shown) > 1)
            shown = tr("%1 (in %2)").arg(shown, QDir::toNativeSeparators(QFileInfo(path).path()));
        shown.replace(u'&', u"&&"_s);
        QAction *item = m_recentMenu->addAction(i < 9 ? u"&%1 %2"_s.arg(i + 1).arg(shown) : shown);
        item->setToolTip(QDir::toNativeSeparators(path));
        item->setStatusTip(QDir::toNativeSeparators(path));
        connect(item, &QAction::triggered, this, [this, path] { openLibrary(path); });
    }
    if (!recent.isEmpty()) {
        m_recentMenu->addSeparator();
        QAction *clear = m_recentMenu->addAction(tr("&Clear List"));
        clear->setObjectName(u"clearRecentAction"_s);
        connect(clear, &QAction::triggered, this, [this] {
            store().setObject(QStringList(), QString(Preferences::prRecentLibraries));
            rebuildRecentMenu();
        });
    }
    m_recentMenu->menuAction()->setToolTip(tr("Open one of the libraries opened before"));
    m_recentMenu->setToolTipsVisible(true);
    m_recentMenu->setEnabled(!m_busy && !recent.isEmpty());
}

void SLController::readSelectedPlaylist()
{
    const QVariant index = ui->playlistPopUp->currentData();
    m_selected.select(m_library, index.isValid() ? std::optional(index.value<qsizetype>()) : std::nullopt,
        ui->playlistPopUp->currentData(playlistEntriesRole).toLongLong(), [this] { showSelectedPlaylist(); });
    updateChosenButton();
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
    // What an earlier export left out is no word about this one.
    statusBar()->clearMessage();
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
    if (result && !result->shownSummary.isEmpty())
        statusBar()->showMessage(result->shownSummary);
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
            + tr("<p>Publishes the playlists of your iTunes library as HTML pages, delimited text (tab-separated "
                 "or CSV), M3U playlists, QuickTime Streaming Server playlists and player playlists for media "
                 "servers (M3U8).</p>"
                 "<p>Setlistry only reads the library file; it never changes it.</p>"
                 "<p>Free software under the MIT licence.</p>")
            + u"<p><a href=\"https://setlistry.org/\">https://setlistry.org/</a></p>"_s);
}

void SLController::updateExportButton()
{
    // The button says what it makes; the menu item stays "Export…", as it acts on whichever tab is shown.
    static const char *const texts[] = {
        QT_TR_NOOP("E&xport HTML…"),
        QT_TR_NOOP("E&xport Text…"),
        QT_TR_NOOP("E&xport M3U…"),
        QT_TR_NOOP("E&xport QTSS…"),
        QT_TR_NOOP("E&xport Player Playlist…"),
    };
    const int tab = ui->mainTabView->currentIndex();
    ui->exportButton->setText(tab >= 0 && tab < int(std::size(texts)) ? tr(texts[tab]) : tr("E&xport…"));
}

bool SLController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chosenCaption && event->type() == QEvent::MouseButtonRelease && m_chosenButton->isEnabled()) {
        m_chosenButton->click();
        return true;
    }
    // Escape offers every playlist again; with nothing typed it goes on to whatever else takes it.
    if (watched == m_filterField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_filterField->text().isEmpty()) {
        m_filterField->clear();
        return true;
    }
    // Not accepting the override lets the shortcut through to the Export action.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (QKeySequence(key->keyCombination()) == ui->exportAction->shortcut()) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString SLController::helpPageForTab(int tab)
{
    static const char *const pages[] = {
        "html-pages.html",
        "delimited-text.html",
        "m3u-playlists.html",
        "qtss-playlists.html",
        "player-playlists.html",
    };
    return tab >= 0 && tab < int(std::size(pages)) ? QString::fromLatin1(pages[tab]) : u"index.html"_s;
}

void SLController::showHelp()
{
    if (!m_help)
        m_help = new HelpWindow(this);
    // Without a library the tabs are not shown: the guide's first steps are what helps then.
    const bool controlsShown = m_pages->currentIndex() == 1;
    m_help->showPage(controlsShown ? helpPageForTab(ui->mainTabView->currentIndex()) : u"index.html"_s);
}

void SLController::filterPlaylists(const QString &filter)
{
    const int shown = PlaylistFilter::apply(ui->playlistPopUp, filter);
    // What a sighted user sees in the list at a glance.
    m_filterField->setAccessibleDescription(
        filter.isEmpty() ? QString() : tr("%1 of %2 playlists offered").arg(shown).arg(ui->playlistPopUp->count()));
}

void SLController::updateChosenButton()
{
    const QString id = ui->playlistPopUp->currentData(playlistIdRole).toString();
    m_chosenButton->setEnabled(!id.isEmpty());
    m_chosenCaption->setEnabled(!id.isEmpty());
    m_chosenButton->setChecked(!id.isEmpty() && m_chosen.contains(id));
    m_chosenButton->setToolTip(
        tr("Export All can be limited to the chosen playlists (%1 chosen)").arg(m_chosen.size()));
}

void SLController::setSelectedPlaylistChosen(bool chosen)
{
    const int at = ui->playlistPopUp->currentIndex();
    const QString id = ui->playlistPopUp->itemData(at, playlistIdRole).toString();
    if (at < 0 || id.isEmpty())
        return;
    if (chosen)
        m_chosen.insert(id);
    else
        m_chosen.remove(id);
    ui->playlistPopUp->setItemData(at, chosen ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    updateChosenButton();
}

bool SLController::hasLastExportAll() const
{
    return !store().stringForKey(QString(Preferences::prExportAllFolder)).isEmpty()
        && ExportFormat::forCommandLineName(store().stringForKey(QString(Preferences::prExportAllFormat)));
}

void SLController::showExportAll()
{
    if (m_busy || ui->playlistPopUp->count() == 0)
        return;
    if (!m_exportAllDialog) {
        m_exportAllDialog = new ExportAllDialog(this);
        connect(m_exportAllDialog, &QDialog::accepted, this, &SLController::exportAllAccepted);
    }
    ExportAllDialog::Choice choice;
    choice.folder = store().stringForKey(QString(Preferences::prExportAllFolder));
    choice.format = store().stringForKey(QString(Preferences::prExportAllFormat));
    // A first Export All proposes the format of the tab shown.
    if (choice.format.isEmpty()) {
        if (const ExportFormat *format = ExportFormat::forTab(ui->mainTabView->currentIndex()))
            choice.format = format->commandLineName;
    }
    choice.onlyChosen = !store().stringListForKey(QString(Preferences::prExportAllPlaylists)).isEmpty();
    m_exportAllDialog->setChoice(choice, m_chosen.size());
    m_exportAllDialog->open();
}

void SLController::exportAllAccepted()
{
    if (m_busy || !m_library)
        return;
    const ExportAllDialog::Choice choice = m_exportAllDialog->choice();
    // The format's settings as the tabs show them now.
    saveControlStates();
    const std::optional<ExportAll::Request> request
        = ExportAllDialog::makeRequest(choice, m_chosen, SettingsValues(store()), Words(Localization::table()));
    if (!request) {
        UserInteraction::current().runCriticalAlert(tr("Export All"),
            tr("“%1” is not a folder to export into: choose one.").arg(choice.folder),
            Localization::localizedString("OKButtonText"_L1));
        return;
    }
    QStringList chosen(request->chosen.cbegin(), request->chosen.cend());
    chosen.sort();
    UserDefaults::Group group(store());
    store().setObject(request->outputDir, QString(Preferences::prExportAllFolder));
    store().setObject(choice.format, QString(Preferences::prExportAllFormat));
    store().setObject(chosen, QString(Preferences::prExportAllPlaylists));
    group.commit();
    runExportAll(*request);
}

void SLController::sync()
{
    if (m_busy || !m_library || !hasLastExportAll())
        return;
    saveControlStates();
    const QStringList chosen = store().stringListForKey(QString(Preferences::prExportAllPlaylists));
    const ExportAllDialog::Choice choice { store().stringForKey(QString(Preferences::prExportAllFolder)),
        store().stringForKey(QString(Preferences::prExportAllFormat)), !chosen.isEmpty() };
    if (const std::optional<ExportAll::Request> request = ExportAllDialog::makeRequest(choice,
            QSet<QString>(chosen.cbegin(), chosen.cend()), SettingsValues(store()), Words(Localization::table())))
        runExportAll(*request);
}

void SLController::runExportAll(const ExportAll::Request &request)
{
    if (m_busy || !m_library)
        return;
    statusBar()->clearMessage();
    beginBusy(tr("Exporting all playlists…"));
    QPointer<SLController> self(this);
    std::shared_ptr<const XMLAccessor> library = m_library;
    m_worker->submit(
        [library, request, self] {
            ExportAll::Request run = request;
            // The songs' files are looked for once for every format that writes their paths.
            std::shared_ptr<const SongFinder> finder;
            for (ExportAll::FormatRun &formatRun : run.runs) {
                ExportSettings &settings = formatRun.settings;
                if (formatRun.format->id == ExportFormat::Id::DelimitedText || settings.musicFolders.isEmpty()
                    || settings.songFinder)
                    continue;
                if (!finder)
                    finder = MusicFolders::prepareFinder(settings.musicFolders, settings.playerPlaylist).finder;
                settings.songFinder = finder;
            }
            if (!run.dryRun)
                QDir().mkpath(run.outputDir);
            ExportAllResult result;
            result.outcome = ExportAll::run(*library, run, [&result, self](const QString &line) {
                result.lines.append(line);
                QMetaObject::invokeMethod(
                    qApp,
                    [self, line] {
                        if (self)
                            self->statusBar()->showMessage(line);
                    },
                    Qt::QueuedConnection);
            });
            return result;
        },
        [this](const ExportAllResult &result) { exportAllFinished(result); });
}

void SLController::exportAllFinished(const ExportAllResult &result)
{
    const ExportAll::Outcome &outcome = result.outcome;
    const QString summary = outcome.summary();
    if (!summary.isEmpty())
        statusBar()->showMessage(summary);
    else
        statusBar()->clearMessage();
    endBusy();
    // A playlist that could not be written, or a file the run would not touch, must not go unseen.
    QStringList told;
    if (!outcome.ok) {
        told.append(tr("Not every playlist could be written."));
        told += result.lines;
    }
    if (!outcome.leftAlone.isEmpty()) {
        QStringList files;
        for (const QString &file : outcome.leftAlone)
            files.append(QDir::toNativeSeparators(file));
        told.append(tr("These files were left alone, as Setlistry did not write them or they were changed "
                       "since:\n%1")
                        .arg(files.join(u'\n')));
    }
    if (!told.isEmpty()) {
        UserInteraction::current().runCriticalAlert(
            tr("Export All"), told.join(u"\n\n"_s), Localization::localizedString("OKButtonText"_L1));
    }
}

void SLController::showCopyToDevice()
{
    if (m_busy || ui->playlistPopUp->count() == 0)
        return;
    if (!m_copyToDeviceDialog) {
        m_copyToDeviceDialog = new CopyToDeviceDialog(this);
        connect(m_copyToDeviceDialog, &QDialog::accepted, this, &SLController::copyToDeviceAccepted);
    }
    const QString what = m_chosen.isEmpty()
        ? tr("The music of “%1” and the playlist go onto the device.").arg(selectedPlaylistTitle())
        : tr("The music of the playlists chosen for Export All (%1) and the playlists go onto the device.")
              .arg(m_chosen.size());
    m_copyToDeviceDialog->setChoice({ store().stringForKey(QString(Preferences::prDeviceCopyFolder)),
                                        store().boolForKey(QString(Preferences::prDeviceCopyKeepLayout)) },
        what);
    m_copyToDeviceDialog->open();
}

void SLController::copyToDeviceAccepted()
{
    if (m_busy || !m_library)
        return;
    const CopyToDeviceDialog::Choice choice = m_copyToDeviceDialog->choice();
    if (choice.folder.isEmpty() || !QDir::isAbsolutePath(choice.folder)) {
        UserInteraction::current().runCriticalAlert(tr("Copy to Device"),
            tr("“%1” is not a folder to copy into: choose one.").arg(choice.folder),
            Localization::localizedString("OKButtonText"_L1));
        return;
    }
    UserDefaults::Group group(store());
    store().setObject(choice.folder, QString(Preferences::prDeviceCopyFolder));
    store().setBool(choice.keepLayout, QString(Preferences::prDeviceCopyKeepLayout));
    group.commit();
    // The music folders and path rules as the preferences show them now.
    saveControlStates();
    runCopyToDevice(choice.folder, choice.keepLayout);
}

void SLController::runCopyToDevice(const QString &folder, bool keepLayout)
{
    if (m_busy || !m_library)
        return;
    statusBar()->clearMessage();
    beginBusy(tr("Copying to the device…"));
    // The chosen playlists in the library's order, or the one selected; read on the worker, as a large one takes
    // a while.
    const QSet<QString> chosen = m_chosen;
    const qsizetype selected = ui->playlistPopUp->currentData().value<qsizetype>();
    QPointer<SLController> self(this);
    std::shared_ptr<const XMLAccessor> library = m_library;
    m_worker->submit(
        [library, chosen, selected, settings = exportSettings(), folder, keepLayout, self]() mutable {
            QList<Playlist> playlists;
            if (chosen.isEmpty()) {
                if (std::optional<Playlist> playlist = library->getPlaylistAt(selected))
                    playlists.append(*playlist);
            } else {
                const QList<XMLAccessor::PlaylistSummary> summaries = library->getPlaylistSummaries();
                for (qsizetype i = 0; i < summaries.size(); ++i) {
                    if (!summaries[i].persistentId || !chosen.contains(*summaries[i].persistentId))
                        continue;
                    if (std::optional<Playlist> playlist = library->getPlaylistAt(i))
                        playlists.append(*playlist);
                }
            }
            if (!settings.musicFolders.isEmpty() && !settings.songFinder)
                settings.songFinder
                    = MusicFolders::prepareFinder(settings.musicFolders, settings.playerPlaylist).finder;
            DeviceCopy::Options options = DeviceCopy::optionsFor(*library, settings, folder, keepLayout);
            qint64 lastShownMs = -1000;
            options.progress = [self, &lastShownMs](const DeviceCopy::Progress &progress) {
                if (progress.totalFiles == 0 || progress.elapsedMs - lastShownMs < 200)
                    return;
                lastShownMs = progress.elapsedMs;
                QMetaObject::invokeMethod(
                    qApp,
                    [self, files = progress.files, total = progress.totalFiles] {
                        if (self)
                            self->statusBar()->showMessage(
                                tr("Copying to the device: %1 of %2 files").arg(files).arg(total));
                    },
                    Qt::QueuedConnection);
            };
            return DeviceCopy(std::move(options)).run(playlists);
        },
        [this](const DeviceCopy::Result &result) {
            QStringList status { result.summary() };
            if (result.ok)
                status += result.notes;
            statusBar()->showMessage(status.join(u"; "_s));
            endBusy();
            if (!result.ok) {
                const QStringList told = QStringList { result.error } + result.notes;
                UserInteraction::current().runCriticalAlert(
                    tr("Copy to Device"), told.join(u"\n\n"_s), Localization::localizedString("OKButtonText"_L1));
            }
        });
}

void SLController::libraryChangedOnDisk()
{
    if (!m_library || m_library->dataFilePath().isEmpty())
        return;
    m_message->showInformation(tr("The library file changed on disk."), { m_reloadChangedAction });
}

void SLController::reloadChangedLibrary()
{
    if (m_busy)
        return;
    const QString id = ui->playlistPopUp->currentData(playlistIdRole).toString();
    if (!id.isEmpty())
        m_reselectId = id;
    m_message->hide();
    refreshLibrarySelector();
    // Nothing is read when the file went away meanwhile: the bar says so instead.
    if (!m_busy)
        m_reselectId.reset();
}
