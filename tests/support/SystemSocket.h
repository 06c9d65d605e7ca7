#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// A blocking socket of the system (not Qt's) connected to a port on
// 127.0.0.1, each send and receive waiting at most `patience` seconds. Tests
// that must tell a connection's orderly end from a reset use it (Qt's socket
// drops what it had not handed on when a reset arrives), and those that play
// another client from a loopback address of its own.
class SystemSocket
{
public:
    // A `receiveWindow` above 0 sets the socket's receive buffer before it
    // connects; a `from` address binds the socket to it.
    explicit SystemSocket(quint16 port, int receiveWindow = 0, const QString& from = {}, int patience = 10);
    ~SystemSocket();
    SystemSocket(const SystemSocket&) = delete;
    SystemSocket& operator=(const SystemSocket&) = delete;

    bool isConnected() const { return m_connected; }
    // Sends all of `data`; false when the connection failed (see `errors`).
    bool sendAll(QByteArray data);
    // Receives into `received` until it holds `text`, or to the connection's
    // end when `text` is empty; false at the end or on a failure.
    bool receiveUntil(QByteArrayView text = {});
    // Why the first failed call failed; empty when none did.
    QString firstError() const;

    QByteArray received;
    QList<int> errors; // the errno of each call that failed

private:
    int m_fd = -1;
    bool m_connected = false;
};
