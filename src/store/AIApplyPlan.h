#pragma once

#include "pricing/PriceColumns.h"
#include "records/AIParseResult.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/Team.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppStore;

// What applying an AI answer will write, decided before anything is written,
// so that the review shows exactly what Create does: which projects and tasks
// exist already (and get nothing but new tasks and time), which are made and
// with which values, and on which task each stated time goes. A task whose
// title a project holds already is not made again, and time of the same length
// logged on the same task within the last twelve hours counts as logged: a
// second run of the same notes, or a run after one that failed half-way,
// makes only what is still missing.
struct AIApplyPlan
{
    // What the plan is made against.
    struct Snapshot
    {
        QList<Project> projects;
        QHash<QString, QList<TaskItem>> tasksByProject;
        QList<Team> teams;
        std::optional<double> profileRate;
        std::optional<QString> selectedProjectId;
        // The user's own time entries that ended within `recentHours` before `now`.
        QList<TimeEntry> recentEntries;

        // The store's lists at this moment, with `recentEntries`.
        static Snapshot of(const AppStore& store, QList<TimeEntry> recentEntries);
    };

    // How far back time of the same length on the same task counts as logged.
    static constexpr int recentHours = 12;

    struct Task
    {
        // The index of its draft in the answer's list (the project's or the
        // top-level one); -1 for the task the answer only names.
        qsizetype draftIndex = -1;
        qsizetype draftCount = 0;
        QString title;
        // Set when the task is there already: nothing is made.
        std::optional<QString> existingId;
        // Another task of this plan of the same title: nothing is made, it is that one.
        std::optional<qsizetype> sameAs;
        // What a new task is made with.
        TaskPriority priority = TaskPriority::medium;
        std::optional<QString> description;
        std::optional<QString> dueDate;
        Earnings::PriceColumns price;
        // The time already on an existing task.
        qint64 existingSeconds = 0;
        // Minutes logged on this task (a project list's draft).
        std::optional<double> minutes;
        // An entry of that length on this task ended a short while ago: not logged again.
        std::optional<QDateTime> loggedAt;
    };

    // The one time of an answer about a single project, and where it goes.
    struct Time
    {
        double minutes = 0;
        // A task of the plan's project (its index in `tasks`), or one that
        // exists elsewhere.
        std::optional<qsizetype> planTask;
        std::optional<QString> taskId;
        QString taskTitle;
        QString projectName;
        std::optional<QDateTime> loggedAt;
        // The tasks of the plan's project the time may be put on instead, by
        // title, new ones first: the task is the answer's `task_title`.
        QStringList otherTasks;
    };

    struct Project
    {
        // The index of its draft in the answer's project list; -1 for an
        // answer about a single project.
        qsizetype draftIndex = -1;
        qsizetype draftCount = 0;
        QString name;
        // Set when the project is there already (found, or the selected one).
        std::optional<QString> existingId;
        // An earlier project of this plan of the same name, which it is.
        std::optional<qsizetype> sameAs;
        // The project selected in the sidebar, used for an answer that names none.
        bool selected = false;
        // What a new project is made with.
        std::optional<QString> teamId;
        std::optional<QString> teamName;
        std::optional<QString> description;
        std::optional<double> hourlyRate;
        std::optional<Billing> billing;
        std::optional<double> totalPrice;
        QList<Task> tasks;
        std::optional<Time> time;
    };

    QList<Project> projects;
    // The user's teams, which a new project may be put in.
    QStringList teamNames;
    // The answer's list of projects was used (else it is about one project).
    bool fromProjectList = false;
    // Why nothing can be applied: no project named and none selected.
    std::optional<QString> error;
    // Minutes were stated but no task was found for them.
    bool needsTaskClarification = false;

    // The plan of `answer` against `snapshot` at `now`.
    static AIApplyPlan make(const AIParseResult& answer, const Snapshot& snapshot, const QDateTime& now);

    // Whether anything would be made or logged.
    bool writesAnything() const;
};

// "low", "high", else "medium", case ignored.
TaskPriority draftPriority(const std::optional<QString>& priority);
