/*
 * Carries an AI answer into the store. apply reads the time logged recently, has a plan made from
 * it and the store's lists, then walks the planned projects one after the other through
 * applyProject, applyTasks and logMinutes. The outcome is handed down by value and comes back in a
 * Step, so a caller has to take over the returned Step or the counts made below it are lost. The
 * waits can outlast the owner, the session or the account, so these are checked before the code
 * goes on, and a stopped Step ends the run. A single task or time that fails is counted and the
 * run continues.
 */
#include "store/AIResultApply.h"

#include "accounts/AuthStore.h"
#include "backend/QueryItems.h"
#include "backend/Supabase.h"
#include "pricing/PriceColumns.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/DoorWrite.h"
#include "store/FailuresKept.h"
#include "store/ProjectBodies.h"
#include "store/StoreTexts.h"
#include "store/Timestamps.h"

#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The query of the user's entries that ended since `since`, newest first.
QueryItems aiApplyRecentQuery(const QString& userId, const QDateTime& since)
{
    return {{u"select"_s, u"*"_s},
            {u"user_id"_s, u"eq."_s + userId},
            {u"ended_at"_s, u"gte."_s + timestampText(since)},
            {u"order"_s, u"ended_at.desc"_s}};
}

} // namespace

AIResultApply::AIResultApply(AppStore& store, QObject& owner) : m_store(store), m_owner(owner) {}

QCoro::Task<std::optional<QList<TimeEntry>>> AIResultApply::recentEntries(AuthStore& auth)
{
    // The session can be destroyed while the token is awaited. This static method has no owner to
    // watch, so it follows the session alone.
    const QPointer<AuthStore> session(&auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    // The session is tested first, as the last test goes through it. Being signed out gives an
    // empty list, not none: apply ends with an error only on none.
    if (!session || !token || !session->userId())
        co_return QList<TimeEntry>();
    // Widened to qint64 before multiplying: 12 hours become 43200 seconds, taken off the present
    // time.
    const QDateTime since = Clock::now().addSecs(-qint64(AIApplyPlan::recentHours) * 3600);
    const QueryItems query = aiApplyRecentQuery(*session->userId(), since);
    try {
        // Awaited inside the try, so that a failure of the read itself is caught here and not
        // passed to the caller.
        co_return co_await Supabase::shared().selectAll<TimeEntry>(u"time_entries"_s, *token, query);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<AIApplyOutcome> AIResultApply::apply(AIParseResult result, AuthStore& auth)
{
    // Taken before the first wait, so that it stands for the account the run started under.
    const SameAccount account(auth);
    // A task or time that was not stored stays in the banner when later ones are.
    const FailuresKept failures(m_store);
    const Alive alive(&m_owner, &auth);
    AIApplyOutcome outcome;
    const std::optional<QList<TimeEntry>> recent = co_await recentEntries(auth);
    if (!alive || !account)
        co_return outcome;
    if (!recent) {
        // Without the time logged a moment ago, time could be logged twice.
        outcome.error = StoreTexts::loggedTimeUnknown();
        m_store.setLastError(outcome.error);
        co_return outcome;
    }
    // The snapshot is taken only after the wait, and nothing is awaited between it and the plan,
    // so the plan matches the lists as they are now.
    const AIApplyPlan plan =
        AIApplyPlan::make(result, AIApplyPlan::Snapshot::of(m_store, *recent), Clock::now());
    if (plan.error) {
        outcome.error = plan.error;
        m_store.setAiProgress(std::nullopt);
        co_return outcome;
    }

    // Runs parallel to plan.projects, because a later project's sameAs is an index into it.
    QStringList madeProjectIds;
    for (const AIApplyPlan::Project& planned : plan.projects) {
        Step step =
            co_await applyProject(planned, plan.fromProjectList, madeProjectIds, outcome, auth, account);
        outcome = step.outcome;
        // In a project list a project that could not be made leaves no error, so the loop goes on
        // to the next one. For a single project it sets one and ends here.
        if (step.stopped || outcome.error)
            co_return outcome;
        // A project that was not made still takes its place, as an empty string. If project 0 is
        // made and project 1 fails, the list is the id and "", and a project 2 with sameAs 0 still
        // finds the right id.
        madeProjectIds.append(step.projectId.value_or(QString()));
    }
    outcome.needsTaskClarification = plan.needsTaskClarification;
    m_store.setAiProgress(std::nullopt);
    co_return outcome;
}

QCoro::Task<AIResultApply::Step> AIResultApply::applyProject(AIApplyPlan::Project planned,
                                                             bool fromProjectList, QStringList madeProjectIds,
                                                             AIApplyOutcome outcome, AuthStore& auth,
                                                             SameAccount account)
{
    Step step{outcome, false, std::nullopt};
    std::optional<QString> projectId = planned.existingId;
    // When the earlier project of the same name was not made, its id is empty and this one goes on
    // to be created itself.
    if (!projectId && planned.sameAs && !madeProjectIds.value(*planned.sameAs).isEmpty())
        projectId = madeProjectIds.value(*planned.sameAs);
    if (projectId) {
        if (fromProjectList) {
            step.outcome.projectsMatched += 1;
            m_store.setAiProgress(StoreTexts::matchedProject(planned.name));
        } else if (!planned.selected) {
            step.outcome.projectsMatched = 1;
            m_store.setAiProgress(StoreTexts::matchedProject(planned.name));
        }
    } else {
        m_store.setAiProgress(fromProjectList ? StoreTexts::creatingProject(planned.draftIndex + 1,
                                                                            planned.draftCount, planned.name)
                                              : StoreTexts::creatingProject(planned.name));
        // The user id stays empty here; insertProject fills it in once the session has been
        // checked.
        const ProjectInsert insert{QString(),           planned.teamId,     planned.name,
                                   planned.description, planned.hourlyRate, ProjectStatus::active,
                                   planned.billing,     planned.totalPrice};
        const Inserted<Project> made = co_await insertProject(insert, auth, account);
        // Tested before the row: an insert can bring back a row and still be stopped, and then
        // neither the view nor the counts may be touched.
        if (made.stopped) {
            step.stopped = true;
            co_return step;
        }
        if (!made.row) {
            if (made.failure) {
                m_store.setLastError(*made.failure);
                step.outcome.failures += 1;
            }
            // Step.projectId is still unset here, which apply records as "not made". Only an
            // answer about a single project turns this into an error.
            if (!fromProjectList) {
                step.outcome.error = made.failure.value_or(StoreTexts::createProjectNoRow());
                m_store.setAiProgress(std::nullopt);
            }
            co_return step;
        }
        const Project& project = *made.row;
        // Each new project takes the selection, so after several the last one made is selected,
        // while focusProjectId keeps the first.
        m_store.view().setSelectedProjectId(project.id);
        step.outcome.projectsCreated += 1;
        step.outcome.newProjectIds.append(project.id);
        if (!step.outcome.focusProjectId)
            step.outcome.focusProjectId = project.id;
        projectId = project.id;
    }
    // An answer about one project focuses it even when it was only matched.
    if (!fromProjectList)
        step.outcome.focusProjectId = projectId;
    step.projectId = projectId;
    const QString target = *projectId;
    const AIApplyOutcome sofar = step.outcome;
    Step tasks = co_await applyTasks(std::move(planned), target, sofar, auth, account);
    // Set again because applyTasks may return a Step that came from logMinutes, which carries no
    // project id.
    tasks.projectId = projectId;
    co_return tasks;
}

QCoro::Task<AIResultApply::Step> AIResultApply::applyTasks(AIApplyPlan::Project planned, QString projectId,
                                                           AIApplyOutcome outcome, AuthStore& auth,
                                                           SameAccount account)
{
    const Alive alive(&m_owner, &auth);
    Step step{outcome, false, projectId};
    // One slot for each planned task, empty when there is no row, since sameAs and planTask are
    // indexes into the plan's tasks.
    QList<std::optional<TaskItem>> rows;
    for (const AIApplyPlan::Task& task : planned.tasks) {
        m_store.setAiProgress(task.draftIndex >= 0
                                  ? StoreTexts::addingTask(task.draftIndex + 1, task.draftCount, task.title)
                                  : StoreTexts::addingTask(task.title));
        std::optional<TaskItem> row;
        if (task.existingId) {
            row = storedTask(*task.existingId);
            step.outcome.tasksMatched += 1;
        } else if (task.sameAs) {
            row = rows.value(*task.sameAs);
            step.outcome.tasksMatched += 1;
        } else {
            const TaskInsert insert{QString(),
                                    projectId,
                                    task.title,
                                    task.priority,
                                    task.description,
                                    task.price.hourlyRate,
                                    task.price.totalPrice,
                                    task.price.billing,
                                    task.dueDate,
                                    std::nullopt};
            row = co_await m_store.tasks().createTask(insert, auth);
            if (!alive || !account) {
                step.stopped = true;
                co_return step;
            }
            if (row)
                countTask(*row, step.outcome);
            else
                step.outcome.failures += 1;
        }
        // Appended before any continue below, otherwise later indexes would point at the wrong
        // task.
        rows.append(row);
        if (!task.minutes || !row)
            continue;
        if (task.loggedAt) {
            step.outcome.minutesAlreadyLogged += *task.minutes;
            continue;
        }
        const TaskItem logged = *row;
        const double minutes = *task.minutes;
        const std::optional<QString> progress =
            StoreTexts::loggingMinutes(wholeMinutesText(minutes), task.title);
        const AIApplyOutcome sofar = step.outcome;
        // The returned Step replaces this one. It starts from the counts so far, so nothing
        // counted earlier is lost.
        step = co_await logMinutes(logged, minutes, progress, sofar, auth, account);
        if (step.stopped)
            co_return step;
    }

    // Comes after the loop because the time may belong to a task made just above: planTask 1 means
    // the row in slot 1.
    if (const std::optional<AIApplyPlan::Time>& time = planned.time) {
        std::optional<TaskItem> target;
        if (time->planTask)
            target = rows.value(*time->planTask);
        else if (time->taskId)
            target = storedTask(*time->taskId);
        // Asked before the target, as time that is already logged needs no task row.
        if (time->loggedAt) {
            step.outcome.minutesAlreadyLogged += time->minutes;
        } else if (!target) {
            // Its task was not made, or is gone.
            step.outcome.failures += 1;
        } else {
            const TaskItem logged = *target;
            const double minutes = time->minutes;
            const std::optional<QString> noProgress;
            const AIApplyOutcome sofar = step.outcome;
            step = co_await logMinutes(logged, minutes, noProgress, sofar, auth, account);
        }
    }
    co_return step;
}

QCoro::Task<AIResultApply::Step> AIResultApply::logMinutes(TaskItem task, double minutes,
                                                           std::optional<QString> progress,
                                                           AIApplyOutcome outcome, AuthStore& auth,
                                                           SameAccount account)
{
    const Alive alive(&m_owner, &auth);
    Step step{outcome, false, std::nullopt};
    if (progress)
        m_store.setAiProgress(progress);
    const bool logged = co_await m_store.entries().logManualMinutes(task, minutes, auth);
    // Checked before the outcome is touched: once stopped, the minutes are not counted, whatever
    // the call returned.
    if (!alive || !account) {
        step.stopped = true;
        co_return step;
    }
    if (logged)
        step.outcome.minutesLogged += minutes;
    else
        step.outcome.failures += 1;
    co_return step;
}

// Looks through the tasks of every project, because an answer's time may go on a task outside the
// planned one. It returns a copy, which stays valid across the waits that follow even if the lists
// change.
std::optional<TaskItem> AIResultApply::storedTask(const QString& taskId) const
{
    const QHash<QString, QList<TaskItem>>& lists = m_store.tasks().tasksByProject();
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        for (const TaskItem& task : it.value()) {
            if (task.id == taskId)
                return task;
        }
    }
    return std::nullopt;
}

QCoro::Task<AIResultApply::Inserted<Project>>
AIResultApply::insertProject(ProjectInsert insert, AuthStore& auth, SameAccount account)
{
    Inserted<Project> made;
    const Alive alive(&m_owner, &auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account) {
        made.stopped = true;
        co_return made;
    }
    const std::optional<QString> userId = auth.userId();
    // Leaves row, failure and stopped all unset. For a single project applyProject then falls back
    // to the text for a missing row.
    if (!token || !userId)
        co_return made;
    // Read from the session after the wait and the account check, so the row is made for the user
    // the token belongs to.
    insert.user_id = *userId;
    const auto send = [token = *token, insert] {
        return Supabase::shared().insert<Project>(u"projects"_s, token, insert);
    };
    try {
        const QList<Project> rows = co_await DoorWrite::newProjects(m_store, auth, send);
        if (!rows.isEmpty())
            made.row = rows.first();
    } catch (...) {
        made.failure = StoreTexts::failure(StoreTexts::createProjectFailed());
    }
    // Checked again after success and failure alike, because the insert was another wait.
    made.stopped = !alive || !account;
    co_return made;
}

void AIResultApply::countTask(const TaskItem& task, AIApplyOutcome& outcome)
{
    outcome.tasksCreated += 1;
    outcome.newTaskIds.append(task.id);
    if (!outcome.focusTaskId)
        outcome.focusTaskId = task.id;
}
