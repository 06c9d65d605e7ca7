/*
 * Pairs beginSaving with an endSaving for the same id, unless the task area is gone by then.
 */
#include "store/SavingMark.h"

#include "store/TaskArea.h"

SavingMark::SavingMark(TaskArea& tasks, QString taskId) : m_tasks(&tasks), m_taskId(std::move(taskId))
{
    tasks.beginSaving(m_taskId);
}

SavingMark::~SavingMark()
{
    if (m_tasks)
        m_tasks->endSaving(m_taskId);
}
