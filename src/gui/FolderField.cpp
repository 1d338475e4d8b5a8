/*
 * Builds a text field and a Choose… button that together hold one folder path. Text is read back
 * trimmed, with "/" separators and standardized, and it is written with the platform's separators.
 * The button opens the folder chooser at the typed folder when it exists, or else at home.
 * setLabel ties an outside label to the text for both its mnemonic and its accessible name.
 */
#include "FolderField.h"

#include "core/platform/PathUtils.h"
#include "core/platform/UserInteraction.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

FolderField::FolderField(const QString &prefix, const QString &toolTip, QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
{
    m_lineEdit->setObjectName(prefix + u"FolderField"_s);
    m_lineEdit->setClearButtonEnabled(true);
    // Wide enough for about 40 average characters of the widget's current font.
    m_lineEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    m_lineEdit->setToolTip(toolTip);
    auto *chooseButton = new QPushButton(tr("&Choose…"), this);
    chooseButton->setObjectName(prefix + u"ChooseButton"_s);
    chooseButton->setToolTip(tr("Choose the folder"));
    // Keeps Return in the enclosing dialog from opening the chooser while this button has the
    // focus.
    chooseButton->setAutoDefault(false);
    // A label naming this field gives the text its focus.
    setFocusProxy(m_lineEdit);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_lineEdit, 1);
    row->addWidget(chooseButton);

    connect(chooseButton, &QPushButton::clicked, this, &FolderField::choose);
}

QString FolderField::standardized(const QString &typed)
{
    return PathUtils::stringByStandardizingPath(QDir::fromNativeSeparators(typed.trimmed()));
}

QString FolderField::folder() const
{
    return standardized(m_lineEdit->text());
}

void FolderField::setFolder(const QString &folder)
{
    m_lineEdit->setText(QDir::toNativeSeparators(folder));
}

void FolderField::setLabel(QLabel *label)
{
    label->setBuddy(m_lineEdit);
    // "Fol&der:" is read "Folder:"; a doubled "&&" is the one "&" shown.
    const QString text = label->text();
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips each "&" and keeps the character after it, so "Fol&der:" gives "Folder:" and
        // "A&&B" gives "A&B". A lone "&" at the end is dropped.
        if (text[i] == u'&' && ++i == text.size())
            break;
        name.append(text[i]);
    }
    m_lineEdit->setAccessibleName(name);
}

void FolderField::choose()
{
    const QString current = folder();
    // An empty field, or one naming a folder that doesn't exist, starts the chooser at home. A
    // cancelled chooser leaves the text as it was.
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : PathUtils::homeDirectory();
    if (const std::optional<QString> chosen = UserInteraction::current().chooseFolder(start))
        setFolder(*chosen);
}
