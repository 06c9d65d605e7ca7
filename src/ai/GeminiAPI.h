#pragma once

#include "ai/AIProviderError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The Gemini generateContent interface with the user's own key; gives the
// text of the first candidate. It fails with AIProviderError.
namespace GeminiAPI {

// The request body around the caller's content parts.
QJsonObject buildBody(const QJsonArray& parts, const std::optional<QString>& system, int maxTokens);

// The Gemini model for a model name of the `claude` tool, or a name that
// already is a Gemini model.
QString resolveModel(const QString& name);

QCoro::Task<QString> postGenerate(QString model, QJsonObject body, QString key, double timeoutSeconds);
QString parseGenerateResponse(int status, const QByteArray& data);

} // namespace GeminiAPI
