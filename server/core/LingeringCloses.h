#pragma once

#include <QObject>

#include <chrono>

class QTcpSocket;

// How long, and for how much, connections linger.
struct LingeringLimits
{
    // A connection the peer has not closed by then, from the socket's close on, is reset.
    std::chrono::milliseconds time = std::chrono::seconds(3);
    // So is one whose peer sends more than this meanwhile.
    qint64 bytes = 8 * 1024 * 1024;
    // Connections that linger at once; the sockets closed beyond them close as they would.
    int connections = 256;
};

// Ends connections so that the last bytes written to them reach a peer that
// is still sending.
//
// A socket closed while its peer's bytes wait unread, or before the peer
// stops sending, resets its connection (TCP RST) instead of ending it; a peer
// that learns of the reset while it writes drops what it has not read yet,
// such as a websocket's Close frame with its code. So the connection of a
// socket followed here stays open behind the socket when it closes: once the
// socket has written all it held, the sending side is shut, so that the peer
// reads everything and then the end, and what still arrives is read and
// thrown away until the peer closes too, or the limits run out. A socket that
// is aborted ends at once, as before.
class LingeringCloses : public QObject
{
    Q_OBJECT

public:
    explicit LingeringCloses(LingeringLimits limits = {}, QObject* parent = nullptr);

    // Lets the socket's connection linger when the socket closes (it enters
    // the closing state, which an abort skips).
    void lingerOnClose(QTcpSocket* socket);

private:
    class Connection;

    // The socket is closing: its connection outlives it.
    void closing(QTcpSocket* socket);

    LingeringLimits m_limits;
    int m_count = 0; // connections that linger now
};
