#include "shell/SessionFlow.h"

#include "accounts/AuthStore.h"
#include "ai/AIConsentStore.h"
#include "shell/UserDataReset.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "text/Loc.h"
#include "waits/SignalWait.h"

#include <chrono>

SessionFlow::SessionFlow(AuthStore& auth, AppStore& store, TimerStore& timer, ConsentLoader loadConsent,
                         QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_store(store)
    , m_timer(timer)
    , m_loadConsent(std::move(loadConsent))
    , m_signedIn(auth.isSignedIn())
    , m_followedUser(auth.isSignedIn() ? auth.userId() : std::nullopt)
{
    m_store.tasks().setTimerStore(&m_timer);
    connect(&auth, &AuthStore::isSignedInChanged, this, &SessionFlow::followSignedIn);
    connect(&auth, &AuthStore::userIdChanged, this, &SessionFlow::followUser);
}

void SessionFlow::loadSharedConsent(std::optional<QString> uid)
{
    AIConsentStore::shared().load(std::move(uid));
}

QCoro::Task<void> SessionFlow::launch()
{
    AuthStore::setCurrent(&m_auth);
    followConsent();
    if (m_auth.isSignedIn()) {
        co_await start(Start::launch);
        co_return;
    }
    // The restored session starts when it is signed in, like a sign-in made
    // while the keychain is still read: neither waits for the other.
    co_await m_auth.restore();
}

QCoro::Task<void> SessionFlow::start(Start kind)
{
    const Alive alive(this, &m_auth, &m_store, &m_timer);
    const quint64 generation = ++m_generation;
    const auto current = [&alive, generation, this] { return alive && generation == m_generation; };
    if (kind != Start::accountSwitch) {
        co_await m_store.onboarding().applyPendingOnboarding(m_auth);
        if (!current())
            co_return;
        co_await m_store.onboarding().ensureOnboarded(m_auth);
        if (!current())
            co_return;
    }
    if (kind == Start::accountSwitch)
        co_await m_store.sync().refreshAll(m_auth);
    else
        co_await reloadOnce();
    if (!current())
        co_return;
    if (kind == Start::launch) {
        const std::optional<Profile>& profile = m_store.profile();
        Loc::shared().adopt(profile ? profile->language : std::nullopt);
    }
    co_await m_store.sync().startSync(m_auth);
    if (!current())
        co_return;
    m_started = true;
    emit started();
}

void SessionFlow::end()
{
    ++m_generation;
    m_started = false;
    m_store.sync().stopSync();
    m_store.endSession();
    clearUserData(m_store);
}

QCoro::Task<void> SessionFlow::reloadOnce()
{
    const Alive alive(this, &m_store, &m_auth);
    const QString user = m_auth.userId().value_or(QString());
    if (!m_store.sync().isReloadingFor(user)) {
        co_await m_store.sync().refreshAll(m_auth);
        co_return;
    }
    // The wait looks again now and then: an ended session stops counting the
    // reload without a signal. It ends with the store, the signal's sender.
    SignalWait loadingChanged(&m_store.sync(), &SyncArea::isLoadingChanged);
    while (m_store.sync().isReloadingFor(user)) {
        const SignalWait::End end = co_await loadingChanged.next(std::chrono::milliseconds(500));
        if (end == SignalWait::End::senderGone || !alive)
            co_return;
    }
}

void SessionFlow::followSignedIn()
{
    followConsent();
    const bool signedIn = m_auth.isSignedIn();
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    if (signedIn) {
        m_followedUser = m_auth.userId();
        start(m_auth.isRestoredSession() ? Start::launch : Start::signIn);
        return;
    }
    m_followedUser.reset();
    end();
}

void SessionFlow::followUser()
{
    followConsent();
    const std::optional<QString>& user = m_auth.userId();
    if (!m_signedIn || !m_auth.isSignedIn() || !user || !m_followedUser || *user == *m_followedUser)
        return;
    m_followedUser = user;
    end();
    start(Start::accountSwitch);
}

void SessionFlow::followConsent()
{
    const std::optional<QString> user = m_auth.isSignedIn() ? m_auth.userId() : std::nullopt;
    if (m_consentFor && *m_consentFor == user)
        return;
    m_consentFor = user;
    if (m_loadConsent)
        m_loadConsent(user);
}

#include "moc_SessionFlow.cpp"
