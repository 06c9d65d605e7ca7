#pragma once

#include "ai/AnthropicAPI.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The Messages request body as the gateway sends it to Anthropic or Vornelo AI.
namespace MessagesBody {

// One user message with `content` (a text or a list of content blocks); the
// system text when not empty; the effort for models that accept one; and,
// when `direct`, server-side fallbacks for the models that offer them.
QJsonObject build(const QString& model, int maxTokens, const QJsonValue& content, const QString& system,
                  AnthropicAPI::Effort effort, bool direct);

} // namespace MessagesBody
