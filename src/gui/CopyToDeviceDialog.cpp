#include "CopyToDeviceDialog.h"

#include "core/platform/PathUtils.h"
#include "core/platform/UserInteraction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString standardized(const QString &folder)
{
    return PathUtils::stringByStandardizingPath(QDir::fromNativeSeparators(folder.trimmed()));
}

} // namespace

CopyToDeviceDialog::CopyToDeviceDialog(QWidget *parent)
    : QDialog(parent)
    , m_folderField(new QLineEdit(this))
    , m_keepLayoutButton(new QCheckBox(tr("&Keep the library's folders"), this))
    , m_whatLabel(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(u"copyToDeviceDialog"_s);
    setWindowTitle(tr("Copy to Device"));
    m_folderField->setObjectName(u"copyToDeviceFolderField"_s);
    m_folderField->setClearButtonEnabled(true);
    m_folderField->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    m_folderField->setToolTip(tr("The folder on the device the music and the playlists are copied into"));
    auto *chooseButton = new QPushButton(tr("&Choose…"), this);
    chooseButton->setObjectName(u"copyToDeviceChooseButton"_s);
    chooseButton->setToolTip(tr("Choose the folder"));
    chooseButton->setAutoDefault(false);
    m_keepLayoutButton->setObjectName(u"copyToDeviceKeepLayoutButton"_s);
    m_keepLayoutButton->setToolTip(tr("Place each file as it lies below its music folder, instead of as "
                                      "Artist/Album/Track Title by its tags"));
    m_whatLabel->setObjectName(u"copyToDeviceWhat"_s);
    m_whatLabel->setWordWrap(true);
    m_buttons->setObjectName(u"copyToDeviceButtons"_s);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("Copy"));

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderField, 1);
    folderRow->addWidget(chooseButton);
    auto *form = new QFormLayout;
    auto *folderLabel = new QLabel(tr("Fol&der:"), this);
    folderLabel->setBuddy(m_folderField);
    form->addRow(folderLabel, folderRow);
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

    connect(chooseButton, &QPushButton::clicked, this, &CopyToDeviceDialog::chooseFolder);
    connect(m_folderField, &QLineEdit::textChanged, this, &CopyToDeviceDialog::updateCopyButton);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateCopyButton();
}

void CopyToDeviceDialog::setChoice(const Choice &choice, const QString &what)
{
    m_folderField->setText(QDir::toNativeSeparators(choice.folder));
    m_keepLayoutButton->setChecked(choice.keepLayout);
    m_whatLabel->setText(what);
    updateCopyButton();
}

CopyToDeviceDialog::Choice CopyToDeviceDialog::choice() const
{
    return { standardized(m_folderField->text()), m_keepLayoutButton->isChecked() };
}

void CopyToDeviceDialog::chooseFolder()
{
    const QString current = standardized(m_folderField->text());
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : PathUtils::homeDirectory();
    if (const std::optional<QString> folder = UserInteraction::current().chooseFolder(start))
        m_folderField->setText(QDir::toNativeSeparators(*folder));
}

void CopyToDeviceDialog::updateCopyButton()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_folderField->text().trimmed().isEmpty());
}
