#pragma once

#include "core/HttpServer.h"

#include <QJsonObject>
#include <QString>

#include <stdexcept>

// A refused auth request: the HTTP status, the machine-readable code that
// clients classify failures by, and a human-readable message.
class AuthFailure : public std::runtime_error
{
public:
    AuthFailure(int status, QString errorCode, const QString& message, QJsonObject extra = {});

    int status() const { return m_status; }
    const QString& errorCode() const { return m_errorCode; }
    QString message() const { return QString::fromUtf8(what()); }

    // {"code": status, "error_code": ..., "msg": ...} plus any extra members.
    HttpResponse toResponse() const;
    // {"error": ..., "error_description": ..., "error_code": ...}, the token endpoint's form.
    HttpResponse toGrantResponse() const;

    static AuthFailure validation(const QString& message, int status = 400);
    static AuthFailure badJson(const QString& detail);
    static AuthFailure weakPassword(const QString& message);
    static AuthFailure emailSendTooSoon(int secondsLeft);

private:
    int m_status;
    QString m_errorCode;
    QJsonObject m_extra;
};
