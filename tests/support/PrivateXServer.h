#pragma once

#include <string>
#include <sys/types.h>

// An Xvfb of one test program alone, for what only a real X server shows (key
// grabs, input shapes, the accessibility bridge of Qt's xcb platform). It
// picks a free display and tells it through a pipe; it ends with the object.
class PrivateXServer
{
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer();

    // Starts the server with one screen of `width` by `height`; false when it did not start.
    bool start(int width = 800, int height = 600);
    // ":<number>", once started.
    const std::string& display() const { return m_display; }

    // Starts a server and points the Qt application made next at it, with the
    // xcb platform (DISPLAY, QT_QPA_PLATFORM); false, with a message on
    // standard error, when it did not start.
    bool startForQt(const char* testName, int width = 800, int height = 600);

private:
    pid_t m_pid = -1;
    std::string m_display;
};
