#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/Team.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

class AppStore;

// The store's lists that the team figures and the project charts read, as
// they stand at one drawing (the lists are shared, not copied).
struct ActivityLists
{
    QList<Project> projects;
    QHash<QString, QList<TaskItem>> tasksByProject;
    QHash<QString, QList<TimeEntry>> entriesByTask;
    QList<TimeEntry> recentEntries;
    QHash<QString, QList<TeamMember>> membersByTeam;

    static ActivityLists of(const AppStore& store);

    // The entries of the tasks, each id once: first those held under the
    // tasks, then the recent entries of the tasks whose id is held under no
    // task (a copy under a task decides over its copy in the recent list).
    // Walks only the tasks' own lists unless a recent entry is missing from them.
    QList<TimeEntry> entriesOfTasks(const QSet<QString>& taskIds) const;
};

// "Now" and the user's time zone, read once per drawing so that every figure
// of one drawing uses the same day bounds.
struct ActivityMoment
{
    QDateTime now;
    QTimeZone zone;

    // Clock::now() in the system's time zone.
    static ActivityMoment current();

    // The first moment of the day of `moment` in the zone.
    QDateTime startOfDay(const QDateTime& moment) const;
    QDateTime startOfToday() const { return startOfDay(now); }
};
