/*
 * Builds a hidden message bar: a frame holding a row with an icon, wrapping plain text and a close
 * button, and under it a row of action buttons pushed to the right. showError and showInformation
 * both go through showMessage. It tints the frame from the current palette, replaces the icon and
 * text, deletes the previous action buttons, makes one tool button per action and shows the bar.
 * The close button only hides the bar, so the last buttons and actions stay until the next message
 * replaces them.
 */
#include "InlineMessage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Mixes each channel linearly: 0 gives `a`, 1 gives `b`, and 0.2 of pure red into black gives red
// 0.2. The result is opaque whatever the inputs' alpha.
QColor blend(const QColor &a, const QColor &b, double amountOfB)
{
    return QColor::fromRgbF(float(a.redF() * (1 - amountOfB) + b.redF() * amountOfB),
        float(a.greenF() * (1 - amountOfB) + b.greenF() * amountOfB),
        float(a.blueF() * (1 - amountOfB) + b.blueF() * amountOfB));
}

} // namespace

InlineMessage::InlineMessage(QWidget *parent)
    : QWidget(parent)
    , m_frame(new QWidget(this))
    , m_icon(new QLabel(m_frame))
    , m_text(new QLabel(m_frame))
    , m_buttonRow(new QHBoxLayout)
    , m_closeButton(new QToolButton(m_frame))
{
    setObjectName(u"inlineMessage"_s);
    m_frame->setObjectName(u"inlineMessageFrame"_s);
    m_text->setObjectName(u"inlineMessageText"_s);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Screen readers announce the bar when it appears.
    m_frame->setAccessibleName(tr("Message"));
    m_closeButton->setObjectName(u"inlineMessageCloseButton"_s);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setAccessibleName(tr("Close Message"));
    m_closeButton->setToolTip(tr("Close the message"));
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::hide);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 0);
    outer->addWidget(m_frame);
    // The text takes the width, the ways out sit under it at the right: a long path and its reason stay readable.
    auto *box = new QVBoxLayout(m_frame);
    box->setContentsMargins(8, 6, 6, 6);
    auto *row = new QHBoxLayout;
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    box->addLayout(row);
    m_buttonRow->setSpacing(6);
    // The stretch comes first, so the buttons added after it in showMessage sit at the right.
    m_buttonRow->addStretch();
    box->addLayout(m_buttonRow);
    // Starts hidden; only a showError or showInformation call makes it appear.
    hide();
}

void InlineMessage::showError(const QString &text, const QList<QAction *> &actions)
{
    showMessage(QColor(0xda, 0x44, 0x53), QStyle::SP_MessageBoxCritical, text, actions);
}

void InlineMessage::showInformation(const QString &text, const QList<QAction *> &actions)
{
    showMessage(QColor(0x3d, 0xae, 0xe9), QStyle::SP_MessageBoxInformation, text, actions);
}

void InlineMessage::showMessage(
    const QColor &tint, QStyle::StandardPixmap icon, const QString &text, const QList<QAction *> &actions)
{
    // The colours of the palette in use, tinted: a dark palette gets a dark bar, and the text stays readable.
    const QColor base = palette().color(QPalette::Window);
    // The ID selector limits the style to the frame itself, so the labels and buttons inside keep
    // their own look. The background is 80% window colour and 20% tint.
    m_frame->setStyleSheet(u"#inlineMessageFrame { background: %1; border: 1px solid %2; border-radius: 4px; }"_s.arg(
        blend(base, tint, 0.2).name(), tint.name()));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(icon).pixmap(iconSize, iconSize));
    m_text->setText(text);

    // Deleting the old buttons takes them out of the layout and drops their connections to the
    // previous actions.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_actions.clear();
    for (QAction *action : actions) {
        auto *button = new QToolButton(m_frame);
        button->setObjectName(action->objectName() + u"MessageButton"_s);
        // Without the menu's mnemonic: the bar comes and goes over controls whose letters it would take.
        button->setText(QString(action->text()).remove(u'&'));
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::StrongFocus);
        // An action with a menu gets a button that only opens the menu; its trigger is not
        // connected.
        if (action->menu()) {
            button->setMenu(action->menu());
            button->setPopupMode(QToolButton::InstantPopup);
        } else {
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
        }
        // The button is the context object, so this connection ends when the button is deleted by
        // the next message.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        m_actions.append(action);
        m_buttonRow->addWidget(button);
        m_buttons.append(button);
    }
    show();
}

QString InlineMessage::text() const
{
    return m_text->text();
}
