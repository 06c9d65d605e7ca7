#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

#include <exception>
#include <optional>

// The OpenAI chat completions interface with the user's own key; gives the
// text of the first choice. Its messages are fixed Dutch texts.
namespace OpenAIAPI {

class APIError : public std::exception
{
public:
    enum class Kind {
        http,        // an error status other than 429; the text is the whole body
        malformed,   // no usable first choice
        rateLimited, // status 429
        refused,     // the model refused; the text is its refusal
        noKey,       // no OpenAI key
        timeout,     // no answer in time
        truncated,   // "finish_reason" "length"
    };

    static APIError http(int status, QString text);
    static APIError malformed(QString text);
    static APIError rateLimited(QString text);
    static APIError refused(QString text);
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

// The system message (only for a non-empty system text) and the user message.
QJsonArray textMessages(const std::optional<QString>& system, const QString& userText);

// The OpenAI model for a model name of the `claude` tool, or a name that
// already is an OpenAI model. A picture request needs a vision model.
QString resolveModel(const QString& name, bool vision);

// "model", "max_completion_tokens", "messages" and, for the two current
// models, "reasoning_effort".
QJsonObject chatBody(const QString& model, int maxTokens, const QJsonArray& messages);

QCoro::Task<QString> postChat(QJsonObject body, QString key, double timeoutSeconds);
QNetworkRequest chatRequest(const QString& key);
QString parseChatResponse(int status, const QByteArray& data);

// A request that shows the model a PNG picture with the text. An empty key
// fails with noKey before anything is sent.
QCoro::Task<QString> messagesWithImage(QString model, std::optional<QString> system, QByteArray imageData,
                                       QString userText, int maxTokens, double timeoutSeconds, QString key);

} // namespace OpenAIAPI
