/*
 * Sends project and task price changes to the backend, puts the returned rows into the store, and
 * derives billing progress and pricing inputs from the store's lists. The single updates hold a
 * row pass, hand a closure that takes the token to StoreOperation, and replace the local row only
 * when one came back. The archive run fetches its tokens and handles failures itself, because it
 * goes on after a project that fails. The money queries read the store without changing it.
 */
#include "store/ProjectArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "pricing/PriceWrites.h"
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"

using namespace Qt::StringLiterals;

using RowQueries::byId;

namespace {

const QString projectsTable = u"projects"_s;

// Seconds of the entries, and of those among them that are on an invoice.
struct Shares
{
    qint64 total = 0;
    qint64 billed = 0;

    void add(const QList<TimeEntry>& entries, const QSet<QString>& billedIds)
    {
        for (const TimeEntry& entry : entries) {
            total += entry.duration_seconds;
            if (billedIds.contains(entry.id))
                billed += entry.duration_seconds;
        }
    }

    // With 1800 billed of 7200 seconds the share is 0.25. A total below 1 has no share, which also
    // keeps the division away from zero.
    std::optional<double> fraction() const
    {
        if (total < 1)
            return std::nullopt;
        return double(billed) / double(total);
    }
};

ProjectPatch archivePatch()
{
    ProjectPatch patch;
    patch.status = ProjectStatus::archived;
    return patch;
}

} // namespace

// Editing only the rate from 80 to 95 gives a patch holding just that rate; an unchanged project
// gives an empty patch.
ProjectPatch changedColumns(const Project& loaded, const Project& edited)
{
    ProjectPatch patch;
    if (edited.name != loaded.name)
        patch.name = edited.name;
    if (edited.description && edited.description != loaded.description)
        patch.description = edited.description;
    if (edited.hourly_rate && edited.hourly_rate != loaded.hourly_rate)
        patch.hourly_rate = edited.hourly_rate;
    if (edited.status != loaded.status)
        patch.status = edited.status;
    // Taking a project out of its team is not expressed here; assignProjectToTeam does that with a
    // body that can carry null.
    if (edited.team_id && edited.team_id != loaded.team_id)
        patch.team_id = edited.team_id;
    return patch;
}

ProjectArea::ProjectArea(AppStore& store) : m_store(store) {}

QCoro::Task<void> ProjectArea::updateProject(QString projectId, ProjectPatch patch, AuthStore& auth)
{
    // Lives in the coroutine's frame, so it is held across the request and the local replacement
    // that follows.
    const RowDoor::Pass projectsOut = m_store.account().openProjectPass();
    const auto send = [projectId, patch](QString token) {
        return Supabase::shared().update<Project>(projectsTable, token, byId(projectId), patch);
    };
    const std::optional<QList<Project>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::updateProjectFailed(), send);
    // An absent result and an empty list are different cases, no outcome from the run and no row
    // answered, but both leave the local list as it is.
    if (rows && !rows->isEmpty())
        m_store.account().replaceProjectIfPresent(rows->first());
}

QCoro::Task<void> ProjectArea::updateProjectBilling(Project project, Earnings::ProjectBillingWrite write,
                                                    AuthStore& auth)
{
    const RowDoor::Pass projectsOut = m_store.account().openProjectPass();
    const auto send = [projectId = project.id, write](QString token) {
        return Earnings::writeProjectBilling(Supabase::shared(), token, projectId, write);
    };
    const std::optional<std::optional<Project>> row =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::updateBillingFailed(), send);
    // The outer optional says whether the run gave a result, the inner one whether a row came with
    // it; both must hold before the double dereference.
    if (row && *row)
        m_store.account().replaceProjectIfPresent(**row);
}

QCoro::Task<void> ProjectArea::updateTaskPrice(TaskItem task, Earnings::PriceColumns price, AuthStore& auth)
{
    // The returned row goes into the task list, hence a pass from the tasks and not from the
    // projects.
    const RowDoor::Pass tasksOut = m_store.tasks().openPass();
    const auto send = [taskId = task.id, price](QString token) {
        return Earnings::writeTaskPrice(Supabase::shared(), token, taskId, price);
    };
    const std::optional<std::optional<TaskItem>> row =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::updateTaskPriceFailed(), send);
    if (row && *row)
        m_store.tasks().replaceTask(**row);
}

QCoro::Task<void> ProjectArea::assignProjectToTeam(Project project, std::optional<QString> teamId,
                                                   AuthStore& auth)
{
    const RowDoor::Pass projectsOut = m_store.account().openProjectPass();
    // A ProjectPatch would leave out an absent team, so this separate body is used, which sends
    // null for it.
    const ProjectTeamPatch body{teamId};
    const auto send = [projectId = project.id, body](QString token) {
        return Supabase::shared().update<Project>(projectsTable, token, byId(projectId), body);
    };
    const std::optional<QList<Project>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::assignToTeamFailed(), send);
    if (rows && !rows->isEmpty())
        m_store.account().replaceProjectIfPresent(rows->first());
}

QCoro::Task<int> ProjectArea::archiveIdleProjects(int olderThanDays, AuthStore& auth)
{
    const QDateTime now = Clock::now();
    // Counting days in local time keeps the clock time: a run at noon on 31 March with 30 days
    // gives noon on 1 March, even if the clocks changed in between.
    QDateTime cutoff = now.toLocalTime().addDays(-olderThanDays);
    if (!cutoff.isValid())
        cutoff = now;

    // Collected before the first await, as the store's list is changed by the replacements below
    // and must not be iterated meanwhile.
    QList<Project> idle;
    for (const Project& project : m_store.account().projects()) {
        if (project.status != ProjectStatus::active)
            continue;
        // A project whose change date cannot be read is left out, and one changed exactly at the
        // cutoff stays active.
        const std::optional<QDateTime> changed = isoDate(project.updated_at);
        if (changed && *changed < cutoff)
            idle.append(project);
    }

    int archived = 0;
    const RowDoor::Pass projectsOut = m_store.account().openProjectPass();
    // Both guards are taken before the first await and tested after each one, since objects or the
    // signed-in account may have changed while waiting. The account guard is evaluated only while
    // the first still holds.
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    for (const Project& project : idle) {
        const std::optional<QString> token = co_await auth.validToken(30);
        if (!alive || !account)
            co_return archived;
        // Without a token this project is skipped, and the next one asks again.
        if (!token)
            continue;
        QString failure;
        try {
            // Only the status: values read before the run may be stale by now.
            const QList<Project> rows = co_await Supabase::shared().update<Project>(
                projectsTable, *token, byId(project.id), archivePatch());
            // Checked before the row reaches the store. When the run ends here, the project just
            // written is not in the returned count.
            if (!alive || !account)
                co_return archived;
            // A project gone meanwhile answers no row: nothing was archived.
            if (!rows.isEmpty()) {
                m_store.account().replaceProjectIfPresent(rows.first());
                ++archived;
            }
        } catch (...) {
            // Only noted here: the request may have failed after the account changed, so the
            // guards are tested again before the store is touched.
            failure = StoreTexts::failure(StoreTexts::updateProjectFailed());
        }
        if (!alive || !account)
            co_return archived;
        // The failure is shown and the loop carries on, so one failing project does not keep the
        // rest from being archived.
        if (!failure.isEmpty())
            m_store.setLastError(failure);
    }
    co_return archived;
}

QCoro::Task<void> ProjectArea::deleteProject(Project project, AuthStore& auth)
{
    const bool deleted = co_await StoreOperation::deleteRow(
        this, &m_store, auth, StoreTexts::deleteProjectFailed(), projectsTable, project.id);
    if (!deleted)
        co_return;
    // The local lists change only after the backend has deleted the row. The project must leave
    // the list first, so that the new selection below is taken from the remaining ones; with none
    // left the selection is cleared.
    m_store.account().removeProjectLocally(project.id);
    m_store.tasks().removeProjectTasks(project.id);
    if (m_store.view().selectedProjectId() == project.id) {
        const QList<Project>& left = m_store.account().projects();
        m_store.view().setSelectedProjectId(left.isEmpty() ? std::nullopt : std::optional(left.first().id));
    }
}

std::optional<double> ProjectArea::billedFraction(const TaskItem& task) const
{
    Shares shares;
    // A task without loaded entries adds an empty list, which ends as no share instead of 0.
    shares.add(m_store.entries().entriesByTask().value(task.id), m_store.billing().billedEntryIds());
    return shares.fraction();
}

std::optional<double> ProjectArea::billedFraction(const QString& projectId) const
{
    const QList<TaskItem> tasks = m_store.tasks().tasksByProject().value(projectId);
    if (tasks.isEmpty())
        return std::nullopt;
    // Seconds are summed over all tasks before dividing, so longer tasks weigh more: one hour
    // fully billed and three hours unbilled give 0.25, not the average of 0.5.
    Shares shares;
    for (const TaskItem& task : tasks)
        shares.add(m_store.entries().entriesByTask().value(task.id), m_store.billing().billedEntryIds());
    return shares.fraction();
}

ProjectArea::MoneyInputs ProjectArea::earnedMoneyInputs(const QString& projectId) const
{
    return moneyInputs(projectId, true);
}

ProjectArea::MoneyInputs ProjectArea::projectedMoneyInputs(const QString& projectId) const
{
    return moneyInputs(projectId, false);
}

ProjectArea::MoneyInputs ProjectArea::moneyInputs(const QString& projectId, bool completedOnly) const
{
    MoneyInputs inputs;
    for (const Project& project : m_store.account().projects()) {
        if (project.id == projectId) {
            inputs.project = project;
            break;
        }
    }
    // The tasks are handed over unfiltered even for earned money; the flag set below tells the
    // pricing side which ones count.
    inputs.tasks = m_store.tasks().tasksByProject().value(projectId);
    const std::optional<Profile>& profile = m_store.profile();
    inputs.defaultHourlyRate = profile && profile->default_hourly_rate ? *profile->default_hourly_rate : 0;
    inputs.completedOnly = completedOnly;
    return inputs;
}

#include "moc_ProjectArea.cpp"
