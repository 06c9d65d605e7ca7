#pragma once

class QWindow;

// Puts a window on every virtual desktop (workspace), as a panel that stays
// with the user. On X11 the window manager is told through the window's
// _NET_WM_DESKTOP (all desktops) and _NET_WM_STATE (sticky) hints, set while
// the window is not shown, so that they hold from its first showing; Qt
// keeps the state hints it finds when it adds its own. Elsewhere (Wayland,
// where the compositor decides) nothing is done and false is returned.
namespace AllDesktops {

bool prepare(QWindow& window);

} // namespace AllDesktops
