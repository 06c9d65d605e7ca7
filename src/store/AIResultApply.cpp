#include "store/AIResultApply.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "pricing/PriceColumns.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/DoorWrite.h"
#include "store/FailuresKept.h"
#include "store/ProjectBodies.h"
#include "store/StoreTexts.h"
#include "store/TaskResolve.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr double projectMatchThreshold = 0.6;
constexpr double taskMatchThreshold = 0.5;

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

std::optional<double> profileRate(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    return profile ? profile->default_hourly_rate : std::nullopt;
}

const Project* exactProject(const QList<Project>& projects, const QString& name)
{
    for (const Project& project : projects) {
        if (sameName(project.name, name))
            return &project;
    }
    return nullptr;
}

// The most similar project scoring at least 0.6; the earlier of equal ones.
const Project* closeProject(const QList<Project>& projects, const QString& name)
{
    const Project* best = nullptr;
    double bestScore = -1;
    for (const Project& project : projects) {
        const double score = FuzzyMatch::similarity(name, project.name);
        if (score > bestScore) {
            best = &project;
            bestScore = score;
        }
    }
    return best && bestScore >= projectMatchThreshold ? best : nullptr;
}

// Every task list: those of the listed projects in list order, then the others by project id.
QList<TaskItem> allTasks(const AppStore& store)
{
    const QHash<QString, QList<TaskItem>>& lists = store.tasks().tasksByProject();
    QList<TaskItem> tasks;
    QSet<QString> taken;
    for (const Project& project : store.account().projects()) {
        if (!taken.contains(project.id)) {
            taken.insert(project.id);
            tasks.append(lists.value(project.id));
        }
    }
    QStringList others;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        if (!taken.contains(it.key()))
            others.append(it.key());
    }
    others.sort();
    for (const QString& projectId : others)
        tasks.append(lists.value(projectId));
    return tasks;
}

} // namespace

TaskPriority draftPriority(const std::optional<QString>& priority)
{
    const QString word = priority.value_or(u"medium"_s).toLower();
    if (word == u"low"_s)
        return TaskPriority::low;
    if (word == u"high"_s)
        return TaskPriority::high;
    return TaskPriority::medium;
}

AIResultApply::AIResultApply(AppStore& store, QObject& owner) : m_store(store), m_owner(owner) {}

QCoro::Task<AIApplyOutcome> AIResultApply::apply(AIParseResult result, AuthStore& auth)
{
    const SameAccount account(auth);
    // A task or time that was not stored stays in the banner when later ones are.
    const FailuresKept failures(m_store);
    if (!result.projects || result.projects->isEmpty())
        co_return co_await applyToOneProject(std::move(result), auth, account);

    const Alive alive(&m_owner, &auth);
    const QList<AIProjectDraft> drafts = *result.projects;
    AIApplyOutcome outcome;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        outcome = co_await applyProjectDraft(drafts.at(i), i + 1, drafts.size(), outcome, auth, account);
        if (!alive || !account)
            co_return outcome;
    }
    m_store.setAiProgress(std::nullopt);
    co_return outcome;
}

QCoro::Task<AIApplyOutcome> AIResultApply::applyProjectDraft(AIProjectDraft draft, qsizetype position,
                                                             qsizetype count, AIApplyOutcome outcome,
                                                             AuthStore& auth, SameAccount account)
{
    std::optional<QString> teamId;
    if (draft.team_name && !draft.team_name->isEmpty()) {
        for (const Team& team : m_store.account().teams()) {
            if (sameName(team.name, *draft.team_name)) {
                teamId = team.id;
                break;
            }
        }
    }
    const QString name = draft.name.trimmed();
    if (name.isEmpty())
        co_return outcome;

    QString projectId;
    if (const Project* match = exactProject(m_store.account().projects(), name)) {
        outcome.projectsMatched += 1;
        m_store.setAiProgress(StoreTexts::matchedProject(name));
        projectId = match->id;
    } else {
        m_store.setAiProgress(StoreTexts::creatingProject(position, count, name));
        const Earnings::PriceColumns price =
            Earnings::projectPriceColumns(draft.hourly_rate, draft.total_price);
        std::optional<double> rate;
        if (!price.billing)
            rate = price.hourlyRate ? price.hourlyRate : profileRate(m_store);
        const ProjectInsert insert{
            QString(),     teamId,          name, draft.description, rate, ProjectStatus::active,
            price.billing, price.totalPrice};
        const Inserted<Project> made = co_await insertProject(insert, auth, account);
        if (made.stopped)
            co_return outcome;
        if (made.failure)
            m_store.setLastError(*made.failure);
        if (!made.row)
            co_return outcome;
        const Project& project = *made.row;
        m_store.view().setSelectedProjectId(project.id);
        outcome.projectsCreated += 1;
        outcome.newProjectIds.append(project.id);
        if (!outcome.focusProjectId)
            outcome.focusProjectId = project.id;
        projectId = project.id;
    }
    const QList<AITaskDraft> tasks = draft.tasks.value_or(QList<AITaskDraft>());
    co_return co_await applyTaskDrafts(tasks, projectId, true, outcome, auth, account);
}

QCoro::Task<AIApplyOutcome> AIResultApply::applyTaskDrafts(QList<AITaskDraft> drafts, QString projectId,
                                                           bool fromProjectList, AIApplyOutcome outcome,
                                                           AuthStore& auth, SameAccount account)
{
    const Alive alive(&m_owner, &auth);
    for (qsizetype j = 0; j < drafts.size(); ++j) {
        const AITaskDraft& draft = drafts.at(j);
        m_store.setAiProgress(StoreTexts::addingTask(j + 1, drafts.size(), draft.title));
        const Earnings::PriceColumns price = Earnings::taskPriceColumns(draft.hourly_rate, draft.total_price);
        const TaskInsert insert{QString(),
                                projectId,
                                draft.title,
                                draftPriority(draft.priority),
                                fromProjectList ? draft.description : std::nullopt,
                                price.hourlyRate,
                                price.totalPrice,
                                price.billing,
                                draft.due_date,
                                std::nullopt};
        const std::optional<TaskItem> made = co_await m_store.tasks().createTask(insert, auth);
        if (!alive || !account)
            co_return outcome;
        if (!made)
            continue;
        countTask(*made, outcome);
        if (!fromProjectList || !draft.minutes || !(*draft.minutes > 0))
            continue;
        m_store.setAiProgress(StoreTexts::loggingMinutes(wholeMinutesText(*draft.minutes), draft.title));
        const bool logged = co_await m_store.entries().logManualMinutes(*made, *draft.minutes, auth);
        if (!alive || !account)
            co_return outcome;
        if (logged)
            outcome.minutesLogged += *draft.minutes;
    }
    co_return outcome;
}

QCoro::Task<AIApplyOutcome> AIResultApply::applyToOneProject(AIParseResult result, AuthStore& auth,
                                                             SameAccount account)
{
    const Alive alive(&m_owner, &auth);
    AIApplyOutcome outcome;
    const QString name = result.project_name.value_or(QString()).trimmed();
    QString projectId;
    if (!name.isEmpty()) {
        const QList<Project>& projects = m_store.account().projects();
        const Project* found = exactProject(projects, name);
        if (!found)
            found = closeProject(projects, name);
        if (found) {
            outcome.projectsMatched = 1;
            m_store.setAiProgress(StoreTexts::matchedProject(found->name));
            projectId = found->id;
        } else {
            m_store.setAiProgress(StoreTexts::creatingProject(name));
            const std::optional<double> rate =
                result.project_hourly_rate ? result.project_hourly_rate : profileRate(m_store);
            const ProjectInsert insert{QString(), std::nullopt,          name,         std::nullopt,
                                       rate,      ProjectStatus::active, std::nullopt, std::nullopt};
            const Inserted<Project> made = co_await insertProject(insert, auth, account);
            if (made.stopped)
                co_return outcome;
            if (!made.row) {
                if (made.failure)
                    m_store.setLastError(*made.failure);
                outcome.error = made.failure.value_or(StoreTexts::createProjectNoRow());
                m_store.setAiProgress(std::nullopt);
                co_return outcome;
            }
            m_store.view().setSelectedProjectId(made.row->id);
            outcome.projectsCreated = 1;
            outcome.newProjectIds.append(made.row->id);
            projectId = made.row->id;
        }
    } else {
        const std::optional<QString> selected = m_store.view().selectedProjectId();
        if (!selected) {
            outcome.error = StoreTexts::pickOrNameProject();
            m_store.setAiProgress(std::nullopt);
            co_return outcome;
        }
        projectId = *selected;
    }
    outcome.focusProjectId = projectId;

    if (result.tasks && !result.tasks->isEmpty()) {
        outcome = co_await applyTaskDrafts(*result.tasks, projectId, false, outcome, auth, account);
    } else {
        const QString title = result.task_title.value_or(QString()).trimmed();
        if (!title.isEmpty())
            outcome = co_await createNamedTask(title, projectId, outcome, auth, account);
    }
    if (!alive || !account)
        co_return outcome;
    if (result.minutes && *result.minutes > 0) {
        outcome = co_await logOnBestTask(result, projectId, outcome, auth, account);
        if (!alive || !account)
            co_return outcome;
    }
    m_store.setAiProgress(std::nullopt);
    co_return outcome;
}

QCoro::Task<AIApplyOutcome> AIResultApply::createNamedTask(QString title, QString projectId,
                                                           AIApplyOutcome outcome, AuthStore& auth,
                                                           SameAccount account)
{
    m_store.setAiProgress(StoreTexts::addingTask(title));
    TaskInsert insert;
    insert.project_id = projectId;
    insert.title = title;
    const Alive alive(&m_owner, &auth);
    const std::optional<TaskItem> made = co_await m_store.tasks().createTask(insert, auth);
    if (alive && account && made)
        countTask(*made, outcome);
    co_return outcome;
}

QCoro::Task<AIApplyOutcome> AIResultApply::logOnBestTask(AIParseResult result, QString projectId,
                                                         AIApplyOutcome outcome, AuthStore& auth,
                                                         SameAccount account)
{
    const QList<TaskItem> projectTasks = m_store.tasks().tasksByProject().value(projectId);
    const QString answerProject = result.project_name.value_or(QString());
    auto title = [](const TaskItem& task) { return task.title; };

    std::optional<FuzzyMatch::Scored<TaskItem>> found = FuzzyMatch::resolveTask(
        projectTasks, title, [&](const TaskItem&) { return answerProject; }, result.task_title, std::nullopt,
        result.task_title, taskMatchThreshold);
    if (!found) {
        QHash<QString, QString> projectNames;
        for (const Project& project : m_store.account().projects()) {
            if (!projectNames.contains(project.id))
                projectNames.insert(project.id, project.name);
        }
        found = FuzzyMatch::resolveTask(
            allTasks(m_store), title,
            [&](const TaskItem& task) { return projectNames.value(task.project_id); }, result.task_title,
            result.project_name, result.task_title, taskMatchThreshold);
    }
    if (!found) {
        outcome.needsTaskClarification = true;
        co_return outcome;
    }
    const Alive alive(&m_owner, &auth);
    const double minutes = *result.minutes;
    const bool logged = co_await m_store.entries().logManualMinutes(found->item, minutes, auth);
    if (alive && account && logged)
        outcome.minutesLogged = minutes;
    co_return outcome;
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
    if (!token || !userId)
        co_return made;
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
