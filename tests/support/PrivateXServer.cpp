/*
 * Runs Xvfb, and openbox when asked, as child processes that last as long as the object. start()
 * forks the server and reads its display number from a pipe, and the other methods build their
 * DISPLAY value or connection from that number, so it has to succeed first. startWindowManager()
 * forks openbox, then watches the root window over an xcb connection of its own until the expected
 * properties appear. The two process ids are shared state: a positive one is a child that the
 * destructor still has to end and reap.
 */
#include "support/PrivateXServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internedAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create a name it doesn't know yet, so the atom is valid even before
    // openbox has used that name.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::char_traits<char>::length(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // A length of 0 fetches no data: the reply's type alone tells, being None when the window
    // lacks the property.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr);
    const bool present = reply && reply->type != xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return present;
}

} // namespace

PrivateXServer::~PrivateXServer()
{
    // The window manager goes first, while its server still runs. An id of -1 must be skipped,
    // since kill() with -1 signals every process the user may signal.
    for (const pid_t pid : {m_windowManager, m_pid}) {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

bool PrivateXServer::start(int width, int height)
{
    // Plain pipe() sets no close-on-exec flag, so the write end survives execlp and Xvfb can use
    // the descriptor number it is given.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(pipeEnds[0]);
        const std::string fd = std::to_string(pipeEnds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string number;
    char c = 0;
    // Ends at the newline, or at end of file when the child exits without writing, as after a
    // failed exec; the number is then empty. "99" becomes ":99".
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeEnds[0]);
    if (m_pid < 0 || number.empty())
        return false;
    m_display = ":" + number;
    return true;
}

bool PrivateXServer::startForQt(const char* testName, int width, int height)
{
    if (!start(width, height)) {
        std::fprintf(stderr, "%s: Xvfb did not start\n", testName);
        return false;
    }
    ::setenv("DISPLAY", m_display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("XDG_SESSION_TYPE");
    ::unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool PrivateXServer::startWindowManager(std::chrono::milliseconds timeout)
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

bool PrivateXServer::waitForWindowManager(std::chrono::milliseconds timeout)
{
    xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Asked for before the first look at the properties, because the server reports only changes
    // made after the mask is set.
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t hints = internedAtom(connection, "_NET_SUPPORTED");
    const xcb_atom_t workArea = internedAtom(connection, "_NET_WORKAREA");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool managed = false;
    while (!(managed = hasProperty(connection, root, hints) && hasProperty(connection, root, workArea))) {
        // The cast drops fractions, so 0.4 ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (::waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
            // The child is reaped here, so its id is forgotten: the destructor must not signal a
            // number the system may have given to another process.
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
