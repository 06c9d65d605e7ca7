#pragma once

#include "records/RawEnum.h"
#include "records/TypeTraits.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Strict reading and writing of the backend's JSON.
//
// A record reads itself with an ObjectReader and writes itself with an
// ObjectWriter, one line per field:
//
//     TaskNote TaskNote::fromJson(const Json::Value& json)
//     {
//         const Json::ObjectReader reader(json, recordName);
//         TaskNote note;
//         reader.read("id", note.id);
//         reader.read("author_email", note.author_email);
//         return note;
//     }
//
// The C++ type of the field decides how its value is read: QString takes only
// a JSON string, double any JSON number, qint64 a whole number within 64 bits
// (1.0 is accepted, 1.5 and "1" are not), bool only true or false, a RawEnum
// only one of its texts, QList<T> an array of T, and any other type is read
// with its own static fromJson(). A std::optional field may be missing or
// null, which both give none; every other field must be present and not null.
//
// A Json::Value is made from a Qt value (QJsonValue, QJsonObject, QJsonArray)
// or, for the backend's answers, straight from the JSON bytes: the same
// fromJson() reads both. A record whose fromJson() takes a QJsonValue is
// still read, from a Qt copy of the value.
//
// Writing leaves a std::optional without value out and refuses a number that
// is not finite (Qt would silently write null).
namespace Json {

// Something a record could not read or write. The message names the record
// and the field path: "TaskItem.attachments._notes[2].created_at: missing".
class FieldError : public std::runtime_error
{
public:
    FieldError(QString record, QString path, QString reason);

    const QString& record() const { return m_record; }
    // The member and element path below the record, ".billing.model" or "[3].status".
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    QString message() const;

private:
    QString m_record;
    QString m_path;
    QString m_reason;
};

// A JSON value that does not have the form its record expects.
class DecodeError : public FieldError
{
public:
    using FieldError::FieldError;
    // The same fault seen from an enclosing record, at `outerPath` in it.
    DecodeError(const DecodeError& inner, const QString& outerRecord, const QString& outerPath);
};

// A value that has no JSON form: a number that is not finite.
class EncodeError : public FieldError
{
public:
    using FieldError::FieldError;
    EncodeError(const EncodeError& inner, const QString& outerRecord, const QString& outerPath);
};

// A column of a patch body that is either left out, written as null (to
// clear it) or written with a value. Default-constructed it is left out;
// assigning nullptr clears the column; assigning a value sets it.
template <typename T>
class Nullable
{
public:
    Nullable() = default;
    Nullable(std::nullptr_t) : m_state(State::null) {}
    Nullable(T value) : m_state(State::value), m_value(std::move(value)) {}

    // The column set to `value`, or cleared when it has none.
    static Nullable orNull(std::optional<T> value)
    {
        return value ? Nullable(std::move(*value)) : Nullable(nullptr);
    }

    bool isAbsent() const { return m_state == State::absent; }
    bool isNull() const { return m_state == State::null; }
    bool hasValue() const { return m_state == State::value; }
    const T& value() const { return *m_value; }

    bool operator==(const Nullable&) const = default;

private:
    enum class State { absent, null, value };
    State m_state = State::absent;
    std::optional<T> m_value;
};

// The kind of a JSON value; `undefined` is Qt's value of a missing member.
enum class Kind { null, boolean, number, string, array, object, undefined };

class Value;

// A callback lent to a function for the time of one call, without copying
// or allocating: Visit<const Value&> takes any callable of one Value.
template <typename... Args>
class Visit
{
public:
    // Implicit, so that a lambda can be passed where a Visit is taken.
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Visit>) Visit(F&& callable)
        : m_callable(&callable), m_call([](void* callable, Args... args) {
            (*static_cast<std::remove_reference_t<F>*>(callable))(std::forward<Args>(args)...);
        })
    {}
    void operator()(Args... args) const { m_call(m_callable, std::forward<Args>(args)...); }

private:
    void* m_callable;
    void (*m_call)(void*, Args...);
};

// The values of a JSON text read by a parser other than Qt's (the backend's
// reader of JSON bytes). A node is the parser's own value; children are lent
// to a callback as Values for the time of the call.
class Tree
{
public:
    virtual Kind kind(const void* node) const = 0;
    virtual bool toBool(const void* node) const = 0;
    virtual double toDouble(const void* node) const = 0;
    // The number if it is whole and fits in 64 bits.
    virtual std::optional<qint64> toWholeNumber(const void* node) const = 0;
    virtual QString toString(const void* node) const = 0;
    // The number of elements of an array.
    virtual qsizetype size(const void* node) const = 0;
    virtual void forEachElement(const void* node, Visit<const Value&> visit) const = 0;
    // Calls `visit` with member `key` of an object, the last one if it occurs
    // twice (as Qt does); false when it is missing.
    virtual bool withMember(const void* node, QLatin1StringView key, Visit<const Value&> visit) const = 0;
    virtual void forEachMember(const void* node, Visit<const QString&, const Value&> visit) const = 0;

protected:
    ~Tree() = default;
};

// One JSON value to read: a Qt value, or a node of a Tree. Records read
// their fields from it through an ObjectReader. A Value made from a node
// lives no longer than the call that lent it.
class Value
{
public:
    Value(QJsonValue json) : m_qt(std::move(json)) {}
    Value(const QJsonObject& json) : m_qt(json) {}
    Value(const QJsonArray& json) : m_qt(json) {}
    Value(const Tree& tree, const void* node) : m_tree(&tree), m_node(node) {}

    Kind kind() const;
    bool toBool() const { return m_tree ? m_tree->toBool(m_node) : m_qt.toBool(); }
    double toDouble() const { return m_tree ? m_tree->toDouble(m_node) : m_qt.toDouble(); }
    std::optional<qint64> toWholeNumber() const;
    QString toString() const { return m_tree ? m_tree->toString(m_node) : m_qt.toString(); }
    qsizetype size() const { return m_tree ? m_tree->size(m_node) : m_qt.toArray().size(); }
    void forEachElement(Visit<const Value&> visit) const;
    bool withMember(QLatin1StringView key, Visit<const Value&> visit) const;
    void forEachMember(Visit<const QString&, const Value&> visit) const;
    // The value as Qt holds it, for records that read only Qt values.
    QJsonValue toQt() const;

private:
    const Tree* m_tree = nullptr;
    const void* m_node = nullptr;
    QJsonValue m_qt;
};

namespace detail {

template <typename T>
struct IsNullable : std::false_type
{};
template <typename T>
struct IsNullable<Nullable<T>> : std::true_type
{};

// Where a value sits inside the record being read or written. Lives on the
// stack and is only spelled out when an error is raised.
struct Path
{
    const Path* parent = nullptr;
    QAnyStringView key;
    qsizetype index = -1;

    Path member(QAnyStringView name) const { return Path{this, name, -1}; }
    Path element(qsizetype position) const { return Path{this, {}, position}; }
    QString toString() const;
};

// "a string", "a number", "null", ... for error messages.
QString describe(const Value& json);

[[noreturn]] void throwWrongType(const char* record, const Path& path, const char* expected,
                                 const Value& json);
[[noreturn]] void throwUnknownValue(const char* record, const Path& path, const QString& text);
[[noreturn]] void throwNotFinite(const char* record, const Path& path, double value);

qint64 readWholeNumber(const Value& json, const char* record, const Path& path);

} // namespace detail

// Reads a record with its own fromJson(). A record that reads only Qt
// values gets the value as Qt holds it.
template <typename T>
T readRecord(const Value& json)
{
    if constexpr (requires { T::fromJson(json); })
        return T::fromJson(json);
    else
        return T::fromJson(json.toQt());
}

// Reads one JSON value as T by the rules above; `record` and `path` name it in errors.
template <typename T>
T decodeValue(const Value& json, const char* record, const detail::Path& path = {})
{
    if constexpr (std::is_same_v<T, QString>) {
        if (json.kind() != Kind::string)
            detail::throwWrongType(record, path, "a string", json);
        return json.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (json.kind() != Kind::boolean)
            detail::throwWrongType(record, path, "true or false", json);
        return json.toBool();
    } else if constexpr (std::is_same_v<T, double>) {
        if (json.kind() != Kind::number)
            detail::throwWrongType(record, path, "a number", json);
        return json.toDouble();
    } else if constexpr (std::is_same_v<T, qint64>) {
        return detail::readWholeNumber(json, record, path);
    } else if constexpr (RawEnum<T>) {
        if (json.kind() != Kind::string)
            detail::throwWrongType(record, path, "a string", json);
        const QString text = json.toString();
        if (const std::optional<T> value = fromRaw<T>(text))
            return *value;
        detail::throwUnknownValue(record, path, text);
    } else if constexpr (TypeTraits::IsList<T>::value) {
        if (json.kind() != Kind::array)
            detail::throwWrongType(record, path, "an array", json);
        T list;
        list.reserve(json.size());
        json.forEachElement([&](const Value& element) {
            list.append(decodeValue<typename T::value_type>(element, record, path.element(list.size())));
        });
        return list;
    } else {
        try {
            return readRecord<T>(json);
        } catch (const DecodeError& error) {
            throw DecodeError(error, QString::fromLatin1(record), path.toString());
        }
    }
}

// Writes one value as JSON; `record` and `path` name it in errors.
template <typename T>
QJsonValue encodeValue(const T& value, const char* record, const detail::Path& path = {})
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, qint64>) {
        return QJsonValue(value);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(value))
            detail::throwNotFinite(record, path, value);
        return QJsonValue(value);
    } else if constexpr (RawEnum<T>) {
        return toRaw(value);
    } else if constexpr (TypeTraits::IsList<T>::value) {
        QJsonArray array;
        for (qsizetype i = 0; i < value.size(); ++i)
            array.append(encodeValue(value.at(i), record, path.element(i)));
        return array;
    } else {
        try {
            return value.toJson();
        } catch (const EncodeError& error) {
            throw EncodeError(error, QString::fromLatin1(record), path.toString());
        }
    }
}

// The members of one JSON object, read field by field for one record.
class ObjectReader
{
public:
    // Throws DecodeError when `json` is not an object. `record` must outlive the reader.
    ObjectReader(Value json, const char* record);

    // Reads member `key` into `field`, required or optional by the field's type.
    template <typename T>
    void read(const char* key, T& field) const
    {
        if constexpr (TypeTraits::IsOptional<T>::value)
            field = optional<typename T::value_type>(key);
        else
            field = required<T>(key);
    }

    // Member `key`, which must be present and not null.
    template <typename T>
    T required(const char* key) const
    {
        std::optional<T> field = optional<T>(key, [this, key] { fail(key, QStringLiteral("null")); });
        if (!field)
            fail(key, QStringLiteral("missing"));
        return std::move(*field);
    }

    // Member `key`; missing or null give none.
    template <typename T>
    std::optional<T> optional(const char* key) const
    {
        return optional<T>(key, [] {});
    }

    [[noreturn]] void fail(const char* key, const QString& reason) const;

private:
    template <typename T, typename OnNull>
    std::optional<T> optional(const char* key, const OnNull& onNull) const
    {
        std::optional<T> field;
        m_json.withMember(QLatin1StringView(key), [&](const Value& value) {
            if (value.kind() == Kind::null)
                onNull();
            else
                field = decodeValue<T>(value, m_record, m_root.member(key));
        });
        return field;
    }

    Value m_json;
    const char* m_record;
    detail::Path m_root;
};

// One JSON object, written field by field for one record.
class ObjectWriter
{
public:
    // `record` must outlive the writer.
    explicit ObjectWriter(const char* record);

    // Writes `value` under `key`. A std::optional without a value and an
    // absent Nullable are left out; a null Nullable is written as null.
    template <typename T>
    void write(const char* key, const T& value)
    {
        if constexpr (TypeTraits::IsOptional<T>::value) {
            if (value)
                write(key, *value);
        } else if constexpr (detail::IsNullable<T>::value) {
            if (value.isNull())
                m_object.insert(QLatin1String(key), QJsonValue::Null);
            else if (value.hasValue())
                write(key, value.value());
        } else {
            m_object.insert(QLatin1String(key), encodeValue(value, m_record, m_root.member(key)));
        }
    }

    const QJsonObject& object() const { return m_object; }

private:
    QJsonObject m_object;
    const char* m_record;
    detail::Path m_root;
};

// Reads a JSON array of records. One element that fails fails the whole
// list; the error names its index ("TaskItem[3].status: ...").
template <typename T>
QList<T> decodeList(const Value& json)
{
    return decodeValue<QList<T>>(json, T::recordName, detail::Path{});
}

// Writes records as a JSON array.
template <typename T>
QJsonArray encodeList(const QList<T>& records)
{
    return encodeValue(records, T::recordName, detail::Path{}).toArray();
}

// Compact JSON text of any value, also a lone string, number, boolean or
// null. Throws EncodeError for a number that is not finite, naming its path.
QByteArray serialize(const QJsonValue& json);

// The value of a JSON text, which may also be a lone string, number, boolean
// or null. Throws DecodeError when the text is not JSON.
QJsonValue parse(const QByteArray& text);

} // namespace Json
