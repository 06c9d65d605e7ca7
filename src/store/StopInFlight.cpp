#include "store/StopInFlight.h"

#include "store/StopGate.h"
#include "store/TaskArea.h"

StopInFlight::StopInFlight(TaskArea& tasks, QString taskId)
    : m_tasks(&tasks), m_taskId(std::move(taskId)), m_gate(std::make_shared<StopGate>())
{
    tasks.m_stops.insert(m_taskId, m_gate);
}

StopInFlight::~StopInFlight()
{
    if (m_tasks)
        m_tasks->m_stops.remove(m_taskId);
    m_gate->end();
}
