/*
 * Wraps items into lines like words in a text. The static arrange does the geometry on plain
 * sizes, and sizeHint, heightForWidth and setGeometry all go through it, so the height promised
 * for a width matches the placing at that width.
 */
#include "trips/views/TripWrapLayout.h"

#include <limits>

TripWrapLayout::TripWrapLayout(int spacing, QWidget* parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TripWrapLayout::~TripWrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// Three sizes of 40 x 20 at width 100 and spacing 8 land at (0, 0), (48, 0) and (0, 28), as 96 +
// 40 passes 100; the result is 88 x 48.
TripWrapLayout::Arrangement TripWrapLayout::arrange(const QList<QSizeF>& sizes, qreal width, qreal spacing)
{
    Arrangement result;
    qreal x = 0, y = 0, lineTop = 0, lineHeight = 0, totalWidth = 0;
    for (const QSizeF& size : sizes) {
        if (x > 0 && x + size.width() > width) {
            y = lineTop + lineHeight + spacing;
            lineTop = y;
            lineHeight = 0;
            x = 0;
        }
        result.points.append({x, y});
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
        // x already includes the gap after the item, which must not count at a line's end.
        totalWidth = std::max(totalWidth, x - spacing);
    }
    result.size = sizes.isEmpty() ? QSizeF(0, 0) : QSizeF(totalWidth, y + lineHeight);
    return result;
}

void TripWrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int TripWrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* TripWrapLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's loops over a layout stop.
    return m_items.value(index);
}

QLayoutItem* TripWrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSizeF> TripWrapLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem* item : m_items)
        sizes.append(item->sizeHint());
    return sizes;
}

QSize TripWrapLayout::sizeHint() const
{
    // Without a width limit nothing wraps, so the preferred size is one line.
    return arrange(itemSizes(), std::numeric_limits<qreal>::max(), m_gap).size.toSize();
}

QSize TripWrapLayout::minimumSize() const
{
    // Room for the widest and the tallest item, as wrapping can put one on each line.
    QSize widest;
    for (QLayoutItem* item : m_items)
        widest = widest.expandedTo(item->minimumSize());
    return widest;
}

int TripWrapLayout::heightForWidth(int width) const
{
    return int(arrange(itemSizes(), width, m_gap).size.height());
}

void TripWrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const Arrangement placed = arrange(itemSizes(), rect.width(), m_gap);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRect((rect.topLeft() + placed.points[i]).toPoint(), m_items[i]->sizeHint()));
}

#include "moc_TripWrapLayout.cpp"
