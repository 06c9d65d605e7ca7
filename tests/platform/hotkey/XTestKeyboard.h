#pragma once

#include "platform/hotkey/X11KeyGrab.h"

#include <QList>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace XTestKeys {

enum Keysym : xcb_keysym_t {
    space = 0x0020,
    controlLeft = 0xffe3,
    altLeft = 0xffe9,
    shiftLeft = 0xffe1,
    capsLock = 0xffe5,
    numLock = 0xff7f,
};

// Another client of the same X server: it types keys through XTEST, as the
// keyboard would, and may hold the hot key's combination itself.
class Keyboard
{
public:
    explicit Keyboard(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Keyboard() { xcb_disconnect(m_connection); }

    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Each press of Space comes a few milliseconds after what went before, so
    // that it never shares the time of the release before it, as only the
    // repeats of a held key do.
    void type(const QList<std::pair<Keysym, bool>>& strokes)
    {
        for (const auto& [keysym, down] : strokes)
            xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym),
                                down && keysym == space ? spacePressDelayMs : XCB_CURRENT_TIME, XCB_NONE, 0,
                                0, 0);
        xcb_flush(m_connection);
    }

    void tap(Keysym keysym) { type({{keysym, true}, {keysym, false}}); }

    // Ctrl+Alt+Space with `extra` held too.
    void pressCombination(std::optional<Keysym> extra = std::nullopt)
    {
        QList<std::pair<Keysym, bool>> strokes{{controlLeft, true}, {altLeft, true}};
        if (extra)
            strokes.append({*extra, true});
        strokes += {{space, true}, {space, false}, {altLeft, false}, {controlLeft, false}};
        if (extra)
            strokes.append({*extra, false});
        type(strokes);
    }

    // Takes Ctrl+Alt+Space; false when another client holds it.
    bool grabCombination()
    {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                 keycode(space), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    // Returns once the server has let go of it, so a grab another client asks for next comes after.
    void releaseCombination()
    {
        const xcb_void_cookie_t cookie = xcb_ungrab_key_checked(m_connection, keycode(space), m_root,
                                                                XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        std::free(xcb_request_check(m_connection, cookie));
    }

private:
    static constexpr xcb_timestamp_t spacePressDelayMs = 3;

    xcb_keycode_t keycode(Keysym keysym) { return X11KeyGrab::keycodeOf(m_connection, keysym).value_or(0); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

} // namespace XTestKeys
