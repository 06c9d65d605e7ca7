/*
 * Raises the errors of JSON reading and writing, gives one view over two sources of values, and
 * converts values to and from text. A Value passes each question to its tree if it has one and
 * otherwise to its Qt value, so decoding code need not know the source. Paths are chained on the
 * stack during descent and become text when an error is raised. An error that crosses into an
 * enclosing record is rebuilt with that record's name and a longer path.
 */
#include "records/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Json {

namespace {

// Long texts in messages are cut so that a stray value cannot flood a log.
QString quoted(const QString& text)
{
    constexpr qsizetype limit = 60;
    if (text.size() <= limit)
        return u'"' + text + u'"';
    return u'"' + text.left(limit) + QStringLiteral("\u2026\"");
}

QString joined(const QString& record, const QString& path, const QString& reason)
{
    // No separator is needed before the path, since its parts bring their own "." or "[":
    // "TaskItem" and "[3].status" give "TaskItem[3].status: ...".
    return record + path + QStringLiteral(": ") + reason;
}

// Walks the whole value depth first and throws at the first number that is infinite or not a
// number, naming its path.
void checkFinite(const QJsonValue& json, const detail::Path& path)
{
    if (json.isDouble()) {
        if (!std::isfinite(json.toDouble()))
            detail::throwNotFinite("JSON", path, json.toDouble());
    } else if (json.isArray()) {
        const QJsonArray array = json.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            checkFinite(array.at(i), path.element(i));
    } else if (json.isObject()) {
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            checkFinite(it.value(), path.member(it.key()));
    }
}

} // namespace

// The base class is initialised before the members, so joined() reads the three texts before they
// are moved from.
FieldError::FieldError(QString record, QString path, QString reason)
    : std::runtime_error(joined(record, path, reason).toStdString())
    , m_record(std::move(record))
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{}

QString FieldError::message() const
{
    return joined(m_record, m_path, m_reason);
}

// The inner record's name is dropped and the paths are joined: ".model" missing in a record at
// ".billing" is reported as ".billing.model" of the outer record. Repeated at each level, this
// yields the full path from the outermost record.
DecodeError::DecodeError(const DecodeError& inner, const QString& outerRecord, const QString& outerPath)
    : FieldError(outerRecord, outerPath + inner.path(), inner.reason())
{}

EncodeError::EncodeError(const EncodeError& inner, const QString& outerRecord, const QString& outerPath)
    : FieldError(outerRecord, outerPath + inner.path(), inner.reason())
{}

namespace detail {

QString Path::toString() const
{
    // The parents are spelled first, so the text runs from the outside in. A root has neither
    // index nor key and adds nothing. Each parent must still be alive here, as only pointers are
    // kept.
    QString text = parent ? parent->toString() : QString();
    if (index >= 0)
        text += u'[' + QString::number(index) + u']';
    else if (!key.isEmpty())
        text += u'.' + key.toString();
    return text;
}

QString describe(const Value& json)
{
    switch (json.kind()) {
    case Kind::null:
        return QStringLiteral("null");
    case Kind::boolean:
        return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::number:
        // 17 significant digits tell any two doubles apart, so a value just off a whole number
        // does not look whole in the message.
        return QString::number(json.toDouble(), 'g', 17);
    case Kind::string:
        return QStringLiteral("a string");
    case Kind::array:
        return QStringLiteral("an array");
    case Kind::object:
        return QStringLiteral("an object");
    case Kind::undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void throwWrongType(const char* record, const Path& path, const char* expected, const Value& json)
{
    throw DecodeError(QString::fromLatin1(record), path.toString(),
                      QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), describe(json)));
}

void throwUnknownValue(const char* record, const Path& path, const QString& text)
{
    throw DecodeError(QString::fromLatin1(record), path.toString(),
                      QStringLiteral("unknown value ") + quoted(text));
}

void throwNotFinite(const char* record, const Path& path, double value)
{
    throw EncodeError(QString::fromLatin1(record), path.toString(),
                      QStringLiteral("not a finite number (%1)").arg(value));
}

qint64 readWholeNumber(const Value& json, const char* record, const Path& path)
{
    // The kind is checked first so that the text "1" is reported as a string, while 1.5 is
    // reported as a number that is not whole.
    if (json.kind() != Kind::number)
        throwWrongType(record, path, "a whole number", json);
    const std::optional<qint64> whole = json.toWholeNumber();
    if (!whole)
        throwWrongType(record, path, "a whole number within 64 bits", json);
    return *whole;
}

} // namespace detail

Kind Value::kind() const
{
    // With a tree set, m_qt is only its default null and must not be asked.
    if (m_tree)
        return m_tree->kind(m_node);
    switch (m_qt.type()) {
    case QJsonValue::Null:
        return Kind::null;
    case QJsonValue::Bool:
        return Kind::boolean;
    case QJsonValue::Double:
        return Kind::number;
    case QJsonValue::String:
        return Kind::string;
    case QJsonValue::Array:
        return Kind::array;
    case QJsonValue::Object:
        return Kind::object;
    case QJsonValue::Undefined:
        break;
    }
    return Kind::undefined;
}

std::optional<qint64> Value::toWholeNumber() const
{
    if (m_tree)
        return m_tree->toWholeNumber(m_node);
    // Qt keeps integral JSON numbers that fit in 64 bits as exact integers,
    // and gives 0 for a number that is not whole or does not fit.
    const qint64 whole = m_qt.toInteger();
    if (whole == 0 && m_qt.toDouble() != 0)
        return std::nullopt;
    return whole;
}

void Value::forEachElement(Visit<const Value&> visit) const
{
    if (m_tree)
        return m_tree->forEachElement(m_node, visit);
    // A value that is not an array gives an empty one here, so nothing is visited.
    const QJsonArray array = m_qt.toArray();
    for (const QJsonValue& element : array)
        visit(Value(element));
}

bool Value::withMember(QLatin1StringView key, Visit<const Value&> visit) const
{
    if (m_tree)
        return m_tree->withMember(m_node, key, visit);
    const QJsonValue member = m_qt.toObject().value(key);
    // Only a missing member counts as absent. An explicit null is still visited, which lets
    // ObjectReader::required() tell "null" from "missing".
    if (member.isUndefined())
        return false;
    visit(Value(member));
    return true;
}

void Value::forEachMember(Visit<const QString&, const Value&> visit) const
{
    if (m_tree)
        return m_tree->forEachMember(m_node, visit);
    const QJsonObject object = m_qt.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        visit(it.key(), Value(it.value()));
}

QJsonValue Value::toQt() const
{
    if (!m_tree)
        return m_qt;
    // Copies the node with everything below it, so the result may be kept after the call that lent
    // the node has ended.
    switch (kind()) {
    case Kind::null:
        return QJsonValue::Null;
    case Kind::boolean:
        return toBool();
    case Kind::number:
        // A whole number stays exact, as Qt keeps it.
        if (const std::optional<qint64> whole = toWholeNumber())
            return *whole;
        return toDouble();
    case Kind::string:
        return toString();
    case Kind::array: {
        QJsonArray array;
        forEachElement([&array](const Value& element) { array.append(element.toQt()); });
        return array;
    }
    case Kind::object: {
        QJsonObject object;
        forEachMember(
            [&object](const QString& key, const Value& member) { object.insert(key, member.toQt()); });
        return object;
    }
    case Kind::undefined:
        break;
    }
    return QJsonValue::Undefined;
}

ObjectReader::ObjectReader(Value json, const char* record) : m_json(std::move(json)), m_record(record)
{
    // Tests m_json because `json` has been moved from. The root path is empty, so the error names
    // the record alone.
    if (m_json.kind() != Kind::object)
        detail::throwWrongType(record, m_root, "an object", m_json);
}

void ObjectReader::fail(const char* key, const QString& reason) const
{
    throw DecodeError(QString::fromLatin1(m_record), m_root.member(key).toString(), reason);
}

ObjectWriter::ObjectWriter(const char* record) : m_record(record) {}

QByteArray serialize(const QJsonValue& json)
{
    // Must come before the conversion, because Qt writes such a number as null without an error.
    checkFinite(json, detail::Path{});
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    // A lone value: write it as the only element of an array and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // Drops the brackets again: "[true]" becomes "true".
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isArray())
            return document.array();
        return document.object();
    }
    // Qt only reads objects and arrays at the top; read a lone value as the
    // only element of an array.
    QJsonParseError wrappedError;
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + text + ']', &wrappedError);
    // The size test refuses texts that are valid only because of the added brackets: "1,2" would
    // give two elements and an empty text none.
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().first();
    // Reports the first attempt's error, whose offset counts in the caller's text and is not
    // shifted by the added bracket.
    throw DecodeError(
        QStringLiteral("JSON"), QString(),
        QStringLiteral("not valid at offset %1: %2").arg(error.offset).arg(error.errorString()));
}

} // namespace Json
