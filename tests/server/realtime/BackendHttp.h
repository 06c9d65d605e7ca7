#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

// Blocking calls to the server's HTTP side for the realtime tests: accounts,
// rows and remote procedures.
class BackendHttp
{
public:
    struct Answer
    {
        int status = 0;
        QJsonValue body;
    };

    struct Session
    {
        QString userId;
        QString email;
        QString accessToken;
    };

    BackendHttp(QUrl baseUrl, QString anonKey);

    Answer call(const QByteArray& method, const QString& pathAndQuery, const QJsonValue& body = {},
                const QString& token = {});

    // Signs a new account up (and in); an empty session when that failed.
    Session signUp(const QString& email, const QString& password = QStringLiteral("correct horse 42"));
    Session signIn(const QString& email, const QString& password = QStringLiteral("correct horse 42"));

    // Writes through the row interface and returns the row as it answers it,
    // or an empty object when the write failed.
    QJsonObject insert(const QString& table, const QJsonObject& row, const Session& session);
    QJsonObject update(const QString& table, const QString& id, const QJsonObject& patch,
                       const Session& session);
    bool remove(const QString& table, const QString& id, const Session& session);

private:
    static Session sessionFrom(const Answer& answer);

    QUrl m_baseUrl;
    QString m_anonKey;
    QNetworkAccessManager m_network;
};
