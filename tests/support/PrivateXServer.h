#pragma once

#include <QSize>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

// An X server of one test program alone: Xvfb on a display it picks itself
// and tells through a pipe, with one screen of the size asked for, and, when
// asked, the openbox window manager on it, so that windows get the frames a
// desktop puts around them. Both end with this object.
class PrivateXServer
{
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    ~PrivateXServer()
    {
        for (const pid_t pid : {m_windowManager, m_server}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    bool start(QSize screen = {800, 600})
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        const std::string size =
            std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
        m_server = ::fork();
        if (m_server == 0) {
            ::close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     size.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipeEnds[0]);
        if (m_server < 0 || number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }

    // Starts openbox on the server and returns once it manages the screen (its
    // hints and the work area are on the root window); false when it does not
    // within `timeout`.
    bool startWindowManager(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        m_windowManager = ::fork();
        if (m_windowManager == 0) {
            ::setenv("DISPLAY", m_display.c_str(), 1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return m_windowManager > 0 && waitForWindowManager(timeout);
    }

    const std::string& display() const { return m_display; }

private:
    bool waitForWindowManager(std::chrono::milliseconds timeout)
    {
        xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
        const xcb_atom_t hints = atom(connection, "_NET_SUPPORTED");
        const xcb_atom_t workArea = atom(connection, "_NET_WORKAREA");
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        bool managed = false;
        while (!(managed = hasProperty(connection, root, hints) && hasProperty(connection, root, workArea))) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            if (::waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
                m_windowManager = -1;
                break;
            }
            // A property of the root window changes as the window manager sets up.
            pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&ready, 1, int(left.count()));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
                std::free(event);
        }
        xcb_disconnect(connection);
        return managed;
    }

    static xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::char_traits<char>::length(name)), name),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    static bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr);
        const bool present = reply && reply->type != xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return present;
    }

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
};
