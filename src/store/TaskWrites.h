#pragma once

#include "records/TaskItem.h"
#include "store/SameAccount.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class AppStore;
class AuthStore;
class TaskArea;
struct TaskInsert;
struct TaskPatch;

// The single-task writes of the task area: status, texts, the values kept in
// the attachments, deletion and the manual order. Nothing is written
// optimistically: the rows the backend returns re-enter the lists.
//
// The attachments are one JSON column written whole, so a write of one of
// their values first reads the row again and changes that value in what the
// backend holds, and writes only while the row is as it was read: a change
// made meanwhile, here or on another device, is kept and the value is
// changed again over it.
//
// A row that comes back after another account was signed in meanwhile is
// dropped: it belongs to the account the write was made for.
class TaskWrites
{
public:
    using SubtasksChange = std::function<QList<Subtask>(QList<Subtask>)>;
    using AssigneesChange = std::function<QList<TaskAssignee>(QList<TaskAssignee>)>;

    TaskWrites(AppStore& store, TaskArea& tasks);

    QCoro::Task<std::optional<TaskItem>> createTask(TaskInsert insert, AuthStore& auth);
    QCoro::Task<void> setTaskStatus(TaskItem task, TaskStatus status, AuthStore& auth);
    QCoro::Task<void> updateTaskFields(TaskItem task, TaskPatch patch, AuthStore& auth);
    QCoro::Task<void> saveSeenTaskText(TaskItem seen, TaskPatch patch, AuthStore& auth);
    QCoro::Task<void> updateTaskCategory(TaskItem task, TaskCategory category, AuthStore& auth);
    QCoro::Task<void> updateTaskSubtasks(TaskItem task, QList<Subtask> subtasks, AuthStore& auth);
    QCoro::Task<void> updateTaskAssignees(TaskItem task, QList<TaskAssignee> assignees, AuthStore& auth);
    QCoro::Task<void> changeTaskSubtasks(QString taskId, SubtasksChange change, AuthStore& auth);
    QCoro::Task<void> changeTaskAssignees(QString taskId, AssigneesChange change, AuthStore& auth);
    QCoro::Task<void> deleteTask(TaskItem task, AuthStore& auth);
    QCoro::Task<void> reorderTasks(QString projectId, QStringList orderedIds, AuthStore& auth);

private:
    enum class StatusWrite { written, blocked, failed };
    // Writes the status only where no timer runs on the row.
    QCoro::Task<StatusWrite> writeStatus(TaskItem task, TaskStatus status, AuthStore& auth);
    // After a write the row rules refused: the stored row shown again, and why.
    QCoro::Task<void> showRefusedWrite(QString taskId, AuthStore& auth);
    using AttachmentsChange = std::function<void(TaskAttachments&)>;
    // Reads the row, changes its attachments and writes them over the row as
    // read, again on a row changed meanwhile; a task that is gone or out of
    // reach is left alone.
    QCoro::Task<void> writeAttachments(QString taskId, AttachmentsChange change, QString failurePrefix,
                                       AuthStore& auth);
    // Sends the task's whole attachments unless the row changed since `read`
    // and applies the row that comes back; false when it changed. Throws on failure.
    QCoro::Task<bool> sendAttachments(TaskItem read, TaskAttachments attachments, QString token,
                                      SameAccount account);
    // How often a change of the attachments is read and sent before it gives up.
    static constexpr int attachmentAttempts = 5;
    // One write of the manual order; a failure leaves the task where it was.
    QCoro::Task<void> writePosition(QString taskId, qsizetype position, QString token, SameAccount account);

    AppStore& m_store;
    TaskArea& m_tasks;
};
