/*
 * Opens an IPv4 loopback socket and holds it for the object's life. The descriptor and port are
 * stored after bind, listen and getsockname have all succeeded, so a failure leaves the object
 * closed with an error text.
 */
#include "app/LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

static_assert(LoopbackListener::backlog <= SOMAXCONN);

LoopbackListener::LoopbackListener(quint16 port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname writes the real port back into the address, so a request for port 0 ends with
    // the one the kernel picked.
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, backlog) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is turned into text before close(), which may overwrite it.
        m_error = u"cannot listen on port %1 of 127.0.0.1: %2"_s.arg(port).arg(
            QString::fromLocal8Bit(std::strerror(errno)));
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
    m_port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// Clearing the flags removes close-on-exec from the child's own descriptor; the parent's stays
// set.
void LoopbackListener::handOnInChild(int descriptor)
{
    ::fcntl(descriptor, F_SETFD, 0);
}
