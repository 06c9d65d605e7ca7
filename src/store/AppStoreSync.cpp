/*
 * Keeps the store current in two ways: the realtime feed applies single changes as they arrive,
 * and a poll runs a full refresh when the last one is too old. startSync ties both to a session
 * through syncAuth, and stopSync ends both and clears it. Feed callbacks and the poll can outlast
 * the store, so they hold guarded pointers and test them first.
 */
#include "accounts/AuthStore.h"
#include "records/Clock.h"
#include "store/AppStore.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

// The pause of the safety poll between two checks. Cancelling ends the
// pause at once, so the poll ends without waiting out its interval.
class AppStore::SafetyPoll
{
public:
    SafetyPoll() { m_pause.setSingleShot(true); }

    QCoro::Task<void> pause(std::chrono::milliseconds interval)
    {
        m_pause.start(interval);
        co_await m_pause;
    }

    void cancel()
    {
        m_cancelled = true;
        // A timer that is merely stopped never fires, and the waiting coroutine would stay
        // suspended. Restarting it at zero makes it fire on the next turn of the event loop, where
        // the loop then sees the flag.
        m_pause.start(0);
    }
    bool isCancelled() const { return m_cancelled; }

private:
    QTimer m_pause;
    bool m_cancelled = false;
};

namespace {

QCoro::Task<std::optional<QString>> syncToken(QPointer<AuthStore> session)
{
    if (!session)
        co_return std::nullopt;
    co_return co_await session->validToken(300);
}

template <typename Row>
bool removeById(QList<Row>& rows, const QString& id)
{
    // Tells whether a row went, so callers can leave a list unassigned when nothing changed.
    return rows.removeIf([&](const Row& row) { return row.id == id; }) > 0;
}

} // namespace

QCoro::Task<void> AppStore::startSync(AuthStore& auth)
{
    if (!auth.isSignedIn() || !auth.userId()) {
        stopSync();
        co_return;
    }
    syncAuth = &auth;

    QPointer<AppStore> self(this);
    m_realtime.onStatus = [self](bool connected) {
        if (self)
            self->realtimeConnected = connected;
    };
    m_realtime.onChange = [self](const RealtimeClient::Change& change) {
        if (self)
            self->applyRealtimeChange(change);
    };
    m_realtime.onResync = [self] {
        if (self && self->syncAuth)
            self->refreshAll(*self->syncAuth);
    };
    QPointer<AuthStore> session(&auth);
    m_realtime.start(*auth.userId(), [session] { return syncToken(session); });

    // A second call keeps the running poll. The poll reads syncAuth anew each round, so it picks
    // up the new session by itself.
    if (!m_safetyPoll)
        startSafetyPoll();
    co_return;
}

void AppStore::stopSync()
{
    if (m_safetyPoll) {
        // The running coroutine shares ownership of the poll, so dropping the pointer alone would
        // not end it; it has to be cancelled first.
        m_safetyPoll->cancel();
        m_safetyPoll.reset();
    }
    m_realtime.stop();
    syncAuth = nullptr;
}

void AppStore::startSafetyPoll()
{
    m_safetyPoll = std::make_shared<SafetyPoll>();
    // The task is not awaited; a QCoro task runs on after its handle is dropped.
    runSafetyPoll(this, m_safetyPoll);
}

// Both parameters are taken by value and live in the coroutine's frame, so they stay valid if the
// store goes away during a pause.
QCoro::Task<void> AppStore::runSafetyPoll(QPointer<AppStore> store, std::shared_ptr<SafetyPoll> poll)
{
    while (store && !poll->isCancelled()) {
        co_await poll->pause(store->m_safetyPollInterval);
        // Either can change during the pause. The flag belongs to this poll, so it ends even if
        // the store has started another one since.
        if (!store || poll->isCancelled())
            co_return;
        AuthStore* session = store->syncAuth;
        if (!session || !session->isSignedIn()) {
            store->stopSync();
            co_return;
        }
        const std::optional<QDateTime>& refreshed = store->lastRefreshedAt();
        // A store that was never refreshed counts as infinitely old and passes either threshold.
        const double age =
            refreshed ? refreshed->msecsTo(Clock::now()) / 1000.0 : std::numeric_limits<double>::infinity();
        // In seconds. Data 45 seconds old is refreshed while the feed is down, but left alone
        // while it is connected.
        const double threshold = store->realtimeConnected() ? 120 : 20;
        if (age >= threshold)
            co_await store->refreshAll(*session);
    }
}

void AppStore::applyRealtimeChange(const RealtimeClient::Change& change)
{
    using Kind = RealtimeClient::Change::Kind;
    switch (change.kind()) {
    case Kind::taskInserted:
    case Kind::taskUpdated: {
        const TaskItem& task = *change.task();
        QHash<QString, QList<TaskItem>> lists = tasksByProject();
        bool moved = false;
        for (auto list = lists.begin(); list != lists.end(); ++list) {
            if (list.key() != task.project_id)
                moved = removeById(*list, task.id) || moved;
        }
        // Assigned only when the task left another project's list, because an assignment re-binds
        // the timer. replaceTask then receives the new row.
        if (moved)
            tasksByProject = std::move(lists);
        replaceTask(task);
        break;
    }
    case Kind::taskDeleted: {
        const QString& id = *change.deletedId();
        QHash<QString, QList<TaskItem>> lists = tasksByProject();
        bool removed = false;
        for (QList<TaskItem>& list : lists)
            removed = removeById(list, id) || removed;
        if (removed)
            tasksByProject = std::move(lists);
        // A deleted task must not stay selected, whether or not a list held it.
        if (selectedTaskId() == id)
            selectedTaskId = std::nullopt;
        break;
    }
    case Kind::entryInserted:
    case Kind::entryUpdated:
        appendEntryLocally(*change.entry());
        break;
    case Kind::entryDeleted: {
        const QString& id = *change.deletedId();
        entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) {
            for (QList<TimeEntry>& list : lists)
                removeById(list, id);
        });
        recentEntries.modify([&](QList<TimeEntry>& entries) { removeById(entries, id); });
        break;
    }
    case Kind::projectUpserted: {
        const Project& project = *change.project();
        projects.modify([&](QList<Project>& list) {
            const auto found =
                std::find_if(list.begin(), list.end(), [&](const Project& p) { return p.id == project.id; });
            // A known project keeps its place; a new one goes to the end until a refresh brings
            // the backend's order.
            if (found != list.end())
                *found = project;
            else
                list.append(project);
        });
        break;
    }
    case Kind::projectDeleted: {
        const QString& id = *change.deletedId();
        projects.modify([&](QList<Project>& list) { removeById(list, id); });
        // Assigning the lists re-binds the timer, so a running task of the project stops showing.
        tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) { lists.remove(id); });
        if (selectedProjectId() == id)
            selectedProjectId = std::nullopt;
        break;
    }
    case Kind::tripUpserted:
        upsertTripLocally(*change.trip());
        break;
    case Kind::tripDeleted:
        removeTripLocally(*change.deletedId());
        break;
    }
}
