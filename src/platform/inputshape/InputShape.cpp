/*
 * Turns a region into device-pixel rectangles and sends them as the window's input shape, giving
 * up with false before anything is sent if a precondition fails.
 */
#include "platform/inputshape/InputShape.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>

#include <cmath>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace InputShape {

bool set(QWindow& window, const QRegion& region)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Checking handle() first matters because winId() below would otherwise create the native
    // window.
    if (!x11 || !x11->connection() || !window.handle())
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return false;
    // The X server counts in device pixels.
    const qreal scale = window.devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& part : region) {
        const int left = int(std::floor(part.left() * scale));
        const int top = int(std::floor(part.top() * scale));
        // QRect::right() is the last column inside, hence the + 1. Rounding outwards keeps partly
        // covered pixels: x 1 to 3 at scale 1.5 gives 1 to 6, width 5.
        const int right = int(std::ceil((part.right() + 1) * scale));
        const int bottom = int(std::ceil((part.bottom() + 1) * scale));
        rectangles.push_back({int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    }
    // SET replaces the earlier shape, so an empty region leaves the window taking no clicks.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window.winId()), 0, 0, uint32_t(rectangles.size()), rectangles.data());
    xcb_flush(connection);
    return true;
}

} // namespace InputShape
