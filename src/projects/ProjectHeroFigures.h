#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppStore;

// The earned and projected money of a project's tasks, kept between changes
// of the task list: each task's amounts by its place, summed in the list's
// order exactly as the whole count sums them, so a change of one task prices
// that task alone. A project whose price is shared by its tasks, or a list
// with a task id twice, is counted whole every time.
class ProjectHeroMoney
{
public:
    // The list changed in some other way than one task in place: count it whole next time.
    void forget() { m_counted = false; }
    // The task at `place` of the project's list changed and nothing else did.
    void taskChanged(qsizetype place) { m_changed.append(place); }

    // Brings the sums up to date with the list and returns them.
    void count(const Project& project, const QList<TaskItem>& tasks, double defaultRate);
    double earned() const { return m_earned; }
    double allTasks() const { return m_allTasks; }

private:
    void countWhole(const Project& project, const QList<TaskItem>& tasks, double defaultRate);
    void sum();

    bool m_counted = false;
    bool m_whole = false; // the sums cannot be kept task by task
    Project m_project;
    double m_defaultRate = 0;
    QList<double> m_earnedByPlace;
    QList<double> m_allByPlace;
    QList<qsizetype> m_changed;
    double m_earned = 0;
    double m_allTasks = 0;
};

// The figures of a project's header, worked out from the store's current
// lists: every task of the project counts, whatever the list below filters.
struct ProjectHeroFigures
{
    // The profile's currency ("EUR" without one) and default rate (0 without one).
    QString currency;
    double defaultRate = 0;
    // The project's effective billing in one line.
    QString billingText;
    // The first of the user's teams with the project's team id.
    std::optional<QString> teamName;

    qint64 totalSeconds = 0;
    int taskCount = 0;
    int doneCount = 0;
    int openCount = 0;
    // The loaded time entries of the project's tasks.
    int entryCount = 0;
    // Tracked by entries that ended in the seven days before now (their whole duration).
    qint64 weekSeconds = 0;
    // Open tasks due by seven days from now, overdue ones included.
    int dueSoon = 0;

    // The money of the completed tasks, and of every task. Once invoices bill
    // some of the project's work, a task's money is what they bill for it
    // plus what the invoice composer would bill now for the rest (each hour
    // at the rate it was or would be billed at), and the two parts are kept:
    double earned = 0;
    double allTasks = 0;
    // on invoices that are not void, and still to bill, over every task.
    std::optional<double> billed;
    std::optional<double> toBill;
    // What the open tasks add, when it is a cent or more.
    std::optional<double> pending;

    // Completed share of the tasks (0 without tasks) and its whole percent.
    double ratio = 0;
    int percent = 0;

    QString initials;

    static ProjectHeroFigures of(const AppStore& store, const Project& project, const QDateTime& now);
    // The same, with the money from sums kept between changes.
    static ProjectHeroFigures of(const AppStore& store, const Project& project, const QDateTime& now,
                                 ProjectHeroMoney& money);
};

// The upper-case first letters of the name's first two words (split at blanks).
QString projectInitials(const QString& name);
