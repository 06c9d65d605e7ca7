/*
 * Opens an IPv4 TCP connection to the loopback address in the constructor, then moves bytes over
 * it with plain send and recv loops. A failed socket, bind, connect, send or recv appends its
 * errno to `errors`, whose first entry firstError() puts into words. What arrives gathers in
 * `received` across calls, so a later receiveUntil() also finds text that an earlier one read.
 */
#include "SystemSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SystemSocket::SystemSocket(quint16 port, int receiveWindow, const QString& from, int patience)
    : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    if (m_fd < 0) {
        errors.append(errno);
        return;
    }
    // Set before connecting because TCP settles its window scale in the handshake.
    if (receiveWindow > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveWindow, sizeof receiveWindow);
    const timeval wait{patience, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (!from.isEmpty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.toLatin1().constData(), &local.sin_addr);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            errors.append(errno);
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!m_connected)
        errors.append(errno);
}

SystemSocket::~SystemSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SystemSocket::sendAll(QByteArray data)
{
    while (!data.isEmpty()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and end the process; this way it is an EPIPE in `errors`.
        const ssize_t sent = ::send(m_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
        if (sent < 0) {
            errors.append(errno);
            return false;
        }
        data.remove(0, sent);
    }
    return true;
}

bool SystemSocket::receiveUntil(QByteArrayView text)
{
    char buffer[65536];
    while (text.isEmpty() || !received.contains(text)) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        // An orderly end is 0 and leaves `errors` as it was; a reset is negative and adds
        // ECONNRESET.
        if (got <= 0) {
            if (got < 0)
                errors.append(errno);
            return false;
        }
        received.append(buffer, got);
    }
    return true;
}

QString SystemSocket::firstError() const
{
    return errors.isEmpty() ? QString() : QString::fromLocal8Bit(std::strerror(errors.first()));
}
