/*
 * Carries out changes to tasks: creating, editing, reordering, deleting and setting the status. A
 * method usually gets a token, sends a filtered update and hands the row that comes back to
 * replaceTask(), while failures go to the store's last error. After a suspension the task area,
 * the auth store or the account may have changed, so this is tested before shared state is
 * touched. Category, subtasks and assignees share one attachments column and pass through
 * writeAttachments(), which reads the row again when another write came first.
 */
#include "store/TaskWrites.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/CheckedInsert.h"
#include "store/RowQueries.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "store/TaskQueries.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <vector>

using RowQueries::byId;

namespace {

const QString tasksTable = QStringLiteral("tasks");

} // namespace

TaskWrites::TaskWrites(AppStore& store, TaskArea& tasks) : m_store(store), m_tasks(tasks) {}

QCoro::Task<std::optional<TaskItem>> TaskWrites::createTask(TaskInsert insert, AuthStore& auth)
{
    const StoreOperation::Guard guard(&m_tasks, &m_store, auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!guard || !user)
        co_return std::nullopt;
    TaskInsert body = insert;
    // Whatever user the caller put in, the row belongs to the signed-in one.
    body.user_id = user->userId;
    if (!body.id)
        body.id = CheckedInsert::newId();
    const QJsonObject json = body.toJson();
    const QString waitingText = StoreTexts::stillSaving(StoreTexts::createTaskWrite());
    const std::function<void()> waiting = guard.notice(waitingText);
    const CheckedInsert::Outcome<TaskItem> outcome =
        co_await CheckedInsert::insert<TaskItem>(tasksTable, user->token, json, waiting);
    if (!guard)
        co_return std::nullopt;
    switch (outcome.result) {
    case CheckedInsert::Result::landed:
        guard.withdraw(waitingText);
        guard.succeed(StoreTexts::createTaskFailed());
        // The insert landed but no row came back: nothing is added to the list, and the caller
        // gets none although the task was saved.
        if (!outcome.row)
            co_return std::nullopt;
        m_tasks.replaceTask(*outcome.row);
        co_return outcome.row;
    case CheckedInsert::Result::refused:
        guard.fail(StoreTexts::failure(StoreTexts::createTaskFailed(), outcome.error));
        co_return std::nullopt;
    case CheckedInsert::Result::unanswered:
        guard.fail(StoreTexts::unanswered(StoreTexts::createTaskWrite()));
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

// Sends only the status and uses nothing of `task` but its id, so an outdated copy will do.
// `blocked` means that no row matched: the timer runs there, or the row is gone or may not be
// changed. No error text is set for it, as setTaskStatus() looks into the cause.
QCoro::Task<TaskWrites::StatusWrite> TaskWrites::writeStatus(TaskItem task, TaskStatus status,
                                                             AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    // Taken before the first suspension, so it stands for the account that the call began with.
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return StatusWrite::failed;
    const TaskStatusPatch patch{status};
    try {
        // Never overwrites a row whose timer runs.
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            tasksTable, *token, TaskQueries::notRunning(task.id), patch);
        if (!alive || !account)
            co_return StatusWrite::failed;
        if (rows.isEmpty())
            co_return StatusWrite::blocked;
        m_store.clearFailureOf(StoreTexts::updateTaskFailed());
        m_tasks.replaceTask(rows.first());
        co_return StatusWrite::written;
    } catch (...) {
        if (alive && account)
            m_store.setLastError(StoreTexts::failure(StoreTexts::updateTaskFailed()));
        co_return StatusWrite::failed;
    }
}

// Setting in-progress means starting a timer. For another status, a task in progress is stopped
// first, and the status is written afterwards if the stop left a different one. When that write is
// blocked, the local copy may be out of date: the row is read again, a timer found running there
// is stopped, and the write is tried one last time.
QCoro::Task<void> TaskWrites::setTaskStatus(TaskItem task, TaskStatus status, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const SameAccount account(auth);
    if (status == TaskStatus::inProgress) {
        co_await m_tasks.startTimer(task, auth);
        co_return;
    }
    // Another member's run stays theirs: neither stopped nor booked here.
    if (m_tasks.refuseOthersRun(task))
        co_return;
    StatusWrite outcome = StatusWrite::failed;
    if (task.status == TaskStatus::inProgress) {
        const std::optional<TaskItem> stopped = co_await m_tasks.stopTimer(task, auth);
        if (!alive || !account || !stopped || stopped->status == status)
            co_return;
        outcome = co_await writeStatus(task, status, auth);
    } else if (task.status != status) {
        outcome = co_await writeStatus(task, status, auth);
    } else {
        co_return;
    }
    if (!alive || !account || outcome != StatusWrite::blocked)
        co_return;

    // Blocked: show what the backend holds, and stop a timer that runs there.
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    std::optional<TaskItem> fresh;
    try {
        fresh = co_await TaskArea::fetchTask(task.id, *token);
    } catch (...) {
        co_return;
    }
    if (!alive || !account || !fresh)
        co_return;
    m_tasks.replaceTask(*fresh);
    if (m_tasks.refuseOthersRun(*fresh))
        co_return;
    // No running timer explains the block, so the change is reported as not saved.
    if (fresh->status != TaskStatus::inProgress || !fresh->started_at) {
        m_store.setLastError(Loc::shared().t(QStringLiteral("task.err.notSaved")));
        co_return;
    }
    // Stops with the row just read, as `task` may hold an older start time or none.
    const std::optional<TaskItem> stopped = co_await m_tasks.stopTimer(*fresh, auth);
    if (!alive || !account || !stopped || stopped->status == status)
        co_return;
    const StatusWrite again = co_await writeStatus(task, status, auth);
    // Blocked again after the stop, which points to a new start in between; it is reported rather
    // than tried further.
    if (alive && account && again == StatusWrite::blocked)
        m_store.setLastError(Loc::shared().t(QStringLiteral("timer.err.startedElsewhere")));
}

// Replaces the attachments only while the row is still as `read` saw it. False means that no row
// matched; true is returned even when the account changed in between, so the caller must test that
// itself. Exceptions go through to the caller.
QCoro::Task<bool> TaskWrites::sendAttachments(TaskItem read, TaskAttachments attachments, QString token,
                                              SameAccount account)
{
    const Alive alive(&m_tasks);
    const TaskAttachmentsPatch patch{std::move(attachments)};
    const QueryItems unchanged = TaskQueries::unchangedSince(read.id, read.updated_at);
    const QList<TaskItem> rows =
        co_await Supabase::shared().update<TaskItem>(tasksTable, token, unchanged, patch);
    if (rows.isEmpty())
        co_return false;
    if (alive && account)
        m_tasks.replaceTask(rows.first());
    co_return true;
}

// Runs `change` on attachments read afresh in each try and sends the whole column back. `change`
// can therefore run several times in one call and must build on what it is given, not on an
// earlier run. A missing task ends the call without a message.
QCoro::Task<void> TaskWrites::writeAttachments(QString taskId, AttachmentsChange change,
                                               QString failurePrefix, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    try {
        for (int attempt = 0; attempt < attachmentAttempts; ++attempt) {
            const std::optional<TaskItem> fresh = co_await TaskArea::fetchTask(taskId, *token);
            if (!alive || !account || !fresh)
                co_return;
            TaskAttachments attachments = fresh->attachments.value_or(TaskAttachments{});
            change(attachments);
            const bool written = co_await sendAttachments(*fresh, attachments, *token, account);
            if (!alive || !account)
                co_return;
            if (written) {
                m_store.clearFailureOf(failurePrefix);
                co_return;
            }
        }
        m_store.setLastError(failurePrefix + StoreTexts::changedElsewhere());
    } catch (...) {
        if (alive && account)
            m_store.setLastError(StoreTexts::failure(failurePrefix));
    }
}

// Writes over the row whatever it holds by now, as the filter is the id alone; saveSeenTaskText()
// is the method that compares first. An empty answer differs from none: only the empty one leads
// to showRefusedWrite().
QCoro::Task<void> TaskWrites::updateTaskFields(TaskItem task, TaskPatch patch, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const auto send = [taskId = task.id, patch](QString token) {
        return Supabase::shared().update<TaskItem>(tasksTable, token, byId(taskId), patch);
    };
    const std::optional<QList<TaskItem>> rows =
        co_await StoreOperation::run(&m_tasks, &m_store, auth, StoreTexts::updateTaskFailed(), send);
    if (!alive || !rows)
        co_return;
    if (!rows->isEmpty()) {
        m_tasks.replaceTask(rows->first());
        co_return;
    }
    // No row changed: the row rules did not let this user change it.
    co_await showRefusedWrite(task.id, auth);
}

// Brings the local task back to what the backend holds and tells the user that the change was not
// taken. A read that throws counts like a missing row: the list is left alone and the general text
// is shown instead of the refusal.
QCoro::Task<void> TaskWrites::showRefusedWrite(QString taskId, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    std::optional<TaskItem> stored;
    try {
        stored = co_await TaskArea::fetchTask(taskId, *token);
    } catch (...) {
    }
    if (!alive || !account)
        co_return;
    if (stored)
        m_tasks.replaceTask(*stored);
    m_store.setLastError(stored ? teamWorkText(QStringLiteral("writeRefused"), Loc::currentCode())
                                : Loc::shared().t(QStringLiteral("task.err.notSaved")));
}

// Compares three versions: `seen`, from which the user edited, `patch`, and the row stored now.
// The user's text wins, but a different text written elsewhere meanwhile is shown after the save.
// If the row changes again before the update, the comparison starts over with a fresh read.
QCoro::Task<void> TaskWrites::saveSeenTaskText(TaskItem seen, TaskPatch patch, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    try {
        for (int attempt = 0; attempt < attachmentAttempts; ++attempt) {
            const std::optional<TaskItem> stored = co_await TaskArea::fetchTask(seen.id, *token);
            if (!alive || !account)
                co_return;
            if (!stored) {
                m_store.setLastError(Loc::shared().t(QStringLiteral("task.err.notSaved")));
                co_return;
            }
            // A text written elsewhere since the user saw the task, which the user's text replaces.
            std::optional<std::pair<QString, QString>> other;
            // Seen "A", typed "C", stored "B": "B" is remembered. Stored "A" means that the title
            // was not changed, and stored "C" that both agree, so neither counts.
            if (patch.title && stored->title != seen.title && stored->title != *patch.title)
                other = std::pair(QStringLiteral("fieldTitle"), stored->title);
            const std::optional<QString> written =
                patch.description.hasValue() ? std::optional(patch.description.value()) : std::nullopt;
            // An absent description is not written, so nothing is replaced; one cleared elsewhere
            // leaves no text to show.
            if (!patch.description.isAbsent() && stored->description != seen.description &&
                stored->description != written && stored->description)
                other = std::pair(QStringLiteral("fieldDescription"), *stored->description);
            // Only over the row as read: a write in between is read again.
            const QueryItems unchanged = TaskQueries::unchangedSince(seen.id, stored->updated_at);
            const QList<TaskItem> rows =
                co_await Supabase::shared().update<TaskItem>(tasksTable, *token, unchanged, patch);
            if (!alive || !account)
                co_return;
            if (rows.isEmpty()) {
                // An empty answer has two causes, and the stamp tells them apart. If it moved on,
                // another write came first and the loop tries again; if it is the same, the row
                // was there to match but was not let through. A row gone by now also goes round
                // again.
                const std::optional<TaskItem> now = co_await TaskArea::fetchTask(seen.id, *token);
                if (!alive || !account)
                    co_return;
                if (now && now->updated_at == stored->updated_at) {
                    // Unchanged, yet not written: the row rules refused it.
                    m_tasks.replaceTask(*now);
                    m_store.setLastError(teamWorkText(QStringLiteral("writeRefused"), Loc::currentCode()));
                    co_return;
                }
                continue;
            }
            m_store.clearFailureOf(StoreTexts::updateTaskFailed());
            m_tasks.replaceTask(rows.first());
            // The save succeeded; the last error only carries the replaced text to the user, on a
            // line of its own.
            if (other) {
                const QString lang = Loc::currentCode();
                m_store.setLastError(
                    TextFill::braces(teamWorkText(QStringLiteral("changedMeanwhile"), lang),
                                     {{QStringLiteral("field"), teamWorkText(other->first, lang)}}) +
                    u'\n' + other->second);
            }
            co_return;
        }
        m_store.setLastError(StoreTexts::updateTaskFailed() + StoreTexts::changedElsewhere());
    } catch (...) {
        if (alive && account)
            m_store.setLastError(StoreTexts::failure(StoreTexts::updateTaskFailed()));
    }
}

QCoro::Task<void> TaskWrites::updateTaskCategory(TaskItem task, TaskCategory category, AuthStore& auth)
{
    return writeAttachments(
        task.id, [category](TaskAttachments& attachments) { attachments.category = category; },
        StoreTexts::updateCategoryFailed(), auth);
}

// The stored list is ignored and the given one replaces it, while the other attachments are still
// read afresh and kept.
QCoro::Task<void> TaskWrites::updateTaskSubtasks(TaskItem task, QList<Subtask> subtasks, AuthStore& auth)
{
    return changeTaskSubtasks(
        task.id, [subtasks = std::move(subtasks)](const QList<Subtask>&) { return subtasks; }, auth);
}

QCoro::Task<void> TaskWrites::updateTaskAssignees(TaskItem task, QList<TaskAssignee> assignees,
                                                  AuthStore& auth)
{
    return changeTaskAssignees(
        task.id, [assignees = std::move(assignees)](const QList<TaskAssignee>&) { return assignees; }, auth);
}

QCoro::Task<void> TaskWrites::changeTaskSubtasks(QString taskId, SubtasksChange change, AuthStore& auth)
{
    return writeAttachments(
        std::move(taskId),
        [change = std::move(change)](TaskAttachments& attachments) {
            // A list that was not set reaches `change` as an empty one.
            attachments.subtasks = change(attachments.subtasks.value_or(QList<Subtask>{}));
        },
        StoreTexts::updateSubtasksFailed(), auth);
}

QCoro::Task<void> TaskWrites::changeTaskAssignees(QString taskId, AssigneesChange change, AuthStore& auth)
{
    return writeAttachments(
        std::move(taskId),
        [change = std::move(change)](TaskAttachments& attachments) {
            attachments.assignees = change(attachments.assignees.value_or(QList<TaskAssignee>{}));
        },
        StoreTexts::updateAssigneesFailed(), auth);
}

QCoro::Task<void> TaskWrites::deleteTask(TaskItem task, AuthStore& auth)
{
    // Deleting it would end another member's run unrecorded.
    if (m_tasks.refuseOthersRun(task))
        co_return;
    // A task the row rules keep stays.
    const bool deleted = co_await StoreOperation::deleteRow(
        &m_tasks, &m_store, auth, StoreTexts::deleteTaskFailed(), tasksTable, task.id);
    // The task leaves the list only after the backend's answer, so a failed delete leaves it in
    // view.
    if (!deleted)
        co_return;
    // Also when it was gone already; a running timer's clock ends with the rebind.
    m_tasks.removeDeletedTask(task.id);
}

QCoro::Task<void> TaskWrites::reorderTasks(QString projectId, QStringList orderedIds, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    QHash<QString, TaskItem> byId;
    for (const TaskItem& task : m_tasks.tasksByProject().value(projectId))
        byId.insert(task.id, task);

    // One request per task, all in flight at once; each row is applied as it arrives.
    std::vector<QCoro::Task<void>> writes;
    // An id that is not in the project is passed over but still uses up its number: with a, x, b
    // and x unknown, a gets 0 and b gets 2. Gaps do no harm, as manual sorting only compares
    // positions.
    for (qsizetype index = 0; index < orderedIds.size(); ++index) {
        const auto found = byId.constFind(orderedIds.at(index));
        if (found == byId.cend())
            continue;
        writes.push_back(writePosition(found->id, index, *token, account));
    }
    // Waiting in turn does not hold up the later writes, as QCoro tasks start when called.
    // writePosition() catches what its requests throw, so one failure does not end the wait for
    // the others.
    for (QCoro::Task<void>& write : writes)
        co_await write;
}

// Stores one task's place, trying again when the row changed between read and write. `account` is
// handed in by reorderTasks(), so it stands for the account at the start of the reordering. Giving
// up sets no error text, whether the tries run out or a request throws.
QCoro::Task<void> TaskWrites::writePosition(QString taskId, qsizetype position, QString token,
                                            SameAccount account)
{
    const Alive alive(&m_tasks);
    try {
        // The place goes into the attachments the backend holds now, so that a
        // change of the steps or assignees made elsewhere is kept.
        for (int attempt = 0; attempt < attachmentAttempts; ++attempt) {
            const std::optional<TaskItem> fresh = co_await TaskArea::fetchTask(taskId, token);
            if (!alive || !account || !fresh)
                co_return;
            TaskAttachments attachments = fresh->attachments.value_or(TaskAttachments{});
            attachments.position = position;
            if (co_await sendAttachments(*fresh, attachments, token, account))
                co_return;
        }
    } catch (...) {
        // The task keeps its old place; the next reload or change brings the backend's order.
    }
}
