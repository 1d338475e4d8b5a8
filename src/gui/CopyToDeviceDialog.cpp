/*
 * Builds the copy-to-device dialog: a folder field, a check box for keeping the library's folders,
 * a caption naming what is copied, and Copy and Cancel buttons. setChoice fills the controls from
 * a Choice, and choice reads them back. The Copy button is enabled only while the folder text
 * holds something other than spaces. This is checked on every edit, after setChoice, and once at
 * construction.
 */
#include "CopyToDeviceDialog.h"

#include "FolderField.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CopyToDeviceDialog::CopyToDeviceDialog(QWidget *parent)
    : QDialog(parent)
    , m_folderField(new FolderField(
          u"copyToDevice"_s, tr("The folder on the device the music and the playlists are copied into"), this))
    , m_keepLayoutButton(new QCheckBox(tr("&Keep the library's folders"), this))
    , m_whatLabel(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(u"copyToDeviceDialog"_s);
    setWindowTitle(tr("Copy to Device"));
    m_keepLayoutButton->setObjectName(u"copyToDeviceKeepLayoutButton"_s);
    m_keepLayoutButton->setToolTip(tr("Place each file as it lies below its music folder, instead of as "
                                      "Artist/Album/Track Title by its tags"));
    m_whatLabel->setObjectName(u"copyToDeviceWhat"_s);
    m_whatLabel->setWordWrap(true);
    m_buttons->setObjectName(u"copyToDeviceButtons"_s);
    // Only the text changes. The button keeps its accept role, so pressing it still calls accept.
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("Copy"));

    auto *form = new QFormLayout;
    auto *folderLabel = new QLabel(tr("Fol&der:"), this);
    m_folderField->setLabel(folderLabel);
    form->addRow(folderLabel, m_folderField);
    // Placed in the field column of a new row with no label, so the check box lines up under the
    // folder field.
    form->setWidget(form->rowCount(), QFormLayout::FieldRole, m_keepLayoutButton);
    auto *note = new QLabel(tr("A later copy into the same folder copies only what is new, removes what it copied "
                               "earlier and no playlist needs any more, and never touches another file."),
        this);
    note->setObjectName(u"copyToDeviceNote"_s);
    note->setWordWrap(true);
    note->setEnabled(false); // the dimmed look of a caption
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_whatLabel);
    column->addLayout(form);
    column->addWidget(note);
    column->addStretch();
    column->addWidget(m_buttons);

    // Connected to the line edit itself, so every keystroke rechecks the Copy button.
    connect(m_folderField->lineEdit(), &QLineEdit::textChanged, this, &CopyToDeviceDialog::updateCopyButton);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once here so that Copy starts disabled for the empty field.
    updateCopyButton();
}

void CopyToDeviceDialog::setChoice(const Choice &choice, const QString &what)
{
    m_folderField->setFolder(choice.folder);
    m_keepLayoutButton->setChecked(choice.keepLayout);
    m_whatLabel->setText(what);
    // Checked again after filling, whatever signals setFolder sends.
    updateCopyButton();
}

CopyToDeviceDialog::Choice CopyToDeviceDialog::choice() const
{
    // The folder comes from FolderField::folder, not from the line edit's raw text.
    return { m_folderField->folder(), m_keepLayoutButton->isChecked() };
}

QLineEdit *CopyToDeviceDialog::folderField() const
{
    return m_folderField->lineEdit();
}

void CopyToDeviceDialog::updateCopyButton()
{
    // Text made only of spaces counts as empty, so "   " disables Copy.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_folderField->lineEdit()->text().trimmed().isEmpty());
}
