/*
 * Builds the Export All dialog: a folder field, a pop-up listing every ExportFormat, and a check
 * box that limits the export to the playlists chosen in the main window. setChoice fills the
 * widgets from a stored Choice and choice() reads them back, so the settings round-trip through
 * these two. The Export button is enabled only while the folder text is not blank. makeRequest is
 * static and works on a Choice alone, turning it into an ExportAll::Request or nothing, so it can
 * be called without a dialog.
 */
#include "ExportAllDialog.h"

#include "FolderField.h"
#include "core/flow/ExportFormat.h"
#include "core/platform/Localization.h"
#include "core/settings/SettingsValues.h"
#include "core/text/Words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExportAllDialog::ExportAllDialog(QWidget *parent)
    : QDialog(parent)
    , m_folderField(new FolderField(u"exportAll"_s, tr("The folder the playlists are written into"), this))
    , m_formatPopUp(new QComboBox(this))
    , m_onlyChosenButton(new QCheckBox(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(u"exportAllDialog"_s);
    setWindowTitle(tr("Export All Playlists"));
    m_formatPopUp->setObjectName(u"exportAllFormatPopUp"_s);
    m_formatPopUp->setToolTip(tr("The kind of file every playlist is written as"));
    for (const ExportFormat &format : ExportFormat::all()) {
        // The kind of file, as the save panel names it, and the word the command line takes for it.
        const QString kind = format.fileType.isEmpty() ? QString(format.commandLineName)
                                                       : Localization::localizedString(format.fileType);
        // The item text pairs the shown kind with the command-line word, while the item data is
        // the word alone; setChoice's findData and choice()'s currentData both depend on the data
        // being exactly that word. A format with an empty fileType shows its word twice, as "word
        // (word)".
        m_formatPopUp->addItem(u"%1 (%2)"_s.arg(kind, format.commandLineName), QString(format.commandLineName));
    }
    m_onlyChosenButton->setObjectName(u"exportAllOnlyChosenButton"_s);
    m_onlyChosenButton->setToolTip(tr("Write only the playlists chosen in the main window; the files an earlier "
                                      "Export All wrote for the others are removed"));
    m_buttons->setObjectName(u"exportAllButtons"_s);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("Export All"));

    auto *form = new QFormLayout;
    auto *folderLabel = new QLabel(tr("Fol&der:"), this);
    m_folderField->setLabel(folderLabel);
    auto *formatLabel = new QLabel(tr("For&mat:"), this);
    formatLabel->setBuddy(m_formatPopUp);
    form->addRow(folderLabel, m_folderField);
    form->addRow(formatLabel, m_formatPopUp);
    // Putting the check box in the field column of a new row, with no label, lines it up under the
    // pop-up.
    form->setWidget(form->rowCount(), QFormLayout::FieldRole, m_onlyChosenButton);
    auto *note = new QLabel(tr("A folder playlist becomes a folder of its playlists. A later export writes only "
                               "what changed, and never touches a file you put there or edited."),
        this);
    note->setObjectName(u"exportAllNote"_s);
    note->setWordWrap(true);
    note->setEnabled(false); // the dimmed look of a caption
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(note);
    column->addStretch();
    column->addWidget(m_buttons);

    connect(m_folderField->lineEdit(), &QLineEdit::textChanged, this, &ExportAllDialog::updateExportButton);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once here so the button starts disabled while the folder field is still empty.
    updateExportButton();
}

void ExportAllDialog::setChoice(const Choice &choice, qsizetype chosenCount)
{
    m_folderField->setFolder(choice.folder);
    const int format = m_formatPopUp->findData(choice.format);
    // A stored format that matches no item (findData gives -1) falls back to the first format in
    // the list.
    m_formatPopUp->setCurrentIndex(format >= 0 ? format : 0);
    m_onlyChosenButton->setText(tr("&Only the chosen playlists (%1)").arg(chosenCount));
    m_onlyChosenButton->setVisible(chosenCount > 0);
    // With chosenCount 0 the box is hidden and unchecked, so a stored onlyChosen of true is not
    // carried into this showing.
    m_onlyChosenButton->setChecked(chosenCount > 0 && choice.onlyChosen);
    updateExportButton();
}

ExportAllDialog::Choice ExportAllDialog::choice() const
{
    // The code tests isHidden rather than isVisible because isVisible is false for every child
    // until the dialog itself is shown. Only the explicit hide in setChoice should drop the check.
    return { m_folderField->folder(), m_formatPopUp->currentData().toString(),
        !m_onlyChosenButton->isHidden() && m_onlyChosenButton->isChecked() };
}

std::optional<ExportAll::Request> ExportAllDialog::makeRequest(
    const Choice &choice, const QSet<QString> &chosen, const SettingsValues &values, const Words &words)
{
    const QString folder = FolderField::standardized(choice.folder);
    const ExportFormat *format = ExportFormat::forCommandLineName(choice.format);
    // The folder is checked after standardizing, so only the form FolderField produces has to be
    // empty or relative to be refused.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !format)
        return std::nullopt;
    ExportAll::Request request;
    request.outputDir = folder;
    // There is a single run, for the one format picked in the pop-up.
    request.runs = { ExportAll::runFor(*format, values, words) };
    // When onlyChosen is false, request.chosen keeps its default value.
    if (choice.onlyChosen)
        request.chosen = chosen;
    return request;
}

QLineEdit *ExportAllDialog::folderField() const
{
    return m_folderField->lineEdit();
}

void ExportAllDialog::updateExportButton()
{
    // Because the text is trimmed, a folder of spaces alone keeps the button disabled. A relative
    // path still enables it, and makeRequest refuses that path later.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_folderField->lineEdit()->text().trimmed().isEmpty());
}
