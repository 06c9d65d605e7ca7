/*
 * Finds another program's windows by title and asks them to close, using plain XCB requests. A
 * caller takes an id from titled and passes it to close, which looks up the two atoms it needs
 * through atom. The lookups block until the X server answers, and their replies are freed here. A
 * null reply is taken as nothing found: no atom, an empty list, a width of 0 or a window that
 * isn't viewable.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdlib>
#include <xcb/xcb.h>

// The top-level windows of a program launched on an X server without a
// window manager (none reparents them), as the X server has them.
namespace LaunchWindows {

struct Window
{
    xcb_window_t id = 0;
    int width = 0;
    bool viewable = false;
};

inline xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The windows under the root titled `title`.
inline QList<Window> titled(xcb_connection_t* connection, const QByteArray& title)
{
    QList<Window> found;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        // The length of 64 counts units of four bytes, so at most 256 bytes of a title are read
        // and a longer one doesn't match.
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr);
        // The property value has no terminating null, hence the explicit length. The bytes are
        // copied, so they outlast the free below.
        const QByteArray shownTitle = name
                                          ? QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                                                       xcb_get_property_value_length(name))
                                          : QByteArray();
        std::free(name);
        if (shownTitle != title)
            continue;
        // A window may vanish after the tree was read, which leaves these two replies null.
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
        found.append({children[i], geometry ? geometry->width : 0,
                      attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE});
        std::free(attributes);
        std::free(geometry);
    }
    std::free(tree);
    return found;
}

// Closes `window` as a window manager's close button does.
inline void close(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // XCB buffers requests, so without the flush the message could stay in this process.
    xcb_flush(connection);
}

} // namespace LaunchWindows
