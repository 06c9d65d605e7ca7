#pragma once

class QRegion;
class QWindow;

// Where a window takes the mouse: on X11 its input shape (the X shape
// extension), so that clicks outside `region` (in the window's own
// coordinates) go to whatever lies under it. What the window paints, its
// see-through parts too, stays as it is. Set after the window is created; a
// window made anew has none. Elsewhere (Wayland) nothing is done and false is
// returned.
namespace InputShape {

bool set(QWindow& window, const QRegion& region);

} // namespace InputShape
