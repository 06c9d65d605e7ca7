#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>

// Why a sign-in or a confirmation mail failed, as far as the user is told.
enum class AuthErrorKind {
    invalidCredentials,
    emailNotConfirmed,
    emailRateLimit,
    rateLimit,
    network,
    server,
    unknown,
};

// Turns whatever the backend client or the network threw into an
// AuthErrorKind, and a kind into its message in the interface language.
namespace AuthErrors {

// Never fails: an error of an unexpected type, or a body that is not the
// expected JSON, ends in a defined kind, at worst unknown.
AuthErrorKind kind(const std::exception_ptr& error);

// The kind of a transfer that got no answer, by the network layer's code.
AuthErrorKind kind(QNetworkReply::NetworkError code);

// The kind of an HTTP answer outside 200-299 (status 0: no HTTP answer).
AuthErrorKind kindOfAnswer(qint64 status, const QString& body);

// The message of a kind in Loc::currentCode(); `fallback` for unknown.
QString message(AuthErrorKind kind, const QString& fallback);

} // namespace AuthErrors
