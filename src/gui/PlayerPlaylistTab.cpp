#include "PlayerPlaylistTab.h"

#include "core/export/PlayerPlaylistSettings.h"
#include "core/flow/PlayerPlaylistPreview.h"
#include "core/platform/Localization.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"
#include "ui_PlayerPlaylistTab.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using ControlBindings::cellText;
using ControlBindings::setRow;

namespace {

constexpr int previewRows = 5;

} // namespace

PlayerPlaylistTab::PlayerPlaylistTab(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::PlayerPlaylistTab>())
{
    ui->setupUi(this);
    // Names and tool tips for screen readers and for the options' meaning, set here rather than in the form.
    ui->ppMappingTable->setToolTip(tr("A path starting with the folder on the left is written as starting with the one "
                                      "on the right; double-click a cell to edit it"));
    ui->ppPathsPopUp->setToolTip(tr("Absolute paths, or paths relative to the playlist's folder on the player"));
    ui->ppPlaylistDirField->setToolTip(
        tr("The folder the playlist will be in on the player, where relative paths start"));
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
    ui->ppPreviewTable->setToolTip(tr("The first songs as the playlist will write them"));
    ui->ppMappingTable->setAccessibleName(tr("Path mappings"));
    ui->ppPreviewTable->setAccessibleName(tr("Preview"));
    // Read-only, but its lines are worth reading one by one with the keyboard.
    ui->ppPreviewTable->setFocusPolicy(Qt::StrongFocus);
    for (const ControlBindings::Row &row : bindings()) {
        if (row.binding != ControlBindings::Binding::PopUpByWord)
            continue;
        auto *const popUp = qobject_cast<QComboBox *>(row.control);
        for (const PlayerPlaylistSettings::Choice &choice : PlayerPlaylistSettings::choicesFor(row.key))
            popUp->addItem(Localization::localizedString(choice.title), QString(choice.word));
        connect(popUp, &QComboBox::currentIndexChanged, this, &PlayerPlaylistTab::updatePreview);
    }
    QTableWidget *const table = ui->ppMappingTable;
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->ppPreviewTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(table, &QTableWidget::itemChanged, this, &PlayerPlaylistTab::updatePreview);
    connect(ui->ppPlaylistDirField, &QLineEdit::textChanged, this, &PlayerPlaylistTab::updatePreview);
    connect(ui->ppAddMappingButton, &QPushButton::clicked, this, &PlayerPlaylistTab::addMapping);
    connect(ui->ppRemoveMappingButton, &QPushButton::clicked, this, &PlayerPlaylistTab::removeMapping);
    connect(ui->ppMoveUpButton, &QPushButton::clicked, this, [this] { moveMapping(-1); });
    connect(ui->ppMoveDownButton, &QPushButton::clicked, this, [this] { moveMapping(1); });
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &PlayerPlaylistTab::updateMappingButtons);
    updateMappingButtons();
}

PlayerPlaylistTab::~PlayerPlaylistTab() = default;

QList<ControlBindings::Row> PlayerPlaylistTab::bindings() const
{
    using namespace Preferences;
    using ControlBindings::Binding;
    return {
        { ui->ppMappingTable, prPPMappings, Binding::MappingTable },
        { ui->ppPathsPopUp, prPPPaths, Binding::PopUpByWord },
        { ui->ppPlaylistDirField, prPPDir, Binding::LineEdit },
        { ui->ppSeparatorPopUp, prPPSeparator, Binding::PopUpByWord },
        { ui->ppUnicodePopUp, prPPUnicode, Binding::PopUpByWord },
        { ui->ppLineEndPopUp, prPPLineEnd, Binding::PopUpByWord },
        { ui->ppStreamsPopUp, prPPStreams, Binding::PopUpByWord },
        { ui->ppExtensionPopUp, prPPExtension, Binding::PopUpByWord },
    };
}

void PlayerPlaylistTab::showPlaylist(const std::optional<Playlist> *read)
{
    m_showsPlaylist = true;
    m_playlist = read;
    updatePreview();
}

void PlayerPlaylistTab::addMapping()
{
    QTableWidget *const table = ui->ppMappingTable;
    // The first rule most libraries want starts at the library's own music folder.
    const QString from = table->rowCount() == 0 ? PlayerPlaylistPreview::offeredMappingFrom(m_musicFolder) : QString();
    const int row = table->rowCount();
    {
        const QSignalBlocker quiet(table);
        table->insertRow(row);
        setRow(table, row, from, QString());
    }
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
    if (row < 0 || to < 0 || to >= table->rowCount())
        return;
    {
        const QSignalBlocker quiet(table);
        const QString from = cellText(table, row, 0);
        const QString target = cellText(table, row, 1);
        setRow(table, row, cellText(table, to, 0), cellText(table, to, 1));
        setRow(table, to, from, target);
    }
    table->setCurrentCell(to, table->currentColumn() < 0 ? 0 : table->currentColumn());
    updatePreview();
}

void PlayerPlaylistTab::updateMappingButtons()
{
    const QTableWidget *table = ui->ppMappingTable;
    const int row = table->currentRow();
    ui->ppRemoveMappingButton->setEnabled(row >= 0);
    ui->ppMoveUpButton->setEnabled(row > 0);
    ui->ppMoveDownButton->setEnabled(row >= 0 && row + 1 < table->rowCount());
}

void PlayerPlaylistTab::updatePreview()
{
    updateMappingButtons();
    // Nothing to preview before the window has loaded the controls and chosen a playlist.
    if (!m_showsPlaylist)
        return;
    QTableWidget *const table = ui->ppPreviewTable;
    if (!m_playlist || !*m_playlist) {
        table->setRowCount(0);
        if (m_playlist)
            ui->ppPreviewSummaryLabel->clear();
        else
            ui->ppPreviewSummaryLabel->setText(Localization::localizedString("ReadingPlaylist"_L1));
        m_previewCount.cancel();
        return;
    }
    // The controls as they stand, read the way the export reads the stored settings.
    UserDefaults scratch;
    Preferences::registerDefaults(scratch);
    for (const ControlBindings::Row &row : bindings())
        ControlBindings::store(row, scratch);
    const PlayerPlaylistOptions options = PlayerPlaylistSettings::optionsFrom(scratch);
    const Playlist &playlist = **m_playlist;
    const QList<PlayerPlaylistPreview::Row> rows = PlayerPlaylistPreview::rowsOf(playlist, options, previewRows);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const PlayerPlaylistPreview::Row &r = rows[row];
        setRow(table, row, r.before.isEmpty() ? Localization::localizedString("(no file)"_L1) : r.before,
            r.after.isEmpty() ? Localization::localizedString("(skipped)"_L1) : r.after);
    }
    if (!m_worker)
        return;
    m_worker->submit(
        m_previewCount, [playlist, options] { return PlayerPlaylistPreview::reportOf(playlist, options); },
        [self = QPointer(this)](const PlayerPlaylistReport &report) {
            if (self)
                self->ui->ppPreviewSummaryLabel->setText(report.summary());
        });
}
