#pragma once

#include "records/Project.h"

#include <QDateTime>
#include <QString>

#include <optional>

class AppStore;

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

    // The money of the completed tasks, and of every task.
    double earned = 0;
    double allTasks = 0;
    // What the open tasks add, when it is a cent or more.
    std::optional<double> pending;

    // Completed share of the tasks (0 without tasks) and its whole percent.
    double ratio = 0;
    int percent = 0;

    QString initials;

    static ProjectHeroFigures of(const AppStore& store, const Project& project, const QDateTime& now);
};

// The upper-case first letters of the name's first two words (split at blanks).
QString projectInitials(const QString& name);
