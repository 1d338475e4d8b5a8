#pragma once

#include <QList>
#include <QStyle>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

// A message bar across the top of the window, as KDE's KMessageWidget: it says what went wrong in place, with
// the ways out as buttons beside the text, and never stops the user as an alert would. Closed by its own button
// or by the next message.
class InlineMessage : public QWidget
{
    Q_OBJECT

public:
    explicit InlineMessage(QWidget *parent = nullptr);

    // Shows `text` (plain text, wrapped) with a button for each of `actions`; an action with a menu becomes a
    // button that opens it.
    void showError(const QString &text, const QList<QAction *> &actions);
    // The same for news that is no failure (the library changed on disk), in the colours of information.
    void showInformation(const QString &text, const QList<QAction *> &actions);
    QString text() const;
    // The buttons shown for the actions, and the actions, in their order.
    QList<QToolButton *> actionButtons() const { return m_buttons; }
    QList<QAction *> actions() const { return m_actions; }

private:
    void showMessage(
        const QColor &tint, QStyle::StandardPixmap icon, const QString &text, const QList<QAction *> &actions);

    QWidget *m_frame;
    QLabel *m_icon;
    QLabel *m_text;
    QHBoxLayout *m_buttonRow;
    QToolButton *m_closeButton;
    QList<QToolButton *> m_buttons;
    QList<QAction *> m_actions;
};
