#include "EmptyLibraryPage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *buttonFor(QAction *action, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(action->icon(), action->text(), parent);
    button->setObjectName(objectName);
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

} // namespace

EmptyLibraryPage::EmptyLibraryPage(QAction *openLibrary, QMenu *recentLibraries, QAction *help, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"emptyLibraryPage"_s);
    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(tr("No library open"), this);
    title->setObjectName(u"emptyLibraryTitle"_s);
    QFont larger = title->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    larger.setBold(true);
    title->setFont(larger);
    title->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(tr("Open the library file that iTunes or the Music app writes (“iTunes Music Library.xml” "
                               "or an exported “Library.xml”), or drop it on this window."),
        this);
    hint->setObjectName(u"emptyLibraryHint"_s);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setMaximumWidth(440);

    QPushButton *open = buttonFor(openLibrary, u"emptyOpenButton"_s, this);
    open->setDefault(true);
    auto *recent = new QPushButton(recentLibraries->title(), this);
    recent->setObjectName(u"emptyRecentButton"_s);
    recent->setToolTip(tr("Open one of the libraries opened before"));
    recent->setMenu(recentLibraries);
    const auto followRecent = [recent, recentLibraries] { recent->setEnabled(recentLibraries->isEnabled()); };
    followRecent();
    connect(recentLibraries->menuAction(), &QAction::changed, recent, followRecent);
    QPushButton *guide = buttonFor(help, u"emptyHelpButton"_s, this);
    // Not the menu item's text: its letter is the Help menu's own.
    guide->setText(tr("Read the &Guide"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(recent);
    buttons->addWidget(guide);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addStretch(2);
}
