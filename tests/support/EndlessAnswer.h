#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include <memory>

// An answer whose chunked body goes on and on: pieces of blanks written as
// fast as the connection takes them, up to `cap` bytes, so that a test can
// tell how much of it a client took in before it refused the answer. The
// count of body bytes written lives as long as the caller keeps it.
namespace EndlessAnswer {

inline constexpr qint64 pieceBytes = 64 * 1024;

inline void start(QTcpSocket* socket, const QByteArray& contentType, std::shared_ptr<qint64> sent,
                  qint64 cap = qint64(256) * 1024 * 1024)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                  "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    const QByteArray piece =
        QByteArray::number(pieceBytes, 16) + "\r\n" + QByteArray(pieceBytes, ' ') + "\r\n";
    const auto more = [socket, sent, cap, piece] {
        while (socket->state() == QAbstractSocket::ConnectedState && *sent < cap &&
               socket->bytesToWrite() < 4 * piece.size()) {
            socket->write(piece);
            *sent += pieceBytes;
            if (*sent >= cap) {
                socket->write("0\r\n\r\n");
                socket->disconnectFromHost();
            }
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

} // namespace EndlessAnswer
