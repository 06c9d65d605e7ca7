#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

class TestServer;

struct AuthReply
{
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QUrl location; // of a redirect

    QString errorCode() const { return json.value(QStringLiteral("error_code")).toString(); }
};

// Talks to a test server's auth service the way the application does: JSON
// bodies with the "apikey" header, redirects left unfollowed.
class AuthTestClient
{
public:
    explicit AuthTestClient(const TestServer& server);

    AuthReply post(const QString& endpoint, const QByteArray& body, const QUrlQuery& query = {},
                   const QByteArray& bearer = {});
    AuthReply postJson(const QString& endpoint, const QJsonObject& body, const QUrlQuery& query = {},
                       const QByteArray& bearer = {});
    AuthReply get(const QString& endpoint, const QByteArray& bearer);
    AuthReply put(const QString& endpoint, const QJsonObject& body, const QByteArray& bearer);
    // A page or link as a browser opens it: no "apikey" header.
    AuthReply browse(const QUrl& url);
    AuthReply submitForm(const QString& path, const QUrlQuery& fields);
    AuthReply withoutApiKey(const QString& endpoint, const QJsonObject& body);

    AuthReply signUp(const QString& email, const QString& password, const QJsonObject& data = {});
    AuthReply signIn(const QString& email, const QString& password);
    AuthReply refresh(const QString& refreshToken);

    QUrl url(const QString& path) const;

private:
    QNetworkRequest apiRequest(const QString& endpoint, const QUrlQuery& query,
                               const QByteArray& bearer) const;
    AuthReply wait(class QNetworkReply* reply);

    QNetworkAccessManager m_network;
    QUrl m_base;
    QByteArray m_anonKey;
};

// Reads the server's data file: the outbox of mails and row counts.
namespace AuthData {

struct Mail
{
    QString recipient;
    QString kind;
    QUrl link;
};

std::optional<Mail> lastMail(const TestServer& server, const QString& recipient);
int mailCount(const TestServer& server, const QString& recipient);
int userCount(const TestServer& server);
// The e-mail of the profile row with that id; none when there is no row.
std::optional<QString> profileEmail(const TestServer& server, const QString& userId);

} // namespace AuthData

// The claims of a JSON Web Token, read without checking its signature.
QJsonObject tokenClaims(const QString& token);
