#include "AuthFailure.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

AuthFailure::AuthFailure(int status, QString errorCode, const QString& message, QJsonObject extra)
    : std::runtime_error(message.toStdString())
    , m_status(status)
    , m_errorCode(std::move(errorCode))
    , m_extra(std::move(extra))
{}

HttpResponse AuthFailure::toResponse() const
{
    QJsonObject body = m_extra;
    body.insert(u"code"_s, m_status);
    body.insert(u"error_code"_s, m_errorCode);
    body.insert(u"msg"_s, message());
    return HttpResponse::json(m_status, body);
}

HttpResponse AuthFailure::toGrantResponse() const
{
    QString error = u"invalid_grant"_s;
    if (m_errorCode == u"validation_failed"_s || m_errorCode == u"bad_json"_s) {
        error = u"invalid_request"_s;
    } else if (m_status == 429) {
        error = u"too_many_requests"_s;
    }
    QJsonObject body = m_extra;
    body.insert(u"error"_s, error);
    body.insert(u"error_description"_s, message());
    body.insert(u"error_code"_s, m_errorCode);
    return HttpResponse::json(m_status, body);
}

AuthFailure AuthFailure::validation(const QString& message, int status)
{
    return AuthFailure(status, u"validation_failed"_s, message);
}

AuthFailure AuthFailure::badJson(const QString& detail)
{
    return AuthFailure(400, u"bad_json"_s, u"Could not parse request body as JSON: "_s + detail);
}

AuthFailure AuthFailure::weakPassword(const QString& message)
{
    const QJsonObject reasons{{u"reasons"_s, QJsonArray{u"length"_s}}};
    return AuthFailure(422, u"weak_password"_s, message, {{u"weak_password"_s, reasons}});
}

AuthFailure AuthFailure::emailSendTooSoon(int secondsLeft)
{
    return AuthFailure(
        429, u"over_email_send_rate_limit"_s,
        u"For security purposes, you can only request this after %1 seconds."_s.arg(secondsLeft));
}
