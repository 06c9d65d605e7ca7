#include "timer/CornerSnap.h"

namespace CornerSnap {

QPoint target(const QRect& window, const QRect& available)
{
    // Screen y grows downwards here: "above the centre" is the top half.
    const QPointF centre = QRectF(window).center();
    const QPointF middle = QRectF(available).center();
    const int x = centre.x() < middle.x() ? available.left() + inset
                                          : available.left() + available.width() - window.width() - inset;
    const int y = centre.y() <= middle.y() ? available.top() + inset
                                           : available.top() + available.height() - window.height() - inset;
    return {x, y};
}

} // namespace CornerSnap
