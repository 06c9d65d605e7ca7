/*
 * Stacks items by the size of what they show rather than the size of their widgets. arrange() does
 * the geometry for both measuring and placing: without `place` it only adds up the height, with it
 * each item also gets its rectangle, so the two cannot disagree. The column owns its layout items
 * and deletes those still in it when it is destroyed.
 */
#include "accounts/views/BleedColumn.h"

#include <QWidget>

BleedColumn::~BleedColumn()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void BleedColumn::addWidget(QWidget* widget, int spacingBefore, QMargins bleed, bool fill)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), spacingBefore, bleed, fill});
    invalidate();
}

void BleedColumn::addItem(QLayoutItem* item)
{
    m_entries.append({item, 0, {}, false});
}

QLayoutItem* BleedColumn::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem* BleedColumn::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    // Ownership of the item passes to the caller.
    return m_entries.takeAt(index).item;
}

QSize BleedColumn::sizeHint() const
{
    int width = 0;
    for (const Entry& entry : m_entries) {
        // The item of a hidden widget is empty and counts for nothing here, just as arrange()
        // skips it.
        if (!entry.item->isEmpty())
            width =
                std::max(width, entry.item->sizeHint().width() - entry.bleed.left() - entry.bleed.right());
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize BleedColumn::minimumSize() const
{
    return sizeHint();
}

int BleedColumn::heightForWidth(int width) const
{
    // The height of 0 does not matter, as arrange() reads only the left, top and width.
    return arrange(QRect(0, 0, width, 0), false);
}

void BleedColumn::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int BleedColumn::arrange(const QRect& rect, bool place) const
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    int y = inner.top();
    bool first = true;
    for (const Entry& entry : m_entries) {
        if (entry.item->isEmpty())
            continue;
        // The first shown item gets no spacing, so hidden items above it leave no gap.
        if (!first)
            y += entry.spacingBefore;
        first = false;
        const int bleedWidth = entry.bleed.left() + entry.bleed.right();
        // A hint of 200 with 20 of bleed on each side shows 160. In an inner width of 300 starting
        // at 0, the shown part begins at 70 and the widget at 50, 200 wide.
        const int shownWidth =
            entry.fill ? inner.width() : std::min(inner.width(), entry.item->sizeHint().width() - bleedWidth);
        const int itemWidth = shownWidth + bleedWidth;
        const int itemHeight = entry.item->hasHeightForWidth() ? entry.item->heightForWidth(itemWidth)
                                                               : entry.item->sizeHint().height();
        const int shownHeight = itemHeight - entry.bleed.top() - entry.bleed.bottom();
        if (place) {
            const int left = inner.left() + (inner.width() - shownWidth) / 2 - entry.bleed.left();
            entry.item->setGeometry(QRect(left, y - entry.bleed.top(), itemWidth, itemHeight));
        }
        y += shownHeight;
    }
    return y - inner.top() + contentsMargins().top() + contentsMargins().bottom();
}
