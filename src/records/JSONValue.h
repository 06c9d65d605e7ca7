#pragma once

#include "records/Json.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// A JSON value of any shape, for the backend's free-form JSON columns.
//
// Reading never fails: null, boolean, number, string, array and object are
// tried in that order, and anything else (a missing value) reads as null.
// Every number is a double, so 1 and 1.0 are equal, and so are 0 and -0.
// Objects are maps: the order of their members does not count.
class JSONValue
{
public:
    struct Null
    {
        bool operator==(const Null&) const = default;
    };
    using Array = QList<JSONValue>;
    using Object = QMap<QString, JSONValue>;
    // The six cases, in this order.
    using Variant = std::variant<QString, double, bool, Null, Array, Object>;

    JSONValue() = default;
    JSONValue(Null) {}
    JSONValue(QString text) : m_value(std::move(text)) {}
    JSONValue(double number) : m_value(number) {}
    JSONValue(int number) : m_value(double(number)) {}
    JSONValue(bool flag) : m_value(flag) {}
    JSONValue(Array array) : m_value(std::move(array)) {}
    JSONValue(Object object) : m_value(std::move(object)) {}
    // A text literal would otherwise turn into a boolean.
    JSONValue(const char*) = delete;

    static JSONValue fromJson(const Json::Value& json);
    // Throws Json::EncodeError for a number that is not finite.
    QJsonValue toJson() const;

    const Variant& value() const { return m_value; }

    bool isNull() const { return std::holds_alternative<Null>(m_value); }
    const QString* string() const { return std::get_if<QString>(&m_value); }
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    const Array* array() const { return std::get_if<Array>(&m_value); }
    const Object* object() const { return std::get_if<Object>(&m_value); }

    bool operator==(const JSONValue&) const = default;

private:
    Variant m_value = Null{};
};

size_t qHash(const JSONValue& value, size_t seed = 0);
