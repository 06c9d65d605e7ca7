/*
 * Draws a small round button entirely by hand. The kind is fixed at construction and decides size,
 * fill and symbol colour, while the symbol and help text can change later through setSymbol, which
 * schedules the repaint. Colours are read from the theme at each paint.
 */
#include "timer/views/RoundIconButton.h"

#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

RoundIconButton::RoundIconButton(SymbolName symbol, const QString& help, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_kind(kind)
{
    setToolTip(help);
    setAccessibleName(help);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    pointerCursor(this);
    followAppearance(this);
}

void RoundIconButton::setSymbol(SymbolName symbol, const QString& help)
{
    // The tooltip doubles as the stored help text, so the comparison needs no field of its own.
    if (symbol == m_symbol && help == toolTip())
        return;
    m_symbol = symbol;
    setToolTip(help);
    setAccessibleName(help);
    update();
}

QSize RoundIconButton::sizeHint() const
{
    const int side = m_kind == Kind::prominent ? 28 : 24;
    return {side, side};
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the antialiased edge inside the widget: a side of 24
    // gives a circle from 0.5 to 23.5.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath circle;
    circle.addEllipse(face);
    QColor symbolColour;
    qreal symbolSize = 10;
    if (m_kind == Kind::prominent) {
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        fill.setColorAt(0, Theme::primary());
        fill.setColorAt(1, Theme::primaryDeep());
        painter.fillPath(circle, fill);
        symbolColour = Qt::white;
        symbolSize = 12;
    } else {
        painter.fillPath(circle, Theme::surfaceRecessed());
        symbolColour = m_kind == Kind::subtle ? Theme::textFaint() : Theme::textMuted();
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primary(), 1.5));
        painter.drawEllipse(face.adjusted(1, 1, -1, -1));
    }
    QRectF box(0, 0, symbolSize, symbolSize);
    box.moveCenter(face.center());
    Symbols::paint(painter, m_symbol, box, symbolColour);
}

#include "moc_RoundIconButton.cpp"
