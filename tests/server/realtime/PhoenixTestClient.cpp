#include "PhoenixTestClient.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

PhoenixTestClient::PhoenixTestClient()
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        m_pending.append(QJsonDocument::fromJson(text.toUtf8()).object());
        emit received();
    });
}

bool PhoenixTestClient::open(const QUrl& url)
{
    QSignalSpy connected(&m_socket, &QWebSocket::connected);
    QSignalSpy failed(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    m_socket.open(url);
    return QTest::qWaitFor([&] { return !connected.isEmpty() || !failed.isEmpty(); }, 10000) &&
           !connected.isEmpty();
}

QString PhoenixTestClient::send(const QString& topic, const QString& event, const QJsonObject& payload)
{
    const QString ref = QString::number(++m_lastRef);
    const QJsonObject message{{QStringLiteral("topic"), topic},
                              {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload},
                              {QStringLiteral("ref"), ref}};
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    return ref;
}

std::optional<QJsonObject> PhoenixTestClient::take(const Match& match, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QSignalSpy arrivals(this, &PhoenixTestClient::received);
    for (;;) {
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (match(m_pending.at(i))) {
                return m_pending.takeAt(i);
            }
        }
        if (deadline.hasExpired() || !arrivals.wait(int(std::max<qint64>(1, deadline.remainingTime())))) {
            return std::nullopt;
        }
    }
}

std::optional<QJsonObject> PhoenixTestClient::takeReply(const QString& ref, int timeoutMs)
{
    return take(
        [&ref](const QJsonObject& message) {
            return message.value(QStringLiteral("event")) == QStringLiteral("phx_reply") &&
                   message.value(QStringLiteral("ref")) == ref;
        },
        timeoutMs);
}

std::optional<QJsonObject> PhoenixTestClient::takeEvent(const QString& topic, const QString& event,
                                                        int timeoutMs)
{
    return take(
        [&](const QJsonObject& message) {
            return message.value(QStringLiteral("topic")) == topic &&
                   message.value(QStringLiteral("event")) == event;
        },
        timeoutMs);
}

std::optional<QJsonObject> PhoenixTestClient::join(const QString& topic, const QJsonObject& payload)
{
    return takeReply(send(topic, QStringLiteral("phx_join"), payload));
}

#include "moc_PhoenixTestClient.cpp"
