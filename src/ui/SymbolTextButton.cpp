/*
 * Paints a push button wholly by itself, without the style's frame. The size hint and the painting
 * use the same font, gap and symbol size, so a change to one needs the other.
 */
#include "SymbolTextButton.h"

#include "Painting.h"
#include "PointerCursor.h"
#include "ThemeFollower.h"

#include <QPainter>

SymbolTextButton::SymbolTextButton(SymbolName symbol, int symbolSize, const ThemeColor& colour,
                                   QWidget* parent)
    : QPushButton(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_colour(colour)
{
    setFont(Theme::systemFont(12));
    pointerCursor(this);
    followAppearance(this);
}

QSize SymbolTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 8 is the inset at both ends: a symbol of 14 and a text of 60 ask for 14 + 4 + 60 + 8 =
    // 86.
    return QSize(m_symbolSize + gap + metrics.horizontalAdvance(text()) + 8, metrics.height() + 8);
}

void SymbolTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so ring, symbol and text dim together.
    if (isDown())
        painter.setOpacity(0.7);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primarySoft(), 2));
        // Moved in by half the pen's width, which keeps the ring inside the widget.
        painter.drawPath(Painting::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
    }
    const QColor colour = m_colour();
    Symbols::paint(painter, m_symbol,
                   QRectF(inset, (height() - m_symbolSize) / 2.0, m_symbolSize, m_symbolSize), colour);
    painter.setPen(colour);
    painter.setFont(font());
    const int textLeft = inset + m_symbolSize + gap;
    painter.drawText(QRect(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
