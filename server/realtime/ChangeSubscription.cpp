#include "ChangeSubscription.h"

#include "TableColumns.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cmath>

namespace {

const QStringList knownEvents{QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                              QStringLiteral("DELETE")};

qint64 idOf(const QByteArray& text)
{
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | quint8(digest[i]);
    }
    return qint64(value & 0x7FFFFFF);
}

// Compares a row's value with a filter's text the way Postgres would compare
// the text cast to the column's type; null never matches.
bool valueEquals(const QJsonValue& value, const QString& text)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString() == text;
    case QJsonValue::Double: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && std::isfinite(number) && number == value.toDouble();
    }
    case QJsonValue::Bool:
        return text == (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    default:
        return false;
    }
}

} // namespace

std::optional<ChangeSubscription> ChangeSubscription::parse(const QJsonValue& entry, QString& error)
{
    if (!entry.isObject()) {
        error = QStringLiteral("each postgres_changes entry must be an object");
        return std::nullopt;
    }
    const QJsonObject params = entry.toObject();
    const QJsonValue event = params.value(QStringLiteral("event"));
    if (!event.isString() || !knownEvents.contains(event.toString())) {
        error = QStringLiteral("postgres_changes \"event\" must be one of *, INSERT, UPDATE, DELETE");
        return std::nullopt;
    }
    if (params.value(QStringLiteral("schema")) != QJsonValue(QStringLiteral("public"))) {
        error = QStringLiteral("postgres_changes \"schema\" must be \"public\"");
        return std::nullopt;
    }
    const QJsonValue table = params.value(QStringLiteral("table"));
    if (!table.isString() || table.toString().isEmpty()) {
        error = QStringLiteral("postgres_changes \"table\" must name a table");
        return std::nullopt;
    }
    ChangeSubscription subscription;
    const QJsonValue filter = params.value(QStringLiteral("filter"));
    if (!filter.isUndefined() && !filter.isNull()) {
        const QString text = filter.toString();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (!filter.isString() || equals <= 0) {
            error = QStringLiteral("postgres_changes \"filter\" must read column=eq.value");
            return std::nullopt;
        }
        const QString condition = text.mid(equals + 1);
        if (!condition.startsWith(QStringLiteral("eq."))) {
            error = QStringLiteral("postgres_changes \"filter\" supports only the eq operator");
            return std::nullopt;
        }
        subscription.m_filter = Filter{text.left(equals), condition.mid(3)};
    }
    subscription.m_event = event.toString();
    subscription.m_table = table.toString();
    subscription.m_params = params;
    // QJsonDocument writes members in sorted order, so equal entries hash alike.
    const QByteArray text = QJsonDocument(params).toJson(QJsonDocument::Compact);
    subscription.m_id = idOf(text);
    subscription.m_bytes = text.size();
    return subscription;
}

std::optional<QString> ChangeSubscription::mismatchWith(const TableColumns& columns) const
{
    if (columns.isEmpty()) {
        return QStringLiteral("postgres_changes table \"%1\" does not exist").arg(m_table);
    }
    if (m_filter && !columns.has(m_filter->column)) {
        return QStringLiteral("postgres_changes filter column \"%1\" does not exist in \"%2\"")
            .arg(m_filter->column, m_table);
    }
    return std::nullopt;
}

bool ChangeSubscription::matches(const QString& table, const QString& type, const QJsonObject& row) const
{
    if (table != m_table || (m_event != QStringLiteral("*") && m_event != type)) {
        return false;
    }
    return !m_filter || valueEquals(row.value(m_filter->column), m_filter->value);
}

QJsonObject ChangeSubscription::toJson() const
{
    QJsonObject json = m_params;
    json.insert(QStringLiteral("id"), m_id);
    return json;
}
