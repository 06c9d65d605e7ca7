#pragma once

#include "backend/JsonBytes.h"
#include "records/Json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <type_traits>

// Request bodies and answers of the backend client, in and out of JSON text.
namespace JsonBody {

namespace detail {

template <typename T>
struct IsList : std::false_type
{};
template <typename T>
struct IsList<QList<T>> : std::true_type
{};

template <typename T>
constexpr bool isJsonType =
    std::is_same_v<T, QJsonValue> || std::is_same_v<T, QJsonObject> || std::is_same_v<T, QJsonArray>;

template <typename T>
constexpr bool isScalar = std::is_same_v<T, QString> || std::is_same_v<T, bool> ||
                          std::is_same_v<T, double> || std::is_same_v<T, qint64>;

// The answer's JSON value read as `Answer`.
template <typename Answer>
Answer decodeAnswer(const Json::Value& json)
{
    if constexpr (IsList<Answer>::value)
        return Json::decodeList<typename Answer::value_type>(json);
    else if constexpr (isScalar<Answer>)
        return Json::decodeValue<Answer>(json, "answer", Json::detail::Path{});
    else
        return Json::readRecord<Answer>(json);
}

} // namespace detail

// The compact JSON text of a body: a record (its toJson()), a list of
// records (a JSON array), a map of texts or a Qt JSON value. Throws
// Json::EncodeError for a number that is not finite.
template <typename Body>
QByteArray encode(const Body& body)
{
    if constexpr (detail::isJsonType<Body>) {
        return Json::serialize(QJsonValue(body));
    } else if constexpr (std::is_same_v<Body, QMap<QString, QString>>) {
        QJsonObject object;
        for (auto it = body.cbegin(); it != body.cend(); ++it)
            object.insert(it.key(), it.value());
        return Json::serialize(object);
    } else if constexpr (detail::IsList<Body>::value) {
        return Json::serialize(Json::encodeList(body));
    } else {
        return Json::serialize(body.toJson());
    }
}

// The answer's JSON text read as `Answer`: a list of records (one bad row
// fails the whole list), one record, a text, number or boolean, or a Qt
// JSON value as it is. Throws Json::DecodeError. Records are read straight
// from the bytes; Qt reads the text when simdjson leaves it (invalid JSON
// among them, so that the error is Qt's).
template <typename Answer>
Answer decode(const QByteArray& text)
{
    if constexpr (std::is_same_v<Answer, QJsonValue>) {
        return Json::parse(text);
    } else {
        std::optional<Answer> answer;
        if (JsonBytes::read(
                text, [&answer](const Json::Value& json) { answer = detail::decodeAnswer<Answer>(json); }))
            return std::move(*answer);
        return detail::decodeAnswer<Answer>(Json::parse(text));
    }
}

} // namespace JsonBody
