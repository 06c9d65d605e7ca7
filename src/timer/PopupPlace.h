#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a popup of the floating window opens: centred under the card, or
// above it where the screen ends below it, and kept inside the screen's free
// area (a window in a bottom corner must not open its popups off the screen).
namespace PopupPlace {

// The gap between the card and the popup.
inline constexpr int gap = 6;

// The top-left point of a popup of `size` for the card at `anchor`, both in
// screen coordinates, on the screen whose free area is `available`.
QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available);

} // namespace PopupPlace
