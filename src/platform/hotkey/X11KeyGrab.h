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
    enum class Event {
        // Not the combination's: it goes on to the application.
        other,
        // A new press of the combination.
        press,
        // The combination held down (a repeat) or its key let go: the grab's, with nothing to do.
        held,
    };

    X11KeyGrab(xcb_connection_t* connection, xcb_window_t root);
    ~X11KeyGrab();

    X11KeyGrab(const X11KeyGrab&) = delete;
    X11KeyGrab& operator=(const X11KeyGrab&) = delete;

    // False when the key is not on the keyboard or another client holds the
    // combination; nothing is grabbed then.
    bool grab(xcb_keysym_t keysym, uint16_t modifiers);
    void release();

    // What `event` is to the grab. Only the combination's presses and the
    // release that ends such a press are the grab's: every other event of the
    // key, a release after a plain press among them, is the application's.
    Event match(const xcb_generic_event_t* event);

    // The first key code that yields `keysym`, if any.
    static std::optional<xcb_keycode_t> keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym);

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_keycode_t m_keycode = 0;
    uint16_t m_modifiers = 0;
    bool m_grabbed = false;
    // A press of the combination was seen and its key has not been let go.
    bool m_down = false;
    // When the key of the combination was last let go, if it was: a held key
    // repeats as a release and a press of that same time.
    std::optional<xcb_timestamp_t> m_releasedAt;
};
