/*
 * Keeps the store's lists in step with the server through a realtime feed and a polling loop.
 * startSync wires the feed's callbacks and starts the loop if none runs; applyRealtimeChange
 * passes each change to the area that holds that kind of row. The loop weighs the age of the last
 * refresh against the feed's state to choose between a full reload and loading the teams alone.
 * stopSync ends both, also when startSync or the loop finds nobody signed in.
 */
#include "store/SyncArea.h"

#include "accounts/AuthStore.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "store/FullReload.h"
#include "store/SafetyPoll.h"

#include <algorithm>
#include <limits>

namespace {

QCoro::Task<std::optional<QString>> syncToken(QPointer<AuthStore> session)
{
    // The session is held weakly: a token asked for after it is gone is answered with none.
    if (!session)
        co_return std::nullopt;
    co_return co_await session->validToken(300);
}

} // namespace

SyncArea::SyncArea(AppStore& store) : m_store(store), m_reload(std::make_unique<FullReload>(store, *this)) {}

SyncArea::~SyncArea()
{
    stopSync();
}

AuthStore* SyncArea::syncAuth() const
{
    return m_syncAuth;
}

QCoro::Task<void> SyncArea::refreshAll(AuthStore& auth)
{
    return m_reload->run(auth);
}

bool SyncArea::isReloadingFor(const QString& userId) const
{
    // A reload begun under an earlier session does not count, even for the same user.
    return std::any_of(m_runningReloads.cbegin(), m_runningReloads.cend(), [&](const RunningReload& each) {
        return each.session == m_store.session() && each.userId == userId;
    });
}

QueryItems SyncArea::recentEntriesQuery(const QString& since)
{
    return FullReload::recentEntriesQuery(since);
}

QCoro::Task<void> SyncArea::startSync(AuthStore& auth)
{
    // The user id is tested as well, because it is dereferenced below.
    if (!auth.isSignedIn() || !auth.userId()) {
        stopSync();
        co_return;
    }
    m_syncAuth = &auth;

    QPointer<SyncArea> self(this);
    m_realtime.onStatus = [self](bool connected) {
        if (self)
            self->m_realtimeConnected = connected;
    };
    m_realtime.onChange = [self](const RealtimeClient::Change& change) {
        if (self)
            self->applyRealtimeChange(change);
    };
    m_realtime.onResync = [self] {
        // The returned task is not awaited: a QCoro task starts at once and runs on by itself.
        if (self && self->m_syncAuth)
            self->refreshAll(*self->m_syncAuth);
    };
    QPointer<AuthStore> session(&auth);
    m_realtime.start(*auth.userId(), [session] { return syncToken(session); });

    // A repeated call keeps the running loop, which reads m_syncAuth anew after each pause and so
    // picks up the new session.
    if (!m_safetyPoll)
        startSafetyPoll();
    co_return;
}

void SyncArea::stopSync()
{
    if (m_safetyPoll) {
        // Resumes a pausing loop within this call, and it returns on seeing the cancellation. The
        // loop's own shared_ptr keeps the poll alive meanwhile, even after the reset below.
        m_safetyPoll->cancel();
        m_safetyPoll.reset();
    }
    m_realtime.stop();
    m_syncAuth = nullptr;
}

void SyncArea::startSafetyPoll()
{
    m_safetyPoll = std::make_shared<SafetyPoll>();
    runSafetyPoll(this, m_safetyPoll);
}

// Both arguments are taken by value, so they live in the coroutine's frame across its waits.
QCoro::Task<void> SyncArea::runSafetyPoll(QPointer<SyncArea> sync, std::shared_ptr<SafetyPoll> poll)
{
    while (sync && !poll->isCancelled()) {
        co_await poll->pause(sync->m_safetyPollInterval);
        // The area may have been destroyed or the poll cancelled during the pause, so both are
        // tested before any member is used.
        if (!sync || poll->isCancelled())
            co_return;
        AuthStore* session = sync->m_syncAuth;
        if (!session || !session->isSignedIn()) {
            sync->stopSync();
            co_return;
        }
        const std::optional<QDateTime>& refreshed = sync->lastRefreshedAt();
        // A store that was never refreshed counts as infinitely old, so the pass reloads it.
        const double age =
            refreshed ? refreshed->msecsTo(Clock::now()) / 1000.0 : std::numeric_limits<double>::infinity();
        // In seconds: a refresh 60 s ago is recent enough while the feed is connected, but causes
        // a full reload while it is not.
        const double threshold = sync->realtimeConnected() ? 120 : 20;
        if (age >= threshold) {
            co_await sync->refreshAll(*session);
        } else {
            // Memberships and roles have no feed: a pass reads them, so that
            // a change reaches this window within one pass.
            co_await sync->m_store.account().loadTeams(*session);
        }
    }
}

void SyncArea::applyRealtimeChange(const RealtimeClient::Change& change)
{
    using Kind = RealtimeClient::Change::Kind;
    // Each case dereferences only the payload that belongs to its kind.
    switch (change.kind()) {
    case Kind::taskInserted:
    case Kind::taskUpdated: {
        // The feed brings every row the user may read; the lists hold those
        // that a reload would show (canSeeTask), so a row that is not, or is
        // no longer, one of them leaves them.
        const TaskItem& task = *change.task();
        // Without a known user id visibility cannot be judged, so the task is taken in.
        if (!currentUserId() || m_store.account().canSeeTask(task))
            m_store.tasks().replaceTask(task);
        else
            m_store.tasks().removeUnseenTask(task.id);
        break;
    }
    case Kind::taskDeleted: {
        const QString& id = *change.deletedId();
        m_store.tasks().removeDeletedTask(id);
        // The selection is dropped too, or the view would keep pointing at a task that is gone.
        if (m_store.view().selectedTaskId() == id)
            m_store.view().setSelectedTaskId(std::nullopt);
        break;
    }
    case Kind::entryInserted:
    case Kind::entryUpdated:
        m_store.entries().appendEntryLocally(*change.entry());
        break;
    case Kind::entryDeleted:
        m_store.entries().removeEntryLocally(*change.deletedId());
        break;
    case Kind::projectUpserted:
        m_store.account().upsertProjectLocally(*change.project());
        break;
    case Kind::projectDeleted: {
        const QString& id = *change.deletedId();
        m_store.account().removeProjectLocally(id);
        // The project's tasks leave with it, without waiting for changes of their own.
        m_store.tasks().removeProjectTasks(id);
        if (m_store.view().selectedProjectId() == id)
            m_store.view().setSelectedProjectId(std::nullopt);
        break;
    }
    case Kind::tripUpserted:
        m_store.trips().upsertTripLocally(*change.trip());
        break;
    case Kind::tripDeleted:
        m_store.trips().removeTripLocally(*change.deletedId());
        break;
    }
}

#include "moc_SyncArea.cpp"
