/*
 * Keeps a user's AI consent in step between the stored record, the backend's profile and the state
 * in memory. ensure() loads the signed-in user's state and, without a grant, asks through the
 * presenter; grants and withdrawals go to the record first and then to the backend through a chain
 * of syncs. Callers that arrive during a load or an open question share its AIConsentFlight
 * instead of starting another. Coroutines that use the store after a co_await first check a
 * QPointer to it, since it may be destroyed meanwhile, and compare the record again before
 * replacing what they read earlier.
 */
#include "ai/AIConsentStore.h"

#include "accounts/AuthStore.h"
#include "records/Clock.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "waits/SignalWait.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

// A piece of work of the store that several callers may wait for: the
// consent question, a load, a sync.
class AIConsentFlight : public QObject
{
    Q_OBJECT

public:
    bool done() const { return m_done; }
    bool answer() const { return m_answer; }

    // Both fields are set before the signal, so woken waiters read the final answer and later
    // callers see that there is nothing to wait for.
    void land(bool answer)
    {
        m_done = true;
        m_answer = answer;
        emit landed();
    }

signals:
    void landed();

private:
    bool m_done = false;
    bool m_answer = false;
};

namespace {

const QString consentKey = u"ai_consent_at"_s;

// Takes the flight by value to keep it alive while waiting, even after the store drops its own
// reference. The check of done() matters because a flight can land before anyone waits, and its
// signal does not come again.
QCoro::Task<bool> waitFor(std::shared_ptr<AIConsentFlight> flight)
{
    SignalWait landed(flight.get(), &AIConsentFlight::landed);
    if (!flight->done())
        co_await landed.next();
    co_return flight->answer();
}

QString formattedNow()
{
    return Clock::now().toUTC().toString(Qt::ISODateWithMs);
}

// The backend's consent time: a text that is not empty.
std::optional<QString> backendConsent(const ProfileOnboarding::Object& object)
{
    const auto value = object.constFind(consentKey);
    if (value == object.constEnd() || !value->string() || value->string()->isEmpty())
        return std::nullopt;
    return *value->string();
}

} // namespace

QString AIConsentError::description() const
{
    return consentText(u"aiConsentOffBody"_s, Loc::currentCode());
}

const char* AIConsentError::what() const noexcept
{
    // The returned pointer refers to m_what, so it holds until the next call of what() or the end
    // of this error.
    m_what = description().toUtf8();
    return m_what.constData();
}

AIConsentStore::AIConsentStore(ProfileOnboarding profile, CurrentUser currentUser, Presenter presenter,
                               QObject* parent)
    : QObject(parent)
    , m_profile(std::move(profile))
    , m_currentUser(std::move(currentUser))
    , m_presenter(std::move(presenter))
{
    connect(&AIConsentRecordEvents::shared(), &AIConsentRecordEvents::forgotten, this,
            &AIConsentStore::userForgotten);
}

AIConsentStore& AIConsentStore::shared()
{
    // Built with an empty presenter, with which ensure() returns false where it would otherwise
    // ask.
    static AIConsentStore* store =
        new AIConsentStore(ProfileOnboarding::live(), signedInUser, {}, QCoreApplication::instance());
    return *store;
}

std::optional<QString> AIConsentStore::signedInUser()
{
    const AuthStore* session = AuthStore::current();
    return session ? session->userId() : std::nullopt;
}

void AIConsentStore::setState(AIConsentState state)
{
    m_state = state;
    emit stateChanged();
}

void AIConsentStore::stateForUser(const QString& uid, AIConsentState state)
{
    // Work for one user may end after another was bound; its record is still written, but the
    // visible state stays that of the bound user.
    if (isBoundTo(uid))
        setState(state);
}

bool AIConsentStore::isGranted() const
{
    if (m_state != AIConsentState::granted || !m_uid)
        return false;
    // Compared with the user signed in right now, so a grant does not carry over to the next user
    // before their state is loaded.
    const std::optional<QString> current = m_currentUser();
    return current && *current == *m_uid;
}

QCoro::Task<bool> AIConsentStore::ensure(QObject* asker)
{
    QPointer<AIConsentStore> self(this);
    const QPointer<QObject> askedBy(asker);
    const std::optional<QString> user = m_currentUser();
    if (!user)
        co_return false;
    if (!isBoundTo(*user) || m_state == AIConsentState::unknown) {
        co_await load(user);
        if (!self)
            co_return false;
    }
    // Another load may have bound the store to a different user during the wait.
    if (!isBoundTo(*user))
        co_return false;
    if (m_state == AIConsentState::granted)
        co_return true;
    if (m_asking)
        co_return co_await waitFor(m_asking);
    if (!m_presenter)
        co_return false;
    const std::shared_ptr<AIConsentFlight> flight = std::make_shared<AIConsentFlight>();
    // Set before ask(), which starts at once and may even finish before it returns. The local
    // pointer still holds the flight if ask() has already reset m_asking.
    m_asking = flight;
    ask(flight, *user, askedBy);
    co_return co_await waitFor(flight);
}

// The parameters are values because the coroutine outlives the call that started it; references
// could dangle after the first wait.
QCoro::Task<void> AIConsentStore::ask(std::shared_ptr<AIConsentFlight> flight, QString uid,
                                      QPointer<QObject> asker)
{
    QPointer<AIConsentStore> self(this);
    const Presenter presenter = m_presenter;
    const AIConsentChoice choice = co_await presenter(std::move(asker));
    bool allowed = false;
    if (self) {
        if (choice == AIConsentChoice::allow) {
            AIConsentRecord::write({AIConsentState::granted, formattedNow(), false, std::nullopt}, uid);
            stateForUser(uid, AIConsentState::granted);
            scheduleSync(uid);
            allowed = true;
        } else {
            decline(uid);
        }
        // Released before landing, so that a caller woken by the answer can open a new question.
        if (m_asking == flight)
            m_asking.reset();
    }
    // Lands even when the store is gone, with false, as waiters would otherwise never resume.
    flight->land(allowed);
}

QCoro::Task<void> AIConsentStore::load(std::optional<QString> uid)
{
    if (!uid) {
        m_uid.reset();
        setState(AIConsentState::unknown);
        co_return;
    }
    if (!isBoundTo(*uid)) {
        m_uid = uid;
        setState(AIConsentState::unknown);
    }
    if (m_loading && m_loading->uid == *uid) {
        co_await waitFor(m_loading->flight);
        co_return;
    }
    const std::shared_ptr<AIConsentFlight> flight = std::make_shared<AIConsentFlight>();
    m_loading = Loading{*uid, flight};
    runLoad(flight, *uid);
    co_await waitFor(flight);
}

QCoro::Task<void> AIConsentStore::runLoad(std::shared_ptr<AIConsentFlight> flight, QString uid)
{
    QPointer<AIConsentStore> self(this);
    co_await reload(uid);
    // A load that ends after one for another user has begun must leave the newer entry in place.
    if (self && m_loading && m_loading->uid == uid)
        m_loading.reset();
    flight->land(false);
}

// Shows the stored record's state first. A pending grant or withdrawal only schedules its sync,
// and another grant is checked against the backend. With no record, or a decline with nothing
// pending, a consent found in the backend becomes the local grant.
QCoro::Task<void> AIConsentStore::reload(QString uid)
{
    QPointer<AIConsentStore> self(this);
    const std::optional<AIConsentRecord> first = AIConsentRecord::read(uid);
    if (first) {
        stateForUser(uid, first->state);
        if (first->isPendingGrant() || first->isPendingWithdrawal()) {
            scheduleSync(uid);
            co_return;
        }
        if (first->isGrant()) {
            co_await confirmGrant(uid, *first);
            co_return;
        }
    }

    const std::optional<ProfileOnboarding::Object> object = co_await m_profile.read(uid);
    if (!self || !object)
        co_return;
    const std::optional<QString> grantedAt = backendConsent(*object);
    // If the record changed while the backend was being read, for example because the user
    // answered the question, the newer choice wins.
    if (!grantedAt || AIConsentRecord::read(uid) != first)
        co_return;
    AIConsentRecord::write({AIConsentState::granted, *grantedAt, true, std::nullopt}, uid);
    stateForUser(uid, AIConsentState::granted);
}

QCoro::Task<void> AIConsentStore::confirmGrant(QString uid, AIConsentRecord grant)
{
    // A grant that reached the backend and is gone from there was withdrawn
    // on another machine. When the backend cannot be read, the grant stands.
    QPointer<AIConsentStore> self(this);
    const std::optional<ProfileOnboarding::Object> object = co_await m_profile.read(uid);
    if (!self || !object || backendConsent(*object))
        co_return;
    if (AIConsentRecord::read(uid) != grant)
        co_return;
    // Written as already synced: the backend holds no consent, so there is nothing to send.
    AIConsentRecord::write({AIConsentState::declined, formattedNow(), true, true}, uid);
    stateForUser(uid, AIConsentState::declined);
}

void AIConsentStore::decline(const QString& uid)
{
    const std::optional<AIConsentRecord> record = AIConsentRecord::read(uid);
    if (record && record->isPendingWithdrawal()) {
        // Keep it, so that its sync still clears the backend.
        stateForUser(uid, record->state);
        return;
    }
    // A plain decline has nothing to clear in the backend, so it is stored as synced and without
    // the withdrawal mark.
    AIConsentRecord::write({AIConsentState::declined, formattedNow(), true, std::nullopt}, uid);
    stateForUser(uid, AIConsentState::declined);
}

QCoro::Task<void> AIConsentStore::withdraw()
{
    QPointer<AIConsentStore> self(this);
    const std::optional<QString> user = m_currentUser();
    if (!user)
        co_return;
    if (!isBoundTo(*user)) {
        co_await load(user);
        if (!self)
            co_return;
    }
    // Stored as an unsynced withdrawal, so the refusal applies at once and the backend is cleared
    // afterwards.
    AIConsentRecord::write({AIConsentState::declined, formattedNow(), false, true}, *user);
    stateForUser(*user, AIConsentState::declined);
    scheduleSync(*user);
}

void AIConsentStore::forget(const QString& uid)
{
    // Leaves the state in memory alone; userForgotten() resets it when the record events report
    // this user.
    AIConsentRecord::forget(uid);
}

void AIConsentStore::userForgotten(const QString& uid)
{
    if (!isBoundTo(uid))
        return;
    m_uid.reset();
    setState(AIConsentState::unknown);
}

void AIConsentStore::scheduleSync(const QString& uid)
{
    // Each sync waits for the one scheduled before it, so the backend requests of a quick grant
    // and withdrawal cannot overtake each other.
    const std::shared_ptr<AIConsentFlight> previous = m_pendingSync;
    const std::shared_ptr<AIConsentFlight> flight = std::make_shared<AIConsentFlight>();
    m_pendingSync = flight;
    runSync(previous, flight, uid);
}

QCoro::Task<void> AIConsentStore::runSync(std::shared_ptr<AIConsentFlight> previous,
                                          std::shared_ptr<AIConsentFlight> flight, QString uid)
{
    QPointer<AIConsentStore> self(this);
    if (previous)
        co_await waitFor(previous);
    if (self)
        co_await sync(uid);
    flight->land(false);
}

QCoro::Task<void> AIConsentStore::sync(QString uid)
{
    QPointer<AIConsentStore> self(this);
    // Reads the record when its turn comes, not when scheduled. If a withdrawal replaced a grant
    // in the meantime, the first sync sends the withdrawal and the second finds it synced and
    // stops.
    const std::optional<AIConsentRecord> record = AIConsentRecord::read(uid);
    if (!record || record->synced || !(record->isGrant() || record->isWithdrawal()))
        co_return;
    const std::optional<ProfileOnboarding::Object> object = co_await m_profile.read(uid);
    if (!self || !object)
        co_return;
    const bool backendHolds = backendConsent(*object).has_value();

    if (record->isGrant()) {
        // A consent already in the backend keeps its time; only the local record is marked.
        if (backendHolds) {
            markSynced(uid, *record);
            co_return;
        }
        if (!record->at)
            co_return;
        const ProfileOnboarding::Object granted =
            ProfileOnboarding::merged(*object, {{consentKey, JSONValue(*record->at)}});
        // After a failed write the record stays unsynced, so a later load that finds it pending
        // schedules it again.
        if (co_await m_profile.write(uid, granted) && self)
            markSynced(uid, *record);
        co_return;
    }

    if (!backendHolds) {
        markSynced(uid, *record);
        co_return;
    }
    const ProfileOnboarding::Object withdrawn =
        ProfileOnboarding::merged(*object, {{consentKey, std::nullopt}});
    if (co_await m_profile.write(uid, withdrawn) && self)
        markSynced(uid, *record);
}

void AIConsentStore::markSynced(const QString& uid, AIConsentRecord record)
{
    // Marking a record that changed during the request would overwrite the newer choice with the
    // older one.
    if (AIConsentRecord::read(uid) != record)
        return;
    record.synced = true;
    AIConsentRecord::write(record, uid);
    stateForUser(uid, record.state);
}

#include "AIConsentStore.moc"
#include "moc_AIConsentStore.cpp"
