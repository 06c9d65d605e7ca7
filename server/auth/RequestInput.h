#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

struct HttpRequest;

// Reading and checking what a request sends. Every function throws
// AuthFailure with a clear message when the input is unusable.
namespace RequestInput {

// The body as a JSON object; an empty body counts as an empty object.
QJsonObject jsonObject(const HttpRequest& request);
// A member that must be text when present; empty when it is missing or null.
QString text(const QJsonObject& body, const QString& key);
// The fields of an application/x-www-form-urlencoded body.
QHash<QString, QString> formFields(const QByteArray& body);

// The address trimmed and in lower case; throws validation_failed (400) when
// it is empty (with missingMessage) or no e-mail address.
QString email(const QString& text, const QString& missingMessage);
// Throws weak_password (422) below 6 characters, validation_failed (422) above 72.
void checkNewPassword(const QString& password);

} // namespace RequestInput
