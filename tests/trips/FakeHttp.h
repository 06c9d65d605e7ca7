/*
 * Serves scripted HTTP replies from inside the test process, gathering bytes per socket until a
 * request head is complete and then asking the test's callback what to send. The callback should
 * be set before the first request, and the recorded paths and user agent can be read afterwards.
 * All of it runs on socket signals, so requests are served only while the event loop turns.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP/1.1 server on a loopback port for the outside services the
// trips screens talk to (the routing service, the tile server). Each request
// is answered by `answer`, or left waiting while it gives status 0.
class FakeHttp : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };
    std::function<Answer(const QByteArray& path)> answer;
    // In order of arrival, including requests that are left waiting.
    QList<QByteArray> paths;
    QByteArray userAgent;

    FakeHttp()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        // Port 0 lets the system pick a free port, which url() then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A request head may arrive in several pieces; the blank line marks its end.
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
        buffer.clear();
        const QByteArray path = lines.first().split(' ').value(1);
        paths.append(path);
        for (const QByteArray& line : lines) {
            // 11 is the length of "user-agent:"; trimming also removes the carriage return left by
            // the split.
            if (line.toLower().startsWith("user-agent:"))
                userAgent = line.mid(11).trimmed();
        }
        // With no callback set, each request gets a 404.
        const Answer reply = answer ? answer(path) : Answer{404, "text/plain", "no"};
        if (reply.status == 0)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                      " X\r\nContent-Type: " + reply.contentType +
                      "\r\nCache-Control: max-age=3600\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
