/*
 * Builds the page shown while no library is open: an icon, a title, a wrapped hint and a row of
 * buttons, centred as one block. buttonFor makes the open and guide buttons from the given
 * actions. The recent button pops up the given menu. Each button keeps its enabled state in step
 * with its action or menu through the changed signal.
 */
#include "EmptyLibraryPage.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Copies the action's icon, text, tool tip and enabled state once. After that only the enabled
// state follows the action, through QAction::changed. A click triggers the action.
QPushButton *buttonFor(QAction *action, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(action->icon(), action->text(), parent);
    button->setObjectName(objectName);
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button is the connection's context, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

} // namespace

EmptyLibraryPage::EmptyLibraryPage(QAction *openLibrary, QMenu *recentLibraries, QAction *help, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"emptyLibraryPage"_s);
    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(u":/icons/setlistry-256.png"_s).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(tr("No library open"), this);
    title->setObjectName(u"emptyLibraryTitle"_s);
    QFont larger = title->font();
    // The title is 1.4 times the inherited size, so 10 points becomes 14.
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
    // A fixed measure: a wrapped label in a centring layout otherwise gets the height of a narrower one.
    hint->setFixedWidth(hint->fontMetrics().averageCharWidth() * 60);
    // The height the text needs at that width, so the layout cannot squeeze the hint into fewer
    // lines than its wrapped text takes.
    hint->setMinimumHeight(hint->heightForWidth(hint->width()));

    QPushButton *open = buttonFor(openLibrary, u"emptyOpenButton"_s, this);
    open->setDefault(true);
    auto *recent = new QPushButton(recentLibraries->title(), this);
    recent->setObjectName(u"emptyRecentButton"_s);
    recent->setToolTip(tr("Open one of the libraries opened before"));
    recent->setMenu(recentLibraries);
    // Runs once now, and again each time the menu's action reports a change, so the button stays
    // enabled only while the menu is.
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

    // The content as one block in the middle of the window, whatever its size.
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    // The alignment keeps the content at its own size in the middle, instead of stretching it to
    // the window.
    layout->addWidget(content, 0, Qt::AlignCenter);
}
