/*
 * Keeps a refusal's status and texts and renders them as JSON, with the status as a string such as
 * "404".
 */
#include "StorageFailure.h"

using namespace Qt::StringLiterals;

// The base class is initialised first, so it copies the message before the last member moves it
// away.
StorageFailure::StorageFailure(int status, QString error, QString message)
    : std::runtime_error(message.toStdString())
    , m_status(status)
    , m_error(std::move(error))
    , m_message(std::move(message))
{}

QJsonObject StorageFailure::body() const
{
    return {{u"statusCode"_s, QString::number(m_status)}, {u"error"_s, m_error}, {u"message"_s, m_message}};
}
