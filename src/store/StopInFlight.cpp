/*
 * Registers a stop's gate and press time with the task area and takes both out again at the end.
 */
#include "store/StopInFlight.h"

#include "store/StopGate.h"
#include "store/TaskArea.h"

StopInFlight::StopInFlight(TaskArea& tasks, QString taskId, QDateTime pressed)
    : m_tasks(&tasks), m_taskId(std::move(taskId)), m_gate(std::make_shared<StopGate>())
{
    tasks.m_stops.insert(m_taskId, m_gate);
    tasks.m_stopPresses.insert(m_taskId, std::move(pressed));
    tasks.rebindTimer();
}

StopInFlight::~StopInFlight()
{
    if (m_tasks) {
        m_tasks->m_stops.remove(m_taskId);
        m_tasks->m_stopPresses.remove(m_taskId);
        m_tasks->rebindTimer();
    }
    // Ended last, so writers woken by the signal find the stop already removed, and ended even
    // when the area is gone.
    m_gate->end();
}
