#pragma once

#include "records/TaskItem.h"
#include "store/Published.h"
#include "store/RowDoor.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppStore;
class AuthStore;
class BulkTaskWrites;
class RunningTimer;
class StopGate;
class TaskWrites;
class TimerStore;
struct TaskInsert;
struct TaskPatch;

// The task lists of the central store and the running timer: the visible
// tasks per project, the tasks with a write in flight, the order of a
// project's list under the view's filter and sort, and the task and timer
// writes. Every change of the lists re-binds the timer's view model. Each
// value emits its `<value>Changed()` signal after every assignment, also of
// an equal value; only this area assigns them.
class TaskArea : public QObject
{
    Q_OBJECT

public:
    explicit TaskArea(AppStore& store);
    ~TaskArea() override;

    // The visible tasks of each project; the order within a list is meaningful.
    const QHash<QString, QList<TaskItem>>& tasksByProject() const { return m_tasksByProject(); }
    // One task changed in place: its project and its place in the project's list.
    struct ChangedTask
    {
        QString projectId;
        qsizetype index = 0;
    };
    // While tasksByProjectChanged() is being emitted for a change of one task
    // that kept its place, that task; none for any other change, and between
    // emissions. Lists that follow the store can then update that task alone.
    const std::optional<ChangedTask>& changedTask() const { return m_changedTask; }
    // Tasks for which a timer stop or logged time is being written; a stop
    // does not begin while its task is here. A task stays here until the last
    // of its overlapping writes has ended.
    const QSet<QString>& savingTaskIds() const { return m_savingTaskIds(); }

    // --- Lists

    // The running timer's view model, held weakly; the application hands it over.
    TimerStore* timerStore() const;
    void setTimerStore(TimerStore* timer);
    // Binds the timer's view model, when there is one, to runningTask(),
    // with the time its Stop was pressed while the stop runs. Every
    // assignment of the lists does this before it tells of the change.
    void rebindTimer();

    // The task whose timer the signed-in user runs; of several, the latest
    // started. Before a reload has told who is signed in, any runner's.
    std::optional<TaskItem> runningTask() const;
    // The user who runs the task's timer when that is another member; none
    // when the task does not run, or runs for the signed-in user.
    std::optional<QString> othersRunner(const TaskItem& task) const;
    // The visible list of a project under the view's filter and sort; with
    // the filter "all", completed tasks come last.
    QList<TaskItem> filteredSortedTasks(const QString& projectId) const;
    // A duration hint from the tracked time of tasks with similar titles.
    struct Estimate
    {
        double medianHours = 0;
        double p90Hours = 0;
        int taskCount = 0;

        // "~1.5h median (3 similar; p90 2.0h)".
        QString label() const;
    };
    // Built from the (at most 8) best-matching tasks with over a minute
    // tracked that share a title word; none from fewer than two.
    std::optional<Estimate> estimate(const QString& title) const;

    // The open task before (-1) or after (+1) `task` in its project's visible
    // list, wrapping around; the first open task when `task` is not among them.
    std::optional<TaskItem> neighborTask(const TaskItem& task, int direction) const;

    // Replaces every list; a task held in a newer version than the one given
    // stays as held.
    void replaceAllTasks(QHash<QString, QList<TaskItem>> lists);
    // Replaces every list with a full reload's, whose read held `read` from
    // before it was sent: a task written here or through the feed since then
    // stays as held (also when the read lacks it), unless the read's copy is
    // newer; one deleted since stays out.
    void applyReloadedTasks(QHash<QString, QList<TaskItem>> lists, const RowDoor::Pass& read);
    // The task was deleted: drops it from every list, and keeps it out of
    // what requests sent before now still bring.
    void removeDeletedTask(const QString& taskId);
    // Drops the task from every list: it is no longer one the user sees. It
    // comes back with a later row that is.
    void removeUnseenTask(const QString& taskId);
    // Drops the project's list.
    void removeProjectTasks(const QString& projectId);

    // --- Task writes

    // Inserts the task as the signed-in user and puts the stored row in its
    // project's list; none when it was not stored (a failure is in the error
    // banner). The row goes with an id made here (the insert's own, when it
    // has one): when no answer comes it is sent again, with "still saving" in
    // the banner, so that it lands once; none also when no answer came at all,
    // and then the same insert sent later cannot make a second task.
    QCoro::Task<std::optional<TaskItem>> createTask(TaskInsert insert, AuthStore& auth);
    // Writes each listed task's place in the manual order (its index) into its
    // attachments, one request per task; failures leave that task as it was.
    QCoro::Task<void> reorderTasks(QString projectId, QStringList orderedIds, AuthStore& auth);
    QCoro::Task<void> setTaskStatus(TaskItem task, TaskStatus status, AuthStore& auth);
    // Writes the patch's fields; a null description or due date clears it.
    // A write the row rules refuse says so and shows the stored row again.
    QCoro::Task<void> updateTaskFields(TaskItem task, TaskPatch patch, AuthStore& auth);
    // Writes the patch's title or description over what the user saw of the
    // task (`seen`). When the backend holds another text by then, written
    // elsewhere meanwhile, the user's text is saved and the banner shows the
    // other, so that neither is lost.
    QCoro::Task<void> saveSeenTaskText(TaskItem seen, TaskPatch patch, AuthStore& auth);
    // The attachment writes read the row first and change only their own
    // value in what the backend holds.
    QCoro::Task<void> updateTaskCategory(TaskItem task, TaskCategory category, AuthStore& auth);
    QCoro::Task<void> updateTaskSubtasks(TaskItem task, QList<Subtask> subtasks, AuthStore& auth);
    QCoro::Task<void> updateTaskAssignees(TaskItem task, QList<TaskAssignee> assignees, AuthStore& auth);
    // Changes the task's steps or assignees as the backend holds them when the write starts.
    QCoro::Task<void> changeTaskSubtasks(QString taskId, std::function<QList<Subtask>(QList<Subtask>)> change,
                                         AuthStore& auth);
    QCoro::Task<void> changeTaskAssignees(QString taskId,
                                          std::function<QList<TaskAssignee>(QList<TaskAssignee>)> change,
                                          AuthStore& auth);
    QCoro::Task<void> deleteTask(TaskItem task, AuthStore& auth);

    // One request per task, all in flight at once.
    QCoro::Task<void> bulkUpdateStatus(QSet<QString> taskIds, TaskStatus status, AuthStore& auth);
    QCoro::Task<void> bulkDelete(QSet<QString> taskIds, AuthStore& auth);
    QCoro::Task<void> bulkMoveToProject(QSet<QString> taskIds, QString projectId, AuthStore& auth);

    // --- The running timer

    // The task's row with its timer running, or none when nothing was started.
    QCoro::Task<std::optional<TaskItem>> startTimer(TaskItem task, AuthStore& auth);
    // The task's row after the stop, or none when no stop took place.
    QCoro::Task<std::optional<TaskItem>> stopTimer(TaskItem task, AuthStore& auth);
    // The row of one task, or none; throws what the backend client throws.
    static QCoro::Task<std::optional<TaskItem>> fetchTask(QString taskId, QString token);
    // Ends once no timer stop of the task runs here: writes of the task's
    // total wait for it, so that they build on the total the stop wrote.
    QCoro::Task<void> stopEnded(QString taskId) const;
    // Held by a request that brings task rows, from before it is sent until
    // its rows are in.
    RowDoor::Pass openPass() { return m_door.open(); }

signals:
    void tasksByProjectChanged();
    void savingTaskIdsChanged();

private:
    friend class SavingMark;
    friend class StopInFlight;
    // What may put a single task row into the lists: the change feed, the
    // store's own writes, which hold a pass of the door while they are out,
    // and the writes made elsewhere, which go through DoorWrite.
    friend class DoorWrite;
    friend class SyncArea;
    friend class TaskWrites;
    friend class BulkTaskWrites;
    friend class RunningTimer;
    friend class TimeLogging;
    friend class EntryArea;
    friend class ProjectArea;
    friend class StoreSeed;

    // The one way a single row re-enters the lists, from a write's answer or
    // the change feed: replaces the held copy of the task wherever it is
    // held, moved to the front of its own project's list when the row names
    // another project, else puts it first there. An older version of the held
    // row (RowVersions) changes nothing, nor does a row of a task deleted
    // while requests sent before the deletion are out.
    void replaceTask(const TaskItem& task);

    // When another member runs the task's timer: says so in the banner and
    // answers true; the task is then left as it is.
    bool refuseOthersRun(const TaskItem& task);
    // A stop of the user's own timer that the backend no longer let through:
    // the task of a team project has gone from the user's reach (they left
    // the team, or their role changed). Says why; a task of a project of the
    // user alone went silently (deleted on another device).
    void tellTimerNoLongerOurs(const TaskItem& task);

    void announceTaskLists();
    void beginSaving(const QString& taskId);
    void endSaving(const QString& taskId);

    AppStore& m_store;
    Published<TaskArea, QHash<QString, QList<TaskItem>>> m_tasksByProject{this, &TaskArea::announceTaskLists};
    Published<TaskArea, QSet<QString>> m_savingTaskIds{this, &TaskArea::savingTaskIdsChanged};
    QHash<QString, int> m_savingCounts;
    // The gate of each task whose stop runs here, and when its Stop was pressed.
    QHash<QString, std::weak_ptr<StopGate>> m_stops;
    QHash<QString, QDateTime> m_stopPresses;
    // What the next announcement of the lists tells of, and what the current one tells.
    std::optional<ChangedTask> m_nextChangedTask;
    std::optional<ChangedTask> m_changedTask;
    RowDoor m_door;
    QPointer<TimerStore> m_timerStore;
    std::unique_ptr<TaskWrites> m_writes;
    std::unique_ptr<BulkTaskWrites> m_bulk;
    std::unique_ptr<RunningTimer> m_timer;
};
