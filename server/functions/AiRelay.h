#pragma once

#include "core/HttpServer.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

// The "vornelo-ai" function: hands a Messages body to the configured Messages
// API with the service's own key and passes the answer back unchanged. The
// short model names the application sends ("opus", "sonnet", "haiku") become
// full model ids first.
class AiRelay
{
public:
    // An empty upstream leaves the service unavailable.
    AiRelay(QUrl upstream, QString apiKey);

    // Checks the body (throws FunctionFailure 400) and answers through reply,
    // later; without an upstream it throws FunctionFailure 503 "server".
    void forward(const QJsonObject& body, const ReplyCallback& reply);

private:
    QUrl m_upstream;
    QString m_apiKey;
    QNetworkAccessManager m_network;
};
