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
    return record + path + QStringLiteral(": ") + reason;
}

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

DecodeError::DecodeError(const DecodeError& inner, const QString& outerRecord, const QString& outerPath)
    : FieldError(outerRecord, outerPath + inner.path(), inner.reason())
{}

EncodeError::EncodeError(const EncodeError& inner, const QString& outerRecord, const QString& outerPath)
    : FieldError(outerRecord, outerPath + inner.path(), inner.reason())
{}

namespace detail {

QString Path::toString() const
{
    QString text = parent ? parent->toString() : QString();
    if (index >= 0)
        text += u'[' + QString::number(index) + u']';
    else if (!key.isEmpty())
        text += u'.' + key.toString();
    return text;
}

QString describe(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(json.toDouble(), 'g', 17);
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void throwWrongType(const char* record, const Path& path, const char* expected, const QJsonValue& json)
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

qint64 readWholeNumber(const QJsonValue& json, const char* record, const Path& path)
{
    if (!json.isDouble())
        throwWrongType(record, path, "a whole number", json);
    // Qt keeps integral JSON numbers that fit in 64 bits as exact integers,
    // and gives 0 for a number that is not whole or does not fit.
    const qint64 whole = json.toInteger();
    if (whole == 0 && json.toDouble() != 0)
        throwWrongType(record, path, "a whole number within 64 bits", json);
    return whole;
}

} // namespace detail

ObjectReader::ObjectReader(const QJsonValue& json, const char* record) : m_record(record)
{
    if (!json.isObject())
        detail::throwWrongType(record, m_root, "an object", json);
    m_object = json.toObject();
}

void ObjectReader::fail(const char* key, const QString& reason) const
{
    throw DecodeError(QString::fromLatin1(m_record), m_root.member(key).toString(), reason);
}

ObjectWriter::ObjectWriter(const char* record) : m_record(record) {}

QByteArray serialize(const QJsonValue& json)
{
    checkFinite(json, detail::Path{});
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    // A lone value: write it as the only element of an array and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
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
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().first();
    throw DecodeError(
        QStringLiteral("JSON"), QString(),
        QStringLiteral("not valid at offset %1: %2").arg(error.offset).arg(error.errorString()));
}

} // namespace Json
