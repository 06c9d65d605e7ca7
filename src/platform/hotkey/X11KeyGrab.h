#pragma once

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

// A passive grab of one key with its modifiers on the X server's root window:
// the server hands every press of the combination to this client, whichever
// window has the focus. Caps Lock and Num Lock do not stop it. The grab ends
// with the object.
class X11KeyGrab
{
public:
    enum class Event { other, press, release };

    X11KeyGrab(xcb_connection_t* connection, xcb_window_t root);
    ~X11KeyGrab();

    X11KeyGrab(const X11KeyGrab&) = delete;
    X11KeyGrab& operator=(const X11KeyGrab&) = delete;

    // False when the key is not on the keyboard or another client holds the
    // combination; nothing is grabbed then.
    bool grab(xcb_keysym_t keysym, uint16_t modifiers);
    void release();

    // Whether `event` is a press or a release of the grabbed combination.
    Event match(const xcb_generic_event_t* event) const;

    // The first key code that yields `keysym`, if any.
    static std::optional<xcb_keycode_t> keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym);

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_keycode_t m_keycode = 0;
    uint16_t m_modifiers = 0;
    bool m_grabbed = false;
};
