/*
 * Paints a summary tile by hand, centred on the current width, and gives the same label and value
 * to assistive technology, which cannot read painted text.
 */
#include "teams/views/StatTile.h"

#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QPainterPath>

StatTile::StatTile(const QString& label, const QString& value, SymbolName icon, const ThemeColor& tint,
                   QWidget* parent)
    : QWidget(parent), m_label(label), m_value(value), m_icon(icon), m_tint(tint)
{
    setAccessibleName(label);
    setAccessibleDescription(value);
    // Tiles share the width of their row, while the height stays at the 70 of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followAppearance(this);
}

QSize StatTile::sizeHint() const
{
    return {100, 70};
}

void StatTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Theme::surfaceRecessed());
    // The rows are laid out for a height of 70: symbol from 8 to 20, value from 24 to 46, label
    // from 50 to 62, which leaves 8 below.
    const qreal centre = width() / 2.0;
    Symbols::paint(painter, m_icon, QRectF(centre - 6, 8, 12, 12), Theme::primary());
    // The tint is called here and not stored as a colour, so a repaint uses the current theme.
    painter.setPen(m_tint());
    painter.setFont(Theme::systemFont(16, QFont::Black));
    painter.drawText(QRectF(0, 24, width(), 22), Qt::AlignCenter, m_value);
    QFont labelFont = Theme::systemFont(8.5, QFont::Black);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(labelFont);
    painter.setPen(Theme::textMuted());
    painter.drawText(QRectF(0, 50, width(), 12), Qt::AlignCenter, m_label);
}

#include "moc_StatTile.cpp"
