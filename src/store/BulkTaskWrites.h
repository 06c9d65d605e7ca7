#pragma once

#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

class AppStore;
class AuthStore;
class TaskArea;

// The task area's operations on the multi-selection: one request per task,
// all in flight at once.
class BulkTaskWrites
{
public:
    BulkTaskWrites(AppStore& store, TaskArea& tasks);

    QCoro::Task<void> bulkUpdateStatus(QSet<QString> taskIds, TaskStatus status, AuthStore& auth);
    QCoro::Task<void> bulkDelete(QSet<QString> taskIds, AuthStore& auth);
    QCoro::Task<void> bulkMoveToProject(QSet<QString> taskIds, QString projectId, AuthStore& auth);

private:
    // Moves one task to the project and applies the row that comes back.
    QCoro::Task<void> moveTask(QString taskId, QString projectId, QString token);

    AppStore& m_store;
    TaskArea& m_tasks;
};
