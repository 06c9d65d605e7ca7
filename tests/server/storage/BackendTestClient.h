#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkReply;
class TestServer;

struct BackendReply
{
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QJsonObject json() const;
    QByteArray header(const QByteArray& name) const;
};

struct TestAccount
{
    QString id;
    QString email;
    QString password;
    QByteArray token;
};

// Speaks to a test server as the application does: the "apikey" header on
// every request and the signed-in user's bearer token where there is one.
class BackendTestClient
{
public:
    explicit BackendTestClient(const TestServer& server);

    // A new account through the auth service; an empty id on failure.
    TestAccount signUp(const QString& email);
    BackendReply signIn(const QString& email, const QString& password);

    struct Options
    {
        QByteArray token; // no Authorization header when empty
        bool apiKey = true;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    // target is the percent-encoded path and query below the server, such as
    // "storage/v1/object/invoice-templates/<id>/a.pdf".
    BackendReply send(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                      const Options& options);
    // The same through a bare socket, so that the request target reaches the
    // server exactly as written, with no URL type tidying it first.
    BackendReply sendRaw(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                         const Options& options);
    // A plain GET without any header, as a browser opens a link.
    BackendReply open(const QUrl& url);

    BackendReply postJson(const QByteArray& target, const QByteArray& token, const QJsonObject& body);
    BackendReply callFunction(const QString& name, const QByteArray& token, const QJsonObject& body);

    QUrl url(const QByteArray& target) const;

private:
    BackendReply wait(QNetworkReply* reply);

    QNetworkAccessManager m_network;
    QUrl m_base;
    QByteArray m_anonKey;
};
