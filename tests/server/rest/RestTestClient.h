#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class TestServer;

struct RestReply
{
    int status = 0;
    QByteArray body;
    QJsonDocument json;

    QJsonArray rows() const { return json.array(); }
    QJsonObject row(qsizetype index = 0) const { return json.array().at(index).toObject(); }
    QString code() const { return json.object().value(QStringLiteral("code")).toString(); }
    QString message() const { return json.object().value(QStringLiteral("message")).toString(); }
};

struct TestUser
{
    QString id;
    QString email;
    QByteArray token;
};

// Speaks to a test server's row interface as the application does: the
// "apikey" header, the user's bearer token, JSON bodies and
// "Prefer: return=representation" on writes unless told otherwise.
class RestTestClient
{
public:
    explicit RestTestClient(const TestServer& server);

    // Signs a new account up through the auth service; an empty id on failure.
    TestUser signUp(const QString& email);

    // path is the part after "rest/v1/", query included and already encoded.
    RestReply get(const QString& path, const TestUser& user);
    RestReply post(const QString& path, const TestUser& user, const QJsonValue& body);
    RestReply patch(const QString& path, const TestUser& user, const QJsonValue& body);
    RestReply remove(const QString& path, const TestUser& user);
    RestReply rpc(const QString& name, const TestUser& user, const QJsonObject& arguments);

    struct Options
    {
        bool returnRows = true;
        bool apiKey = true;
        QByteArray bearer; // replaces the user's token when set
        QByteArray contentType = "application/json";
    };
    RestReply send(const QByteArray& method, const QString& path, const TestUser& user,
                   const QByteArray& body, const Options& options);

private:
    RestReply wait(class QNetworkReply* reply);

    QNetworkAccessManager m_network;
    QUrl m_base;
    QByteArray m_anonKey;
};

QByteArray compact(const QJsonValue& value);
