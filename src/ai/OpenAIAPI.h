#pragma once

#include "ai/AIProviderError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

#include <optional>

// The OpenAI chat completions interface with the user's own key; gives the
// text of the first choice. It fails with AIProviderError.
namespace OpenAIAPI {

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
