#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

// An Xvfb of one test program alone, for what only a real X server shows (key
// grabs, input shapes, the accessibility bridge of Qt's xcb platform, the
// frames a window manager puts around windows). It picks a free display and
// tells it through a pipe; it ends with the object, and so does the openbox
// window manager when one was started on it.
class PrivateXServer
{
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer();

    // Starts the server with one screen of `width` by `height`; false when it did not start.
    bool start(int width = 800, int height = 600);
    // Starts openbox on the server and returns once it manages the screen (its
    // hints and the work area are on the root window); false when it does not
    // within `timeout`.
    bool startWindowManager(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // ":<number>", once started.
    const std::string& display() const { return m_display; }

    // Starts a server and points the Qt application made next at it, with the
    // xcb platform (DISPLAY, QT_QPA_PLATFORM); false, with a message on
    // standard error, when it did not start.
    bool startForQt(const char* testName, int width = 800, int height = 600);

private:
    bool waitForWindowManager(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
};
