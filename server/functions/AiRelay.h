#pragma once

#include "AiBudget.h"
#include "core/HttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

// The "vornelo-ai" function: hands a Messages body to the configured Messages
// API with the service's own key and passes the answer back unchanged. Only
// the models the application offers are served; the short names it sends
// ("opus", "sonnet", "haiku") become full model ids first. Members that the
// application does not send are left out, a user runs a few calls at once,
// and each user's calls of a day are held to an allowance.
class AiRelay
{
public:
    static constexpr int largestMaxTokens = 16384;
    static constexpr int callsPerUser = 4;

    // An empty upstream leaves the service unavailable.
    AiRelay(QUrl upstream, QString apiKey, Database& db, AiAllowance allowance);

    // Checks the body (throws FunctionFailure 400) and answers through reply,
    // later; without an upstream it throws FunctionFailure 503 "server".
    // A user with callsPerUser calls running is refused (FunctionFailure 429
    // "too_many_requests"), and so is a call past the user's allowance of the
    // day (429 "quota", with the seconds until it renews).
    void forward(const QString& userId, const QJsonObject& body, const ReplyCallback& reply);

private:
    QUrl m_upstream;
    QString m_apiKey;
    AiBudget m_budget;
    QNetworkAccessManager m_network;
    QHash<QString, int> m_callsInFlight; // by user id
};
