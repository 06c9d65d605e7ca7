// The interactive account operations of AuthStore: password sign-in, sign-up,
// the reset and confirmation mails and browser sign-in.

#include "accounts/AuthService.h"
#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "accounts/KeychainItems.h"
#include "accounts/OAuthSignIn.h"
#include "accounts/UnsavedPassword.h"
#include "platform/keychain/Keychain.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QTimer>

#include <chrono>

namespace {

// How long a password may wait for the keyring before the notice says so.
constexpr std::chrono::seconds keyringPatience{2};

// Takes the first name present, in the order full_name, name, display_name. Without full_name but
// with name "Ann" and display_name "ann7", the result is "Ann".
std::optional<QString> displayNameGuess(const std::optional<AuthUser>& user)
{
    if (!user || !user->user_metadata)
        return std::nullopt;
    const AuthUser::Metadata& metadata = *user->user_metadata;
    if (metadata.full_name)
        return metadata.full_name;
    if (metadata.name)
        return metadata.name;
    return metadata.display_name;
}

// The error's type is only visible by rethrowing it. The pointer must not be null, which holds in
// signInWithOAuth: tokens are missing there only after an exception was captured.
bool isQuietCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OAuthSignInError& failure) {
        return failure.kind() == OAuthSignInError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

} // namespace

// Runs after applyTokens. Without a user the id is cleared, and rememberCurrentAccount then adds
// nothing to the list.
void AuthStore::applySignedInUser(const std::optional<QString>& email, const std::optional<AuthUser>& user)
{
    setEmail(email);
    setUserId(user ? std::optional<QString>(user->id) : std::nullopt);
    m_restoredSession = false;
    saveSession();
}

// The message is kept as well as shown, because signIn clears the last error at its start and
// shows this text again if the attempt fails. Passing none leaves the last error as it is.
void AuthStore::setBackendUnavailable(std::optional<QString> message)
{
    m_backendUnavailable = std::move(message);
    if (m_backendUnavailable)
        setLastError(m_backendUnavailable);
}

// Each save takes a number from m_passwordSave and owns the notice only while that number is
// current. If this save gets 5 and another begins before the keyring answers, the counter becomes
// 6, and the first one returns on resuming without touching the notice.
QCoro::Task<void> AuthStore::storePassword(QString password)
{
    QPointer<AuthStore> self(this);
    const quint64 save = ++m_passwordSave;
    setPasswordNotice(std::nullopt);
    // A keyring that takes its time (it asks to be unlocked, or does not
    // answer at all) is said to, while the password waits to be saved.
    QTimer::singleShot(keyringPatience, this, [this, save] {
        // A finished save, a newer one and dropPasswordSave each advance the counter, so a timer
        // left over from this save then does nothing.
        if (m_passwordSave == save)
            setPasswordNotice(signInMessageText(QStringLiteral("passwordSavePending"), Loc::currentCode()));
    });
    // Until the keyring answers, a quit or a crash leaves the password unsaved: the next launch says so.
    UnsavedPassword::saving();
    const bool stored = co_await Keychain::set(KeychainItems::password(), password);
    // The keyring has answered, so the mark is withdrawn even though no store is left to show a
    // notice.
    if (!self) {
        UnsavedPassword::settled();
        co_return;
    }
    // The mark now belongs to a newer save, or was already withdrawn by dropPasswordSave; settling
    // here could erase the newer save's mark.
    if (m_passwordSave != save)
        co_return;
    UnsavedPassword::settled();
    // Advancing the number retires the patience timer, which would otherwise replace the final
    // notice with the pending one.
    ++m_passwordSave;
    if (stored) {
        setPasswordNotice(std::nullopt);
        co_return;
    }
    // A password kept from an earlier sign-in must not come back for this one.
    Keychain::remove(KeychainItems::password());
    setPasswordNotice(signInMessageText(QStringLiteral("passwordNotSaved"), Loc::currentCode()));
}

// Advancing the counter detaches a save still waiting in storePassword: it can no longer change
// the notice. The keychain item is the caller's part, and both signIn and switchAccount remove it
// just before this call.
void AuthStore::dropPasswordSave()
{
    UnsavedPassword::settled();
    ++m_passwordSave;
    setPasswordNotice(std::nullopt);
}

QCoro::Task<void> AuthStore::signIn(QString email, QString password)
{
    setWorking(true);
    setLastError(std::nullopt);
    setUnconfirmedEmail(std::nullopt);
    QPointer<AuthStore> self(this);
    const std::shared_ptr<AuthService> service = m_service;
    std::optional<AuthTokens> tokens;
    std::exception_ptr error;
    try {
        tokens = co_await service->signInPassword(email, password);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Only an exception leaves the tokens empty, so error is set here. A known backend outage
    // takes precedence over the message derived from the error.
    if (!tokens) {
        const AuthErrorKind kind = AuthErrors::kind(error);
        setLastError(m_backendUnavailable
                         ? *m_backendUnavailable
                         : AuthErrors::message(
                               kind, authScreenText(QStringLiteral("signInFailed"), Loc::shared().lang())));
        if (kind == AuthErrorKind::emailNotConfirmed)
            setUnconfirmedEmail(email);
        setWorking(false);
        co_return;
    }
    applyTokens(tokens->access_token, tokens->refresh_token, tokens->expires_in);
    const std::optional<QString> returnedEmail = tokens->user ? tokens->user->email : std::nullopt;
    // The address returned by the backend wins over the typed one, which serves only when none
    // came back.
    applySignedInUser(returnedEmail.value_or(email), tokens->user);
    // The session does not wait for the keyring: the password is saved as
    // soon as it answers, and the notice says what became of it.
    if (m_rememberMe) {
        storePassword(password);
    } else {
        Keychain::remove(KeychainItems::password());
        dropPasswordSave();
    }
    setSignedIn(true);
    rememberCurrentAccount();
    setWorking(false);
}

// The store becomes signed in only if the backend returns a session at once. An existing e-mail or
// a pending confirmation is reported through the result alone and leaves the session members
// unchanged.
QCoro::Task<AuthStore::RegisterResult> AuthStore::registerAccount(QString email, QString password,
                                                                  std::optional<QString> displayName)
{
    setWorking(true);
    setLastError(std::nullopt);
    QPointer<AuthStore> self(this);
    const std::shared_ptr<AuthService> service = m_service;
    std::optional<Supabase::SignUpOutcome> outcome;
    std::exception_ptr error;
    try {
        outcome = co_await service->signUp(email, password, displayName);
    } catch (...) {
        error = std::current_exception();
    }
    // No member may be touched once the store is gone. The text is empty if the request itself had
    // succeeded, since errorText maps a null error to an empty string.
    if (!self)
        co_return RegisterResult::failed(errorText(error));
    // The missing outcome is tested first because kind() needs a value. Past this block the kind
    // is session, which is what permits dereferencing tokens() below.
    if (!outcome || outcome->kind() != Supabase::SignUpOutcome::Kind::session) {
        setWorking(false);
        if (!outcome)
            co_return RegisterResult::failed(errorText(error));
        if (outcome->kind() == Supabase::SignUpOutcome::Kind::emailExists)
            co_return RegisterResult::emailExists();
        co_return RegisterResult::needsConfirmation();
    }
    const AuthTokens& tokens = *outcome->tokens();
    applyTokens(tokens.access_token, tokens.refresh_token, tokens.expires_in);
    const std::optional<QString> returnedEmail = tokens.user ? tokens.user->email : std::nullopt;
    applySignedInUser(returnedEmail.value_or(email), tokens.user);
    setSignedIn(true);
    rememberCurrentAccount();
    setWorking(false);
    co_return RegisterResult::signedIn();
}

// Success returns the text to show; failure returns none and puts its text in the last error
// instead.
QCoro::Task<std::optional<QString>> AuthStore::recoverPassword(QString email)
{
    setWorking(true);
    setLastError(std::nullopt);
    QPointer<AuthStore> self(this);
    const std::shared_ptr<AuthService> service = m_service;
    std::exception_ptr error;
    try {
        co_await service->recoverPassword(email);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (error)
        setLastError(errorText(error));
    setWorking(false);
    if (error)
        co_return std::nullopt;
    co_return QStringLiteral("Check your inbox for the reset link.");
}

// No member is used after the request, so no QPointer guard is needed. The working flag and last
// error stay as they are, and the caller learns the result only from the returned value.
QCoro::Task<AuthStore::ResendOutcome> AuthStore::resendConfirmation(QString email)
{
    const std::shared_ptr<AuthService> service = m_service;
    try {
        co_await service->resendSignupConfirmation(email);
    } catch (...) {
        const AuthErrorKind kind = AuthErrors::kind(std::current_exception());
        co_return ResendOutcome::failed(
            kind, AuthErrors::message(
                      kind, authScreenText(QStringLiteral("somethingWentWrong"), Loc::shared().lang())));
    }
    co_return ResendOutcome::sent();
}

QCoro::Task<void> AuthStore::signInWithOAuth(QString provider)
{
    setWorking(true);
    setLastError(std::nullopt);
    QPointer<AuthStore> self(this);
    const std::shared_ptr<AuthService> service = m_service;
    // Declared outside the try block so that it outlives signIn, which holds only a reference to
    // it.
    std::unique_ptr<BrowserAuthSession> browser = m_browserFactory ? m_browserFactory() : nullptr;
    std::optional<AuthTokens> tokens;
    std::exception_ptr error;
    try {
        // Thrown inside the try so that a missing browser takes the same path as any other failed
        // attempt.
        if (!browser)
            throw OAuthSignInError(OAuthSignInError::Kind::cannotStart);
        OAuthSignIn signIn(service->baseUrl(), *browser);
        const OAuthSignIn::Outcome authorized = co_await signIn.authorize(provider);
        tokens = co_await service->exchangeCodeForSession(authorized.code, authorized.verifier);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!tokens) {
        // Closing the window ends the attempt without an error text. For other failures, "apple"
        // selects its own message and any other provider gets the Google one.
        if (!isQuietCancellation(error))
            setLastError(authScreenText(provider == QLatin1String("apple") ? QStringLiteral("appleFailed")
                                                                           : QStringLiteral("googleFailed"),
                                        Loc::shared().lang()));
        setWorking(false);
        co_return;
    }
    applyTokens(tokens->access_token, tokens->refresh_token, tokens->expires_in);
    // No typed address exists to fall back on here; if the backend returns no e-mail, the user is
    // signed in but not added to the remembered accounts.
    applySignedInUser(tokens->user ? tokens->user->email : std::nullopt, tokens->user);
    m_oauthDisplayNameGuess = displayNameGuess(tokens->user);
    setSignedIn(true);
    rememberCurrentAccount();
    setWorking(false);
}
