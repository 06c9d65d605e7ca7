#include "timer/PopupPlace.h"

#include <algorithm>

namespace PopupPlace {

QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available)
{
    const int availableBottom = available.top() + available.height();
    int y = anchor.top() + anchor.height() + gap;
    if (y + size.height() > availableBottom) {
        const int above = anchor.top() - gap - size.height();
        y = above >= available.top() ? above : availableBottom - size.height();
    }
    y = std::max(y, available.top());
    const int rightmost = std::max(available.left(), available.left() + available.width() - size.width());
    const int x = std::clamp(anchor.center().x() - size.width() / 2, available.left(), rightmost);
    return {x, y};
}

} // namespace PopupPlace
