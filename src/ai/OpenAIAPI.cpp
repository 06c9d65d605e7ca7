/*
 * Turns a model name and messages into a chat completions POST, and the answer into plain text or
 * an exception. The pieces run in one order: messages are built, resolveModel picks the model,
 * chatBody wraps both, and postChat sends the body with chatRequest's headers and hands the status
 * and bytes to parseChatResponse. messagesWithImage runs that whole chain for a picture. Nothing
 * is kept between calls, and the host is read anew from ProviderHosts for each request.
 */
#include "ai/OpenAIAPI.h"

#include "ai/AIProviderError.h"
#include "ai/AIProviderOptions.h"
#include "ai/ProviderExchange.h"
#include "ai/Utf8Text.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace OpenAIAPI {

namespace {

constexpr auto openAI = AIProviderError::Provider::openAI;

} // namespace

QJsonArray textMessages(const std::optional<QString>& system, const QString& userText)
{
    QJsonArray messages;
    if (system && !system->isEmpty())
        messages.append(QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, *system}});
    messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, userText}});
    return messages;
}

QString resolveModel(const QString& name, bool vision)
{
    // The successor table comes first, so a name listed there is replaced even when it also
    // matches a prefix below. The lookup is case-sensitive, unlike the tests that follow.
    if (const auto successor = AIModelOptions::openAILegacySuccessors().constFind(name);
        successor != AIModelOptions::openAILegacySuccessors().constEnd())
        return toRaw(*successor);
    const QString lower = name.toLower();
    // The lower-case copy serves only for matching: "GPT-X" passes the test and is returned as
    // "GPT-X". The vision flag is not consulted for such a name.
    if (lower.startsWith(u"gpt-"_s) || lower.startsWith(u"o1-"_s) || lower.startsWith(u"o3"_s) ||
        lower.startsWith(u"o4"_s))
        return name;
    // Names of other providers end here. Unless the table lists it, a name with "sonnet" gives
    // gpt61Sol, and one with "haiku" gives gpt6Luna, or gpt61Sol when a picture is sent.
    if (vision || lower.contains(u"opus"_s) || lower.contains(u"sonnet"_s))
        return toRaw(OpenAIModelOption::gpt61Sol);
    return toRaw(OpenAIModelOption::gpt6Luna);
}

QJsonObject chatBody(const QString& model, int maxTokens, const QJsonArray& messages)
{
    QJsonObject body{{u"model"_s, model}, {u"max_completion_tokens"_s, maxTokens}, {u"messages"_s, messages}};
    // Exact comparison with the resolved name: a model that was passed through by its own name is
    // sent without the field, since models without reasoning reject it.
    if (model == toRaw(OpenAIModelOption::gpt61Sol))
        body.insert(u"reasoning_effort"_s, u"low"_s);
    else if (model == toRaw(OpenAIModelOption::gpt6Luna))
        body.insert(u"reasoning_effort"_s, u"none"_s);
    return body;
}

QNetworkRequest chatRequest(const QString& key)
{
    const QUrl url(ProviderHosts::current().openAI + u"/v1/chat/completions"_s, QUrl::StrictMode);
    // A text without a scheme can still parse as a valid relative URL, so the empty host is tested
    // as well.
    if (!url.isValid() || url.host().isEmpty())
        throw AIProviderError::malformed(openAI, u"invalid URL"_s);
    QNetworkRequest request = ProviderExchange::jsonRequest(url);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    return request;
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments while
// it is suspended.
QCoro::Task<QString> postChat(QJsonObject body, QString key, double timeoutSeconds)
{
    ProviderExchange::Answer answer;
    // Timeout is the one exchange failure translated here; a TransferError travels on to the
    // caller as it is.
    try {
        answer = co_await ProviderExchange::post(
            chatRequest(key), QJsonDocument(body).toJson(QJsonDocument::Compact), timeoutSeconds);
    } catch (const ProviderExchange::Timeout&) {
        throw AIProviderError::timeout(openAI);
    }
    if (answer.status == 0)
        throw AIProviderError::malformed(openAI, u"not HTTP"_s);
    co_return parseChatResponse(answer.status, answer.body);
}

QString parseChatResponse(int status, const QByteArray& data)
{
    // Serves only as detail for the errors. It is empty when the body is not valid UTF-8, while
    // the JSON parser below reads the raw bytes.
    const QString text = Utf8Text::decode(data);
    // Must precede the general test, because 429 is also at least 400 and would otherwise be
    // reported as a plain HTTP error.
    if (status == 429)
        throw AIProviderError::rateLimited(openAI, text);
    if (status >= 400)
        throw AIProviderError::http(openAI, status, text);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AIProviderError::malformed(openAI, text);
    const QJsonValue choices = document.object().value(u"choices"_s);
    if (!choices.isArray() || choices.toArray().isEmpty())
        throw AIProviderError::malformed(openAI, text);
    // One entry that is not an object rejects the whole answer, though only the first choice is
    // read.
    for (const QJsonValue& choice : choices.toArray()) {
        if (!choice.isObject())
            throw AIProviderError::malformed(openAI, text);
    }
    const QJsonObject first = choices.toArray().first().toObject();
    const QJsonValue message = first.value(u"message"_s);
    if (!message.isObject())
        throw AIProviderError::malformed(openAI, text);

    // Tested before the content, which is normally null in a refusal and would make the answer
    // look malformed. A null or empty refusal counts as none.
    const QJsonValue refusal = message.toObject().value(u"refusal"_s);
    if (refusal.isString() && !refusal.toString().isEmpty())
        throw AIProviderError::refused(openAI, refusal.toString());
    // Text cut off at the token limit is dropped, not returned in part.
    if (first.value(u"finish_reason"_s) == u"length"_s)
        throw AIProviderError::truncated(openAI);
    const QJsonValue content = message.toObject().value(u"content"_s);
    // An empty string passes and is returned; null or a missing field does not.
    if (!content.isString())
        throw AIProviderError::malformed(openAI, text);
    return content.toString();
}

QCoro::Task<QString> messagesWithImage(QString model, std::optional<QString> system, QByteArray imageData,
                                       QString userText, int maxTokens, double timeoutSeconds, QString key)
{
    // In a coroutine this exception reaches the caller when the task is awaited, not at the call
    // itself.
    if (key.isEmpty())
        throw AIProviderError::noKey(openAI);
    const QString dataUrl = u"data:image/png;base64,"_s + QString::fromLatin1(imageData.toBase64());
    // textMessages does not fit here: the user content is a list of parts, not a plain string.
    QJsonArray messages;
    if (system && !system->isEmpty())
        messages.append(QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, *system}});
    const QJsonArray parts{
        QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, userText}},
        QJsonObject{{u"type"_s, u"image_url"_s}, {u"image_url"_s, QJsonObject{{u"url"_s, dataUrl}}}},
    };
    messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, parts}});
    const QJsonObject body = chatBody(resolveModel(model, true), maxTokens, messages);
    co_return co_await postChat(body, std::move(key), timeoutSeconds);
}

} // namespace OpenAIAPI
