#include "BackendHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>

BackendHttp::BackendHttp(QUrl baseUrl, QString anonKey)
    : m_baseUrl(std::move(baseUrl)), m_anonKey(std::move(anonKey))
{}

BackendHttp::Answer BackendHttp::call(const QByteArray& method, const QString& pathAndQuery,
                                      const QJsonValue& body, const QString& token)
{
    QNetworkRequest request(m_baseUrl.resolved(QUrl(pathAndQuery)));
    request.setRawHeader("apikey", m_anonKey.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (method == "POST" || method == "PATCH") {
        request.setRawHeader("Prefer", "return=representation");
    }
    if (!token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    QByteArray data;
    if (body.isObject()) {
        data = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        data = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    }
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, data);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) {
        finished.wait(15000);
    }
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    answer.body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    reply->deleteLater();
    return answer;
}

BackendHttp::Session BackendHttp::sessionFrom(const Answer& answer)
{
    const QJsonObject body = answer.body.toObject();
    const QJsonObject user = body.value(QStringLiteral("user")).toObject();
    if (answer.status != 200 || !body.value(QStringLiteral("access_token")).isString()) {
        return {};
    }
    return {user.value(QStringLiteral("id")).toString(), user.value(QStringLiteral("email")).toString(),
            body.value(QStringLiteral("access_token")).toString()};
}

BackendHttp::Session BackendHttp::signUp(const QString& email, const QString& password)
{
    return sessionFrom(
        call("POST", QStringLiteral("/auth/v1/signup"),
             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
}

BackendHttp::Session BackendHttp::signIn(const QString& email, const QString& password)
{
    return sessionFrom(
        call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
}

QJsonObject BackendHttp::insert(const QString& table, const QJsonObject& row, const Session& session)
{
    const Answer answer = call("POST", QStringLiteral("/rest/v1/") + table, row, session.accessToken);
    return answer.status == 201 ? answer.body.toArray().first().toObject() : QJsonObject();
}

QJsonObject BackendHttp::update(const QString& table, const QString& id, const QJsonObject& patch,
                                const Session& session)
{
    const Answer answer =
        call("PATCH", QStringLiteral("/rest/v1/%1?id=eq.%2").arg(table, id), patch, session.accessToken);
    return answer.status == 200 ? answer.body.toArray().first().toObject() : QJsonObject();
}

bool BackendHttp::remove(const QString& table, const QString& id, const Session& session)
{
    return call("DELETE", QStringLiteral("/rest/v1/%1?id=eq.%2").arg(table, id), {}, session.accessToken)
               .status == 204;
}
