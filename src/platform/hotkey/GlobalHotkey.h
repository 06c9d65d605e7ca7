#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>
#include <memory>

class X11KeyGrab;

// The system-wide Ctrl+Alt+Space: while registered, every press of the
// combination runs `onFire` on the main thread, whichever application is in
// front. The key is taken with a grab on the X server; a Wayland session
// offers no such thing, and another client may already hold the combination:
// then the application runs without it and status() says why.
class GlobalHotkey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    enum class Status {
        notRegistered,
        registered,
        // A Wayland session: keys of other applications never reach this one.
        waylandSession,
        // The application does not run on an X server (offscreen, for one).
        noX11Display,
        // Another application holds the combination.
        refused,
    };
    Q_ENUM(Status)

    explicit GlobalHotkey(QObject* parent = nullptr);
    ~GlobalHotkey() override;

    // Takes the combination, first giving up an earlier registration.
    void registerHotkey();
    void unregisterHotkey();

    Status status() const { return m_status; }
    bool isAvailable() const { return m_status == Status::registered; }

    // The action of a press; does nothing until the main window sets it.
    std::function<void()> onFire = [] {};

    // What a press of the combination does: runs `onFire`, as it is then,
    // on a later turn of the event loop.
    void pressed();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void statusChanged();

private:
    void setStatus(Status status);

    std::unique_ptr<X11KeyGrab> m_grab;
    Status m_status = Status::notRegistered;
};
