#pragma once

#include <QByteArray>
#include <QString>

// The HTML pages of the service: the local stand-in for a provider's sign-in
// page, and the site's confirmation and password-reset pages. Every value
// placed in a page is HTML-escaped.
namespace AuthPages {

struct SignInRequest
{
    QString provider; // "google" or "apple"
    QString redirectTo;
    QString codeChallenge;
    QString codeChallengeMethod;
    QString email;
    QString name;
};

// A form that posts the request back to "/auth/v1/authorize" with the
// address (and optional name) that the tester types.
QByteArray providerSignIn(const SignInRequest& request, const QString& error);
// Shows that the address is confirmed, or the error that a failed link carries in its fragment.
QByteArray emailConfirmed();
// A form that sets a new password with the recovery session of the reset
// link; the page reads the access token from the link's fragment.
QByteArray passwordReset(const QString& accessToken, const QString& error);
QByteArray message(const QString& title, const QString& text);

} // namespace AuthPages
