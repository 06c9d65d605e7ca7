#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the floating window settles when it is let go: the corner of the
// screen's free area nearest to its centre, 18 points in from both edges.
namespace CornerSnap {

inline constexpr int inset = 18;
// The pause after the last move before the window settles.
inline constexpr int debounceMs = 600;
inline constexpr int glideMs = 180;

// The top-left point of `window` in the nearest corner of `available`. A
// centre exactly on a centre line goes to the right, and to the top.
QPoint target(const QRect& window, const QRect& available);

// Of the window's `places` (top-left points), the first whose `card` (the
// card's rectangle inside the window) lies inside `available` and whose
// `window` (the whole window, the card with its see-through margin, in its
// own coordinates) covers the fewest of `controls`: the margin takes the
// clicks meant for what lies under it. The first place when none lies inside.
QPoint clearest(const QList<QPoint>& places, const QRect& card, const QRect& window, const QRect& available,
                const QList<QRect>& controls);

} // namespace CornerSnap
