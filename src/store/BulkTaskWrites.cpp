/*
 * Carries out status changes, deletions and moves for a set of tasks. Each operation starts one
 * coroutine per task, collects them in a vector and only then awaits them, so the requests
 * overlap. Status changes and deletions work on the tasks loaded at that moment, while moves go by
 * id alone and share one token. A deletion or a move empties the selection at the end, if the task
 * area still lives.
 */
#include "store/BulkTaskWrites.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/FailuresKept.h"
#include "store/RowQueries.h"
#include "store/TaskBodies.h"

#include <vector>

using RowQueries::byId;

namespace {

// The loaded tasks of the ids, as they are now; ids without a loaded task are skipped.
QList<TaskItem> loadedTasks(const QHash<QString, QList<TaskItem>>& lists, const QSet<QString>& ids)
{
    // Copies are collected, so the lists may change while the writes run.
    QList<TaskItem> found;
    for (const QString& id : ids) {
        for (const QList<TaskItem>& tasks : lists) {
            const auto task = std::find_if(tasks.cbegin(), tasks.cend(),
                                           [&](const TaskItem& candidate) { return candidate.id == id; });
            if (task != tasks.cend()) {
                found.append(*task);
                // Keeps a task that stands in more than one list from being taken twice.
                break;
            }
        }
    }
    return found;
}

// `tasks` lives in the caller's frame until this ends.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>>& tasks)
{
    // Waiting in order holds nothing up, as the tasks are already running.
    for (QCoro::Task<void>& task : tasks)
        co_await task;
}

} // namespace

BulkTaskWrites::BulkTaskWrites(AppStore& store, TaskArea& tasks) : m_store(store), m_tasks(tasks) {}

QCoro::Task<void> BulkTaskWrites::bulkUpdateStatus(QSet<QString> taskIds, TaskStatus status, AuthStore& auth)
{
    const FailuresKept failures(m_store);
    std::vector<QCoro::Task<void>> children;
    for (const TaskItem& task : loadedTasks(m_tasks.tasksByProject(), taskIds))
        children.push_back(m_tasks.setTaskStatus(task, status, auth));
    co_await awaitAll(children);
}

QCoro::Task<void> BulkTaskWrites::bulkDelete(QSet<QString> taskIds, AuthStore& auth)
{
    const Alive alive(&m_tasks);
    const FailuresKept failures(m_store);
    std::vector<QCoro::Task<void>> children;
    for (const TaskItem& task : loadedTasks(m_tasks.tasksByProject(), taskIds))
        children.push_back(m_tasks.deleteTask(task, auth));
    co_await awaitAll(children);
    if (alive)
        m_store.view().setSelectedTaskIds({});
}

QCoro::Task<void> BulkTaskWrites::moveTask(QString taskId, QString projectId, QString token)
{
    const Alive alive(&m_tasks);
    const TaskMovePatch patch{projectId};
    std::optional<TaskItem> moved;
    try {
        const QList<TaskItem> rows =
            co_await Supabase::shared().update<TaskItem>(QStringLiteral("tasks"), token, byId(taskId), patch);
        // An answer without a row leaves `moved` empty, which ends the move below just as an error
        // does.
        if (!rows.isEmpty())
            moved = rows.first();
    } catch (...) {
        // The task stays where it was, without a message.
    }
    if (!alive || !moved)
        co_return;
    m_tasks.replaceTask(*moved);
}

QCoro::Task<void> BulkTaskWrites::bulkMoveToProject(QSet<QString> taskIds, QString projectId, AuthStore& auth)
{
    // The wait for the token may outlast the task area or `auth`, so both are watched.
    const Alive alive(&m_tasks, &auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !token)
        co_return;
    std::vector<QCoro::Task<void>> children;
    // The ids are not looked up first, so a task that is not loaded is moved too.
    for (const QString& id : std::as_const(taskIds))
        children.push_back(moveTask(id, projectId, *token));
    co_await awaitAll(children);
    if (alive)
        m_store.view().setSelectedTaskIds({});
}
