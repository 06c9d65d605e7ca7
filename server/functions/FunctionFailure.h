#pragma once

#include "core/HttpServer.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

// A refused function call: the HTTP status and the body {"code", "message"}
// whose short code the application reads ("unauthorized", "bad_request", "server" ...).
class FunctionFailure : public std::runtime_error
{
public:
    FunctionFailure(int status, QString code, QString message);

    static FunctionFailure badRequest(const QString& message);
    // 429 "quota": the caller's allowance is spent for retryAfterSeconds; the
    // answer says so in its Retry-After header and as "retry_after".
    static FunctionFailure quota(const QString& message, qint64 retryAfterSeconds);
    // A refusal that says in how many seconds to come back.
    static FunctionFailure retryLater(int status, QString code, QString message, qint64 retryAfterSeconds);

    int status() const { return m_status; }
    QJsonObject body() const;
    HttpResponse response() const;

private:
    int m_status;
    QString m_code;
    QString m_message;
    std::optional<qint64> m_retryAfterSeconds;
};
