#pragma once

#include "records/Profile.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The earnings screen's rows: per project and per task, the money earned
// (completed tasks), and the projected money split into billed and unbilled,
// with the tracked seconds behind them, for all time or a period that ends
// now. Amounts are unrounded, in the profile's currency.
namespace EarningsFigures {

// The money and the tracked seconds of a row.
struct Amounts
{
    double earnings = 0;
    double billed = 0;
    double unbilled = 0;
    qint64 seconds = 0;
    qint64 billedSeconds = 0;
    qint64 unbilledSeconds = 0;

    Amounts& operator+=(const Amounts& other);
    bool operator==(const Amounts&) const = default;
};

struct TaskEarn : Amounts
{
    QString id; // the task's id, or "pool:" + project id for the project's price and extras
    QString title;
    bool isFixedPrice = false;

    bool operator==(const TaskEarn&) const = default;
};

// The view gives each project its colour from the id.
struct ProjectEarn : Amounts
{
    QString id;
    QString name;
    QList<TaskEarn> tasks; // largest earnings first

    bool operator==(const ProjectEarn&) const = default;
};

// What the figures are computed from: the store's rows and billed bookkeeping.
struct Inputs
{
    QList<Project> projects;
    QHash<QString, QList<TaskItem>> tasksByProject;
    QHash<QString, QList<TimeEntry>> entriesByTask;
    QSet<QString> billedEntryIds;   // time entries on an invoice that is not void
    QSet<QString> priorBilledTasks; // tasks whose own price an earlier invoice billed
    QSet<QString> priorBilledPools; // projects whose pool price and extras were billed
    std::optional<Profile> profile;
    // Every time entry not yet on an invoice; none until they and the billed
    // bookkeeping are read without error.
    std::optional<QList<TimeEntry>> unbilledEntries;
};

// The profile's currency; "EUR" only when there is none (an empty text stays).
QString currency(const std::optional<Profile>& profile);
// The profile's default hourly rate, 0 when there is none; nothing else is checked.
double defaultRate(const std::optional<Profile>& profile);

// The moment a period of `rangeDays` calendar days before `now` begins, in
// local time, given in UTC; none for all time (`rangeDays` below 1).
std::optional<QDateTime> cutOff(int rangeDays, const QDateTime& now);

// The rows for the period of `rangeDays` days ending at Clock::now() (all
// time below 1), largest earnings first; archived projects and projects
// without earnings or time in the period have no row. `extrasTitle` names
// the pool row.
QList<ProjectEarn> compute(const Inputs& inputs, int rangeDays, const QString& extrasTitle);

} // namespace EarningsFigures
