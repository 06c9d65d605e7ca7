/*
 * Paints one symbol over the whole widget, resolving its colour at each paint.
 */
#include "SymbolView.h"

#include "ThemeFollower.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(SymbolName name, qreal size, const ThemeColor& color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followAppearance(this);
}

void SymbolView::setColor(const ThemeColor& color)
{
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so that a fractional size still fits: 10.5 asks for 11.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, m_name, rect(), m_color());
}

#include "moc_SymbolView.cpp"
