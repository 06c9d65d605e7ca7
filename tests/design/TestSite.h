#pragma once

#include "support/EndlessAnswer.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

// A small web site on a loopback port: each path answers with its page, a
// redirect, or nothing at all (the connection stays open unanswered). It
// records the paths asked for and the user agent of each request.
class TestSite : public QObject
{
public:
    struct Page
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool answers = true;
        // The length the head announces; the body's own when negative (a
        // longer one makes a cut body).
        qint64 declaredLength = -1;
        // A chunked body without end in place of `body` (EndlessAnswer).
        bool endless = false;
    };

    QHash<QByteArray, Page> pages;
    QList<QByteArray> paths;
    QList<QByteArray> userAgents;
    // Body bytes written by endless pages.
    std::shared_ptr<qint64> endlessBytes = std::make_shared<qint64>(0);

    TestSite()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()) + path;
    }

    static Page page(int status, const QByteArray& body)
    {
        Page page;
        page.status = status;
        page.body = body;
        return page;
    }

    static Page redirect(const QByteArray& location, int status = 302)
    {
        Page page;
        page.status = status;
        page.contentType = "text/plain";
        page.headers = {{"Location", location}};
        return page;
    }

    // The request is taken and never answered.
    static Page silent()
    {
        Page page;
        page.answers = false;
        return page;
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        buffer.remove(0, headEnd + 4);
        const QByteArray path = lines.first().split(' ').value(1);
        paths.append(path);
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents.append(line.mid(11).trimmed());
        }
        const Page page = pages.value(path, TestSite::page(404, "<html><body>Not here</body></html>"));
        if (!page.answers)
            return;
        if (page.endless) {
            EndlessAnswer::start(socket, page.contentType, endlessBytes);
            return;
        }
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(page.status) + " X\r\nContent-Type: " + page.contentType +
            "\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(page.declaredLength < 0 ? page.body.size() : page.declaredLength) + "\r\n";
        for (const auto& [name, value] : page.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n" + page.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
