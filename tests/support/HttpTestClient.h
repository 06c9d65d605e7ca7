#pragma once

#include "TestUser.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkReply;
class TestServer;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpReply
{
    int status = 0;
    QByteArray body;
    HttpHeaders headers;

    QJsonDocument document() const { return QJsonDocument::fromJson(body); }
    QJsonObject json() const { return document().object(); }
    QJsonArray rows() const { return document().array(); }
    QJsonObject row(qsizetype index = 0) const { return rows().at(index).toObject(); }
    QByteArray header(const QByteArray& name) const;
    // Where a redirect points.
    QUrl location() const { return QUrl::fromEncoded(header("Location")); }

    // The error fields of the auth service and of the row interface.
    QString errorCode() const { return json().value(QStringLiteral("error_code")).toString(); }
    QString code() const { return json().value(QStringLiteral("code")).toString(); }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
};

struct HttpRequestOptions
{
    QByteArray bearer; // no Authorization header when empty
    bool apiKey = true;
    HttpHeaders headers;
};

// Blocking requests to a test server as the application sends them: the
// "apikey" header on every request, the user's bearer token where there is
// one, redirects left unfollowed.
class HttpTestClient
{
public:
    explicit HttpTestClient(const TestServer& server);
    // A server started otherwise (the application's own).
    HttpTestClient(const QUrl& base, const QString& anonKey);

    using Options = HttpRequestOptions;

    // target is the percent-encoded path and query below the server, such as
    // "rest/v1/tasks?id=eq.7".
    HttpReply send(const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                   const Options& options = {});
    // A JSON body with "Content-Type" and "Accept" set to JSON.
    HttpReply sendJson(const QByteArray& method, const QByteArray& target, const QByteArray& bearer,
                       const QJsonObject& body);
    // A plain GET without any header, as a browser opens a link.
    HttpReply open(const QUrl& url);
    QUrl url(const QByteArray& target) const;

    // A new account through the auth service, signed in; an empty id and token on failure.
    TestUser signUp(const QString& email, const QString& password = testPassword());
    HttpReply signIn(const QString& email, const QString& password = testPassword());
    // The account signed in again with a fresh token; an empty token on failure.
    TestUser signInUser(const QString& email, const QString& password = testPassword());

    // The row interface as the user: path is the part after "rest/v1/", query
    // included and already encoded; writes ask for the rows back.
    static Options rowOptions(const TestUser& user, bool returnRows = true);
    HttpReply sendRows(const QByteArray& method, const QString& path, const TestUser& user,
                       const QByteArray& body = {});
    HttpReply get(const QString& path, const TestUser& user);
    HttpReply post(const QString& path, const TestUser& user, const QJsonValue& body);
    HttpReply patch(const QString& path, const TestUser& user, const QJsonValue& body);
    HttpReply remove(const QString& path, const TestUser& user);
    HttpReply rpc(const QString& name, const TestUser& user, const QJsonObject& arguments);
    // The invitee accepts its pending membership of the team (sets accepted_at on its own row).
    HttpReply acceptInvitation(const QString& teamId, const TestUser& invitee);

private:
    HttpReply wait(QNetworkReply* reply);

    QNetworkAccessManager m_network;
    QUrl m_base;
    QByteArray m_anonKey;
};

// An object or array as compact JSON text; empty for anything else.
QByteArray compact(const QJsonValue& value);
