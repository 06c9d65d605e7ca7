#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

// The Gemini generateContent interface with the user's own key; gives the
// text of the first candidate. Its messages are fixed Dutch texts.
namespace GeminiAPI {

class APIError : public std::exception
{
public:
    enum class Kind {
        http,        // an error status other than 429, or an "error" object in the answer
        malformed,   // an answer that cannot be used
        rateLimited, // status 429
        blocked,     // the prompt or the answer was blocked; the text is the reason
        noKey,       // no Gemini key
        timeout,     // no answer in time
        truncated,   // "finishReason" "MAX_TOKENS"
    };

    static APIError http(int status, QString text);
    static APIError malformed(QString text);
    static APIError rateLimited(QString text);
    static APIError blocked(QString reason);
    static APIError noKey();
    static APIError timeout();
    static APIError truncated();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& text() const { return m_text; }

    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    APIError(Kind kind, int status, QString text);

    Kind m_kind;
    int m_status = 0;
    QString m_text;
    QByteArray m_what;
};

// The request body around the caller's content parts.
QJsonObject buildBody(const QJsonArray& parts, const std::optional<QString>& system, int maxTokens);

// The Gemini model for a model name of the `claude` tool, or a name that
// already is a Gemini model.
QString resolveModel(const QString& name);

QCoro::Task<QString> postGenerate(QString model, QJsonObject body, QString key, double timeoutSeconds);
QString parseGenerateResponse(int status, const QByteArray& data);

} // namespace GeminiAPI
