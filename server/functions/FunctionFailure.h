#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

// A refused function call: the HTTP status and the body {"code", "message"}
// whose short code the application reads ("unauthorized", "bad_request", "server" ...).
class FunctionFailure : public std::runtime_error
{
public:
    FunctionFailure(int status, QString code, QString message);

    static FunctionFailure badRequest(const QString& message);

    int status() const { return m_status; }
    QJsonObject body() const;

private:
    int m_status;
    QString m_code;
    QString m_message;
};
