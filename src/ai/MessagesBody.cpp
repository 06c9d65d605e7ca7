/*
 * Puts the model, the token limit and one user message into the JSON body, then adds each optional
 * field only when its condition holds, so an option that does not apply is absent rather than null
 * or empty.
 */
#include "ai/MessagesBody.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace MessagesBody {

QJsonObject build(const QString& model, int maxTokens, const QJsonValue& content, const QString& system,
                  AnthropicAPI::Effort effort, bool direct)
{
    QJsonObject body{
        {u"model"_s, model},
        {u"max_tokens"_s, maxTokens},
        {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, content}}}},
    };
    if (!system.isEmpty())
        body.insert(u"system"_s, system);
    // For a model outside this list the effort argument has no effect.
    if (AnthropicAPI::effortModels().contains(model))
        body.insert(u"output_config"_s, QJsonObject{{u"effort"_s, AnthropicAPI::toRaw(effort)}});
    if (direct && AnthropicAPI::fallbackModels().contains(model))
        body.insert(u"fallbacks"_s, u"default"_s);
    return body;
}

} // namespace MessagesBody
