/*
 * Reads the store's data from the backend and publishes it. A full refresh reads profiles,
 * projects, tasks and entries side by side, and goes on only when all four succeed. Teams follow,
 * because task visibility depends on them; then tasks and entries are filtered, and invoices,
 * templates, clients and trips are loaded last. The loaders hold a QPointer to the store and test
 * it before touching members after a suspension, since the store can be destroyed meanwhile.
 * Failures end up as text in lastError.
 */
#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "backend/Settled.h"
#include "backend/Supabase.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"

#include <QSet>

#include <algorithm>

namespace {

QueryItem item(const char* name, const QString& value)
{
    return QueryItem{QString::fromLatin1(name), value};
}

const QString& allColumns()
{
    static const QString all = QStringLiteral("*");
    return all;
}

// Query lists are made outside the coroutines: GCC 12 cannot keep a braced
// list's array in a coroutine frame.
QueryItems selectAll()
{
    return {item("select", allColumns())};
}

QueryItems allOrderedBy(const QString& order)
{
    return {item("select", allColumns()), item("order", order)};
}

QueryItems teamsById(const QStringList& ids)
{
    // The ids "a" and "b" give the filter "in.(a,b)". The caller skips the request when it has no
    // ids.
    return {item("select", allColumns()), item("id", QStringLiteral("in.(") + ids.join(u',') + u')')};
}

// The user ids of the task's assignees, in order.
QStringList assigneeIds(const TaskItem& task)
{
    QStringList ids;
    if (task.attachments && task.attachments->assignees) {
        for (const TaskAssignee& assignee : *task.attachments->assignees)
            ids.append(assignee.user_id);
    }
    return ids;
}

// The start of the time-entry window: 30 calendar days back in the local calendar.
QString entryWindowStart(const QDateTime& now)
{
    // Adding days keeps the local time of day across a daylight-saving change, which subtracting
    // 30 times 24 hours would not. From 31 March at 09:00 the window starts on 1 March at 09:00.
    const QDateTime start = now.toLocalTime().addDays(-30);
    return AppStore::timestampText(start.isValid() ? start : now);
}

} // namespace

QueryItems AppStore::recentEntriesQuery(const QString& since)
{
    // The id settles the order of entries that ended at the same moment. A row whose ended_at is
    // null does not satisfy the comparison and is left out.
    return {item("select", allColumns()), item("ended_at", QStringLiteral("gte.") + since),
            item("order", QStringLiteral("ended_at.desc,id.desc"))};
}

QCoro::Task<void> AppStore::refreshAll(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!self)
        co_return;
    if (!token) {
        lastError = QStringLiteral("Not signed in");
        co_return;
    }
    // From here on, each return that still has a store clears this flag first; a new early return
    // has to do the same.
    isLoading = true;

    Supabase& backend = Supabase::shared();
    // QCoro tasks start running when they are called, so the four requests overlap and the awaits
    // below only collect them. Errors come back as values, so one failed read does not keep the
    // others from being awaited.
    auto profilesRead = settled(backend.select<Profile>(QStringLiteral("profiles"), *token, selectAll()));
    auto projectsRead = settled(backend.select<Project>(QStringLiteral("projects"), *token,
                                                        allOrderedBy(QStringLiteral("updated_at.desc"))));
    auto tasksRead = settled(backend.select<TaskItem>(QStringLiteral("tasks"), *token,
                                                      allOrderedBy(QStringLiteral("created_at.desc"))));
    auto entriesRead = settled(backend.selectAll<TimeEntry>(QStringLiteral("time_entries"), *token,
                                                            recentEntriesQuery(entryWindowStart(clock()))));

    Settled<QList<Profile>> profileRows = co_await std::move(profilesRead);
    Settled<QList<Project>> projectRows = co_await std::move(projectsRead);
    Settled<QList<TaskItem>> taskRows = co_await std::move(tasksRead);
    Settled<QList<TimeEntry>> entryRows = co_await std::move(entriesRead);
    if (!self)
        co_return;
    // The first error in this order supplies the message. Nothing has been published yet, so after
    // a failure the store still shows its former data.
    for (const std::exception_ptr& error :
         {profileRows.error, projectRows.error, taskRows.error, entryRows.error}) {
        if (error) {
            lastError = QStringLiteral("Refresh failed: ") + errorText(error);
            isLoading = false;
            co_return;
        }
    }

    const std::optional<QString> userId = auth.userId();
    currentUserId = userId;

    const QList<Profile>& profiles = *profileRows.value;
    // The user's own row is preferred; without one the first row returned is taken, and no rows
    // leave the profile empty.
    std::optional<Profile> chosen;
    for (const Profile& row : profiles) {
        if (userId && row.id == *userId) {
            chosen = row;
            break;
        }
    }
    if (!chosen && !profiles.isEmpty())
        chosen = profiles.first();
    profile = chosen;

    // The local copy is what the task filter and the selection check below go by, so both judge by
    // the rows of this read even if projects changes during the await.
    const QList<Project> readProjects = *projectRows.value;
    projects = readProjects;

    // This has to finish before the filter below: canSeeTask asks isProjectAdmin, which reads
    // teams and membersByTeam.
    co_await loadTeams(auth);
    if (!self)
        co_return;

    QHash<QString, QList<TaskItem>> visible;
    QSet<QString> visibleIds;
    for (const TaskItem& task : *taskRows.value) {
        if (!canSeeTask(task, &readProjects))
            continue;
        visible[task.project_id].append(task);
        visibleIds.insert(task.id);
    }
    tasksByProject = std::move(visible);

    QHash<QString, QList<TimeEntry>> byTask;
    QList<TimeEntry> kept;
    for (const TimeEntry& entry : *entryRows.value) {
        // Entries of tasks the user cannot see are dropped too, so the tasks must be filtered
        // first.
        if (!visibleIds.contains(entry.task_id))
            continue;
        byTask[entry.task_id].append(entry);
        kept.append(entry);
    }
    entriesByTask = std::move(byTask);
    // The rows arrive with the latest end first, so cutting the tail keeps the 50 newest.
    // entriesByTask keeps the whole window.
    if (kept.size() > 50)
        kept.resize(50);
    recentEntries = std::move(kept);

    const std::optional<QString> selected = selectedProjectId();
    // A selection survives only if its project is among the rows just read. Otherwise the first
    // one is chosen, the most recently updated, or nothing when there are no projects.
    const bool stillThere = selected && std::any_of(readProjects.cbegin(), readProjects.cend(),
                                                    [&](const Project& p) { return p.id == *selected; });
    if (!stillThere)
        selectedProjectId = readProjects.isEmpty() ? std::nullopt : std::optional(readProjects.first().id);

    // All five are started before the first is awaited, so they overlap as well.
    auto invoicesLoad = loadInvoices(auth);
    auto templatesLoad = loadInvoiceTemplates(auth);
    auto billedLoad = reloadBilledEntrySet(auth);
    auto clientsLoad = loadClients(auth);
    auto tripsLoad = loadTrips(auth);
    co_await std::move(invoicesLoad);
    co_await std::move(templatesLoad);
    co_await std::move(billedLoad);
    co_await std::move(clientsLoad);
    co_await std::move(tripsLoad);
    if (!self)
        co_return;

    // Reached only after the four main reads succeeded. A failed refresh leaves the older time, so
    // the safety poll still sees stale data and tries again.
    lastRefreshedAt = clock();
    lastError = std::nullopt;
    isLoading = false;
}

// Teams come from two reads: the teams the first query returns, and those that only the membership
// rows mention, fetched by id.
QCoro::Task<void> AppStore::loadTeams(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!self || !token || !auth.userId())
        co_return;
    Supabase& backend = Supabase::shared();
    try {
        QList<Team> found = co_await backend.select<Team>(QStringLiteral("teams"), *token,
                                                          allOrderedBy(QStringLiteral("created_at.desc")));
        const QList<TeamMember> members =
            co_await backend.select<TeamMember>(QStringLiteral("team_members"), *token, selectAll());

        QSet<QString> known;
        for (const Team& team : found)
            known.insert(team.id);
        QStringList missing;
        for (const TeamMember& member : members) {
            // Several members can share a team, so the second check keeps each id in the list
            // once.
            if (!known.contains(member.team_id) && !missing.contains(member.team_id))
                missing.append(member.team_id);
        }
        missing = Supabase::uuidList(missing);
        if (!missing.isEmpty()) {
            const QList<Team> more =
                co_await backend.select<Team>(QStringLiteral("teams"), *token, teamsById(missing));
            for (const Team& team : more) {
                if (!known.contains(team.id)) {
                    known.insert(team.id);
                    found.append(team);
                }
            }
        }
        // Both lists are assigned only after the last read, so a failure in any of them leaves the
        // former teams and members in place together.
        if (!self)
            co_return;
        teams = std::move(found);
        QHash<QString, QList<TeamMember>> byTeam;
        for (const TeamMember& member : members)
            byTeam[member.team_id].append(member);
        membersByTeam = std::move(byTeam);
    } catch (...) {
        if (self)
            lastError = RowQueries::failureText("Load teams failed: ");
    }
}

// Project administrators see every task of the project; others see those they created or are
// assigned to. Passing a list checks against that one instead of the store's projects.
bool AppStore::canSeeTask(const TaskItem& task, const QList<Project>* inProjects) const
{
    const QList<Project>& searched = inProjects ? *inProjects : projects();
    const auto project = std::find_if(searched.cbegin(), searched.cend(),
                                      [&](const Project& p) { return p.id == task.project_id; });
    const std::optional<QString>& me = currentUserId();
    // Without its project a task has no administrators to check, so only its creator sees it.
    if (project == searched.cend())
        return me && *me == task.user_id;
    if (isProjectAdmin(*project))
        return true;
    if (!me)
        return false;
    return task.user_id == *me || assigneeIds(task).contains(*me);
}

QCoro::Task<void> AppStore::loadInvoices(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!self || !token)
        co_return;
    try {
        QList<Invoice> rows = co_await Supabase::shared().select<Invoice>(
            QStringLiteral("invoices"), *token,
            allOrderedBy(QStringLiteral("issued_at.desc,created_at.desc")));
        if (!self)
            co_return;
        invoices = std::move(rows);
    } catch (...) {
        if (self)
            lastError = RowQueries::failureText("Load invoices failed: ");
        co_return;
    }
    // Only after a successful read: a failed one has already returned, leaving the billed set as
    // it was.
    co_await reloadBilledEntrySet(auth);
}

const QueryItems& AppStore::invoiceTemplatesQuery()
{
    static const QueryItems query{item("select", allColumns()),
                                  item("order", QStringLiteral("is_default.desc,created_at.desc"))};
    return query;
}

QCoro::Task<void> AppStore::loadInvoiceTemplates(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!self || !token)
        co_return;
    try {
        QList<InvoiceTemplate> rows = co_await Supabase::shared().select<InvoiceTemplate>(
            QStringLiteral("invoice_templates"), *token, invoiceTemplatesQuery());
        if (self)
            invoiceTemplates = std::move(rows);
    } catch (...) {
        if (self)
            lastError = RowQueries::failureText("Load invoice templates failed: ");
    }
}

QCoro::Task<void> AppStore::loadClients(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!self || !token)
        co_return;
    try {
        const QList<Client> rows = co_await Supabase::shared().select<Client>(
            QStringLiteral("clients"), *token, allOrderedBy(QStringLiteral("name.asc")));
        if (!self)
            co_return;
        allClients = rows;
        QList<Client> active;
        for (const Client& client : rows) {
            // A client whose flag is not plainly false is left out here but stays in allClients.
            if (client.archived == false)
                active.append(client);
        }
        clients = std::move(active);
    } catch (...) {
        if (self)
            lastError = RowQueries::failureText("Load clients failed: ");
    }
}
