#include "ai/GeminiAPI.h"

#include "ai/AIProviderOptions.h"
#include "ai/ProviderExchange.h"
#include "ai/Utf8Text.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace GeminiAPI {

APIError::APIError(Kind kind, int status, QString text)
    : m_kind(kind), m_status(status), m_text(std::move(text))
{
    m_what = description().toUtf8();
}

APIError APIError::http(int status, QString text)
{
    return APIError(Kind::http, status, std::move(text));
}

APIError APIError::malformed(QString text)
{
    return APIError(Kind::malformed, 0, std::move(text));
}

APIError APIError::rateLimited(QString text)
{
    return APIError(Kind::rateLimited, 429, std::move(text));
}

APIError APIError::blocked(QString reason)
{
    return APIError(Kind::blocked, 0, std::move(reason));
}

APIError APIError::noKey()
{
    return APIError(Kind::noKey, 0, {});
}

APIError APIError::timeout()
{
    return APIError(Kind::timeout, 0, {});
}

APIError APIError::truncated()
{
    return APIError(Kind::truncated, 0, {});
}

QString APIError::description() const
{
    switch (m_kind) {
    case Kind::http:
        return u"Gemini gaf "_s + QString::number(m_status) + u": "_s + m_text.left(300);
    case Kind::malformed:
        return u"Gemini gaf onleesbare JSON: "_s + m_text.left(200);
    case Kind::rateLimited:
        return u"Gemini rate-limit: "_s + m_text.left(200);
    case Kind::blocked:
        return u"Gemini blokkeerde dit verzoek ("_s + m_text + u")."_s;
    case Kind::noKey:
        return u"Vul je Gemini API-key in via Instellingen om deze provider te gebruiken."_s;
    case Kind::timeout:
        return u"Gemini-verzoek timed out."_s;
    case Kind::truncated:
        return u"Gemini stopte voordat het antwoord af was. Probeer het opnieuw."_s;
    }
    Q_UNREACHABLE();
    return {};
}

QJsonObject buildBody(const QJsonArray& parts, const std::optional<QString>& system, int maxTokens)
{
    QJsonObject body{
        {u"contents"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"parts"_s, parts}}}},
        {u"generationConfig"_s,
         QJsonObject{{u"maxOutputTokens"_s, maxTokens},
                     {u"thinkingConfig"_s, QJsonObject{{u"thinkingLevel"_s, u"low"_s}}}}},
    };
    if (system && !system->isEmpty())
        body.insert(u"systemInstruction"_s,
                    QJsonObject{{u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, *system}}}}});
    return body;
}

QString resolveModel(const QString& name)
{
    if (const auto successor = AIModelOptions::geminiLegacySuccessors().constFind(name);
        successor != AIModelOptions::geminiLegacySuccessors().constEnd())
        return toRaw(*successor);
    const QString lower = name.toLower();
    if (lower.startsWith(u"gemini-"_s))
        return name;
    if (lower.contains(u"haiku"_s))
        return toRaw(GeminiModelOption::gemini35FlashLite);
    return toRaw(GeminiModelOption::gemini38Flash);
}

QCoro::Task<QString> postGenerate(QString model, QJsonObject body, QString key, double timeoutSeconds)
{
    // The model id goes into the path as it is; one that would change the
    // path (a blank, a slash, a query) is refused rather than escaped.
    const QString id = resolveModel(model);
    const QUrl url(ProviderHosts::current().gemini + u"/v1beta/models/"_s + id + u":generateContent"_s,
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || id.contains(u'/') || id.contains(u'?') ||
        id.contains(u'#') || id.contains(u' '))
        throw APIError::malformed(u"invalid URL"_s);
    QNetworkRequest request = ProviderExchange::jsonRequest(url);
    request.setRawHeader("x-goog-api-key", key.toUtf8());

    ProviderExchange::Answer answer;
    try {
        answer = co_await ProviderExchange::post(request, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                                 timeoutSeconds);
    } catch (const ProviderExchange::Timeout&) {
        throw APIError::timeout();
    }
    if (answer.status == 0)
        throw APIError::malformed(u"not HTTP"_s);
    co_return parseGenerateResponse(answer.status, answer.body);
}

QString parseGenerateResponse(int status, const QByteArray& data)
{
    const QString text = Utf8Text::decode(data);
    if (status == 429)
        throw APIError::rateLimited(text);
    if (status >= 400)
        throw APIError::http(status, text);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw APIError::malformed(text);
    const QJsonObject object = document.object();

    const QJsonValue errorObject = object.value(u"error"_s);
    if (errorObject.isObject() && errorObject.toObject().value(u"message"_s).isString())
        throw APIError::http(status, errorObject.toObject().value(u"message"_s).toString());
    const QJsonValue feedback = object.value(u"promptFeedback"_s);
    if (feedback.isObject() && feedback.toObject().value(u"blockReason"_s).isString())
        throw APIError::blocked(feedback.toObject().value(u"blockReason"_s).toString());

    const QJsonValue candidates = object.value(u"candidates"_s);
    if (!candidates.isArray() || candidates.toArray().isEmpty())
        throw APIError::malformed(text);
    for (const QJsonValue& candidate : candidates.toArray()) {
        if (!candidate.isObject())
            throw APIError::malformed(text);
    }
    const QJsonObject first = candidates.toArray().first().toObject();
    const QJsonValue finishReason = first.value(u"finishReason"_s);
    if (finishReason == u"MAX_TOKENS"_s)
        throw APIError::truncated();

    const QJsonValue content = first.value(u"content"_s);
    const QJsonValue parts = content.isObject() ? content.toObject().value(u"parts"_s) : QJsonValue();
    bool partsAreObjects = parts.isArray();
    for (const QJsonValue& part : parts.toArray())
        partsAreObjects = partsAreObjects && part.isObject();
    if (!partsAreObjects) {
        if (finishReason.isString() && finishReason.toString() != u"STOP"_s)
            throw APIError::blocked(finishReason.toString());
        throw APIError::malformed(text);
    }

    QStringList texts;
    for (const QJsonValue& part : parts.toArray()) {
        const QJsonObject partObject = part.toObject();
        if (partObject.value(u"thought"_s) == QJsonValue(true) || !partObject.value(u"text"_s).isString())
            continue;
        texts.append(partObject.value(u"text"_s).toString());
    }
    return texts.join(u'\n');
}

} // namespace GeminiAPI
