// Reading the model's answer: the intent object and the HTML document.

#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Syntax errors, empty text and top-level arrays give no value instead of an exception, so the
// caller can try another reading.
std::optional<QJsonObject> objectOf(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A mismatch must not end the search through the candidates, so an exception from fromJson becomes
// an empty result here.
std::optional<AIParseResult> decoded(const QJsonObject& object)
{
    try {
        return AIParseResult::fromJson(object);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<AIParseResult> decoded(const QString& text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    return object ? decoded(*object) : std::nullopt;
}

const QString fence = u"```"_s;

bool isLanguageTag(const QString& line)
{
    if (line.isEmpty())
        return false;
    for (const QChar c : line) {
        if (!c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

AIParseResult ClaudeBridge::extractStructured(const QString& output)
{
    const QString trimmed = output.trimmed();
    if (const std::optional<QJsonObject> object = objectOf(trimmed)) {
        // Only a JSON true counts; a missing key or the string "true" does not compare equal.
        if (object->value(u"is_error"_s) == QJsonValue(true)) {
            const QJsonValue result = object->value(u"result"_s);
            const QJsonValue error = object->value(u"error"_s);
            throw ClaudeBridgeError::nonZeroExit(1, result.isString()  ? result.toString()
                                                    : error.isString() ? error.toString()
                                                                       : u"claude returned is_error=true"_s);
        }
        // The first key whose value decodes wins; a value that does not fit is passed over. A
        // string value is parsed as JSON again, as in {"result": "{...}"}.
        for (const QString& key :
             {u"structured_output"_s, u"result"_s, u"response"_s, u"output"_s, u"content"_s}) {
            const QJsonValue value = object->value(key);
            std::optional<AIParseResult> answer;
            if (value.isObject())
                answer = decoded(value.toObject());
            else if (value.isString() && !value.toString().isEmpty())
                answer = decoded(value.toString());
            if (answer)
                return *answer;
        }
        // No envelope key gave an answer, so the object itself may be the answer.
        if (std::optional<AIParseResult> answer = decoded(*object))
            return *answer;
    }

    // The greedy match runs from the first brace to the last, across lines, so nested objects stay
    // whole: `Here: {"a":{"b":1}} ok` gives `{"a":{"b":1}}`.
    static const QRegularExpression braces(u"\\{[\\s\\S]*\\}"_s);
    const QRegularExpressionMatch match = braces.match(trimmed);
    if (!match.hasMatch())
        throw ClaudeBridgeError::malformedJSON(output, u"no JSON object detected"_s);
    if (std::optional<AIParseResult> answer = decoded(match.captured()))
        return *answer;
    throw ClaudeBridgeError::malformedJSON(match.captured(), u"no schema match"_s);
}

QString ClaudeBridge::extractHTMLDocument(const QString& text)
{
    QString part = text.trimmed();
    if (const qsizetype opening = part.indexOf(fence); opening >= 0) {
        part = part.mid(opening + fence.size());
        if (const qsizetype lineEnd = part.indexOf(u'\n'); lineEnd >= 0) {
            // "```html" loses its tag line, while "```<!doctype html>" keeps its first line
            // because "<" is neither letter nor digit.
            if (isLanguageTag(part.left(lineEnd).trimmed().toLower()))
                part = part.mid(lineEnd + 1);
        }
        // Searching from the end keeps fences inside the document; with no closing fence the rest
        // is kept.
        if (const qsizetype closing = part.lastIndexOf(fence); closing >= 0)
            part = part.left(closing);
        part = part.trimmed();
    }
    qsizetype start = part.indexOf(u"<!doctype"_s, 0, Qt::CaseInsensitive);
    if (start < 0)
        start = part.indexOf(u"<html"_s, 0, Qt::CaseInsensitive);
    // At 0 nothing precedes the document, and at -1 neither marker exists, so the text stays as it
    // is.
    if (start > 0)
        part = part.mid(start);
    const QString closingTag = u"</html>"_s;
    if (const qsizetype end = part.lastIndexOf(closingTag, -1, Qt::CaseInsensitive); end >= 0)
        part = part.left(end + closingTag.size());
    return part;
}
