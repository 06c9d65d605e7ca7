/*
 * Runs the browser half of a PKCE sign-in. A random verifier is hashed into a challenge, which
 * goes into the authorize address; the browser session opens that address and returns the
 * redirect, from which the code is taken. The verifier itself stays out of the address and is
 * returned beside the code, since the later exchange needs both from the same attempt.
 */
#include "accounts/OAuthSignIn.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

namespace {

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

const char* OAuthSignInError::what() const noexcept
{
    switch (m_kind) {
    case Kind::badURL:
        return "The sign-in address could not be built.";
    case Kind::cancelled:
        return "The sign-in was cancelled.";
    case Kind::cannotStart:
        return "The sign-in window could not be opened.";
    case Kind::noCode:
        return "The sign-in returned no authorization code.";
    }
    return "Browser sign-in failed.";
}

QString OAuthSignIn::randomVerifier()
{
    // 16 words of 4 bytes make 64 bytes: 21 full groups give 84 characters and the last byte gives
    // 2 more.
    std::array<quint32, 16> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64Url(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)));
}

QString OAuthSignIn::challenge(const QString& verifier)
{
    // The hash covers the verifier's text, not the random bytes behind it.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<QUrl> OAuthSignIn::authorizeUrl(const QString& baseUrl, const QString& provider,
                                              const QString& challenge)
{
    QUrl url(baseUrl + QStringLiteral("/auth/v1/authorize"), QUrl::StrictMode);
    // A base address without a scheme, such as "example.org", still parses as a relative URL,
    // hence the separate scheme and host checks.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves delimiters such as ":" and "/" as they are; the
    // redirect target becomes "vornelo%3A%2F%2Fauth-callback". The challenge needs none, being
    // Base64url.
    query.addQueryItem(QStringLiteral("provider"), QString::fromUtf8(QUrl::toPercentEncoding(provider)));
    query.addQueryItem(QStringLiteral("redirect_to"),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromLatin1(redirectTarget))));
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QString OAuthSignIn::code(const QUrl& callback)
{
    const QUrlQuery query(callback);
    const QString value = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (value.isEmpty())
        throw OAuthSignInError(OAuthSignInError::Kind::noCode);
    return value;
}

QCoro::Task<OAuthSignIn::Outcome> OAuthSignIn::authorize(QString provider)
{
    const QString verifier = randomVerifier();
    const std::optional<QUrl> url = authorizeUrl(m_baseUrl, provider, challenge(verifier));
    if (!url)
        throw OAuthSignInError(OAuthSignInError::Kind::badURL);
    const QUrl callback = co_await m_browser.run(*url, QString::fromLatin1(callbackScheme));
    co_return Outcome{code(callback), verifier};
}
