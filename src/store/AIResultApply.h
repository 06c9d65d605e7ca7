#pragma once

#include "records/AIParseResult.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/AIApplyOutcome.h"
#include "store/AIApplyPlan.h"
#include "store/ProjectBodies.h"
#include "store/SameAccount.h"
#include "store/TaskBodies.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class AppStore;
class AuthStore;

// Turns an AI answer into rows as its plan (AIApplyPlan) says: matched or new
// projects, new tasks and logged minutes, one request after the other, each
// returned row put into the store's lists at once. What is there already is
// not made again and time logged a short while ago is not logged again, so a
// second run, or one after a run that failed half-way, makes only what is
// missing. It writes only for the account it started under: a switch of
// account ends it.
class AIResultApply
{
public:
    // `owner` is the area the operation runs for; it is checked after every wait.
    AIResultApply(AppStore& store, QObject& owner);

    QCoro::Task<AIApplyOutcome> apply(AIParseResult result, AuthStore& auth);

    // The signed-in user's time entries that ended within the plan's window;
    // empty without a session, none when the read failed.
    static QCoro::Task<std::optional<QList<TimeEntry>>> recentEntries(AuthStore& auth);

    // A row the backend stored, or why not.
    template <typename Row>
    struct Inserted
    {
        std::optional<Row> row;
        std::optional<QString> failure; // the banner text of a failed insert
        bool stopped = false;           // the store went away or the account changed meanwhile
    };

private:
    // Where an apply stands after a step: the outcome so far, whether it has
    // to end (the store went away or the account changed), and the project
    // the step stands for.
    struct Step
    {
        AIApplyOutcome outcome;
        bool stopped = false;
        std::optional<QString> projectId;
    };

    // One planned project: found or made, then its tasks and time.
    // `madeProjectIds` holds the ids of the plan's earlier projects (empty
    // when not made).
    QCoro::Task<Step> applyProject(AIApplyPlan::Project planned, bool fromProjectList,
                                   QStringList madeProjectIds, AIApplyOutcome outcome, AuthStore& auth,
                                   SameAccount account);
    QCoro::Task<Step> applyTasks(AIApplyPlan::Project planned, QString projectId, AIApplyOutcome outcome,
                                 AuthStore& auth, SameAccount account);
    // Logs the minutes on the task, `progress` shown meanwhile when given.
    QCoro::Task<Step> logMinutes(TaskItem task, double minutes, std::optional<QString> progress,
                                 AIApplyOutcome outcome, AuthStore& auth, SameAccount account);

    // Inserts with a fresh token as the signed-in user, the row put first in
    // the projects; none without either.
    QCoro::Task<Inserted<Project>> insertProject(ProjectInsert insert, AuthStore& auth, SameAccount account);
    // Counts a created task and focuses the first.
    void countTask(const TaskItem& task, AIApplyOutcome& outcome);
    // The store's task of that id; none when it is gone.
    std::optional<TaskItem> storedTask(const QString& taskId) const;

    AppStore& m_store;
    QObject& m_owner;
};
