#pragma once

#include "accounts/AuthErrors.h"
#include "accounts/RememberedAccount.h"
#include "backend/AuthRecords.h"
#include "platform/keychain/Keychain.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class BrowserAuthSession;
class TokenRefreshJob;
struct StoredSession;

// The one object that knows who is signed in. It keeps the access token in
// memory only and the refresh token with the account's e-mail and id (one
// item, StoredSession), the remembered accounts and (with remember me) the
// password in the keychain; it never waits for the keychain's writes;
// restores the session at launch; hands out bearer tokens, refreshing them
// once for all waiting callers; switches between remembered accounts; runs
// the interactive account operations; and ends sessions.
//
// Main thread only. Every assignment of a published field emits its signal,
// also when the value does not change.
class AuthStore : public QObject
{
    Q_OBJECT

public:
    using BrowserSessionFactory = std::function<std::unique_ptr<BrowserAuthSession>()>;

    class RegisterResult
    {
    public:
        enum class Kind { signedIn, needsConfirmation, emailExists, failed };

        RegisterResult() = default;

        static RegisterResult signedIn() { return RegisterResult(Kind::signedIn, {}); }
        static RegisterResult needsConfirmation() { return RegisterResult(Kind::needsConfirmation, {}); }
        static RegisterResult emailExists() { return RegisterResult(Kind::emailExists, {}); }
        static RegisterResult failed(QString message)
        {
            return RegisterResult(Kind::failed, std::move(message));
        }

        Kind kind() const { return m_kind; }
        // For failed: ready to show.
        const QString& message() const { return m_message; }

    private:
        RegisterResult(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

        Kind m_kind = Kind::failed;
        QString m_message;
    };

    class ResendOutcome
    {
    public:
        ResendOutcome() = default;
        static ResendOutcome sent() { return ResendOutcome(true, AuthErrorKind::unknown, {}); }
        static ResendOutcome failed(AuthErrorKind kind, QString message)
        {
            return ResendOutcome(false, kind, std::move(message));
        }

        bool isSent() const { return m_sent; }
        // For a failure.
        AuthErrorKind kind() const { return m_kind; }
        const QString& message() const { return m_message; }

    private:
        ResendOutcome(bool sent, AuthErrorKind kind, QString message)
            : m_sent(sent), m_kind(kind), m_message(std::move(message))
        {}

        bool m_sent = false;
        AuthErrorKind m_kind = AuthErrorKind::unknown;
        QString m_message;
    };

    // The application's store, on the shared backend client. Time comes from Clock::now().
    explicit AuthStore(QObject* parent = nullptr);
    AuthStore(std::shared_ptr<AuthService> service, QObject* parent = nullptr);
    ~AuthStore() override;

    // The store of the running application, for code outside the views;
    // null until the application sets it.
    static AuthStore* current();
    static void setCurrent(AuthStore* store);

    // --- Published state
    bool isSignedIn() const { return m_isSignedIn; }
    const std::optional<QString>& email() const { return m_email; }
    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<QString>& unconfirmedEmail() const { return m_unconfirmedEmail; }
    bool isWorking() const { return m_isWorking; }
    const QList<RememberedAccount>& accounts() const { return m_accounts; }
    bool rememberMe() const { return m_rememberMe; }
    void setRememberMe(bool on);
    // The screens show their own checks' messages here, and clear the
    // message and the unconfirmed address before a new attempt.
    void setLastError(std::optional<QString> value);
    void setUnconfirmedEmail(std::optional<QString> value);
    // What became of the password of the last remember-me sign-in when it is
    // not stored: it waits for a keyring that has not answered yet (it is
    // stored once the keyring answers), or the keyring could not keep it. None
    // while it is stored, or not asked for, or the session ended.
    const std::optional<QString>& passwordNotice() const { return m_passwordNotice; }
    // Why no backend can answer (the local one did not start): shown at once
    // as the last error, and as the message of a sign-in that fails then, in
    // place of a guess at its cause.
    void setBackendUnavailable(std::optional<QString> message);

    // A display name from the metadata of the last browser sign-in.
    const std::optional<QString>& oauthDisplayNameGuess() const { return m_oauthDisplayNameGuess; }
    // The stored e-mail and password, none when missing or empty.
    static QCoro::Task<std::optional<QString>> rememberedEmail();
    static QCoro::Task<std::optional<QString>> rememberedPassword();

    // --- Tokens

    // An access token that stays valid for strictly more than `minValidity`
    // seconds, refreshed first when needed; none when no session can give one.
    // All callers that need a refresh at the same time share one renewal; a
    // renewal whose answer did not come is sent again until one comes (for
    // minutes at most). A renewal the backend refuses ends the session and
    // says why in lastError.
    QCoro::Task<std::optional<QString>> validToken(double minValidity);
    // After the backend answered 401 to `rejectedToken`: a token another
    // caller refreshed meanwhile, else a forced refresh.
    QCoro::Task<std::optional<QString>> tokenAfterUnauthorized(QString rejectedToken);

    // --- Session lifecycle
    // Finishes what an earlier sign-out left in the keychain (the program
    // ended, or the keyring did not answer, before it was removed), then
    // signs the stored session in again, unless someone signed in or out
    // meanwhile. A stored session whose user id is not the one its token was
    // issued to is not signed in, and is forgotten. Says so in lastError when
    // a keyring refused to finish the earlier sign-out (without a Secret
    // Service there is nothing to restore, and nothing is said), or when the
    // password of a remember-me sign-in was not kept because the program
    // ended first.
    QCoro::Task<void> restore();
    // The signed-in session is the one restore() brought back, not one signed in or switched to.
    bool isRestoredSession() const { return m_restoredSession; }
    // Forgets the signed-in account, ends the session here at once and then
    // on the server. What it removes from the keychain is recorded first, so
    // that it holds through a quit, a crash or a keyring that does not answer.
    QCoro::Task<void> signOut();
    void endLocalSession();
    // Ends a dead session but keeps the e-mail, user id, password and the remembered entry.
    void clearSessionLocally();
    void endSessionAfterAccountDeletion();

    // --- Remembered accounts
    void rememberCurrentAccount();
    QCoro::Task<void> switchAccount(RememberedAccount account);

    // --- Account operations
    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<RegisterResult> registerAccount(QString email, QString password,
                                                std::optional<QString> displayName);
    // The fixed confirmation text, or none on failure (then lastError is set).
    QCoro::Task<std::optional<QString>> recoverPassword(QString email);
    QCoro::Task<ResendOutcome> resendConfirmation(QString email);
    // `provider`: "google" or "apple".
    QCoro::Task<void> signInWithOAuth(QString provider);
    // Where browser sign-ins are shown; without one they fail as "cannot start".
    void setBrowserSessionFactory(BrowserSessionFactory factory) { m_browserFactory = std::move(factory); }

    // A dead session: the backend refused the refresh token (400 or 401).
    static bool isDeadSession(const std::exception_ptr& error);
    // Ends the server session of a session that already ended here, with a
    // fresh access token when the given one has less than 30 s left.
    static QCoro::Task<void> endServerSession(std::shared_ptr<AuthService> service, QDateTime now,
                                              std::optional<QString> access, std::optional<QString> refresh,
                                              std::optional<QDateTime> expiresAt);

signals:
    void isSignedInChanged();
    void emailChanged();
    void userIdChanged();
    void lastErrorChanged();
    void unconfirmedEmailChanged();
    void isWorkingChanged();
    void accountsChanged();
    void rememberMeChanged();
    void passwordNoticeChanged();

private:
    // The tokens in memory; saveSession() keeps the refresh token.
    void applyTokens(const QString& access, const QString& refresh, qint64 expiresIn);
    // Writes the signed-in session to the keychain whole.
    void saveSession();
    void storeSession(const StoredSession& session);
    void forgetStoredSession();
    // Once a run: the earlier release's items of the session go.
    void removeLegacyItems();
    void applySignedInUser(const std::optional<QString>& email, const std::optional<AuthUser>& user);
    // Ends the session here for good: the account is forgotten, and the
    // session's items leave the keychain, recorded until it confirms that.
    void signOutHere();
    // The keychain items a sign-out removes.
    static QStringList signedOutItems();
    // Removes `item`; its confirmation settles the record of the sign-out
    // numbered `mark`, unless another sign-out came since. A keyring that
    // refuses is said in lastError; without a Secret Service the record
    // stays, unsaid, for a keyring that may come.
    QCoro::Task<Keychain::Removal> removeSignedOutItem(QString item, quint64 mark);
    QCoro::Task<void> storeAccounts(QString text, QStringList listed, quint64 mark);
    struct LaunchCleanup
    {
        // No session item of an account signed out of is left.
        bool sessionCleared = true;
        // The password of the last sign-in was not kept.
        bool passwordLeft = false;
    };
    QCoro::Task<LaunchCleanup> finishEarlierSignOut();
    QCoro::Task<void> restoreStoredSession(quint64 epoch);
    QCoro::Task<std::optional<QString>> refreshShared();
    // The refresh job: holds the store weakly and hands its result to every waiter.
    static QCoro::Task<void> runRefreshJob(QPointer<AuthStore> store, std::shared_ptr<AuthService> service,
                                           QString usedToken, std::shared_ptr<TokenRefreshJob> job);
    std::optional<QString> applyRefreshOutcome(const QString& usedToken,
                                               const std::optional<RefreshResponse>& response,
                                               const std::exception_ptr& error);
    void rememberRotatedToken(const QString& oldToken, const QString& newToken);
    // Reads the remembered accounts; those remembered or changed meanwhile stay as they are.
    QCoro::Task<void> loadAccounts();
    void saveAccounts();
    void forgetAccount(const QString& id);
    QCoro::Task<void> storePassword(QString password);
    // The password of an earlier sign-in no longer concerns anyone: its save
    // no longer changes the notice.
    void dropPasswordSave();

    void setSignedIn(bool value);
    void setEmail(std::optional<QString> value);
    void setUserId(std::optional<QString> value);
    void setWorking(bool value);
    void setAccounts(QList<RememberedAccount> value);
    void setPasswordNotice(std::optional<QString> value);

    std::shared_ptr<AuthService> m_service;
    BrowserSessionFactory m_browserFactory;

    bool m_isSignedIn = false;
    std::optional<QString> m_email;
    std::optional<QString> m_userId;
    std::optional<QString> m_lastError;
    std::optional<QString> m_unconfirmedEmail;
    bool m_isWorking = false;
    std::optional<QString> m_oauthDisplayNameGuess;
    QList<RememberedAccount> m_accounts;
    // Until the remembered list is read from the keychain: the accounts forgotten meanwhile.
    bool m_accountsLoaded = false;
    QSet<QString> m_forgottenBeforeLoad;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QDateTime> m_accessExpiresAt;
    std::shared_ptr<TokenRefreshJob> m_refreshInFlight;
    bool m_rememberMe = true;
    std::optional<QString> m_passwordNotice;
    // Numbers the password's saves; a save's outcome counts while this is its number.
    quint64 m_passwordSave = 0;
    std::optional<QString> m_backendUnavailable;
    bool m_restoredSession = false;
    bool m_legacyItemsRemoved = false;
    // Counts every sign-in and sign-out: a restore overtaken by one changes nothing.
    quint64 m_sessionEpoch = 0;
    // Numbers the sign-outs of this run: a keychain confirmation settles the
    // record only while no later sign-out was recorded.
    quint64 m_signOutMark = 0;
};
