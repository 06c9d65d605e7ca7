/*
 * Works out what applying an AI answer would create, reuse and log, without writing anything to
 * the store. Snapshot::of() copies the state to compare with, make() builds the plan from it, and
 * writesAnything() tells whether the plan has work to do. make() has two paths: a list of
 * projects, whose drafts carry their own minutes, or a single project with one stated time that
 * must find its task. Both draw on one pool of recent entries, from which an entry is removed once
 * it accounts for stated minutes.
 */
#include "store/AIApplyPlan.h"

#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "store/StoreTexts.h"
#include "store/TaskResolve.h"

#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Lowest similarity at which a name counts as found. The project limit serves only an answer about
// a single project; names in a project list must be equal apart from case.
constexpr double aiPlanProjectMatch = 0.6;
constexpr double aiPlanTaskMatch = 0.5;
// Minutes beyond a year are refused when logged; they never match an entry.
constexpr double aiPlanLargestMinutes = 366.0 * 24 * 60;

// Ignores case only: accents and punctuation still tell two names apart, unlike in
// aiPlanSameTitle().
bool aiPlanSameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// One task for the same work: equal once case, accents and punctuation are set aside.
bool aiPlanSameTitle(const QString& a, const QString& b)
{
    return FuzzyMatch::similarity(a, b) >= 1.0;
}

// The first project of that name, or null. The pointer leads into the list passed in, which must
// outlive it; the same goes for aiPlanCloseProject() and aiPlanSameTask().
const Project* aiPlanExactProject(const QList<Project>& projects, const QString& name)
{
    for (const Project& project : projects) {
        if (aiPlanSameName(project.name, name))
            return &project;
    }
    return nullptr;
}

// The most similar project scoring at least 0.6; the earlier of equal ones.
const Project* aiPlanCloseProject(const QList<Project>& projects, const QString& name)
{
    const Project* best = nullptr;
    double bestScore = -1;
    for (const Project& project : projects) {
        const double score = FuzzyMatch::similarity(name, project.name);
        // Strictly greater, so of two projects at 0.7 the first stays. The limit is checked only
        // at the end: a best score of 0.5 gives null.
        if (score > bestScore) {
            best = &project;
            bestScore = score;
        }
    }
    return best && bestScore >= aiPlanProjectMatch ? best : nullptr;
}

const TaskItem* aiPlanSameTask(const QList<TaskItem>& tasks, const QString& title)
{
    for (const TaskItem& task : tasks) {
        if (aiPlanSameTitle(task.title, title))
            return &task;
    }
    return nullptr;
}

// The whole seconds that logging `minutes` writes; none for minutes that are not logged.
std::optional<qint64> aiPlanSeconds(double minutes)
{
    // The limit itself, 527040 minutes, is still accepted. The finite check comes first because
    // infinity and NaN cannot be converted to whole seconds.
    if (!std::isfinite(minutes) || minutes <= 0 || minutes > aiPlanLargestMinutes)
        return std::nullopt;
    // Fractions of a second are dropped: 1.5 minutes give 90, 0.33 minutes give 19.
    return qint64(minutes * 60);
}

// Takes from `pool` an entry of the task with the seconds of `minutes`, and
// gives when it ended: that time is logged already.
std::optional<QDateTime> aiPlanTakeLogged(QList<TimeEntry>& pool, const QString& taskId, double minutes)
{
    const std::optional<qint64> seconds = aiPlanSeconds(minutes);
    if (!seconds)
        return std::nullopt;
    for (qsizetype i = 0; i < pool.size(); ++i) {
        // Both the task and the exact number of seconds must agree; an entry of 1799 seconds does
        // not stand for 30 minutes.
        if (pool[i].task_id == taskId && pool[i].duration_seconds == *seconds) {
            const std::optional<QDateTime> ended = isoDate(pool[i].ended_at);
            // Each entry accounts for one stated time only. With one entry of 1800 seconds and two
            // drafts of 30 minutes on that task, the first counts as logged and the second is
            // still to be logged.
            pool.removeAt(i);
            // An end that cannot be read gives an invalid date, not an empty result, since empty
            // would mean the time is not logged yet.
            return ended.value_or(QDateTime());
        }
    }
    return std::nullopt;
}

// A task the single project's time may go to: one the plan makes, or one that is there.
struct AIPlanCandidate
{
    QString title;
    QString projectId;
    // An index into the tasks of the planned project, for a task still to be made. Each candidate
    // has either this or taskId, never both.
    std::optional<qsizetype> planTask;
    std::optional<QString> taskId;
};

AIPlanCandidate aiPlanExisting(const TaskItem& task)
{
    return {task.title, task.project_id, std::nullopt, task.id};
}

// The plan's tasks of one project from the answer's drafts. A title the
// project holds is that task; one an earlier draft of the list has is that draft's.
QList<AIApplyPlan::Task> aiPlanTasks(const QList<AITaskDraft>& drafts, const QList<TaskItem>& existing,
                                     bool fromProjectList, QList<TimeEntry>& pool)
{
    QList<AIApplyPlan::Task> tasks;
    // No draft is skipped, so a task's position in the result equals its draftIndex, and sameAs
    // can be read as either.
    for (qsizetype j = 0; j < drafts.size(); ++j) {
        const AITaskDraft& draft = drafts.at(j);
        AIApplyPlan::Task task;
        task.draftIndex = j;
        task.draftCount = drafts.size();
        task.title = draft.title;
        task.priority = draftPriority(draft.priority);
        task.description = fromProjectList ? draft.description : std::nullopt;
        task.dueDate = draft.due_date;
        task.price = Earnings::taskPriceColumns(draft.hourly_rate, draft.total_price);
        // Tasks already in the project go before earlier drafts: a draft that matches one gets
        // existingId and no sameAs.
        if (const TaskItem* there = aiPlanSameTask(existing, draft.title)) {
            task.existingId = there->id;
            task.existingSeconds = there->time_spent_seconds;
        } else {
            for (qsizetype k = 0; k < tasks.size(); ++k) {
                // Only a draft that is not itself a repeat can be pointed to, so references do not
                // form chains. Three new drafts of one title give none, 0 and 0.
                if (!tasks[k].sameAs && aiPlanSameTitle(tasks[k].title, draft.title)) {
                    task.sameAs = k;
                    break;
                }
            }
        }
        // Only a project list's drafts have their own minutes logged.
        if (fromProjectList && draft.minutes && *draft.minutes > 0) {
            task.minutes = draft.minutes;
            // Only a task that already exists can have earlier entries, so the pool is left alone
            // for new and repeated drafts.
            if (task.existingId)
                task.loggedAt = aiPlanTakeLogged(pool, *task.existingId, *draft.minutes);
        }
        tasks.append(task);
    }
    return tasks;
}

// Every task list as candidates: those of the listed projects in list order,
// then the others by project id; the list of `projectId` is `projectList`,
// first when the project is not listed yet.
QList<AIPlanCandidate> aiPlanAllTasks(const AIApplyPlan::Snapshot& snapshot,
                                      const std::optional<QString>& projectId,
                                      const QList<AIPlanCandidate>& projectList)
{
    QList<AIPlanCandidate> tasks;
    // A project still to be made has no id and would not turn up in the walk below, so its
    // candidates are put in front here.
    if (!projectId)
        tasks = projectList;
    QSet<QString> taken;
    const auto take = [&](const QString& id) {
        // projectList stands in for the snapshot's tasks of this project, so they are not added a
        // second time.
        if (projectId && id == *projectId) {
            tasks.append(projectList);
            return;
        }
        for (const TaskItem& task : snapshot.tasksByProject.value(id))
            tasks.append(aiPlanExisting(task));
    };
    for (const Project& project : snapshot.projects) {
        // A project id listed twice adds its tasks once.
        if (!taken.contains(project.id)) {
            taken.insert(project.id);
            take(project.id);
        }
    }
    QStringList others;
    for (auto it = snapshot.tasksByProject.cbegin(); it != snapshot.tasksByProject.cend(); ++it) {
        if (!taken.contains(it.key()))
            others.append(it.key());
    }
    // Sorting makes the order of these candidates, and so the choice among equals, independent of
    // the container's order.
    others.sort();
    for (const QString& id : others)
        take(id);
    return tasks;
}

} // namespace

// Case does not matter, so "HIGH" is high. A missing or unknown word, such as "urgent", gives
// medium.
TaskPriority draftPriority(const std::optional<QString>& priority)
{
    const QString word = priority.value_or(u"medium"_s).toLower();
    if (word == u"low"_s)
        return TaskPriority::low;
    if (word == u"high"_s)
        return TaskPriority::high;
    return TaskPriority::medium;
}

// Gathers all that make() needs to know of the store, so the plan can be worked out without
// touching the store again. Without a profile, profileRate stays unset.
AIApplyPlan::Snapshot AIApplyPlan::Snapshot::of(const AppStore& store, QList<TimeEntry> recentEntries)
{
    Snapshot snapshot;
    snapshot.projects = store.account().projects();
    snapshot.tasksByProject = store.tasks().tasksByProject();
    snapshot.teams = store.account().teams();
    if (const std::optional<Profile>& profile = store.profile())
        snapshot.profileRate = profile->default_hourly_rate;
    snapshot.selectedProjectId = store.view().selectedProjectId();
    snapshot.recentEntries = std::move(recentEntries);
    return snapshot;
}

AIApplyPlan AIApplyPlan::make(const AIParseResult& answer, const Snapshot& snapshot, const QDateTime& now)
{
    AIApplyPlan plan;
    for (const Team& team : snapshot.teams)
        plan.teamNames.append(team.name);
    QList<TimeEntry> pool;
    const QDateTime since = now.addSecs(-qint64(recentHours) * 3600);
    // An entry that ended exactly at the start of the window still counts. One without a readable
    // end is left out, since its age cannot be told.
    for (const TimeEntry& entry : snapshot.recentEntries) {
        const std::optional<QDateTime> ended = isoDate(entry.ended_at);
        if (ended && *ended >= since)
            pool.append(entry);
    }

    // A project list that is not empty takes precedence: the answer's single project, task and
    // minutes are not read on this path, which ends with its own return.
    if (answer.projects && !answer.projects->isEmpty()) {
        plan.fromProjectList = true;
        const QList<AIProjectDraft>& drafts = *answer.projects;
        for (qsizetype i = 0; i < drafts.size(); ++i) {
            const AIProjectDraft& draft = drafts.at(i);
            Project project;
            project.draftIndex = i;
            project.draftCount = drafts.size();
            project.name = draft.name.trimmed();
            // Skipped drafts leave gaps, so a project's position in the plan may differ from its
            // draftIndex. sameAs below is a position in the plan.
            if (project.name.isEmpty())
                continue;
            QList<TaskItem> existingTasks;
            // Within this class Project is the plan's own type; ::Project is the stored record.
            if (const ::Project* there = aiPlanExactProject(snapshot.projects, project.name)) {
                project.existingId = there->id;
                existingTasks = snapshot.tasksByProject.value(there->id);
            } else {
                for (qsizetype k = 0; k < plan.projects.size(); ++k) {
                    const Project& earlier = plan.projects.at(k);
                    // Points to the first draft of that name which will be created, so the project
                    // is made once and its repeats refer to it.
                    if (!earlier.existingId && !earlier.sameAs &&
                        aiPlanSameName(earlier.name, project.name)) {
                        project.sameAs = k;
                        break;
                    }
                }
            }
            // Team, description and price matter only for a project to be created; an existing or
            // repeated one keeps what it has.
            if (!project.existingId && !project.sameAs) {
                if (draft.team_name && !draft.team_name->isEmpty()) {
                    // The team must be one of the user's own. An unknown name leaves the team
                    // unset, and the project is still planned.
                    for (const Team& team : snapshot.teams) {
                        if (aiPlanSameName(team.name, *draft.team_name)) {
                            project.teamId = team.id;
                            project.teamName = team.name;
                            break;
                        }
                    }
                }
                project.description = draft.description;
                const Earnings::PriceColumns price =
                    Earnings::projectPriceColumns(draft.hourly_rate, draft.total_price);
                // Without a billing mode the draft's hourly rate applies, or else the profile's.
                // With one, the hourly rate is left unset.
                if (!price.billing)
                    project.hourlyRate = price.hourlyRate ? price.hourlyRate : snapshot.profileRate;
                project.billing = price.billing;
                project.totalPrice = price.totalPrice;
            }
            project.tasks =
                aiPlanTasks(draft.tasks.value_or(QList<AITaskDraft>()), existingTasks, true, pool);
            plan.projects.append(project);
        }
        return plan;
    }

    // An answer about one project: the one it names, else the selected one.
    Project project;
    const QString name = answer.project_name.value_or(QString()).trimmed();
    // A name of blanks only counts as no name, and the selected project is used instead.
    if (!name.isEmpty()) {
        const ::Project* found = aiPlanExactProject(snapshot.projects, name);
        if (!found)
            found = aiPlanCloseProject(snapshot.projects, name);
        if (found) {
            project.existingId = found->id;
            // Takes the stored spelling, which can differ from the answer's after a match by
            // similarity.
            project.name = found->name;
        } else {
            project.name = name;
            project.hourlyRate =
                answer.project_hourly_rate ? answer.project_hourly_rate : snapshot.profileRate;
        }
    } else if (snapshot.selectedProjectId) {
        project.existingId = snapshot.selectedProjectId;
        project.selected = true;
        for (const ::Project& listed : snapshot.projects) {
            if (listed.id == *snapshot.selectedProjectId)
                project.name = listed.name;
        }
    } else {
        // Neither a name nor a selection: the plan carries only the error and the team names, with
        // no projects, so writesAnything() is false.
        plan.error = StoreTexts::pickOrNameProject();
        return plan;
    }
    const QList<TaskItem> existingTasks =
        project.existingId ? snapshot.tasksByProject.value(*project.existingId) : QList<TaskItem>();
    const bool hasMinutes = answer.minutes && *answer.minutes > 0;
    std::optional<AIPlanCandidate> timeTarget;

    // A task list goes before a single task title. Its drafts get no minutes of their own here;
    // the answer's one stated time is placed further down.
    if (answer.tasks && !answer.tasks->isEmpty()) {
        project.tasks = aiPlanTasks(*answer.tasks, existingTasks, false, pool);
    } else if (const QString title = answer.task_title.value_or(QString()).trimmed(); !title.isEmpty()) {
        // The named task: the project's own of that title, or, for time, the
        // one of that title anywhere, else a new one.
        Task named;
        named.title = title;
        const TaskItem* there = aiPlanSameTask(existingTasks, title);
        if (!there && hasMinutes) {
            // The empty list stands for the project's own tasks, which were just searched without
            // success.
            for (const AIPlanCandidate& elsewhere : aiPlanAllTasks(snapshot, project.existingId, {})) {
                if (aiPlanSameTitle(elsewhere.title, title)) {
                    timeTarget = elsewhere;
                    break;
                }
            }
        }
        if (there) {
            named.existingId = there->id;
            named.existingSeconds = there->time_spent_seconds;
        }
        // When the time belongs to a task elsewhere, no task of the same title is made here.
        // Without minutes there is no such search, and the title becomes a new task of this
        // project.
        if (!timeTarget)
            project.tasks.append(named);
    }

    // The project's list as it will be: new tasks in front, the last made first.
    QList<AIPlanCandidate> projectList;
    if (hasMinutes) {
        for (qsizetype j = 0; j < project.tasks.size(); ++j) {
            const Task& task = project.tasks.at(j);
            // With new drafts A and B and an existing task C the list becomes B, A, C. Drafts of
            // existing tasks are left out here because those tasks are added below.
            if (!task.existingId && !task.sameAs)
                projectList.prepend({task.title, QString(), j, std::nullopt});
        }
        for (const TaskItem& task : existingTasks)
            projectList.append(aiPlanExisting(task));
    }

    if (hasMinutes && !timeTarget) {
        auto title = [](const AIPlanCandidate& candidate) { return candidate.title; };
        const QString answerProject = answer.project_name.value_or(QString());
        // The first search stays inside the project. Only when it finds nothing are all tasks
        // considered, so an acceptable match here is not beaten by a closer one in another
        // project.
        std::optional<FuzzyMatch::Scored<AIPlanCandidate>> found = FuzzyMatch::resolveTask(
            projectList, title, [&](const AIPlanCandidate&) { return answerProject; }, answer.task_title,
            std::nullopt, answer.task_title, aiPlanTaskMatch);
        if (!found) {
            QHash<QString, QString> projectNames;
            for (const ::Project& listed : snapshot.projects) {
                if (!projectNames.contains(listed.id))
                    projectNames.insert(listed.id, listed.name);
            }
            found = FuzzyMatch::resolveTask(
                aiPlanAllTasks(snapshot, project.existingId, projectList), title,
                [&](const AIPlanCandidate& candidate) {
                    // A task still to be made has an empty projectId, so its project's name comes
                    // from the plan and not from the map.
                    return candidate.planTask ? project.name : projectNames.value(candidate.projectId);
                },
                answer.task_title, answer.project_name, answer.task_title, aiPlanTaskMatch);
        }
        if (found)
            timeTarget = found->item;
    }

    if (hasMinutes) {
        if (timeTarget) {
            Time time;
            time.minutes = *answer.minutes;
            time.planTask = timeTarget->planTask;
            time.taskId = timeTarget->taskId;
            time.taskTitle = timeTarget->title;
            time.projectName = project.name;
            // Time can land on a task of another project, whose name then replaces this one's. A
            // task still to be made has no taskId and keeps the name set above.
            for (const ::Project& listed : snapshot.projects) {
                if (timeTarget->taskId && listed.id == timeTarget->projectId)
                    time.projectName = listed.name;
            }
            if (time.taskId)
                time.loggedAt = aiPlanTakeLogged(pool, *time.taskId, time.minutes);
            // Collects the project's other titles, each once and without the chosen one, even when
            // the time went to a task elsewhere.
            for (const AIPlanCandidate& candidate : std::as_const(projectList)) {
                if (candidate.title != time.taskTitle && !time.otherTasks.contains(candidate.title))
                    time.otherTasks.append(candidate.title);
            }
            project.time = time;
        } else {
            // The project is still added to the plan below, so a new project can be created
            // although its minutes found no task.
            plan.needsTaskClarification = true;
        }
    }
    plan.projects.append(project);
    return plan;
}

// True as soon as one project or task is to be created, or one stated time is not logged yet.
// Repeats marked by sameAs do not count as new, since the entry they point to does. An existing
// project whose one existing task has its 30 minutes logged gives false.
bool AIApplyPlan::writesAnything() const
{
    for (const Project& project : projects) {
        if (!project.existingId && !project.sameAs)
            return true;
        for (const Task& task : project.tasks) {
            if ((!task.existingId && !task.sameAs) || (task.minutes && !task.loggedAt))
                return true;
        }
        if (project.time && !project.time->loggedAt)
            return true;
    }
    return false;
}
