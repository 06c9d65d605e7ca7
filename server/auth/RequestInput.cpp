#include "RequestInput.h"

#include "AuthFailure.h"
#include "core/HttpServer.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace RequestInput {

namespace {

constexpr int minimumPasswordLength = 6;
constexpr int maximumPasswordLength = 72;
constexpr int maximumEmailLength = 255;

// No control, formatting (such as direction overrides), private or unassigned characters, and
// no broken surrogate pairs: what an address shows is all it holds.
bool isPlainText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            const QChar::Category category = QChar::category(code);
            if (category == QChar::Other_Format || category == QChar::Other_PrivateUse ||
                category == QChar::Other_NotAssigned) {
                return false;
            }
            ++i;
            continue;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return false;
        default:
            break;
        }
    }
    return true;
}

QString decodeFormComponent(QByteArray component)
{
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

} // namespace

QJsonObject jsonObject(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw AuthFailure::badJson(error.errorString());
    }
    if (!document.isObject()) {
        throw AuthFailure::badJson(u"the body must be a JSON object"_s);
    }
    return document.object();
}

QString text(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isString()) {
        throw AuthFailure::badJson(u"\"%1\" must be a string"_s.arg(key));
    }
    return value.toString();
}

QHash<QString, QString> formFields(const QByteArray& body)
{
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        const QString name = decodeFormComponent(equals < 0 ? pair : pair.left(equals));
        if (!fields.contains(name)) {
            fields.insert(name, equals < 0 ? QString() : decodeFormComponent(pair.mid(equals + 1)));
        }
    }
    return fields;
}

QString email(const QString& text, const QString& missingMessage)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    const QString address = text.trimmed().toLower();
    if (address.isEmpty()) {
        throw AuthFailure::validation(missingMessage);
    }
    if (address.size() > maximumEmailLength || !pattern.match(address).hasMatch() || !isPlainText(address)) {
        throw AuthFailure::validation(u"Unable to validate email address: invalid format"_s);
    }
    return address;
}

void checkNewPassword(const QString& password)
{
    if (password.size() < minimumPasswordLength) {
        throw AuthFailure::weakPassword(
            u"Password should be at least %1 characters."_s.arg(minimumPasswordLength));
    }
    if (password.size() > maximumPasswordLength) {
        throw AuthFailure::validation(
            u"Password cannot be longer than %1 characters"_s.arg(maximumPasswordLength), 422);
    }
}

} // namespace RequestInput
