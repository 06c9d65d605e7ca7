#include "shell/SessionFlow.h"

#include "accounts/AuthStore.h"
#include "ai/AIConsentStore.h"
#include "shell/UserDataReset.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "text/Loc.h"

#include <QCoro/QCoroSignal>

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
    connect(&auth, &AuthStore::isSignedInChanged, this, &SessionFlow::followSignedIn);
    connect(&auth, &AuthStore::userIdChanged, this, &SessionFlow::followUser);
}

void SessionFlow::loadSharedConsent(std::optional<QString> uid)
{
    AIConsentStore::shared().load(std::move(uid));
}

QCoro::Task<void> SessionFlow::launch()
{
    const Alive alive(this, &m_auth, &m_store, &m_timer);
    AuthStore::setCurrent(&m_auth);
    followConsent();
    m_launching = true;
    co_await m_auth.restore();
    if (!alive)
        co_return;
    if (!m_auth.isSignedIn()) {
        m_launching = false;
        co_return;
    }
    co_await m_store.onboarding().applyPendingOnboarding(m_auth);
    if (!alive)
        co_return;
    co_await m_store.onboarding().ensureOnboarded(m_auth);
    if (!alive)
        co_return;
    co_await reloadOnce(m_store, m_auth);
    if (!alive)
        co_return;
    const std::optional<Profile>& profile = m_store.profile();
    Loc::shared().adopt(profile ? profile->language : std::nullopt);
    m_store.tasks().setTimerStore(&m_timer);
    m_launching = false;
    co_await m_store.sync().startSync(m_auth);
}

QCoro::Task<void> SessionFlow::reloadOnce(AppStore& store, AuthStore& auth)
{
    const Alive alive(&store, &auth);
    if (!store.sync().isLoading()) {
        co_await store.sync().refreshAll(auth);
        co_return;
    }
    // The wait checks on the store now and then, so that it ends with it.
    while (alive && store.sync().isLoading()) {
        co_await qCoro(&store.sync(), &SyncArea::isLoadingChanged, std::chrono::milliseconds(500));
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
        // At launch the sequence itself prepares the restored user.
        if (!m_launching)
            prepareSignedInUser();
        return;
    }
    m_followedUser.reset();
    m_store.sync().stopSync();
    clearUserData(m_store);
}

void SessionFlow::followUser()
{
    followConsent();
    const std::optional<QString>& user = m_auth.userId();
    if (!m_signedIn || !m_auth.isSignedIn() || !user || !m_followedUser || *user == *m_followedUser)
        return;
    m_followedUser = user;
    switchToCurrentUser();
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

QCoro::Task<void> SessionFlow::prepareSignedInUser()
{
    const Alive alive(this, &m_auth, &m_store, &m_timer);
    co_await m_store.onboarding().applyPendingOnboarding(m_auth);
    if (!alive)
        co_return;
    co_await m_store.onboarding().ensureOnboarded(m_auth);
    if (!alive)
        co_return;
    m_store.tasks().setTimerStore(&m_timer);
    co_await m_store.sync().startSync(m_auth);
}

QCoro::Task<void> SessionFlow::switchToCurrentUser()
{
    const Alive alive(this, &m_auth, &m_store, &m_timer);
    m_store.sync().stopSync();
    clearUserData(m_store);
    co_await m_store.sync().refreshAll(m_auth);
    if (!alive)
        co_return;
    m_store.tasks().setTimerStore(&m_timer);
    co_await m_store.sync().startSync(m_auth);
}
