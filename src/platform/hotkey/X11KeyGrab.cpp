#include "platform/hotkey/X11KeyGrab.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace {

// The lock modifiers that may be on while the combination is pressed: the
// server matches grabs on the exact modifier state, so each is grabbed too.
// Num Lock is the second modifier in every common keymap.
constexpr std::array<uint16_t, 4> lockStates{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                             XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The modifiers that tell one combination from another.
constexpr uint16_t significantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};

} // namespace

X11KeyGrab::X11KeyGrab(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection), m_root(root)
{}

X11KeyGrab::~X11KeyGrab()
{
    release();
}

bool X11KeyGrab::grab(xcb_keysym_t keysym, uint16_t modifiers)
{
    release();
    const std::optional<xcb_keycode_t> keycode = keycodeOf(m_connection, keysym);
    if (!keycode)
        return false;
    m_keycode = *keycode;
    m_modifiers = modifiers;
    m_down = false;
    m_releasedAt.reset();

    std::array<xcb_void_cookie_t, lockStates.size()> cookies;
    for (size_t i = 0; i < lockStates.size(); ++i)
        cookies[i] = xcb_grab_key_checked(m_connection, 1, m_root, modifiers | lockStates[i], m_keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        // Another client holding the combination answers with an access error.
        const std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(
            xcb_request_check(m_connection, cookie));
        refused = refused || error != nullptr;
    }
    m_grabbed = true;
    if (refused) {
        release();
        return false;
    }
    return true;
}

void X11KeyGrab::release()
{
    if (!m_grabbed)
        return;
    for (const uint16_t lockState : lockStates)
        xcb_ungrab_key(m_connection, m_keycode, m_root, m_modifiers | lockState);
    xcb_flush(m_connection);
    m_grabbed = false;
}

X11KeyGrab::Event X11KeyGrab::match(const xcb_generic_event_t* event)
{
    if (!m_grabbed)
        return Event::other;
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return Event::other;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->detail != m_keycode || key->root != m_root)
        return Event::other;
    if (type == XCB_KEY_RELEASE) {
        // The state holds the modifiers as they were before the release, so it
        // does not tell this release from one of a plain press: only the press
        // seen before does. The modifiers may have been let go first.
        if (!m_down)
            return Event::other;
        m_down = false;
        m_releasedAt = key->time;
        return Event::held;
    }
    if ((key->state & significantModifiers) != m_modifiers)
        return Event::other;
    const bool repeat = m_down || m_releasedAt == key->time;
    m_down = true;
    return repeat ? Event::held : Event::press;
}

std::optional<xcb_keycode_t> X11KeyGrab::keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> mapping(
        xcb_get_keyboard_mapping_reply(connection,
                                       xcb_get_keyboard_mapping(connection, first, uint8_t(count)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int index = 0; index < total; ++index) {
        if (keysyms[index] == keysym)
            return xcb_keycode_t(first + index / perKey);
    }
    return std::nullopt;
}
