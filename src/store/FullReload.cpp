#include "store/FullReload.h"

#include "accounts/AuthStore.h"
#include "backend/Settled.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "store/PagedRead.h"
#include "store/ReadJoin.h"
#include "store/RowQueries.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/Timestamps.h"
#include "waits/SignalWait.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype fullReloadRecentEntriesLimit = 50;

using RowQueries::allColumns;
using RowQueries::allOrderedBy;
using RowQueries::item;

// The profile row of the user, else the first row, else none.
std::optional<Profile> chosenProfile(const QList<Profile>& profiles, const std::optional<QString>& userId)
{
    for (const Profile& row : profiles) {
        if (userId && row.id == *userId)
            return row;
    }
    if (!profiles.isEmpty())
        return profiles.first();
    return std::nullopt;
}

// The rows of the four core reads, shared by the reads and the reload.
struct CoreRows
{
    std::optional<QList<Profile>> profiles;
    std::optional<QList<Project>> projects;
    std::optional<QList<TaskItem>> tasks;
    std::optional<QList<TimeEntry>> entries;
};

// Waits for one core read and tells the join how it ended.
template <typename T>
QCoro::Task<void> joined(std::shared_ptr<ReadJoin> join, std::shared_ptr<CoreRows> rows,
                         std::optional<T> CoreRows::*slot, QCoro::Task<T> read)
{
    try {
        T value = co_await std::move(read);
        (*rows).*slot = std::move(value);
        join->succeeded();
    } catch (...) {
        join->failed(std::current_exception());
    }
}

} // namespace

// A reload under way, for as long as its frame holds it: the store shows
// loading while any reload runs, also one that an ended session left running.
class FullReload::Running
{
public:
    Running(SyncArea& sync, QString userId, quint64 session, quint64 refresh)
        : m_sync(&sync), m_userId(std::move(userId)), m_session(session), m_refresh(refresh)
    {
        sync.m_runningReloads.append({m_userId, m_session, m_refresh});
        sync.m_isLoading = true;
    }
    ~Running()
    {
        if (!m_sync)
            return;
        QList<SyncArea::RunningReload>& running = m_sync->m_runningReloads;
        const auto mine =
            std::find_if(running.begin(), running.end(), [this](const SyncArea::RunningReload& each) {
                return each.userId == m_userId && each.session == m_session && each.refresh == m_refresh;
            });
        if (mine != running.end())
            running.erase(mine);
        m_sync->m_isLoading = !running.isEmpty();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    QPointer<SyncArea> m_sync;
    QString m_userId;
    quint64 m_session;
    quint64 m_refresh;
};

FullReload::FullReload(AppStore& store, SyncArea& sync) : m_store(store), m_sync(sync) {}

QDateTime FullReload::entryWindowStart(const QDateTime& now)
{
    const QDateTime start = now.toLocalTime().addDays(-30);
    return start.isValid() ? start : now;
}

QueryItems FullReload::recentEntriesQuery(const QString& since)
{
    return {item("select", allColumns()), item("ended_at", QStringLiteral("gte.") + since),
            item("order", QStringLiteral("ended_at.desc,id.desc"))};
}

QCoro::Task<void> FullReload::run(AuthStore& auth)
{
    // The rows are the reading session's: when it ended, or another account
    // is signed in, by the time they arrive, they are dropped.
    const StoreOperation::Guard guard(&m_sync, &m_store, auth);
    const quint64 session = m_store.session();
    const quint64 refresh = m_store.beginRefresh();
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard)
        co_return;
    if (!token) {
        m_store.setRefreshError(StoreTexts::notSignedIn(), refresh);
        co_return;
    }
    const Running running(m_sync, auth.userId().value_or(QString()), session, refresh);

    // Every read in pages, each order ending in the unique id so that no row
    // moves between pages; the time entries page by keyset. The first failure ends the wait at once and stops
    // the other reads before their next page.
    const qint64 pageSize = m_store.pageSize();
    const RowDoor::Pass projectsRead = m_store.account().openProjectPass();
    const RowDoor::Pass tasksRead = m_store.tasks().openPass();
    const RowDoor::Pass entriesRead = m_store.entries().openPass();
    const QString entriesSince = timestampText(entryWindowStart(Clock::now()));
    const auto join = std::make_shared<ReadJoin>(4);
    const auto rows = std::make_shared<CoreRows>();
    const std::shared_ptr<const bool> stop = join->stopFlag();
    std::vector<QCoro::Task<void>> reads;
    reads.push_back(
        joined(join, rows, &CoreRows::profiles,
               PagedRead::selectAll<Profile>(QStringLiteral("profiles"), *token,
                                             allOrderedBy(QStringLiteral("id.asc")), pageSize, stop)));
    reads.push_back(joined(join, rows, &CoreRows::projects,
                           PagedRead::selectAll<Project>(
                               QStringLiteral("projects"), *token,
                               allOrderedBy(QStringLiteral("updated_at.desc,id.desc")), pageSize, stop)));
    reads.push_back(joined(join, rows, &CoreRows::tasks,
                           PagedRead::selectAll<TaskItem>(
                               QStringLiteral("tasks"), *token,
                               allOrderedBy(QStringLiteral("created_at.desc,id.desc")), pageSize, stop)));
    reads.push_back(
        joined(join, rows, &CoreRows::entries,
               PagedRead::selectNewestFirst<TimeEntry>(QStringLiteral("time_entries"), *token,
                                                       recentEntriesQuery(entriesSince), pageSize, stop)));
    // Which of the window's entries are not billed yet is read beside them,
    // rather than after the reads that wait for them. Its failure fails only
    // the unbilled entries, which then read it again.
    auto unbilledKeysRead = settled(BillingArea::readUnbilledKeys(*token, entriesSince, pageSize, stop));
    SignalWait settled(join.get(), &ReadJoin::settled);
    if (!join->isSettled())
        co_await settled.next();
    if (!guard)
        co_return;
    if (join->error()) {
        m_store.setRefreshError(StoreTexts::failure(StoreTexts::refreshFailed(), join->error()), refresh);
        co_return;
    }

    const std::optional<QString> userId = auth.userId();
    m_sync.m_currentUserId = userId;
    m_store.setProfile(chosenProfile(*rows->profiles, userId));
    m_store.account().applyReloadedProjects(std::move(*rows->projects), projectsRead);
    const QList<Project> readProjects = m_store.account().projects();

    co_await m_store.account().loadTeams(auth);
    if (!guard)
        co_return;

    QHash<QString, QList<TaskItem>> visible;
    QSet<QString> visibleIds;
    for (const TaskItem& task : *rows->tasks) {
        if (!m_store.account().canSeeTask(task, &readProjects))
            continue;
        auto list = visible.find(task.project_id);
        if (list == visible.end())
            list = visible.insert(task.project_id, {});
        TaskItem& kept = list->emplaceBack(task);
        // Every row spells out the same ids: the kept tasks share one copy of each.
        kept.project_id = list.key();
        if (kept.user_id == userId)
            kept.user_id = *userId;
        visibleIds.insert(task.id);
    }
    // The lists stay as long as the session: without the room they grew into.
    for (QList<TaskItem>& list : visible)
        list.squeeze();
    m_store.tasks().applyReloadedTasks(std::move(visible), tasksRead);

    QHash<QString, QList<TimeEntry>> byTask;
    QList<TimeEntry> kept;
    for (const TimeEntry& entry : *rows->entries) {
        if (!visibleIds.contains(entry.task_id))
            continue;
        byTask[entry.task_id].append(entry);
        if (kept.size() < fullReloadRecentEntriesLimit)
            kept.append(entry);
    }
    m_store.entries().applyReloadedEntries(std::move(byTask), std::move(kept), visibleIds, entriesRead);

    const std::optional<QString> selected = m_store.view().selectedProjectId();
    const bool stillThere = selected && std::any_of(readProjects.cbegin(), readProjects.cend(),
                                                    [&](const Project& p) { return p.id == *selected; });
    if (!stillThere) {
        m_store.view().setSelectedProjectId(readProjects.isEmpty() ? std::nullopt
                                                                   : std::optional(readProjects.first().id));
    }

    // The billed set is read once, beside the invoices rather than after them.
    auto invoicesLoad = m_store.account().readInvoices(auth);
    auto templatesLoad = m_store.account().loadInvoiceTemplates(auth);
    auto clientsLoad = m_store.account().loadClients(auth);
    auto tripsLoad = m_store.trips().loadTrips(auth);
    Settled<QList<EntryKeyRow>> unbilledKeys = co_await std::move(unbilledKeysRead);
    if (!guard)
        co_return;
    // The unbilled entries of the window are those just read.
    BillingArea::HeldEntries held{entriesSince,
                                  std::shared_ptr<const QList<TimeEntry>>(rows, &*rows->entries)};
    if (!unbilledKeys.error)
        held.unbilledKeys = std::make_shared<const QList<EntryKeyRow>>(std::move(*unbilledKeys.value));
    auto billedLoad = m_store.billing().reloadBilledEntrySet(auth, std::move(held));
    co_await std::move(invoicesLoad);
    co_await std::move(templatesLoad);
    co_await std::move(billedLoad);
    co_await std::move(clientsLoad);
    co_await std::move(tripsLoad);
    if (!guard)
        co_return;

    m_sync.m_lastRefreshedAt = Clock::now();
    m_store.clearRefreshError(refresh);
}
