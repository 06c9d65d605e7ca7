#include "ColumnValue.h"

#include "PgError.h"
#include "core/Database.h"
#include "core/Timestamps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

PgError invalid(const ColumnInfo& column, const QString& text)
{
    const bool temporal = column.type == ColumnType::timestamp || column.type == ColumnType::date;
    return PgError::database(
        temporal ? QStringLiteral("22007") : QStringLiteral("22P02"),
        QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(column.typeName, text));
}

// The longest text or JSON value a write stores in one column, in UTF-16
// units: room for a long description or a template's style with its logo,
// and a bound on what a read of many rows must hold.
constexpr qsizetype longestValue = 4 * 1024 * 1024;

QString bounded(const ColumnInfo& column, QString text)
{
    if (text.size() > longestValue) {
        throw PgError::database(QStringLiteral("22001"),
                                QStringLiteral("value too long for column \"%1\"").arg(column.name),
                                QStringLiteral("A value holds at most %1 characters.").arg(longestValue));
    }
    return text;
}

// Hex digits in groups of 8-4-4-4-12, in lower case. Checked by hand: a
// pattern match took about 3,500 instructions of each read by id.
std::optional<QString> uuid(const QString& text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    bool upper = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool valid =
            i == 8 || i == 13 || i == 18 || i == 23
                ? c == u'-'
                : (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!valid) {
            return std::nullopt;
        }
        upper = upper || (c >= u'A' && c <= u'F');
    }
    return upper ? text.toLower() : text;
}

// Postgres also reads a date alone (midnight), a time without seconds and a
// time without zone (the server's zone, UTC here).
std::optional<QString> timestamp(const QString& text)
{
    static const QRegularExpression parts(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2})(:\d{2}(?:\.\d{1,9})?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = parts.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString time = match.captured(2).isEmpty() ? QStringLiteral("00:00") : match.captured(2);
    const QString seconds = match.captured(3).isEmpty() ? QStringLiteral(":00") : match.captured(3);
    const QString zone = match.captured(4).isEmpty() ? QStringLiteral("Z") : match.captured(4);
    return Timestamps::normalize(match.captured(1) + QLatin1Char('T') + time + seconds + zone);
}

std::optional<qint64> boolean(const QString& text)
{
    const QString word = text.trimmed().toLower();
    static const QStringList yes{QStringLiteral("t"),   QStringLiteral("true"), QStringLiteral("y"),
                                 QStringLiteral("yes"), QStringLiteral("on"),   QStringLiteral("1")};
    static const QStringList no{QStringLiteral("f"),  QStringLiteral("false"), QStringLiteral("n"),
                                QStringLiteral("no"), QStringLiteral("off"),   QStringLiteral("0")};
    if (yes.contains(word)) {
        return 1;
    }
    if (no.contains(word)) {
        return 0;
    }
    return std::nullopt;
}

std::optional<qint64> wholeNumber(double number)
{
    // Whole values up to 2^63; doubles past 2^53 have lost their last digits already.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18) {
        return std::nullopt;
    }
    return qint64(number);
}

} // namespace

void bindValue(Statement& statement, int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                statement.bindNull(index);
            } else {
                statement.bind(index, held);
            }
        },
        value);
}

namespace ColumnValue {

QString compactJson(const QJsonValue& value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

SqlValue fromText(const ColumnInfo& column, const QString& text)
{
    switch (column.type) {
    case ColumnType::text:
        return text;
    case ColumnType::uuid:
        if (const auto value = uuid(text)) {
            return *value;
        }
        break;
    case ColumnType::timestamp:
        if (const auto value = timestamp(text)) {
            return *value;
        }
        break;
    case ColumnType::date:
        if (const auto value = Timestamps::normalizeDate(text.trimmed())) {
            return *value;
        }
        break;
    case ColumnType::integer: {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (ok) {
            return value;
        }
        break;
    }
    case ColumnType::number: {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(value)) {
            return value;
        }
        break;
    }
    case ColumnType::boolean:
        if (const auto value = boolean(text)) {
            return *value;
        }
        break;
    case ColumnType::json: {
        const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]");
        if (document.isArray() && document.array().size() == 1) {
            return compactJson(document.array().first());
        }
        break;
    }
    }
    throw invalid(column, text);
}

SqlValue fromJson(const ColumnInfo& column, const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined()) {
        return std::monostate{};
    }
    switch (column.type) {
    case ColumnType::json:
        return bounded(column, compactJson(value));
    case ColumnType::text:
        return bounded(column, value.isString() ? value.toString() : compactJson(value));
    case ColumnType::integer:
        if (value.isDouble()) {
            if (const auto whole = wholeNumber(value.toDouble())) {
                return *whole;
            }
        }
        break;
    case ColumnType::number:
        if (value.isDouble()) {
            return value.toDouble();
        }
        break;
    case ColumnType::boolean:
        if (value.isBool()) {
            return qint64(value.toBool() ? 1 : 0);
        }
        break;
    default:
        break;
    }
    if (value.isString()) {
        return fromText(column, value.toString());
    }
    throw invalid(column, compactJson(value));
}

} // namespace ColumnValue
