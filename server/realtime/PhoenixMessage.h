#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One message of the Phoenix channel protocol in its JSON form "1.0.0":
// an object with "topic", "event", "payload" and "ref".
struct PhoenixMessage
{
    QString topic;
    QString event;
    QJsonObject payload;
    QJsonValue ref = QJsonValue::Null; // echoed back as the client sent it; null on pushes

    // None when the text is not such an object (topic and event text, payload an
    // object when present, ref text, number or null when present).
    static std::optional<PhoenixMessage> parse(const QByteArray& text);
    QString toJson() const;

    // A "phx_reply" to the message with that topic and ref.
    static PhoenixMessage reply(const QString& topic, const QJsonValue& ref, const QString& status,
                                const QJsonObject& response = {});
    static PhoenixMessage push(const QString& topic, const QString& event, const QJsonObject& payload);
};
