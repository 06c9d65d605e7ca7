#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

// The facts a stand-up and a weekly recap are written from, gathered from the
// signed-in user's own time entries and tasks. Day keys ("yyyy-MM-dd") are
// days of the time zone passed in.
namespace WorkSummary {

// One task with the time spent on it.
struct TaskLine
{
    QString title;
    QString project; // empty when the project is unknown
    qint64 minutes = 0;

    bool operator==(const TaskLine&) const = default;
};

// An open task named as planned work or as a blocker.
struct PlannedItem
{
    QString title;
    QString project;
    std::optional<QString> dueDate; // the due day key
    bool overdue = false;
    bool highPriority = false;

    bool operator==(const PlannedItem&) const = default;
};

// The most recent earlier day with tracked time.
struct LastWorkday
{
    QString date;
    bool isYesterday = false;
    qint64 totalMinutes = 0;
    QList<TaskLine> tasks;

    bool operator==(const LastWorkday&) const = default;
};

struct StandupFacts
{
    QString today;
    std::optional<LastWorkday> lastWorkday; // none within the seven days before today
    qint64 todayMinutes = 0;
    QList<TaskLine> todayTasks;
    std::optional<TaskLine> running; // minutes: how long its timer has run
    QList<PlannedItem> planned;

    // Nothing to say: no time anywhere, no timer, nothing planned.
    bool isEmpty() const;
    // The titles and project names the stand-up may quote, in order.
    QStringList names() const;

    bool operator==(const StandupFacts&) const = default;
};

// One project's share of the recap week.
struct ProjectLine
{
    QString name;
    qint64 minutes = 0;
    double earnings = 0; // rounded to cents
    qint64 sharePct = 0;

    bool operator==(const ProjectLine&) const = default;
};

struct RecapFacts
{
    QString from;
    QString to;
    qint64 days = 7;
    qint64 totalMinutes = 0;
    qint64 previousTotalMinutes = 0;
    qint64 daysWorked = 0;
    double earningsTotal = 0;
    QString currency;
    QList<ProjectLine> projects;
    QStringList completedTasks;
    qint64 overdueOpenTasks = 0;

    // The project names and completed task titles the recap may quote.
    QStringList names() const;

    bool operator==(const RecapFacts&) const = default;
};

// Seconds to whole minutes, halves away from zero (29 s: 0, 30 s: 1).
qint64 roundedMinutes(qint64 seconds);

// The entries whose work `userId` did (WorkAuthor: who logged it, whatever
// user answers for the row now) and the tasks that concern the user: those of
// such entries, and the open ones the user created or is assigned to; a task
// whose timer another member runs comes without its start, since that run is
// not the user's. Both lists unchanged without a user id.
std::pair<QList<TimeEntry>, QList<TaskItem>>
ownWork(const QList<TimeEntry>& entries, const QList<TaskItem>& tasks, const std::optional<QString>& userId);

// The stand-up facts at `now`. Every entry counts on the day its end falls
// on in `zone`; days are calendar days of `zone`, so a weekend, a longer gap
// or a change of daylight-saving time moves no boundary.
StandupFacts standupFacts(const QList<TimeEntry>& entries, const QList<TaskItem>& tasks,
                          const QList<Project>& projects, const QDateTime& now, const QTimeZone& zone);

// The recap facts of the 604,800 seconds before `now`, compared with the
// 604,800 seconds before those. Only completed tasks earn money.
RecapFacts recapFacts(const QList<TimeEntry>& entries, const QList<TaskItem>& tasks,
                      const QList<Project>& projects, double defaultHourlyRate, const QString& currency,
                      const QDateTime& now, const QTimeZone& zone);

} // namespace WorkSummary
