#include "timer/CornerSnap.h"

#include <algorithm>
#include <optional>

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

QPoint clearest(const QList<QPoint>& places, const QRect& card, const QRect& window, const QRect& available,
                const QList<QRect>& controls)
{
    std::optional<QPoint> best;
    qsizetype fewest = 0;
    for (const QPoint& place : places) {
        if (!available.contains(card.translated(place)))
            continue;
        const QRect taking = window.translated(place);
        const qsizetype covered =
            std::count_if(controls.cbegin(), controls.cend(),
                          [&taking](const QRect& control) { return control.intersects(taking); });
        if (!best || covered < fewest) {
            best = place;
            fewest = covered;
        }
    }
    return best.value_or(places.value(0));
}

} // namespace CornerSnap
