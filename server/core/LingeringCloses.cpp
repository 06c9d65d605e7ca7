#include "LingeringCloses.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// A connection whose socket is closing or closed: a descriptor of its own
// keeps the connection open after the socket has closed the socket's.
class LingeringCloses::Connection : public QObject
{
public:
    Connection(int descriptor, LingeringCloses* owner)
        : QObject(owner), m_owner(owner), m_descriptor(descriptor)
    {
        ++m_owner->m_count;
        QTimer::singleShot(m_owner->m_limits.time, this, &Connection::end);
    }

    ~Connection() override { release(); }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The socket has written what it held and closed its descriptor, or is gone.
    void socketClosed()
    {
        if (m_descriptor < 0 || m_notifier) {
            return;
        }
        // The end follows the last bytes written.
        ::shutdown(m_descriptor, SHUT_WR);
        m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Connection::discardArrived);
        discardArrived();
    }

private:
    void discardArrived()
    {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::recv(m_descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                m_discarded += got;
                if (m_discarded > m_owner->m_limits.bytes) {
                    end();
                    return;
                }
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                end(); // the peer has closed too, or the connection failed
                return;
            }
        }
    }

    void end()
    {
        if (m_descriptor < 0) {
            return;
        }
        release();
        --m_owner->m_count;
        deleteLater();
    }

    void release()
    {
        if (m_notifier) {
            m_notifier->setEnabled(false); // before its descriptor closes; it may be the one calling
        }
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }

    LingeringCloses* m_owner;
    int m_descriptor;
    QSocketNotifier* m_notifier = nullptr;
    qint64 m_discarded = 0;
};

LingeringCloses::LingeringCloses(LingeringLimits limits, QObject* parent) : QObject(parent), m_limits(limits)
{}

void LingeringCloses::lingerOnClose(QTcpSocket* socket)
{
    connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ClosingState) {
            closing(socket);
        }
    });
}

void LingeringCloses::closing(QTcpSocket* socket)
{
    if (m_count >= m_limits.connections) {
        return;
    }
    // The socket's descriptor is still open: it closes once its last bytes are written.
    const qintptr own = socket->socketDescriptor();
    const int descriptor = own < 0 ? -1 : ::fcntl(int(own), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        return;
    }
    auto* connection = new Connection(descriptor, this);
    connect(socket, &QAbstractSocket::disconnected, connection, &Connection::socketClosed);
    connect(socket, &QObject::destroyed, connection, &Connection::socketClosed);
}

#include "moc_LingeringCloses.cpp"
