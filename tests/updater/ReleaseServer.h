#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <optional>
#include <sodium.h>

// A small HTTP server on the loopback address that publishes a manifest and
// release tarballs the way the product's site does. An answer can be cut
// short: its full length is announced and the connection closed early. With
// a signing key, every manifest (a ".json" answer of status 200) is
// published with its signature at its address plus ".sig".
class ReleaseServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        Answer() = default;
        Answer(int status, QByteArray body = {}, std::optional<qsizetype> cutAfter = {}, bool hold = false)
            : status(status), body(std::move(body)), cutAfter(cutAfter), hold(hold)
        {}

        int status = 200;
        QByteArray body;
        // Bytes sent before the connection is closed, when it is cut short.
        std::optional<qsizetype> cutAfter;
        // Whether the connection stays open after a cut, as for a download in progress.
        bool hold = false;
    };

    ReleaseServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ReleaseServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    void publish(const QString& path, Answer answer)
    {
        if (!signingKey.isEmpty() && path.endsWith(QStringLiteral(".json")) && answer.status == 200)
            m_answers.insert(path + QStringLiteral(".sig"), Answer{200, sign(answer.body, signingKey)});
        m_answers.insert(path, std::move(answer));
    }

    // The Base64 text of the Ed25519 signature of `body` by `secretKey`.
    static QByteArray sign(const QByteArray& body, const QByteArray& secretKey)
    {
        QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(body.constData()),
                             static_cast<unsigned long long>(body.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature.toBase64();
    }

    // The secret key manifests are signed with; empty: they are published unsigned.
    QByteArray signingKey;

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int requests(const QString& path) const { return m_requests.value(path); }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    }

    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path = firstLine.size() > 1 ? QString::fromLatin1(firstLine.at(1)) : QString();
        ++m_requests[path];
        const Answer answer = m_answers.value(path, Answer{404, "not found", std::nullopt, false});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          " Answer\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        socket->write(answer.cutAfter ? answer.body.left(*answer.cutAfter) : answer.body);
        if (!answer.hold)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
