/*
 * Builds refusals that are thrown through a function call and turned into its JSON answer by
 * response(), which wraps body(). A retry time enters through retryLater() alone, which quota()
 * uses, and then shows in both the body and the header.
 */
#include "FunctionFailure.h"

using namespace Qt::StringLiterals;

// The base is built first, so message is still whole for what() when it is copied there, and is
// moved away last.
FunctionFailure::FunctionFailure(int status, QString code, QString message)
    : std::runtime_error(message.toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
{}

FunctionFailure FunctionFailure::badRequest(const QString& message)
{
    return FunctionFailure(400, u"bad_request"_s, message);
}

FunctionFailure FunctionFailure::quota(const QString& message, qint64 retryAfterSeconds)
{
    return retryLater(429, u"quota"_s, message, retryAfterSeconds);
}

FunctionFailure FunctionFailure::retryLater(int status, QString code, QString message,
                                            qint64 retryAfterSeconds)
{
    FunctionFailure failure(status, std::move(code), std::move(message));
    failure.m_retryAfterSeconds = retryAfterSeconds;
    return failure;
}

QJsonObject FunctionFailure::body() const
{
    QJsonObject body{{u"code"_s, m_code}, {u"message"_s, m_message}};
    // This tests whether a time was given, so 0 seconds is written too.
    if (m_retryAfterSeconds) {
        body.insert(u"retry_after"_s, *m_retryAfterSeconds);
    }
    return body;
}

HttpResponse FunctionFailure::response() const
{
    HttpResponse response = HttpResponse::json(m_status, body());
    if (m_retryAfterSeconds) {
        response.headers.append({QByteArray("Retry-After"), QByteArray::number(*m_retryAfterSeconds)});
    }
    return response;
}
