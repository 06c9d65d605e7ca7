#include "platform/desktops/AllDesktops.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};

std::optional<xcb_atom_t> atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    if (!reply)
        return std::nullopt;
    return reply->atom;
}

} // namespace

namespace AllDesktops {

bool prepare(QWindow& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    const std::optional<xcb_atom_t> desktop = atom(connection, "_NET_WM_DESKTOP");
    const std::optional<xcb_atom_t> state = atom(connection, "_NET_WM_STATE");
    const std::optional<xcb_atom_t> sticky = atom(connection, "_NET_WM_STATE_STICKY");
    if (!desktop || !state || !sticky)
        return false;
    // 0xFFFFFFFF: every desktop.
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, *desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, *state, XCB_ATOM_ATOM, 32, 1, &*sticky);
    xcb_flush(connection);
    return true;
}

} // namespace AllDesktops
