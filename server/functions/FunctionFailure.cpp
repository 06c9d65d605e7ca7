#include "FunctionFailure.h"

using namespace Qt::StringLiterals;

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

QJsonObject FunctionFailure::body() const
{
    return {{u"code"_s, m_code}, {u"message"_s, m_message}};
}
