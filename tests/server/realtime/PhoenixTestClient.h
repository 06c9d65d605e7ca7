#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <functional>
#include <optional>

// A bare Phoenix channel client over QWebSocket for driving the realtime
// feed: it sends messages with increasing refs and keeps everything it
// receives in arrival order until a test takes it.
class PhoenixTestClient : public QObject
{
    Q_OBJECT

public:
    using Match = std::function<bool(const QJsonObject& message)>;

    PhoenixTestClient();

    // Opens the socket; false (see errorString()) when the server refused it.
    bool open(const QUrl& url);
    QString errorString() const { return m_socket.errorString(); }
    QWebSocket& socket() { return m_socket; }

    // Sends one message and returns its ref.
    QString send(const QString& topic, const QString& event, const QJsonObject& payload = {});
    // Sends a frame as it stands.
    void sendRaw(const QString& text) { m_socket.sendTextMessage(text); }

    // Waits for the first received message that matches and has not been
    // taken yet, and takes it.
    std::optional<QJsonObject> take(const Match& match, int timeoutMs = 5000);
    std::optional<QJsonObject> takeReply(const QString& ref, int timeoutMs = 5000);
    std::optional<QJsonObject> takeEvent(const QString& topic, const QString& event, int timeoutMs = 5000);
    // Everything received and not taken yet.
    const QList<QJsonObject>& pending() const { return m_pending; }

    // Joins the topic with the payload and returns the join's reply.
    std::optional<QJsonObject> join(const QString& topic, const QJsonObject& payload);

signals:
    void received();

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_pending;
    int m_lastRef = 0;
};
