/*
 * Sends one generateContent request and reduces the reply to plain text. The model name is
 * resolved first and becomes part of the URL, while the key travels in a header. The reply then
 * passes through a fixed series of checks, from HTTP status through JSON shape and reported errors
 * to the first candidate. The order matters, because an earlier check decides which error the
 * caller sees and later steps rely on the shapes already proven.
 */
#include "ai/GeminiAPI.h"

#include "ai/AIProviderError.h"
#include "ai/AIProviderOptions.h"
#include "ai/ProviderExchange.h"
#include "ai/Utf8Text.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace GeminiAPI {

namespace {

constexpr auto gemini = AIProviderError::Provider::gemini;

} // namespace

QJsonObject buildBody(const QJsonArray& parts, const std::optional<QString>& system, int maxTokens)
{
    QJsonObject body{
        {u"contents"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"parts"_s, parts}}}},
        {u"generationConfig"_s,
         QJsonObject{{u"maxOutputTokens"_s, maxTokens},
                     {u"thinkingConfig"_s, QJsonObject{{u"thinkingLevel"_s, u"low"_s}}}}},
    };
    // A missing and an empty system prompt are treated alike: the key is left out instead of being
    // sent with empty text.
    if (system && !system->isEmpty())
        body.insert(u"systemInstruction"_s,
                    QJsonObject{{u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, *system}}}}});
    return body;
}

QString resolveModel(const QString& name)
{
    // This exact, case-sensitive lookup comes first, since a replaced name that begins with
    // "gemini-" would otherwise be returned unchanged by the prefix test.
    if (const auto successor = AIModelOptions::geminiLegacySuccessors().constFind(name);
        successor != AIModelOptions::geminiLegacySuccessors().constEnd())
        return toRaw(*successor);
    const QString lower = name.toLower();
    // Lower case is used only for the tests; the name is returned with its own spelling.
    if (lower.startsWith(u"gemini-"_s))
        return name;
    if (lower.contains(u"haiku"_s))
        return toRaw(GeminiModelOption::gemini35FlashLite);
    // Names that match nothing above end here, so an unknown or empty model name still gives a
    // usable id and not an error.
    return toRaw(GeminiModelOption::gemini38Flash);
}

QCoro::Task<QString> postGenerate(QString model, QJsonObject body, QString key, double timeoutSeconds)
{
    // The model id goes into the path as it is; one that would change the
    // path (a blank, a slash, a query) is refused rather than escaped.
    const QString id = resolveModel(model);
    const QUrl url(ProviderHosts::current().gemini + u"/v1beta/models/"_s + id + u":generateContent"_s,
                   QUrl::StrictMode);
    // The id is checked separately because a URL with an extra slash or query can still be valid
    // while pointing at another path.
    if (!url.isValid() || url.host().isEmpty() || id.contains(u'/') || id.contains(u'?') ||
        id.contains(u'#') || id.contains(u' '))
        throw AIProviderError::malformed(gemini, u"invalid URL"_s);
    QNetworkRequest request = ProviderExchange::jsonRequest(url);
    request.setRawHeader("x-goog-api-key", key.toUtf8());

    ProviderExchange::Answer answer;
    try {
        answer = co_await ProviderExchange::post(request, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                                 timeoutSeconds);
    } catch (const ProviderExchange::Timeout&) {
        throw AIProviderError::timeout(gemini);
    }
    // Without this test a status of 0 would pass as below 400 and the body would be read as a
    // normal answer.
    if (answer.status == 0)
        throw AIProviderError::malformed(gemini, u"not HTTP"_s);
    co_return parseGenerateResponse(answer.status, answer.body);
}

QString parseGenerateResponse(int status, const QByteArray& data)
{
    const QString text = Utf8Text::decode(data);
    // Must precede the general test, as 429 is also at least 400 and would lose its own error
    // kind.
    if (status == 429)
        throw AIProviderError::rateLimited(gemini, text);
    if (status >= 400)
        throw AIProviderError::http(gemini, status, text);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AIProviderError::malformed(gemini, text);
    const QJsonObject object = document.object();

    // The status is below 400 by now, so this catches an error reported inside a successful reply,
    // for example status 200 with an error message.
    const QJsonValue errorObject = object.value(u"error"_s);
    if (errorObject.isObject() && errorObject.toObject().value(u"message"_s).isString())
        throw AIProviderError::http(gemini, status, errorObject.toObject().value(u"message"_s).toString());
    const QJsonValue feedback = object.value(u"promptFeedback"_s);
    if (feedback.isObject() && feedback.toObject().value(u"blockReason"_s).isString())
        throw AIProviderError::blocked(gemini, feedback.toObject().value(u"blockReason"_s).toString());

    const QJsonValue candidates = object.value(u"candidates"_s);
    if (!candidates.isArray() || candidates.toArray().isEmpty())
        throw AIProviderError::malformed(gemini, text);
    // One entry that is not an object rejects the whole reply, even though only the first
    // candidate is used.
    for (const QJsonValue& candidate : candidates.toArray()) {
        if (!candidate.isObject())
            throw AIProviderError::malformed(gemini, text);
    }
    const QJsonObject first = candidates.toArray().first().toObject();
    const QJsonValue finishReason = first.value(u"finishReason"_s);
    // Tested before the parts are read, so text cut off at the token limit is never returned as if
    // complete.
    if (finishReason == u"MAX_TOKENS"_s)
        throw AIProviderError::truncated(gemini);

    const QJsonValue content = first.value(u"content"_s);
    const QJsonValue parts = content.isObject() ? content.toObject().value(u"parts"_s) : QJsonValue();
    // A value that is not an array starts as false, and its toArray() is empty, so the loop leaves
    // it so. An empty array stays true.
    bool partsAreObjects = parts.isArray();
    for (const QJsonValue& part : parts.toArray())
        partsAreObjects = partsAreObjects && part.isObject();
    if (!partsAreObjects) {
        // A finish reason other than STOP means blocked only when the parts are unusable; with
        // usable parts the text is returned.
        if (finishReason.isString() && finishReason.toString() != u"STOP"_s)
            throw AIProviderError::blocked(gemini, finishReason.toString());
        throw AIProviderError::malformed(gemini, text);
    }

    QStringList texts;
    for (const QJsonValue& part : parts.toArray()) {
        const QJsonObject partObject = part.toObject();
        // Skips parts flagged as thought and parts without text. If none remain, the result is an
        // empty string, not an error.
        if (partObject.value(u"thought"_s) == QJsonValue(true) || !partObject.value(u"text"_s).isString())
            continue;
        texts.append(partObject.value(u"text"_s).toString());
    }
    return texts.join(u'\n');
}

} // namespace GeminiAPI
