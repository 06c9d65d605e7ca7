#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps windows within reach on their screen's free area (the screen less its
// panels): a window that opens asks for no more than that area holds, less
// its own frame, and its top edge (title bar, menu bar) lies inside the area.
// A minimum larger than the area gives way to it; the window's content then
// scrolls (the main window, the sheets). A window the user left partly off
// a side or the bottom stays there.
namespace ScreenFit {

// The client area of a window whose frame is `frame` (the client area with
// `margins` around it): its size bounded by the area, its top moved into it;
// a frame that misses the area altogether is centred in it.
QRect withinReach(const QRect& frame, const QMargins& margins, const QRect& area);

// Fits one window into the available area of its screen now, as install()
// does for every window that opens.
void fit(QWidget* window);

// Fits every top-level window or dialog when it is shown. Installed once per process.
void install();

} // namespace ScreenFit
