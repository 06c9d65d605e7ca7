#include "HandedListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace HandedListener {

namespace {

bool socketOption(int descriptor, int option, int expected)
{
    int value = 0;
    socklen_t length = sizeof value;
    return ::getsockopt(descriptor, SOL_SOCKET, option, &value, &length) == 0 && value == expected;
}

} // namespace

std::optional<quint16> loopbackPort(int descriptor)
{
    if (descriptor < 0 || !socketOption(descriptor, SO_TYPE, SOCK_STREAM) ||
        !socketOption(descriptor, SO_ACCEPTCONN, 1))
        return std::nullopt;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        length != sizeof address || address.sin_family != AF_INET ||
        address.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        return std::nullopt;
    const int flags = ::fcntl(descriptor, F_GETFD);
    if (flags < 0 || ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC) != 0)
        return std::nullopt;
    return ntohs(address.sin_port);
}

} // namespace HandedListener
