/*
 * Keeps the label's full text, copied into its tool tip, and paints it with the middle left out to
 * fit the contents width. Its minimum width asks only for an ellipsis and three characters.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    setToolTip(text);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis and a little either side of it, whatever the text.
    const QMargins margins = contentsMargins();
    return { margins.left() + margins.right() + fontMetrics().horizontalAdvance(QStringLiteral("\u2026abc")),
        QLabel::minimumSizeHint().height() };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // Worked out again on each paint, so a resize shows more or less of the text.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
