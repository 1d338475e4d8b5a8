/*
 * Keeps the player playlist tab's controls and a preview of the selected playlist in step. Each
 * control edit ends in updatePreview. It copies the controls into a scratch settings store and
 * reads options from it the way the export reads stored settings. It then fills the preview rows
 * at once and, when a worker is set, sends the whole-playlist summary and the per-rule song counts
 * to it, each in its own lane. A song finder, either given by the window or built here from the
 * music folders and rules, marks preview rows whose songs it found by case or form, path end or
 * tags. The code's own edits of the mapping table run under signal blockers, so itemChanged does
 * not re-enter updatePreview.
 */
#include "PlayerPlaylistTab.h"

#include "core/export/PlayerPlaylistPaths.h"
#include "core/export/PlayerPlaylistSettings.h"
#include "core/export/SongFinder.h"
#include "core/flow/MusicFolders.h"
#include "core/flow/PlayerPlaylistPreview.h"
#include "core/platform/Localization.h"
#include "core/platform/PathUtils.h"
#include "core/platform/UserDefaults.h"
#include "core/platform/UserInteraction.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"
#include "ui_PlayerPlaylistTab.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using ControlBindings::cellText;
using ControlBindings::setRow;

namespace {

// Rows the preview table shows; the summary label still reports on the whole playlist.
constexpr int previewRows = 5;

// How many songs of `playlist` each rule matches, by its place among the rules that have an OLD.
QList<qsizetype> songsPerRule(const Playlist &playlist, PlayerPlaylistOptions options)
{
    // Which rule a song takes depends on nothing but the rules.
    options.pathForm = PlayerPlaylistOptions::PathForm::Absolute;
    options.fileUrlsForUrlCharacters = false;
    // With the path form and URL choice fixed above, the routing below is the same whatever path
    // choices the controls show, so the counts change only when the rules do.
    const PlayerPlaylistPaths paths(options);
    QList<qsizetype> counts;
    PlayerPlaylistPaths::Route route;
    for (const SongPtr &song : playlist.getSongs()) {
        paths.route(song->getLocation(), route);
        // A negative rule means no rule's OLD covers the song, and such a song is not counted.
        if (route.rule < 0)
            continue;
        // The list grows only up to the highest rule that matched, so a rule past its end matched
        // nothing; markRules reads it with value(), which answers 0 there. Example: songs under
        // rules 0 and 2 only give [n, 0, m].
        if (counts.size() <= route.rule)
            counts.resize(route.rule + 1);
        ++counts[route.rule];
    }
    return counts;
}

// The mark a found song gets in the preview; empty for a song where the rules say.
QString foundMark(FoundSong::Rung rung)
{
    // Rungs not listed here return empty, and updatePreview then keeps the path the rules wrote.
    switch (rung) {
    case FoundSong::Rung::Folded:
        return PlayerPlaylistTab::tr("found by its path in another case or form");
    case FoundSong::Rung::Tail:
        return PlayerPlaylistTab::tr("found by the end of its path");
    case FoundSong::Rung::Tags:
        return PlayerPlaylistTab::tr("found by its tags");
    default:
        return QString();
    }
}

// Each cell's tool tip is its whole text, as the stretched columns may cut it short.
void setFullToolTip(QTableWidget *table, int row)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem *item = table->item(row, column))
            item->setToolTip(item->text());
    }
}

} // namespace

PlayerPlaylistTab::PlayerPlaylistTab(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::PlayerPlaylistTab>())
{
    ui->setupUi(this);
    // The options whose meaning is least obvious get a fuller tool tip than the form gives them.
    ui->ppSeparatorPopUp->setToolTip(tr("“/” for Linux, macOS and most servers, “\\” for Windows players; “As the path "
                                        "says” writes “\\” only for drive letters and network shares"));
    ui->ppUnicodePopUp->setToolTip(
        tr("How accented letters are written. Composed (NFC) suits Linux and Windows players; decomposed (NFD) is what "
           "macOS file systems keep. Choose what the player's file names use, or those names will not match"));
    ui->ppLineEndPopUp->setToolTip(tr("LF for Linux and macOS players, CRLF for Windows"));
    ui->ppStreamsPopUp->setToolTip(
        tr("Whether internet streams in the playlist are left out or written as their addresses"));
    ui->ppExtensionPopUp->setToolTip(
        tr("The playlist file's type: .m3u8 says it is UTF-8; some players open only .m3u"));
    // Every pop-up bound by word gets its choices here, with the word as item data, which is what
    // its binding stores and what updateTargetOverrides reads back; each change redraws the
    // preview.
    for (const ControlBindings::Row &row : bindings()) {
        if (row.binding != ControlBindings::Binding::PopUpByWord)
            continue;
        // Rows bound by word hold combo boxes, so the cast is taken as given here.
        auto *const popUp = qobject_cast<QComboBox *>(row.control);
        for (const PlayerPlaylistSettings::Choice &choice : PlayerPlaylistSettings::choicesFor(row.key))
            popUp->addItem(Localization::localizedString(choice.title), QString(choice.word));
        connect(popUp, &QComboBox::currentIndexChanged, this, &PlayerPlaylistTab::updatePreview);
    }
    // Taken after the tool tips set above, so the separator and extension pop-ups get back their
    // fuller tips when a target stops overriding them.
    for (QWidget *choice : { static_cast<QWidget *>(ui->ppPathsPopUp), static_cast<QWidget *>(ui->ppPlaylistDirField),
             static_cast<QWidget *>(ui->ppSeparatorPopUp), static_cast<QWidget *>(ui->ppExtensionPopUp) })
        m_ownToolTips.insert(choice, choice->toolTip());
    connect(ui->ppTargetPopUp, &QComboBox::currentIndexChanged, this, &PlayerPlaylistTab::updateTargetOverrides);
    ui->ppRemoveMusicFolderButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connect(ui->ppAddMusicFolderButton, &QPushButton::clicked, this, &PlayerPlaylistTab::addMusicFolder);
    connect(ui->ppRemoveMusicFolderButton, &QPushButton::clicked, this, &PlayerPlaylistTab::removeMusicFolder);
    // The folder list's selection only decides whether its remove button is enabled.
    connect(ui->ppMusicFolderList, &QListWidget::currentRowChanged, this, &PlayerPlaylistTab::updateMappingButtons);
    // Stored at once, as the preferences window stores them: both show the same two settings.
    connect(ui->ppLinkMusicFolderField, &QLineEdit::textEdited, this,
        [this](const QString &text) { storeLinkField(Preferences::prMusicFolderPath, text); });
    connect(ui->ppLinkServerField, &QLineEdit::textEdited, this,
        [this](const QString &text) { storeLinkField(Preferences::prWebServerPath, text); });
    QTableWidget *const table = ui->ppMappingTable;
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->ppPreviewTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every cell edit redraws the preview; the code's own edits of this table block this signal.
    connect(table, &QTableWidget::itemChanged, this, &PlayerPlaylistTab::updatePreview);
    connect(ui->ppPlaylistDirField, &QLineEdit::textChanged, this, &PlayerPlaylistTab::updatePreview);
    connect(ui->ppAddMappingButton, &QPushButton::clicked, this, &PlayerPlaylistTab::addMapping);
    connect(ui->ppRemoveMappingButton, &QPushButton::clicked, this, &PlayerPlaylistTab::removeMapping);
    connect(ui->ppMoveUpButton, &QPushButton::clicked, this, [this] { moveMapping(-1); });
    connect(ui->ppMoveDownButton, &QPushButton::clicked, this, [this] { moveMapping(1); });
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &PlayerPlaylistTab::updateMappingButtons);
    // Nothing is selected yet, so the remove and move buttons start disabled.
    updateMappingButtons();
}

PlayerPlaylistTab::~PlayerPlaylistTab() = default;

QList<ControlBindings::Row> PlayerPlaylistTab::bindings() const
{
    using namespace Preferences;
    using ControlBindings::Binding;
    return {
        { ui->ppMusicFolderList, prMusicFolders, Binding::FolderList },
        { ui->ppMappingTable, prPPMappings, Binding::MappingTable },
        { ui->ppTargetPopUp, prPPTarget, Binding::PopUpByWord },
        { ui->ppPathsPopUp, prPPPaths, Binding::PopUpByWord },
        { ui->ppPlaylistDirField, prPPDir, Binding::LineEdit },
        { ui->ppSeparatorPopUp, prPPSeparator, Binding::PopUpByWord },
        { ui->ppUnicodePopUp, prPPUnicode, Binding::PopUpByWord },
        { ui->ppLineEndPopUp, prPPLineEnd, Binding::PopUpByWord },
        { ui->ppStreamsPopUp, prPPStreams, Binding::PopUpByWord },
        { ui->ppExtensionPopUp, prPPExtension, Binding::PopUpByWord },
    };
}

void PlayerPlaylistTab::setSongFinder(std::shared_ptr<const SongFinder> finder)
{
    // From now on updateFinder returns at once, so the tab never replaces this finder with one of
    // its own; the lane of a build it may have started is cancelled.
    m_finderGiven = true;
    m_finderLane.cancel();
    m_finder = std::move(finder);
    updatePreview();
}

void PlayerPlaylistTab::updateFinder(const PlayerPlaylistOptions &options)
{
    // The folders as listed, in order, with their text exactly as shown.
    QStringList folders;
    for (int i = 0; i < ui->ppMusicFolderList->count(); ++i)
        folders.append(ui->ppMusicFolderList->item(i)->text());
    // The finder depends on the folders and on the rules, which its first way of finding a song applies.
    QStringList key = folders;
    // The empty entry marks where the folders end and the rules begin. Example: folder /m and one
    // rule give [/m, "", that rule's entry].
    key.append(QString());
    for (const PlayerPlaylistOptions::Mapping &mapping : options.mappings)
        key.append(PlayerPlaylistSettings::entryOf(mapping));
    // Unchanged folders and rules keep the current finder, so a keystroke in any other control
    // does not rebuild it.
    if (m_finderGiven || key == m_finderKey)
        return;
    m_finderKey = key;
    // With no folders, or no worker to build on, there is no finder, and the preview rows carry no
    // marks.
    if (folders.isEmpty() || !m_worker) {
        m_finderLane.cancel();
        m_finder.reset();
        return;
    }
    // Indexing a large tree for the first time takes a while: on the worker, and the marks come when it is done.
    m_worker->submit(
        m_finderLane, [folders, options] { return MusicFolders::prepareFinder(folders, options).finder; },
        [self = QPointer(this)](const std::shared_ptr<const SongFinder> &finder) {
            // The tab may be gone by the time the build ends.
            if (!self)
                return;
            self->m_finder = finder;
            self->updatePreview();
        });
}

void PlayerPlaylistTab::showPlaylist(const std::optional<Playlist> *read)
{
    // Set even for a null pointer, so that updatePreview then says the playlist is being read.
    m_showsPlaylist = true;
    m_playlist = read;
    // Worked out here, not on the worker: the first rule offered must not depend on how soon an answer came.
    showCommonFolder(read && *read ? CommonFolder::of((*read)->getSongs()) : CommonFolder());
    updatePreview();
}

void PlayerPlaylistTab::showCommonFolder(const CommonFolder &common)
{
    m_commonFolder = common;
    // Hidden while it has nothing to say: the tab must fit the window's smallest height.
    ui->ppCommonFolderLabel->setVisible(!common.folder.isEmpty());
    if (common.folder.isEmpty()) {
        ui->ppCommonFolderLabel->clear();
        return;
    }
    // Singular only when exactly one song has a file. Example: 3 of 4 songs under /music gives "3
    // of 4 songs are under /music".
    ui->ppCommonFolderLabel->setText(
        (common.withFile == 1 ? tr("%1 of %2 song is under %3") : tr("%1 of %2 songs are under %3"))
            .arg(QString::number(common.under), QString::number(common.withFile), common.folder));
}

void PlayerPlaylistTab::addMusicFolder()
{
    // An empty answer means no folder was chosen, and nothing changes.
    const std::optional<QString> chosen = UserInteraction::current().chooseFolder(PathUtils::homeDirectory());
    if (!chosen)
        return;
    QListWidget *const list = ui->ppMusicFolderList;
    // A folder already listed, compared by its exact text, is only selected; the preview is not
    // redone, as the folders did not change.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == *chosen) {
            list->setCurrentRow(i);
            return;
        }
    }
    list->addItem(*chosen);
    list->setCurrentRow(list->count() - 1);
    updatePreview();
}

void PlayerPlaylistTab::removeMusicFolder()
{
    QListWidget *const list = ui->ppMusicFolderList;
    const int row = list->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item to the caller, hence the delete.
    delete list->takeItem(row);
    updatePreview();
}

void PlayerPlaylistTab::showEvent(QShowEvent *event)
{
    // Reloaded at each show, so the fields hold what is stored at that moment.
    loadLinkFields();
    QWidget::showEvent(event);
}

void PlayerPlaylistTab::changeEvent(QEvent *event)
{
    // Back from the preferences window, which may have changed the link settings.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        loadLinkFields();
    QWidget::changeEvent(event);
}

void PlayerPlaylistTab::loadLinkFields()
{
    // setText() sends no textEdited: loading stores nothing.
    ui->ppLinkMusicFolderField->setText(Preferences::stringFor(Preferences::prMusicFolderPath));
    ui->ppLinkServerField->setText(Preferences::stringFor(Preferences::prWebServerPath));
}

void PlayerPlaylistTab::storeLinkField(QLatin1StringView key, const QString &text)
{
    // As typed: not trimmed, not expanded, not checked, as the preferences window stores it.
    UserDefaults::standardUserDefaults().setObject(text, QString(key));
}

void PlayerPlaylistTab::updateTargetOverrides()
{
    // The item data is the target's word, as the constructor set it.
    const QString word = ui->ppTargetPopUp->currentData().toString();
    const PlayerPlaylistSettings::TargetRules rules = PlayerPlaylistSettings::targetRules(word);
    const QString setBy = tr("Set by the target, %1").arg(ui->ppTargetPopUp->currentText());
    // A choice the target makes is disabled and its tool tip names the target; otherwise it is
    // enabled again with its own tip from m_ownToolTips.
    const auto follow = [&](QWidget *choice, bool overridden) {
        choice->setEnabled(!overridden);
        choice->setToolTip(overridden ? setBy : m_ownToolTips.value(choice));
    };
    follow(ui->ppPathsPopUp, rules.pathForm.has_value());
    // The playlist folder field follows only when the target forces absolute paths, not for any
    // other path form it sets.
    follow(ui->ppPlaylistDirField, rules.pathForm == PlayerPlaylistOptions::PathForm::Absolute);
    follow(ui->ppSeparatorPopUp, rules.separator.has_value());
    follow(ui->ppExtensionPopUp, !rules.extension.isEmpty());
}

void PlayerPlaylistTab::markRules(const QList<qsizetype> &songsPerRule)
{
    QTableWidget *const table = ui->ppMappingTable;
    // Icons and tips set here would send itemChanged, which would run updatePreview and so this
    // method again.
    const QSignalBlocker quiet(table);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Counts only rows that have an OLD, matching songsPerRule's numbering. Example: rows (a,b),
    // (empty,c), (d,e) are rules 0, none and 1.
    qsizetype rule = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString from = cellText(table, row, 0);
        const QString to = cellText(table, row, 1);
        QString problem;
        if (from.isEmpty() && to.isEmpty())
            continue; // not stored, not a rule
        // Each row gets one problem, the first that holds: empty OLD, no matching song (checked
        // only once a playlist has been read), empty NEW.
        if (from.isEmpty())
            problem = tr("OLD is empty: this rule is left out");
        else if (m_playlist && *m_playlist && songsPerRule.value(rule) == 0)
            problem = tr("No song of this playlist is under OLD");
        else if (to.isEmpty())
            problem = tr("NEW is empty: the paths are written from the music folder on, as MPD wants them");
        if (!from.isEmpty())
            ++rule;
        // A row may lack its first cell item; it then gets no mark, though it still counted as a
        // rule above.
        QTableWidgetItem *item = table->item(row, 0);
        if (!item)
            continue;
        item->setIcon(problem.isEmpty() ? QIcon() : warning);
        // Without a problem, the tip shows the full OLD, which the cell may cut short.
        item->setToolTip(problem.isEmpty() ? from : problem);
        if (QTableWidgetItem *target = table->item(row, 1))
            target->setToolTip(to);
    }
}

void PlayerPlaylistTab::addMapping()
{
    QTableWidget *const table = ui->ppMappingTable;
    // The first rule most libraries want starts at the library's own music folder.
    // The first rule most playlists want starts at the folder their songs share; without songs, at the library's
    // own music folder.
    const QString offered = m_commonFolder.folder.isEmpty() ? PlayerPlaylistPreview::offeredMappingFrom(m_musicFolder)
                                                            : m_commonFolder.folder;
    // Only the first rule is offered a folder; later rules start empty.
    const QString from = table->rowCount() == 0 ? offered : QString();
    const int row = table->rowCount();
    {
        // Blocked so that filling the new row does not redraw the preview; that is done once at
        // the end.
        const QSignalBlocker quiet(table);
        table->insertRow(row);
        setRow(table, row, from, QString());
    }
    // The cursor lands on NEW when OLD was filled in, else on OLD, and editing starts there.
    table->setCurrentCell(row, from.isEmpty() ? 0 : 1);
    table->setFocus();
    table->editItem(table->currentItem());
    updatePreview();
}

void PlayerPlaylistTab::removeMapping()
{
    QTableWidget *const table = ui->ppMappingTable;
    const int row = table->currentRow();
    if (row < 0)
        return;
    // The row below moves up into the removed row's place, so the same index stays selected; if
    // the last row was removed, the new last row is selected. Example: removing row 2 of 3 selects
    // row 1.
    table->removeRow(row);
    // Not qMin over the temporary: GCC's release build takes that for a dangling reference.
    if (const int last = table->rowCount() - 1; last >= 0)
        table->setCurrentCell(row < last ? row : last, 0);
    updateMappingButtons();
    updatePreview();
}

void PlayerPlaylistTab::moveMapping(int by)
{
    QTableWidget *const table = ui->ppMappingTable;
    const int row = table->currentRow();
    const int to = row + by;
    // A move past the top or bottom does nothing, and so does a move with no row selected.
    if (row < 0 || to < 0 || to >= table->rowCount())
        return;
    {
        // Swaps the two rows' texts rather than their items, under a blocker, so the preview is
        // redrawn once below.
        const QSignalBlocker quiet(table);
        const QString from = cellText(table, row, 0);
        const QString target = cellText(table, row, 1);
        setRow(table, row, cellText(table, to, 0), cellText(table, to, 1));
        setRow(table, to, from, target);
    }
    // The selection follows the moved rule and keeps its column, or takes the first column when
    // none was current.
    table->setCurrentCell(to, table->currentColumn() < 0 ? 0 : table->currentColumn());
    updatePreview();
}

void PlayerPlaylistTab::updateMappingButtons()
{
    const QTableWidget *table = ui->ppMappingTable;
    const int row = table->currentRow();
    ui->ppRemoveMappingButton->setEnabled(row >= 0);
    // Up needs a row above, and down needs a row below.
    ui->ppMoveUpButton->setEnabled(row > 0);
    ui->ppMoveDownButton->setEnabled(row >= 0 && row + 1 < table->rowCount());
    ui->ppRemoveMusicFolderButton->setEnabled(ui->ppMusicFolderList->currentRow() >= 0);
}

void PlayerPlaylistTab::updatePreview()
{
    // These two run even before a playlist is shown, so the buttons and target overrides are right
    // from the first load.
    updateMappingButtons();
    updateTargetOverrides();
    // Nothing to preview before the window has loaded the controls and chosen a playlist.
    if (!m_showsPlaylist)
        return;
    QTableWidget *const table = ui->ppPreviewTable;
    // A null pointer means the playlist is still being read, and an empty optional means none is
    // selected. Either way the pending counts are cancelled so a late answer does not fill the
    // cleared preview, and markRules with no counts drops the marks for unmatched songs.
    if (!m_playlist || !*m_playlist) {
        table->setRowCount(0);
        if (m_playlist)
            ui->ppPreviewSummaryLabel->clear();
        else
            ui->ppPreviewSummaryLabel->setText(Localization::localizedString("ReadingPlaylist"_L1));
        m_previewCount.cancel();
        m_ruleCount.cancel();
        markRules({});
        return;
    }
    // The controls as they stand, read the way the export reads the stored settings.
    UserDefaults scratch;
    Preferences::registerDefaults(scratch);
    for (const ControlBindings::Row &row : bindings())
        ControlBindings::store(row, scratch);
    const PlayerPlaylistOptions options = PlayerPlaylistSettings::optionsFrom(scratch);
    // Runs before the rows, because it drops the finder at once when no folders are left, and the
    // rows below must then carry no marks.
    updateFinder(options);
    const Playlist &playlist = **m_playlist;
    const QList<PlayerPlaylistPreview::Row> rows = PlayerPlaylistPreview::rowsOf(playlist, options, previewRows);
    table->setRowCount(int(rows.size()));
    // The songs are read only when there is a finder, and each preview row is matched to the song
    // at the same index.
    const SongList songs = m_finder ? playlist.getSongs() : SongList();
    for (int row = 0; row < int(rows.size()); ++row) {
        const PlayerPlaylistPreview::Row &r = rows[row];
        // An empty written path means the song is left out of the playlist.
        QString after = r.after.isEmpty() ? Localization::localizedString("(skipped)"_L1) : r.after;
        // A rung without a mark keeps the path the rules wrote; the others replace it with the
        // path the finder found and the mark.
        if (m_finder && row < songs.size()) {
            const FoundSong found = m_finder->find(*songs[row]);
            if (const QString mark = foundMark(found.rung); !mark.isEmpty())
                after = found.path + u"  ("_s + mark + u')';
        }
        setRow(table, row, r.before.isEmpty() ? Localization::localizedString("(no file)"_L1) : r.before, after);
        setFullToolTip(table, row);
    }
    // Without a worker the rule counts are made here at once, and the summary label is left as it
    // was.
    if (!m_worker) {
        markRules(songsPerRule(playlist, options));
        return;
    }
    // Each answer has its own lane; the playlist and options are captured by value for the job,
    // and the tab may be gone when the answer comes.
    m_worker->submit(
        m_ruleCount, [playlist, options] { return songsPerRule(playlist, options); },
        [self = QPointer(this)](const QList<qsizetype> &counts) {
            if (self)
                self->markRules(counts);
        });
    m_worker->submit(
        m_previewCount, [playlist, options] { return PlayerPlaylistPreview::reportOf(playlist, options); },
        [self = QPointer(this)](const PlayerPlaylistReport &report) {
            if (self)
                self->ui->ppPreviewSummaryLabel->setText(report.summary(Words(Localization::table()), QLocale()));
        });
}
