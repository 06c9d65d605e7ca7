#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>

class StopGate;
class TaskArea;

// Tells the task area that a timer stop of the task runs, for as long as it
// lives in the frame of the stop; writes of the task's total wait until it is
// gone (TaskArea::stopEnded). Meanwhile the timer's clock stands at
// `pressed`, when Stop was pressed. It may outlive the area: it holds it weakly.
class StopInFlight
{
public:
    StopInFlight(TaskArea& tasks, QString taskId, QDateTime pressed);
    ~StopInFlight();
    StopInFlight(const StopInFlight&) = delete;
    StopInFlight& operator=(const StopInFlight&) = delete;

private:
    QPointer<TaskArea> m_tasks;
    QString m_taskId;
    std::shared_ptr<StopGate> m_gate;
};
