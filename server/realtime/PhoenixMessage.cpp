/*
 * Turns the text of a frame into a checked message, and a message back into compact JSON. parse()
 * tests all four fields before it fills any, so a caller gets a complete message or none. reply()
 * and push() only build values, in the order of the struct's members; they become text when
 * toJson() is called.
 */
#include "PhoenixMessage.h"

#include <QJsonDocument>

std::optional<PhoenixMessage> PhoenixMessage::parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue topic = object.value(QStringLiteral("topic"));
    const QJsonValue event = object.value(QStringLiteral("event"));
    const QJsonValue payload = object.value(QStringLiteral("payload"));
    const QJsonValue ref = object.value(QStringLiteral("ref"));
    // A missing payload passes, but {"payload": null} is refused: null is neither an object nor
    // undefined.
    if (!topic.isString() || !event.isString() || !(payload.isObject() || payload.isUndefined()) ||
        !(ref.isString() || ref.isDouble() || ref.isNull() || ref.isUndefined())) {
        return std::nullopt;
    }
    PhoenixMessage message;
    message.topic = topic.toString();
    message.event = event.toString();
    message.payload = payload.toObject();
    // Qt leaves out a key whose value is undefined when it builds an object, so a missing ref is
    // stored as null and toJson() still writes "ref".
    message.ref = ref.isUndefined() ? QJsonValue(QJsonValue::Null) : ref;
    return message;
}

QString PhoenixMessage::toJson() const
{
    const QJsonObject object{{QStringLiteral("topic"), topic},
                             {QStringLiteral("event"), event},
                             {QStringLiteral("payload"), payload},
                             {QStringLiteral("ref"), ref}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

PhoenixMessage PhoenixMessage::reply(const QString& topic, const QJsonValue& ref, const QString& status,
                                     const QJsonObject& response)
{
    return {topic,
            QStringLiteral("phx_reply"),
            {{QStringLiteral("status"), status}, {QStringLiteral("response"), response}},
            ref};
}

PhoenixMessage PhoenixMessage::push(const QString& topic, const QString& event, const QJsonObject& payload)
{
    return {topic, event, payload, QJsonValue::Null};
}
