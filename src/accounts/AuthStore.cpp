// The session of AuthStore: tokens, the shared refresh, restore and the ways a session ends.

#include "accounts/AuthStore.h"

#include "accounts/AuthService.h"
#include "accounts/KeychainItems.h"
#include "accounts/PendingSignOut.h"
#include "accounts/StoredSession.h"
#include "accounts/TokenRefreshJob.h"
#include "accounts/UnsavedPassword.h"
#include "backend/SupabaseError.h"
#include "platform/keychain/Keychain.h"
#include "records/Clock.h"
#include "records/UserDefaults.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

namespace {

QPointer<AuthStore>& currentStore()
{
    static QPointer<AuthStore> store;
    return store;
}

const QString rememberMeKey = QStringLiteral("remember_me");

// A renewal whose answer did not come may have been carried out: the server
// then took the used token for good, and only accepts it again for a short
// while (ten seconds). So it is sent again soon after each time-out, until an
// answer comes or this long has passed.
constexpr std::chrono::minutes renewalPatience{5};
constexpr std::chrono::milliseconds firstRenewalPause{500};
constexpr std::chrono::milliseconds longestRenewalPause{2000};

// Seconds from `now` until `moment`, fractions included.
double secondsUntil(const QDateTime& now, const QDateTime& moment)
{
    return double(now.msecsTo(moment)) / 1000.0;
}

} // namespace

AuthStore::AuthStore(QObject* parent)
    : AuthStore(std::make_shared<SupabaseAuthService>(Supabase::shared()), parent)
{}

AuthStore::AuthStore(std::shared_ptr<AuthService> service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
    QSettings settings = UserDefaults::open();
    if (!settings.contains(rememberMeKey))
        settings.setValue(rememberMeKey, true);
    setRememberMe(settings.value(rememberMeKey, true).toBool());
    // Accounts signed out of before the keychain confirmed it stay out of the list.
    for (const QString& id : PendingSignOut::stored().unlisted)
        m_forgottenBeforeLoad.insert(id);
    loadAccounts();
}

AuthStore::~AuthStore() = default;

AuthStore* AuthStore::current()
{
    return currentStore().data();
}

void AuthStore::setCurrent(AuthStore* store)
{
    currentStore() = store;
}

void AuthStore::setRememberMe(bool on)
{
    m_rememberMe = on;
    UserDefaults::open().setValue(rememberMeKey, on);
    emit rememberMeChanged();
}

void AuthStore::applyTokens(const QString& access, const QString& refresh, qint64 expiresIn)
{
    m_accessToken = access;
    m_refreshToken = refresh;
    m_accessExpiresAt = Clock::now().addSecs(expiresIn);
}

void AuthStore::saveSession()
{
    storeSession(StoredSession{m_refreshToken, m_email, m_userId});
}

void AuthStore::storeSession(const StoredSession& session)
{
    Keychain::set(KeychainItems::session(), session.encode());
    removeLegacyItems();
}

void AuthStore::removeLegacyItems()
{
    if (std::exchange(m_legacyItemsRemoved, true))
        return;
    for (const QString& item : KeychainItems::legacySession())
        Keychain::remove(item);
}

QCoro::Task<std::optional<QString>> AuthStore::validToken(double minValidity)
{
    if (m_accessToken && m_accessExpiresAt && secondsUntil(Clock::now(), *m_accessExpiresAt) > minValidity)
        co_return std::optional<QString>(m_accessToken); // a copy: co_return moves from lvalues
    co_return co_await refreshShared();
}

QCoro::Task<std::optional<QString>> AuthStore::refreshShared()
{
    std::shared_ptr<TokenRefreshJob> job = m_refreshInFlight;
    if (!job) {
        if (!m_refreshToken)
            co_return std::nullopt;
        job = std::make_shared<TokenRefreshJob>();
        m_refreshInFlight = job;
        // Runs on its own: it outlives this caller and may even end before the await below.
        runRefreshJob(this, m_service, *m_refreshToken, job);
    }
    co_return co_await TokenRefreshJob::resultOf(job);
}

QCoro::Task<void> AuthStore::runRefreshJob(QPointer<AuthStore> store, std::shared_ptr<AuthService> service,
                                           QString usedToken, std::shared_ptr<TokenRefreshJob> job)
{
    std::optional<RefreshResponse> response;
    std::exception_ptr error;
    const QDeadlineTimer patience(renewalPatience);
    std::chrono::milliseconds pause = firstRenewalPause;
    // Whether a send before this one may have been carried out.
    bool sentBefore = false;
    for (;;) {
        error = nullptr;
        try {
            response = co_await service->refresh(usedToken);
        } catch (...) {
            error = std::current_exception();
        }
        const bool unanswered =
            TransferError::mayHaveArrived(error) || (sentBefore && TransferError::notSent(error));
        if (response || !unanswered || !store || patience.hasExpired())
            break;
        sentBefore = sentBefore || TransferError::mayHaveArrived(error);
        co_await QCoro::sleepFor(pause);
        pause = std::min(pause * 2, longestRenewalPause);
    }
    std::optional<QString> result;
    if (store) {
        result = store->applyRefreshOutcome(usedToken, response, error);
        // The job ends here, whether or not the caller that started it still waits.
        if (store->m_refreshInFlight == job)
            store->m_refreshInFlight.reset();
    }
    job->finish(result);
}

std::optional<QString> AuthStore::applyRefreshOutcome(const QString& usedToken,
                                                      const std::optional<RefreshResponse>& response,
                                                      const std::exception_ptr& error)
{
    const bool stillCurrent = m_refreshToken == usedToken;
    if (response) {
        if (!stillCurrent) {
            // The session changed while the refresh ran: the rotated token
            // belongs to the remembered account that held the used one.
            rememberRotatedToken(usedToken, response->refresh_token);
            return std::nullopt;
        }
        applyTokens(response->access_token, response->refresh_token, response->expires_in);
        saveSession();
        rememberCurrentAccount();
        return response->access_token;
    }
    if (isDeadSession(error) && stillCurrent) {
        clearSessionLocally();
        setLastError(signInMessageText(QStringLiteral("errSessionEnded"), Loc::currentCode()));
    }
    return std::nullopt;
}

bool AuthStore::isDeadSession(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        return failure.kind() == SupabaseError::Kind::httpStatus &&
               (failure.status() == 400 || failure.status() == 401);
    } catch (...) {
        return false;
    }
}

QCoro::Task<std::optional<QString>> AuthStore::tokenAfterUnauthorized(QString rejectedToken)
{
    if (m_accessToken && *m_accessToken != rejectedToken && m_accessExpiresAt &&
        secondsUntil(Clock::now(), *m_accessExpiresAt) > 30)
        co_return std::optional<QString>(m_accessToken); // a copy: co_return moves from lvalues
    co_return co_await validToken(std::numeric_limits<double>::infinity());
}

QCoro::Task<void> AuthStore::restore()
{
    QPointer<AuthStore> self(this);
    const quint64 epoch = m_sessionEpoch;
    const LaunchCleanup cleanup = co_await finishEarlierSignOut();
    if (!self)
        co_return;
    if (cleanup.sessionCleared)
        co_await restoreStoredSession(epoch);
    if (self && cleanup.passwordLeft && !m_isSignedIn && !m_lastError)
        setLastError(signInMessageText(QStringLiteral("passwordNotKept"), Loc::currentCode()));
}

QCoro::Task<AuthStore::LaunchCleanup> AuthStore::finishEarlierSignOut()
{
    const PendingSignOut::Record record = PendingSignOut::stored();
    LaunchCleanup cleanup;
    cleanup.passwordLeft = UnsavedPassword::wasLeft();
    QStringList items = record.items;
    // The keychain may hold that password or an earlier one: neither is the
    // one the user asked to keep, so none is kept.
    if (cleanup.passwordLeft && !items.contains(KeychainItems::password()))
        items.append(KeychainItems::password());
    if (items.isEmpty())
        co_return cleanup;
    QPointer<AuthStore> self(this);
    const std::shared_ptr<AuthService> service = m_service;
    const quint64 mark = m_signOutMark;
    const quint64 passwordSave = m_passwordSave;
    if (cleanup.passwordLeft)
        setPasswordNotice(signInMessageText(QStringLiteral("passwordNotKept"), Loc::currentCode()));
    // Read, then removed, before anything else is asked of the keychain: a
    // sign-in meanwhile writes after these.
    QCoro::Task<std::optional<QString>> leftover = Keychain::get(KeychainItems::session());
    std::vector<QCoro::Task<Keychain::Removal>> removals;
    for (const QString& item : std::as_const(items))
        removals.push_back(removeSignedOutItem(item, mark));

    // A session signed out of while the server could not be reached may
    // still be open there: it ends now, if the server answers.
    const std::optional<QString> text = co_await leftover;
    const std::optional<StoredSession> session = text ? StoredSession::decode(*text) : std::nullopt;
    if (record.items.contains(KeychainItems::session()) && session && session->refreshToken &&
        (!session->userId || record.signedOut.contains(*session->userId)))
        endServerSession(service, Clock::now(), std::nullopt, session->refreshToken, std::nullopt);
    bool passwordRemoved = false;
    for (std::size_t index = 0; index < removals.size(); ++index) {
        const Keychain::Removal removal = co_await removals[index];
        if (items.at(qsizetype(index)) == KeychainItems::password())
            passwordRemoved = removal == Keychain::Removal::removed;
    }
    if (!self)
        co_return cleanup;
    if (cleanup.passwordLeft && passwordRemoved && m_passwordSave == passwordSave)
        UnsavedPassword::settled();
    QStringList sessionItems = KeychainItems::legacySession();
    sessionItems.append(KeychainItems::session());
    const QStringList stillThere = PendingSignOut::stored().items;
    cleanup.sessionCleared = std::none_of(sessionItems.cbegin(), sessionItems.cend(),
                                          [&](const QString& item) { return stillThere.contains(item); });
    co_return cleanup;
}

QCoro::Task<void> AuthStore::restoreStoredSession(quint64 epoch)
{
    QPointer<AuthStore> self(this);
    const std::optional<StoredSession> stored = co_await StoredSession::read();
    // A sign-in made while a slow keyring was read stands, and so does a
    // sign-out after it: the stored session is no longer the one to restore.
    if (!self || m_isSignedIn || m_sessionEpoch != epoch || !stored || !stored->refreshToken)
        co_return;
    const QString used = *stored->refreshToken;
    const std::shared_ptr<AuthService> service = m_service;
    try {
        const RefreshResponse response = co_await service->refresh(used);
        if (!self)
            co_return;
        // The session is the token's user's: an e-mail and id kept beside
        // the token for another account (the earlier release wrote them one
        // by one) are not taken for it.
        const std::optional<QString> subject = accessTokenSubject(response.access_token);
        const bool whole = subject && (!stored->userId || *stored->userId == *subject);
        const bool overtaken = m_isSignedIn || m_sessionEpoch != epoch;
        if (overtaken || !whole) {
            rememberRotatedToken(used, response.refresh_token);
            if (!overtaken)
                forgetStoredSession();
            co_return;
        }
        applyTokens(response.access_token, response.refresh_token, response.expires_in);
        setEmail(stored->email);
        setUserId(subject);
        m_restoredSession = true;
        saveSession();
        setSignedIn(true);
        rememberCurrentAccount();
    } catch (...) {
        // A refused token: the e-mail and id stay for the sign-in screen.
        if (self && !m_isSignedIn && m_sessionEpoch == epoch && isDeadSession(std::current_exception()))
            storeSession(StoredSession{std::nullopt, stored->email, stored->userId});
    }
}

QCoro::Task<void> AuthStore::signOut()
{
    const std::optional<QString> access = m_accessToken;
    const std::optional<QString> refresh = m_refreshToken;
    const std::optional<QDateTime> expiresAt = m_accessExpiresAt;
    signOutHere();
    co_await endServerSession(m_service, Clock::now(), access, refresh, expiresAt);
}

void AuthStore::signOutHere()
{
    // Recorded before anything is asked of the keychain.
    const QStringList items = signedOutItems();
    const bool recorded = PendingSignOut::add(m_userId, items);
    const quint64 mark = ++m_signOutMark;
    if (m_userId)
        forgetAccount(*m_userId);
    endLocalSession();
    // Then only the keyring's removals end the session for good: a quit
    // before them leaves it to be restored.
    if (!recorded)
        setLastError(
            TextFill::braces(signInMessageText(QStringLiteral("signOutNotRecorded"), Loc::currentCode()),
                             {{QStringLiteral("file"), UserDefaults::open().fileName()}}));
    for (const QString& item : items)
        removeSignedOutItem(item, mark);
}

QStringList AuthStore::signedOutItems()
{
    return QStringList{KeychainItems::session(), KeychainItems::password()} + KeychainItems::legacySession();
}

QCoro::Task<Keychain::Removal> AuthStore::removeSignedOutItem(QString item, quint64 mark)
{
    QPointer<AuthStore> self(this);
    const Keychain::Removal removal = co_await Keychain::remove(item);
    if (!self || mark != m_signOutMark)
        co_return removal;
    if (removal == Keychain::Removal::removed)
        PendingSignOut::itemRemoved(item);
    else if (removal == Keychain::Removal::failed && !m_isSignedIn)
        setLastError(signInMessageText(QStringLiteral("signOutUnfinished"), Loc::currentCode()));
    co_return removal;
}

QCoro::Task<void> AuthStore::endServerSession(std::shared_ptr<AuthService> service, QDateTime now,
                                              std::optional<QString> access, std::optional<QString> refresh,
                                              std::optional<QDateTime> expiresAt)
{
    std::optional<QString> token = access;
    const bool nearlyExpired = !expiresAt || secondsUntil(now, *expiresAt) < 30;
    if (refresh && nearlyExpired) {
        try {
            const RefreshResponse response = co_await service->refresh(*refresh);
            token = response.access_token;
        } catch (...) {
            token = access;
        }
    }
    if (!token)
        co_return;
    try {
        co_await service->signOut(*token);
    } catch (...) {
        // The session already ended here; the server's copy expires by itself.
    }
}

void AuthStore::endLocalSession()
{
    m_accessToken.reset();
    m_refreshToken.reset();
    m_accessExpiresAt.reset();
    setEmail(std::nullopt);
    setUserId(std::nullopt);
    m_restoredSession = false;
    forgetStoredSession();
    Keychain::remove(KeychainItems::password());
    dropPasswordSave();
    setSignedIn(false);
}

void AuthStore::clearSessionLocally()
{
    // The e-mail and id stay for the sign-in screen.
    storeSession(StoredSession{std::nullopt, m_email, m_userId});
    m_accessToken.reset();
    m_refreshToken.reset();
    m_accessExpiresAt.reset();
    setEmail(std::nullopt);
    setUserId(std::nullopt);
    m_restoredSession = false;
    setSignedIn(false);
}

void AuthStore::forgetStoredSession()
{
    Keychain::remove(KeychainItems::session());
    removeLegacyItems();
}

void AuthStore::endSessionAfterAccountDeletion()
{
    signOutHere();
}

// --- Published fields

void AuthStore::setSignedIn(bool value)
{
    ++m_sessionEpoch;
    m_isSignedIn = value;
    emit isSignedInChanged();
}

void AuthStore::setEmail(std::optional<QString> value)
{
    m_email = std::move(value);
    emit emailChanged();
}

void AuthStore::setUserId(std::optional<QString> value)
{
    m_userId = std::move(value);
    emit userIdChanged();
}

void AuthStore::setLastError(std::optional<QString> value)
{
    m_lastError = std::move(value);
    emit lastErrorChanged();
}

void AuthStore::setUnconfirmedEmail(std::optional<QString> value)
{
    m_unconfirmedEmail = std::move(value);
    emit unconfirmedEmailChanged();
}

void AuthStore::setWorking(bool value)
{
    m_isWorking = value;
    emit isWorkingChanged();
}

void AuthStore::setAccounts(QList<RememberedAccount> value)
{
    m_accounts = std::move(value);
    emit accountsChanged();
}

void AuthStore::setPasswordNotice(std::optional<QString> value)
{
    m_passwordNotice = std::move(value);
    emit passwordNoticeChanged();
}

#include "moc_AuthStore.cpp"
