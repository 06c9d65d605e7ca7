#pragma once

#include <QPointer>
#include <QString>

class TaskArea;

// Marks a task as being saved (in `savingTaskIds`) for as long as it lives.
// It lives in the frame of the operation that writes, which may outlive the
// store: it holds the task area weakly.
class SavingMark
{
public:
    SavingMark(TaskArea& tasks, QString taskId);
    ~SavingMark();
    SavingMark(const SavingMark&) = delete;
    SavingMark& operator=(const SavingMark&) = delete;

private:
    QPointer<TaskArea> m_tasks;
    QString m_taskId;
};
