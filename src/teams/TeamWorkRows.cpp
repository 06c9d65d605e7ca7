/*
 * Reads the tasks and time entries of the followed projects from the backend and offers them in
 * the shape the team figures take. follow sets what to read; changes in the store, by way of
 * readSoon, and a repeating timer lead to readNow, which replaces m_read and emits changed. Until
 * a read of the current selection has succeeded, lists gives the store's own rows. m_generation
 * ties a read to the selection it began with.
 */
#include "teams/TeamWorkRows.h"

#include "accounts/AuthStore.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "store/Timestamps.h"

#include <chrono>

using RowQueries::item;

namespace {

QString projectsInList(const QStringList& projectIds)
{
    // Two ids a and b give in.(a,b), a filter that matches rows with either id.
    return QStringLiteral("in.(") + projectIds.join(u',') + u')';
}

QueryItems teamWorkTasksQuery(const QStringList& projectIds)
{
    // The id breaks ties between equal created_at values; without it, rows could change places
    // between two pages and be read twice or missed.
    return {item("select", RowQueries::allColumns()), item("project_id", projectsInList(projectIds)),
            item("order", QStringLiteral("created_at.desc,id.desc"))};
}

QueryItems teamWorkEntriesQuery(const QStringList& projectIds, const QString& since)
{
    return {item("select", RowQueries::allColumns()), item("project_id", projectsInList(projectIds)),
            item("ended_at", QStringLiteral("gte.") + since)};
}

} // namespace

TeamWorkRows::TeamWorkRows(AppStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    using namespace std::chrono_literals;
    // Starting this timer while it runs begins its 400 ms again, so a burst of changes leads to
    // one read after the last of them.
    m_soon.setSingleShot(true);
    m_soon.setInterval(400ms);
    m_every.setInterval(30s);
    connect(&m_soon, &QTimer::timeout, this, [this] { readNow(); });
    connect(&m_every, &QTimer::timeout, this, [this] { readNow(); });
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &TeamWorkRows::readSoon);
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, &TeamWorkRows::readSoon);
    connect(&store.account(), &AccountData::membersByTeamChanged, this, &TeamWorkRows::readSoon);
}

TeamWorkRows::~TeamWorkRows() = default;

void TeamWorkRows::follow(QStringList projectIds, QDateTime since, AuthStore* auth)
{
    // Compared before the members are overwritten. A `since` that differs from the last call
    // counts as a new selection, which drops the rows and reads afresh.
    const bool same = projectIds == m_projectIds && since == m_since && auth == m_auth;
    m_auth = auth;
    m_since = since;
    if (!same) {
        m_projectIds = std::move(projectIds);
        // Rows of the old selection go at once, and the new generation makes a read still under
        // way discard its result.
        m_read.reset();
        ++m_generation;
    }
    if (m_projectIds.isEmpty()) {
        m_every.stop();
        return;
    }
    m_every.start();
    // An unchanged selection is read here only while it has no rows yet; otherwise the timers keep
    // it fresh.
    if (!same || !m_read)
        readNow();
}

void TeamWorkRows::readSoon()
{
    if (!m_projectIds.isEmpty())
        m_soon.start();
}

ActivityLists TeamWorkRows::lists() const
{
    if (!m_read)
        return ActivityLists::of(m_store);
    // The figures look up the followed projects alone: their rows as read.
    return ActivityLists{m_store.account().projects(),
                         m_read->tasksByProject,
                         m_read->entriesByTask,
                         {},
                         m_store.account().membersByTeam()};
}

QCoro::Task<void> TeamWorkRows::readNow()
{
    AuthStore* session = m_auth ? m_auth.data() : m_store.sync().syncAuth();
    if (!session || m_projectIds.isEmpty())
        co_return;
    // Copied before the first co_await, because follow may change the members while this coroutine
    // is suspended.
    const quint64 generation = m_generation;
    const QStringList projectIds = Supabase::uuidList(m_projectIds);
    const QString since = timestampText(m_since);
    const qint64 pageSize = m_store.pageSize();
    const Alive alive(this, session);
    const std::optional<QString> token = co_await session->validToken(30);
    // alive is tested first, since m_generation is itself a member and must not be read after this
    // object is gone. The same pair of tests follows the other waits.
    if (!alive || !token || generation != m_generation || projectIds.isEmpty())
        co_return;
    Rows rows;
    try {
        const QList<TaskItem> tasks = co_await PagedRead::selectAll<TaskItem>(
            QStringLiteral("tasks"), *token, teamWorkTasksQuery(projectIds), pageSize);
        if (!alive || generation != m_generation)
            co_return;
        const QList<TimeEntry> entries = co_await PagedRead::selectNewestFirst<TimeEntry>(
            QStringLiteral("time_entries"), *token, teamWorkEntriesQuery(projectIds, since), pageSize);
        if (!alive || generation != m_generation)
            co_return;
        for (const TaskItem& task : tasks)
            rows.tasksByProject[task.project_id].append(task);
        for (const TimeEntry& entry : entries)
            rows.entriesByTask[entry.task_id].append(entry);
    } catch (...) {
        // The figures keep what they showed; the next change or half minute reads again.
        co_return;
    }
    // Set after both reads, so tasks and entries are replaced together, and before the signal, so
    // that a listener calling lists gets the new rows.
    m_read = std::move(rows);
    emit changed();
}

#include "moc_TeamWorkRows.cpp"
