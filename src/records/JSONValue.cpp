/*
 * Converts between JSON and a tree of variants, and hashes such a tree. Reading chooses the case
 * by the kind of the incoming value and descends into arrays and objects through callbacks.
 * Writing visits the variant and carries a path along, so that a number without a JSON form can be
 * reported with its place. Both recurse once per level of nesting.
 */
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
                // The child path is a temporary that links to this one and lives until the nested
                // call returns, so no text is built unless an error is raised.
                for (qsizetype i = 0; i < payload.size(); ++i)
                    array.append(encode(payload.at(i), path.element(i)));
                return array;
            } else if constexpr (std::is_same_v<T, JSONValue::Object>) {
                QJsonObject object;
                for (auto it = payload.cbegin(); it != payload.cend(); ++it)
                    object.insert(it.key(), encode(it.value(), path.member(it.key())));
                return object;
            } else {
                // Text, numbers and booleans end here. An infinite number in element 2 of member
                // "a" is reported at "JSONValue.a[2]".
                return Json::encodeValue(payload, "JSONValue", path);
            }
        },
        value.value());
}

} // namespace

JSONValue JSONValue::fromJson(const Json::Value& json)
{
    switch (json.kind()) {
    case Json::Kind::boolean:
        return JSONValue(json.toBool());
    case Json::Kind::number:
        return JSONValue(json.toDouble());
    case Json::Kind::string:
        return JSONValue(json.toString());
    case Json::Kind::array: {
        Array elements;
        elements.reserve(json.size());
        json.forEachElement([&elements](const Json::Value& element) { elements.append(fromJson(element)); });
        return JSONValue(std::move(elements));
    }
    case Json::Kind::object: {
        Object members;
        json.forEachMember([&members](const QString& key, const Json::Value& member) {
            // Inserting replaces, so should a key be visited twice, the later member wins.
            members.insert(key, fromJson(member));
        });
        return JSONValue(std::move(members));
    }
    case Json::Kind::null:
    case Json::Kind::undefined:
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
    // Matches the stored case exactly, without conversion: true gives none here, not 1.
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
    // The case goes into the hash first, so that an empty array and an empty object start from
    // different seeds. Null has no payload and is hashed by its case alone.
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
