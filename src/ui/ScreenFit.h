#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Keeps windows within reach on their screen's free area (the screen less its
// panels), frame and all: a window that opens asks for no more than that area
// holds less its frame, and its top edge (title bar, menu bar) lies inside the
// area. A minimum larger than the area gives way to it; the window's content
// then scrolls (the main window, the sheets). A window the user left partly
// off a side or the bottom stays there.
//
// On X11 a window's frame is known only once the window manager has put it
// around the mapped window, after the window asked for its size and place:
// until then the frame last seen around another window stands in for it, and
// the window is fitted again when its own frame is known.
namespace ScreenFit {

// The client area of a window whose client area is `client` and whose frame
// adds `frame` around it: its size bounded by the area less the frame, its top
// moved into the area, and each other edge that lies inside the area keeps
// the frame inside too; a window that misses the area altogether is centred in it.
QRect withinReach(const QRect& client, const QMargins& frame, const QRect& area);

// `part` moved as little as it takes to lie wholly inside `area`; when it is
// the larger, its top-left corner lies on that of `area`. For a window that
// keeps its own place on the screen (the floating timer's card).
QRect whollyInside(const QRect& part, const QRect& area);

// Fits every top-level window or dialog when it is shown, and again when its
// frame becomes known. Installed once per process.
void install();

} // namespace ScreenFit
