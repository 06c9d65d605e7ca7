// Single task writes: status, the values kept in the attachments, deletion,
// and the manual order.
#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "backend/Supabase.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "text/Loc.h"

#include <vector>

using RowQueries::byId;
using RowQueries::equals;

namespace {

const QString tasksTable = QStringLiteral("tasks");

// The two conditions must both hold. A row that is in progress and has a start time fails the
// second, so the update touches nothing while a timer runs.
QueryItems notRunningQuery(const QString& id)
{
    return {equals(QStringLiteral("id"), id),
            {QStringLiteral("or"), QStringLiteral("(status.neq.in_progress,started_at.is.null)")}};
}

} // namespace

// Reports how the write ended: written with the backend's row applied, blocked when no row
// matched, or failed when there was no token or the request threw.
QCoro::Task<AppStore::StatusWrite> AppStore::writeStatus(TaskItem task, TaskStatus status, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return StatusWrite::failed;
    const TaskStatusPatch patch{status};
    try {
        // Never overwrites a row whose timer runs.
        const QList<TaskItem> rows =
            co_await Supabase::shared().update<TaskItem>(tasksTable, *token, notRunningQuery(task.id), patch);
        // No row can mean a running timer, but also a row that is gone. setTaskStatus fetches the
        // task to tell these apart.
        if (rows.isEmpty())
            co_return StatusWrite::blocked;
        replaceTask(rows.first());
        co_return StatusWrite::written;
    } catch (...) {
        lastError = RowQueries::failureText("Update task failed: ");
        co_return StatusWrite::failed;
    }
}

QCoro::Task<void> AppStore::setTaskStatus(TaskItem task, TaskStatus status, AuthStore& auth)
{
    // Going in progress means starting a timer, so it takes that path and not the plain status
    // write.
    if (status == TaskStatus::inProgress) {
        co_await startTimer(task, auth);
        co_return;
    }
    StatusWrite outcome = StatusWrite::failed;
    if (task.status == TaskStatus::inProgress) {
        const std::optional<TaskItem> stopped = co_await stopTimer(task, auth);
        // Stopping may already have left the wanted status, and then a second write is not needed.
        if (!stopped || stopped->status == status)
            co_return;
        outcome = co_await writeStatus(task, status, auth);
    } else if (task.status != status) {
        outcome = co_await writeStatus(task, status, auth);
    } else {
        co_return;
    }
    if (outcome != StatusWrite::blocked)
        co_return;

    // Blocked: show what the backend holds, and stop a timer that runs there.
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    std::optional<TaskItem> fresh;
    try {
        fresh = co_await fetchTask(task.id, *token);
    } catch (...) {
        co_return;
    }
    if (!fresh)
        co_return;
    replaceTask(*fresh);
    // No timer runs on the fetched row, so there is nothing to stop. The user sees the backend's
    // state and a message that the change was not saved.
    if (fresh->status != TaskStatus::inProgress || !fresh->started_at) {
        lastError = Loc::shared().t(QStringLiteral("task.err.notSaved"));
        co_return;
    }
    const std::optional<TaskItem> stopped = co_await stopTimer(*fresh, auth);
    if (!stopped || stopped->status == status)
        co_return;
    // The write is tried once more and not in a loop. Being blocked again after the stop is
    // reported as a timer started elsewhere.
    if (co_await writeStatus(task, status, auth) == StatusWrite::blocked)
        lastError = Loc::shared().t(QStringLiteral("timer.err.startedElsewhere"));
}

// Lets errors through, so each caller decides: writeAttachments reports them and writePosition
// drops them.
QCoro::Task<void> AppStore::sendAttachments(QString taskId, TaskAttachments attachments, QString token)
{
    const TaskAttachmentsPatch patch{std::move(attachments)};
    const QList<TaskItem> rows =
        co_await Supabase::shared().update<TaskItem>(tasksTable, token, byId(taskId), patch);
    if (!rows.isEmpty())
        replaceTask(rows.first());
}

QCoro::Task<void> AppStore::writeAttachments(TaskItem task, TaskAttachments attachments,
                                             QString failurePrefix, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    try {
        co_await sendAttachments(task.id, attachments, *token);
    } catch (...) {
        lastError = failurePrefix + errorText(std::current_exception());
    }
}

QCoro::Task<void> AppStore::updateTaskCategory(TaskItem task, TaskCategory category, AuthStore& auth)
{
    // The patch carries the attachments as a whole, so the change is made on a copy of the current
    // ones. Starting from an empty value would send the task without its subtasks, assignees and
    // position.
    TaskAttachments attachments = task.attachments.value_or(TaskAttachments{});
    attachments.category = category;
    // There is no co_await here, so this is a plain function that hands on the inner task; the
    // arguments move into that coroutine's own frame.
    return writeAttachments(std::move(task), std::move(attachments),
                            QStringLiteral("Update category failed: "), auth);
}

QCoro::Task<void> AppStore::updateTaskSubtasks(TaskItem task, QList<Subtask> subtasks, AuthStore& auth)
{
    TaskAttachments attachments = task.attachments.value_or(TaskAttachments{});
    attachments.subtasks = std::move(subtasks);
    return writeAttachments(std::move(task), std::move(attachments),
                            QStringLiteral("Update subtasks failed: "), auth);
}

// The assignees also decide who sees the task, since canSeeTask looks for the user among them.
QCoro::Task<void> AppStore::updateTaskAssignees(TaskItem task, QList<TaskAssignee> assignees, AuthStore& auth)
{
    TaskAttachments attachments = task.attachments.value_or(TaskAttachments{});
    attachments.assignees = std::move(assignees);
    return writeAttachments(std::move(task), std::move(attachments),
                            QStringLiteral("Update assignees failed: "), auth);
}

QCoro::Task<void> AppStore::deleteTask(TaskItem task, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    // The backend goes first: if the request fails, the task stays in the local lists.
    try {
        co_await Supabase::shared().deleteFrom(tasksTable, *token, byId(task.id));
    } catch (...) {
        lastError = RowQueries::failureText("Delete task failed: ");
        co_return;
    }
    // Also when no row matched; a running timer's clock ends with the rebind.
    removeTaskLocally(task.project_id, task.id);
}

QCoro::Task<void> AppStore::reorderTasks(QString projectId, QStringList orderedIds, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    // Inside this method the name hides the query helper byId.
    QHash<QString, TaskItem> byId;
    for (const TaskItem& task : tasksByProject().value(projectId))
        byId.insert(task.id, task);

    // One request per task, all in flight at once; each row is applied as it arrives.
    std::vector<QCoro::Task<void>> writes;
    // Ids the project does not hold are skipped but still use up a number: for a, x, b with x
    // unknown, a gets 0 and b gets 2. The order stays right despite the gap.
    for (qsizetype index = 0; index < orderedIds.size(); ++index) {
        const auto found = byId.constFind(orderedIds.at(index));
        if (found == byId.cend())
            continue;
        TaskAttachments attachments = found->attachments.value_or(TaskAttachments{});
        attachments.position = index;
        writes.push_back(writePosition(found->id, std::move(attachments), *token));
    }
    for (QCoro::Task<void>& write : writes)
        co_await write;
}

QCoro::Task<void> AppStore::writePosition(QString taskId, TaskAttachments attachments, QString token)
{
    try {
        // An error that got out would end the awaiting loop in reorderTasks before the remaining
        // writes were collected.
        co_await sendAttachments(taskId, attachments, token);
    } catch (...) {
        // The task keeps its old place; the next reload or change brings the backend's order.
    }
}
