#include "ReopeningStranger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A connection being opened without blocking: it is writable once it is
// open, or failed. -1 when no socket could be made.
int openFrom(const sockaddr_in& local, const sockaddr_in& server)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The port is picked at the connect, for this server only: thousands
    // of connections a second from one address would run out of them otherwise.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ReopeningStranger::ReopeningStranger(Plan plan) : m_plan(std::move(plan))
{
    m_thread = std::thread([this] { run(); });
}

ReopeningStranger::~ReopeningStranger()
{
    m_stop = true;
    m_thread.join();
}

void ReopeningStranger::run()
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, m_plan.from.toLatin1().constData(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(m_plan.port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // POLLOUT: being opened; POLLIN: open, its request sent.
    std::vector<pollfd> connections(size_t(m_plan.connections), pollfd{-1, POLLOUT, 0});
    const auto reopen = [&](pollfd& connection) {
        if (connection.fd >= 0)
            ::close(connection.fd);
        connection = {openFrom(local, server), POLLOUT, 0};
        ++m_opens;
    };
    for (pollfd& connection : connections)
        reopen(connection);

    const auto deadline = std::chrono::steady_clock::now() + m_plan.maxTime;
    char scratch[16384];
    while (!m_stop && m_opens < m_plan.maxOpens && std::chrono::steady_clock::now() < deadline) {
        if (::poll(connections.data(), connections.size(), 50) < 0 && errno != EINTR)
            break;
        for (pollfd& connection : connections) {
            if (connection.fd < 0) {
                reopen(connection); // no socket could be made: another try
                continue;
            }
            if (connection.revents == 0)
                continue;
            if (connection.events == POLLOUT) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                const bool sent =
                    m_plan.request.isEmpty() ||
                    ::send(connection.fd, m_plan.request.constData(), size_t(m_plan.request.size()),
                           MSG_NOSIGNAL) == m_plan.request.size();
                if (error != 0 || !sent)
                    reopen(connection);
                else
                    connection.events = POLLIN;
                continue;
            }
            // Answers are read and dropped; the end of the connection opens another.
            ssize_t got = 0;
            while ((got = ::recv(connection.fd, scratch, sizeof scratch, MSG_DONTWAIT)) > 0) {
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                reopen(connection);
        }
    }
    for (const pollfd& connection : connections) {
        if (connection.fd >= 0)
            ::close(connection.fd);
    }
}
