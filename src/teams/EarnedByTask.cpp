/*
 * Keeps one amount per place of the task list and adds them up again at each count. Changes are
 * reported through taskChanged or forget; count then prices the reported places again, or hands
 * over to countWhole, which rebuilds ids, amounts and flags when the kept ones do not fit. A
 * change in place that is not reported goes unnoticed, as long as the list's length, the project
 * and the rate stay the same.
 */
#include "teams/EarnedByTask.h"

#include "pricing/ProjectMoney.h"

#include <QSet>

namespace {

const Project* pointer(const std::optional<Project>& project)
{
    return project ? &*project : nullptr;
}

} // namespace

double EarnedByTask::count(const std::optional<Project>& project, const QList<TaskItem>& tasks,
                           double defaultRate)
{
    const bool same = m_counted && !m_whole && project == m_project && defaultRate == m_defaultRate &&
                      tasks.size() == m_byPlace.size();
    if (!same)
        return countWhole(project, tasks, defaultRate);
    m_sameTasks = true;
    // This loop may be left half done: countWhole clears m_byPlace and m_changed before it fills
    // the amounts anew.
    for (const qsizetype place : std::as_const(m_changed)) {
        if (place < 0 || place >= tasks.size())
            return countWhole(project, tasks, defaultRate);
        const TaskItem& task = tasks.at(place);
        if (task.id != m_ids.at(place)) {
            // Another id in this place may repeat one held elsewhere.
            return countWhole(project, tasks, defaultRate);
        }
        m_byPlace[place] =
            Earnings::projectTotal(pointer(project), {task}, nullptr, defaultRate, Earnings::completedOnly);
    }
    m_changed.clear();
    // With 10, 20 and 30 kept and place 1 now 25, this adds 10 + 25 + 30 = 65. Adjusting an old
    // sum by the difference could round differently.
    double earned = 0;
    for (const double amount : std::as_const(m_byPlace))
        earned += amount;
    return earned;
}

double EarnedByTask::countWhole(const std::optional<Project>& project, const QList<TaskItem>& tasks,
                                double defaultRate)
{
    QList<QString> ids;
    ids.reserve(tasks.size());
    for (const TaskItem& task : tasks)
        ids.append(task.id);
    // Compared before m_counted and m_ids are overwritten; after forget() the answer is false even
    // for equal ids.
    m_sameTasks = m_counted && ids == m_ids;
    m_counted = true;
    m_changed.clear();
    m_project = project;
    m_defaultRate = defaultRate;
    m_ids = ids;
    m_byPlace.clear();
    const Earnings::ProjectMoney money =
        Earnings::projectMoney(pointer(project), tasks, nullptr, defaultRate, Earnings::completedOnly);
    // A shared price is worked out over all of its tasks, and of tasks with
    // one id only the first completed one counts.
    m_whole = (project && project->billing) || QSet<QString>(ids.cbegin(), ids.cend()).size() != ids.size();
    if (!m_whole) {
        m_byPlace.reserve(tasks.size());
        for (const QString& id : std::as_const(ids))
            m_byPlace.append(money.byTask.value(id));
    }
    return money.total;
}
