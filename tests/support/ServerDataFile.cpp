/*
 * Opens the SQLite file afresh for each call, runs one statement and closes it again, so no
 * connection or lock outlives a call. The methods chain their steps with &&, so the first failure
 * skips the rest and leaves the result at its failure value. signToken() touches no file; given
 * the secret that jwtSecret() reads, it makes a token from any claims.
 */
#include "ServerDataFile.h"

#include <QMessageAuthenticationCode>

#include <sqlite3.h>

namespace {

struct Connection
{
    explicit Connection(const QString& path, int flags = SQLITE_OPEN_READONLY)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it must be closed;
            // the null left behind is what callers test.
            sqlite3_close(db);
            db = nullptr;
            return;
        }
        // The running server may hold the file for a moment.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db = nullptr;
};

} // namespace

QByteArray ServerDataFile::jwtSecret() const
{
    Connection connection(m_path);
    sqlite3_stmt* statement = nullptr;
    QByteArray secret;
    if (connection.db &&
        sqlite3_prepare_v2(connection.db, "SELECT value FROM server_settings WHERE key = 'jwt_secret'", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        // Copies the text, which SQLite frees when the statement is finalized.
        secret = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    // Has to come before the connection closes, as sqlite3_close refuses while a statement is
    // open; a null statement is fine.
    sqlite3_finalize(statement);
    return secret;
}

qint64 ServerDataFile::count(const QString& sql, const QString& parameter) const
{
    Connection connection(m_path);
    sqlite3_stmt* statement = nullptr;
    // Stays -1 unless a row arrives, so a count of 0 differs from a failure. SQL without a
    // parameter fails at the bind.
    qint64 result = -1;
    const QByteArray value = parameter.toUtf8();
    if (connection.db &&
        sqlite3_prepare_v2(connection.db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        result = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return result;
}

bool ServerDataFile::write(const QString& sql, const QString& parameter) const
{
    // Without the create flag, a missing file is an error, not a new empty database.
    Connection connection(m_path, SQLITE_OPEN_READWRITE);
    sqlite3_stmt* statement = nullptr;
    const QByteArray value = parameter.toUtf8();
    // True means the statement ran to its end, even if it changed no rows; one that returns a row
    // gives false.
    const bool written =
        connection.db &&
        sqlite3_prepare_v2(connection.db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return written;
}

QByteArray signToken(const QByteArray& claimsJson, const QByteArray& secret)
{
    constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    // The signature covers the encoded text, dot included, not the raw JSON.
    const QByteArray signingInput = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(base64Url) + '.' +
                                    claimsJson.toBase64(base64Url);
    return signingInput + '.' +
           QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256)
               .toBase64(base64Url);
}
