#include "records/JSONValue.h"

#include "records/Hashing.h"
#include "records/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonValue encode(const JSONValue& value, const Json::detail::Path& path)
{
    return std::visit(
        [&path](const auto& payload) -> QJsonValue {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, JSONValue::Null>) {
                return QJsonValue::Null;
            } else if constexpr (std::is_same_v<T, JSONValue::Array>) {
                QJsonArray array;
                for (qsizetype i = 0; i < payload.size(); ++i)
                    array.append(encode(payload.at(i), path.element(i)));
                return array;
            } else if constexpr (std::is_same_v<T, JSONValue::Object>) {
                QJsonObject object;
                for (auto it = payload.cbegin(); it != payload.cend(); ++it)
                    object.insert(it.key(), encode(it.value(), path.member(it.key())));
                return object;
            } else {
                return Json::encodeValue(payload, "JSONValue", path);
            }
        },
        value.value());
}

} // namespace

JSONValue JSONValue::fromJson(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return JSONValue(json.toBool());
    case QJsonValue::Double:
        return JSONValue(json.toDouble());
    case QJsonValue::String:
        return JSONValue(json.toString());
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        Array elements;
        elements.reserve(array.size());
        for (const QJsonValue& element : array)
            elements.append(fromJson(element));
        return JSONValue(std::move(elements));
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        Object members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert(it.key(), fromJson(it.value()));
        return JSONValue(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSONValue();
}

QJsonValue JSONValue::toJson() const
{
    return encode(*this, Json::detail::Path{});
}

std::optional<double> JSONValue::number() const
{
    if (const double* payload = std::get_if<double>(&m_value))
        return *payload;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolean() const
{
    if (const bool* payload = std::get_if<bool>(&m_value))
        return *payload;
    return std::nullopt;
}

size_t qHash(const JSONValue& value, size_t seed)
{
    seed = RecordHash::combine(seed, value.value().index());
    return std::visit(
        [seed](const auto& payload) -> size_t {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, JSONValue::Null>)
                return seed;
            else
                return RecordHash::of(payload, seed);
        },
        value.value());
}
