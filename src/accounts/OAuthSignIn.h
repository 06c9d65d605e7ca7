#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

// Why a browser sign-in ended without an authorization code.
class OAuthSignInError : public std::exception
{
public:
    enum class Kind {
        badURL,      // no authorize address could be built from the backend's base address
        cancelled,   // the user closed the sign-in window
        cannotStart, // the sign-in window could not be shown
        noCode,      // the callback address carries no usable "code"
    };

    explicit OAuthSignInError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    bool operator==(const OAuthSignInError& other) const { return m_kind == other.m_kind; }
    const char* what() const noexcept override;

private:
    Kind m_kind;
};

// The window in which the user signs in at the provider: it opens the
// authorize address and hands back the address of the redirect to the
// application's own scheme. One per attempt.
class BrowserAuthSession
{
public:
    virtual ~BrowserAuthSession() = default;

    // The redirect address (scheme `callbackScheme`). Throws
    // OAuthSignInError cancelled when the user closes the window and
    // cannotStart when it cannot be shown.
    virtual QCoro::Task<QUrl> run(QUrl authorizeUrl, QString callbackScheme) = 0;
};

// Browser sign-in with a proof key (PKCE, method S256): builds the authorize
// address with a fresh verifier's challenge, lets the browser session run,
// and returns the code of the redirect with the verifier that goes with it.
// Exchanging them for a session is the session store's job.
class OAuthSignIn
{
public:
    struct Outcome
    {
        QString code;
        QString verifier;
    };

    static constexpr const char* callbackScheme = "vornelo";
    static constexpr const char* redirectTarget = "vornelo://auth-callback";

    // `baseUrl`: the backend's base address, without a trailing slash.
    OAuthSignIn(QString baseUrl, BrowserAuthSession& browser)
        : m_baseUrl(std::move(baseUrl)), m_browser(browser)
    {}

    // `provider`: the backend's provider name, "google" or "apple". Fails
    // with OAuthSignInError or with what the browser session throws.
    QCoro::Task<Outcome> authorize(QString provider);

    // 64 random bytes in Base64url without padding: 86 characters.
    static QString randomVerifier();
    // The S256 challenge: SHA-256 of the verifier in Base64url without padding.
    static QString challenge(const QString& verifier);
    // `baseUrl` + "/auth/v1/authorize" with "provider", "redirect_to",
    // "code_challenge" and "code_challenge_method" ("s256"), in this order;
    // none when no address can be formed.
    static std::optional<QUrl> authorizeUrl(const QString& baseUrl, const QString& provider,
                                            const QString& challenge);
    // The first "code" query item of the redirect; throws noCode when it is
    // missing or empty.
    static QString code(const QUrl& callback);

private:
    QString m_baseUrl;
    BrowserAuthSession& m_browser;
};
