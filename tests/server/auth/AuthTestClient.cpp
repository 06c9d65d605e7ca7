#include "AuthTestClient.h"

#include "support/TestServer.h"

#include <QJsonDocument>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

AuthTestClient::AuthTestClient(const TestServer& server) : m_http(server) {}

QUrl AuthTestClient::url(const QString& path) const
{
    return m_http.url(path.sliced(1).toUtf8());
}

HttpReply AuthTestClient::send(const QByteArray& method, const QString& endpoint, const QUrlQuery& query,
                               const QByteArray& bearer, const QByteArray& body)
{
    QByteArray target = "auth/v1/" + endpoint.toUtf8();
    if (!query.isEmpty()) {
        target += '?' + query.toString(QUrl::FullyEncoded).toUtf8();
    }
    return m_http.send(method, target, body, {bearer, true, {{"Content-Type", "application/json"}}});
}

HttpReply AuthTestClient::post(const QString& endpoint, const QByteArray& body, const QUrlQuery& query,
                               const QByteArray& bearer)
{
    return send("POST", endpoint, query, bearer, body);
}

HttpReply AuthTestClient::postJson(const QString& endpoint, const QJsonObject& body, const QUrlQuery& query,
                                   const QByteArray& bearer)
{
    return post(endpoint, compact(body), query, bearer);
}

HttpReply AuthTestClient::get(const QString& endpoint, const QByteArray& bearer)
{
    return send("GET", endpoint, {}, bearer, {});
}

HttpReply AuthTestClient::put(const QString& endpoint, const QJsonObject& body, const QByteArray& bearer)
{
    return send("PUT", endpoint, {}, bearer, compact(body));
}

HttpReply AuthTestClient::browse(const QUrl& target)
{
    return m_http.open(target);
}

HttpReply AuthTestClient::submitForm(const QString& path, const QUrlQuery& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields.queryItems(QUrl::FullyDecoded)) {
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' +
                QUrl::toPercentEncoding(value);
    }
    return m_http.send("POST", path.sliced(1).toUtf8(), body,
                       {{}, false, {{"Content-Type", "application/x-www-form-urlencoded"}}});
}

HttpReply AuthTestClient::withoutApiKey(const QString& endpoint, const QJsonObject& body)
{
    return m_http.send("POST", "auth/v1/" + endpoint.toUtf8(), compact(body),
                       {{}, false, {{"Content-Type", "application/json"}}});
}

HttpReply AuthTestClient::signUp(const QString& email, const QString& password, const QJsonObject& data)
{
    QJsonObject body{{u"email"_s, email}, {u"password"_s, password}};
    if (!data.isEmpty()) {
        body.insert(u"data"_s, data);
    }
    return postJson(u"signup"_s, body);
}

HttpReply AuthTestClient::signIn(const QString& email, const QString& password)
{
    return postJson(u"token"_s, {{u"email"_s, email}, {u"password"_s, password}},
                    QUrlQuery{{u"grant_type"_s, u"password"_s}});
}

HttpReply AuthTestClient::refresh(const QString& refreshToken)
{
    return postJson(u"token"_s, {{u"refresh_token"_s, refreshToken}},
                    QUrlQuery{{u"grant_type"_s, u"refresh_token"_s}});
}

namespace AuthData {

namespace {

// A read-only connection to the server's data file for one query.
class ReadConnection
{
public:
    explicit ReadConnection(const TestServer& server)
    {
        sqlite3_open_v2(server.dataFile().toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~ReadConnection() { sqlite3_close(m_db); }
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;

    // Runs the query with one text parameter and hands each row to the callback.
    template <typename RowHandler>
    void query(const char* sql, const QString& parameter, RowHandler&& handle)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            qWarning("query failed: %s", sqlite3_errmsg(m_db));
            return;
        }
        const QByteArray utf8 = parameter.toUtf8();
        if (sqlite3_bind_parameter_count(statement) > 0) {
            sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            handle(statement);
        }
        sqlite3_finalize(statement);
    }

private:
    sqlite3* m_db = nullptr;
};

QString columnText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

} // namespace

std::optional<Mail> lastMail(const TestServer& server, const QString& recipient)
{
    std::optional<Mail> mail;
    ReadConnection(server).query(
        "SELECT recipient, kind, link FROM auth_outbox WHERE recipient = ?1 ORDER BY id DESC LIMIT 1",
        recipient, [&mail](sqlite3_stmt* row) {
            mail =
                Mail{columnText(row, 0), columnText(row, 1), QUrl::fromEncoded(columnText(row, 2).toUtf8())};
        });
    return mail;
}

int mailCount(const TestServer& server, const QString& recipient)
{
    int count = -1;
    ReadConnection(server).query("SELECT COUNT(*) FROM auth_outbox WHERE recipient = ?1", recipient,
                                 [&count](sqlite3_stmt* row) { count = sqlite3_column_int(row, 0); });
    return count;
}

int userCount(const TestServer& server)
{
    int count = -1;
    ReadConnection(server).query("SELECT COUNT(*) FROM auth_users", QString(),
                                 [&count](sqlite3_stmt* row) { count = sqlite3_column_int(row, 0); });
    return count;
}

std::optional<QString> profileEmail(const TestServer& server, const QString& userId)
{
    std::optional<QString> email;
    ReadConnection(server).query("SELECT email FROM profiles WHERE id = ?1", userId,
                                 [&email](sqlite3_stmt* row) { email = columnText(row, 0); });
    return email;
}

} // namespace AuthData

QJsonObject tokenClaims(const QString& token)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3) {
        return {};
    }
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}
