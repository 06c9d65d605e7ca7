#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

// A refused storage request, answered as the storage service answers it:
// the HTTP status and the body {"statusCode", "error", "message"}.
class StorageFailure : public std::runtime_error
{
public:
    StorageFailure(int status, QString error, QString message);

    int status() const { return m_status; }
    QJsonObject body() const;

private:
    int m_status;
    QString m_error;
    QString m_message;
};
