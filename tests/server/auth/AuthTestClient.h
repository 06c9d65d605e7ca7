#pragma once

#include "support/HttpTestClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

class TestServer;

// The auth service's endpoints as the application calls them: JSON bodies
// with the "apikey" header, redirects left unfollowed.
class AuthTestClient
{
public:
    explicit AuthTestClient(const TestServer& server);

    HttpReply post(const QString& endpoint, const QByteArray& body, const QUrlQuery& query = {},
                   const QByteArray& bearer = {});
    HttpReply postJson(const QString& endpoint, const QJsonObject& body, const QUrlQuery& query = {},
                       const QByteArray& bearer = {});
    HttpReply get(const QString& endpoint, const QByteArray& bearer);
    HttpReply put(const QString& endpoint, const QJsonObject& body, const QByteArray& bearer);
    // A page or link as a browser opens it: no "apikey" header.
    HttpReply browse(const QUrl& url);
    HttpReply submitForm(const QString& path, const QUrlQuery& fields);
    HttpReply withoutApiKey(const QString& endpoint, const QJsonObject& body);

    HttpReply signUp(const QString& email, const QString& password, const QJsonObject& data = {});
    HttpReply signIn(const QString& email, const QString& password);
    HttpReply refresh(const QString& refreshToken);

    // path starts with a slash.
    QUrl url(const QString& path) const;

private:
    HttpReply send(const QByteArray& method, const QString& endpoint, const QUrlQuery& query,
                   const QByteArray& bearer, const QByteArray& body);

    HttpTestClient m_http;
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
