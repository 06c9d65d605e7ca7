#include "PgError.h"

#include "core/Database.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// "UNIQUE constraint failed: time_entries.user_id, time_entries.task_id" → the columns.
QStringList failedColumns(const QString& message)
{
    QStringList columns;
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return columns;
    }
    for (const QString& part : message.mid(colon + 1).split(QLatin1Char(','))) {
        const QString qualified = part.trimmed();
        columns.append(qualified.mid(qualified.indexOf(QLatin1Char('.')) + 1));
    }
    return columns;
}

QString afterColon(const QString& message)
{
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : message.mid(colon + 1).trimmed();
}

} // namespace

PgError::PgError(int status, QString code, QString message, QString details, QString hint)
    : std::runtime_error(message.toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
{}

int PgError::statusFor(const QString& code)
{
    if (code == QStringLiteral("23505") || code == QStringLiteral("23503")) {
        return 409;
    }
    if (code == QStringLiteral("42501")) {
        return 403;
    }
    if (code.startsWith(QStringLiteral("54"))) {
        return 413; // a limit of the program: too much for it
    }
    if (code == QStringLiteral("42P01") || code == QStringLiteral("42883") ||
        code == QStringLiteral("P0002")) {
        return 404;
    }
    if (code.startsWith(QStringLiteral("22")) || code.startsWith(QStringLiteral("23")) ||
        code.startsWith(QStringLiteral("42")) || code == QStringLiteral("P0001") ||
        code == QStringLiteral("21000")) {
        return 400;
    }
    return 500;
}

PgError PgError::database(const QString& code, const QString& message, const QString& details)
{
    return PgError(statusFor(code), code, message, details);
}

PgError PgError::badRequest(const QString& message, const QString& details)
{
    return PgError(400, QStringLiteral("PGRST100"), message, details);
}

PgError PgError::invalidBody(const QString& message)
{
    return PgError(400, QStringLiteral("PGRST102"), message);
}

PgError PgError::unknownColumn(const QString& table, const QString& column)
{
    return database(QStringLiteral("42703"),
                    QStringLiteral("column %1.%2 does not exist").arg(table, column));
}

PgError PgError::forbidden(const QString& table)
{
    return database(QStringLiteral("42501"),
                    QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table));
}

PgError PgError::fromSqlite(const DatabaseError& error, const QString& table)
{
    const QString message = error.message();
    switch (error.code()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        // "UNIQUE constraint failed: index 'invoices_user_number_key'": a key on an expression.
        static const QRegularExpression namedIndex(QStringLiteral("index '([^']+)'"));
        const QRegularExpressionMatch index = namedIndex.match(message);
        if (index.hasMatch()) {
            return database(QStringLiteral("23505"),
                            QStringLiteral("duplicate key value violates unique constraint \"%1\"")
                                .arg(index.captured(1)),
                            QStringLiteral("A row with the same key already exists."));
        }
        const QStringList columns = failedColumns(message);
        const QString constraint =
            columns == QStringList{QStringLiteral("id")}
                ? table + QStringLiteral("_pkey")
                : table + QLatin1Char('_') + columns.join(QLatin1Char('_')) + QStringLiteral("_key");
        return database(
            QStringLiteral("23505"),
            QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(constraint),
            QStringLiteral("Key (%1) already exists.").arg(columns.join(QStringLiteral(", "))));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return database(
            QStringLiteral("23503"),
            QStringLiteral("insert or update on table \"%1\" violates a foreign key constraint").arg(table),
            QStringLiteral("A referenced row is not present."));
    case SQLITE_CONSTRAINT_NOTNULL: {
        const QStringList columns = failedColumns(message);
        return database(QStringLiteral("23502"),
                        QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null "
                                       "constraint")
                            .arg(columns.value(0), table));
    }
    case SQLITE_CONSTRAINT_CHECK:
        return database(QStringLiteral("23514"),
                        QStringLiteral("new row for relation \"%1\" violates check constraint \"%2\"")
                            .arg(table, afterColon(message)));
    case SQLITE_CONSTRAINT_TRIGGER: {
        // The schema's triggers start their refusal with the Postgres code.
        static const QRegularExpression coded(QStringLiteral("^([0-9A-Z]{5}) (.*)$"));
        const QRegularExpressionMatch match = coded.match(message);
        if (match.hasMatch()) {
            return database(match.captured(1), match.captured(2));
        }
        return database(QStringLiteral("P0001"), message);
    }
    case SQLITE_INTERRUPT:
        return database(QStringLiteral("57014"),
                        QStringLiteral("canceling statement due to statement timeout"));
    default:
        return PgError(500, QStringLiteral("XX000"), QStringLiteral("internal database error"));
    }
}

QJsonObject PgError::body() const
{
    return {{QStringLiteral("code"), m_code},
            {QStringLiteral("message"), m_message},
            {QStringLiteral("details"), textOrNull(m_details)},
            {QStringLiteral("hint"), textOrNull(m_hint)}};
}
