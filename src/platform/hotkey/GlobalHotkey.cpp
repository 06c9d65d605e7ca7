#include "platform/hotkey/GlobalHotkey.h"

#include "platform/hotkey/X11KeyGrab.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

using namespace Qt::StringLiterals;

namespace {

constexpr xcb_keysym_t spaceKeysym = 0x0020;
constexpr uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

bool isWaylandSession()
{
    return QGuiApplication::platformName().startsWith(u"wayland"_s) ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland"_s ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey()
{
    unregisterHotkey();
}

void GlobalHotkey::registerHotkey()
{
    unregisterHotkey();
    if (isWaylandSession())
        return setStatus(Status::waylandSession);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return setStatus(Status::noX11Display);

    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto grab = std::make_unique<X11KeyGrab>(connection, root);
    if (!grab->grab(spaceKeysym, controlAlt))
        return setStatus(Status::refused);
    m_grab = std::move(grab);
    qGuiApp->installNativeEventFilter(this);
    setStatus(Status::registered);
}

void GlobalHotkey::unregisterHotkey()
{
    if (!m_grab)
        return;
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    m_grab.reset();
    setStatus(Status::notRegistered);
}

void GlobalHotkey::pressed()
{
    QMetaObject::invokeMethod(
        this, [this] { onFire(); }, Qt::QueuedConnection);
}

bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_grab || eventType != "xcb_generic_event_t")
        return false;
    switch (m_grab->match(static_cast<const xcb_generic_event_t*>(message))) {
    case X11KeyGrab::Event::press:
        pressed();
        return true;
    case X11KeyGrab::Event::held:
        return true;
    case X11KeyGrab::Event::other:
        return false;
    }
    return false;
}

void GlobalHotkey::setStatus(Status status)
{
    m_status = status;
    emit statusChanged();
}

#include "moc_GlobalHotkey.cpp"
