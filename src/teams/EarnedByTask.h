#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"

#include <QList>
#include <QString>

#include <optional>

// A project's earned money (its completed tasks), kept task by task so that
// after a change of one task in its place only that task is priced again. The
// amounts are added in the list's order, as a whole count adds them, so the
// sum is exactly the whole count's. A project price shared by its tasks, or a
// list that holds one id twice, is counted whole every time.
class EarnedByTask
{
public:
    // The list changed in some other way than one task in place: count it whole next time.
    void forget() { m_counted = false; }
    // The task at `place` of the project's list changed and nothing else did.
    void taskChanged(qsizetype place) { m_changed.append(place); }

    // Brings the sum up to date with the list and returns it.
    double count(const std::optional<Project>& project, const QList<TaskItem>& tasks, double defaultRate);
    // Whether the last count found the ids of the count before it, in the same places.
    bool sameTasks() const { return m_sameTasks; }

private:
    double countWhole(const std::optional<Project>& project, const QList<TaskItem>& tasks,
                      double defaultRate);

    bool m_counted = false;
    bool m_whole = false; // the sum cannot be kept task by task
    bool m_sameTasks = false;
    std::optional<Project> m_project;
    double m_defaultRate = 0;
    QList<QString> m_ids;
    QList<double> m_byPlace;
    QList<qsizetype> m_changed;
};
