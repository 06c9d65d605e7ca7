#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

class DatabaseError;

// A refused request, answered as PostgREST answers it: the HTTP status and
// the body {"code", "message", "details", "hint"}.
class PgError : public std::runtime_error
{
public:
    PgError(int status, QString code, QString message, QString details = {}, QString hint = {});

    // The status that PostgREST gives a database error code.
    static int statusFor(const QString& code);
    // A database error code with its usual status.
    static PgError database(const QString& code, const QString& message, const QString& details = {});
    static PgError badRequest(const QString& message, const QString& details = {}); // PGRST100
    static PgError invalidBody(const QString& message);                             // PGRST102
    static PgError unknownColumn(const QString& table, const QString& column);      // 42703
    static PgError forbidden(const QString& table);                                 // 42501
    // A failed SQLite statement, in Postgres' terms.
    static PgError fromSqlite(const DatabaseError& error, const QString& table);

    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    QJsonObject body() const;

private:
    int m_status;
    QString m_code;
    QString m_message;
    QString m_details;
    QString m_hint;
};

// A write whose rows, as its answer, would not fit beside the answers that
// clients leave unread: thrown before the write commits, so that it changes
// nothing, and answered as such a read is (HttpResponse::tooManyUnread()).
class NoRoomToLeaveUnread : public PgError
{
public:
    NoRoomToLeaveUnread() : PgError(503, QString(), QStringLiteral("Too many answers wait unread")) {}
};
