/*
 * A push button that shows a colour swatch and, when clicked, asks the user for a new colour
 * through UserInteraction. setColor stores the colour, puts its hex form in the tool tip and
 * repaints. chooseColor goes through setColor and then emits colorChanged, so the signal comes
 * only from a colour the user chose.
 */
#include "ColorWell.h"

#include "core/export/Common.h"
#include "core/platform/UserInteraction.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

ColorWell::ColorWell(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &ColorWell::chooseColor);
}

void ColorWell::setColor(const RGBColor &color)
{
    m_color = color;
    // For example, red 1, green 0 and blue 1 gives the tool tip "#ff00ff".
    setToolTip(qColor().name(QColor::HexRgb));
    update();
}

QColor ColorWell::qColor() const
{
    return QColor::fromRgbF(m_color.red, m_color.green, m_color.blue);
}

QSize ColorWell::sizeHint() const
{
    const int h = QPushButton::sizeHint().height();
    // Twice as wide as it is high: a button 24 pixels high asks for 48 by 24.
    return { h * 2, h };
}

QSize ColorWell::minimumSizeHint() const
{
    return sizeHint();
}

void ColorWell::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);

    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The right and bottom edges are pulled in one pixel more because QPainter draws a rectangle's
    // outline one pixel beyond its width and height.
    const QRect swatch = contents.adjusted(2, 2, -3, -3);
    QPainter painter(this);
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
    painter.setBrush(qColor());
    painter.drawRect(swatch);
}

void ColorWell::chooseColor()
{
    const QString title = accessibleName().isEmpty() ? tr("Choose a Color") : accessibleName();
    const std::optional<QString> answer
        = UserInteraction::current().chooseColor(Common::NSColorToRGBString(m_color), title);
    if (!answer)
        return;
    // The answer comes without a '#'. Text that QColor cannot read leaves the colour as it was and
    // emits nothing.
    const QColor chosen(u'#' + *answer);
    if (!chosen.isValid())
        return;
    setColor({ float(chosen.redF()), float(chosen.greenF()), float(chosen.blueF()) });
    Q_EMIT colorChanged();
}
