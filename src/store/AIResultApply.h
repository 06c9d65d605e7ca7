#pragma once

#include "records/AIParseResult.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "store/AIApplyOutcome.h"
#include "store/ProjectBodies.h"
#include "store/SameAccount.h"
#include "store/TaskBodies.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class AppStore;
class AuthStore;

// Turns an AI answer into rows: matched or new projects, new tasks and
// logged minutes, one request after the other, each returned row put into
// the store's lists at once. An answer with a list of projects is applied
// draft by draft; any other answer is about one project (named, or the
// selected one), which gets the answer's tasks, and its minutes go to the
// task whose title matches best. It writes only for the account it started
// under: a switch of account ends it.
class AIResultApply
{
public:
    // `owner` is the area the operation runs for; it is checked after every wait.
    AIResultApply(AppStore& store, QObject& owner);

    QCoro::Task<AIApplyOutcome> apply(AIParseResult result, AuthStore& auth);

    // A row the backend stored, or why not.
    template <typename Row>
    struct Inserted
    {
        std::optional<Row> row;
        std::optional<QString> failure; // the banner text of a failed insert
        bool stopped = false;           // the store went away or the account changed meanwhile
    };

private:
    // Each step takes the outcome so far and gives it back with its own
    // part; a step whose store went away gives it back as it stands.
    QCoro::Task<AIApplyOutcome> applyProjectDraft(AIProjectDraft draft, qsizetype position, qsizetype count,
                                                  AIApplyOutcome outcome, AuthStore& auth,
                                                  SameAccount account);
    QCoro::Task<AIApplyOutcome> applyTaskDrafts(QList<AITaskDraft> drafts, QString projectId,
                                                bool logDraftMinutes, AIApplyOutcome outcome, AuthStore& auth,
                                                SameAccount account);
    QCoro::Task<AIApplyOutcome> applyToOneProject(AIParseResult result, AuthStore& auth, SameAccount account);
    QCoro::Task<AIApplyOutcome> createNamedTask(QString title, QString projectId, AIApplyOutcome outcome,
                                                AuthStore& auth, SameAccount account);
    QCoro::Task<AIApplyOutcome> logOnBestTask(AIParseResult result, QString projectId, AIApplyOutcome outcome,
                                              AuthStore& auth, SameAccount account);

    // Inserts with a fresh token as the signed-in user, the row put first in
    // the projects; none without either.
    QCoro::Task<Inserted<Project>> insertProject(ProjectInsert insert, AuthStore& auth, SameAccount account);
    // Counts a created task and focuses the first.
    void countTask(const TaskItem& task, AIApplyOutcome& outcome);

    AppStore& m_store;
    QObject& m_owner;
};

// "low", "high", else "medium", case ignored.
TaskPriority draftPriority(const std::optional<QString>& priority);
