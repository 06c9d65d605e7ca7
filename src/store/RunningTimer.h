#pragma once

#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;
class TaskArea;

// The running timer of the task area: it is the task row. A start sets the
// start time with a conditional update that succeeds only while no timer runs
// on the row; a stop re-reads the row, claims it with a conditional update on
// the start time it read and writes one time entry, ending the run when Stop
// was pressed however long the backend takes to answer. The rows that come back
// re-enter the lists, which re-binds the timer's view model.
class RunningTimer
{
public:
    RunningTimer(AppStore& store, TaskArea& tasks);

    QCoro::Task<std::optional<TaskItem>> start(TaskItem task, AuthStore& auth);
    QCoro::Task<std::optional<TaskItem>> stop(TaskItem task, AuthStore& auth);

private:
    // The stop after its task was marked as saving; the run ends at `now`, when Stop was pressed.
    // The reads and conditional updates of the row are sent again while no
    // answer comes, as the entry is, within the patience of CheckedInsert.
    QCoro::Task<std::optional<TaskItem>> stopMarked(TaskItem task, QString token, QString userId,
                                                    std::optional<QString> email, QDateTime now);
    // Puts a stopped timer back after its entry could not be written.
    QCoro::Task<void> restore(QString taskId, QString startedAt, qint64 totalBefore, QString token);

    AppStore& m_store;
    TaskArea& m_tasks;
};
