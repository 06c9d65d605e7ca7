#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What applying an AI answer made: counts, the ids of new rows in the order
// made, the project and task to bring into view, and why nothing (more)
// could be applied.
struct AIApplyOutcome
{
    int projectsCreated = 0;
    int projectsMatched = 0;
    int tasksCreated = 0;
    // Tasks of the answer that were there already, and not made again.
    int tasksMatched = 0;
    // The minutes that were really logged.
    double minutesLogged = 0;
    // Minutes that were logged on their task a short while ago, and not again.
    double minutesAlreadyLogged = 0;
    // Writes that failed (their reasons are in the store's error banner):
    // the answer is not fully applied, and applying it again finishes it.
    int failures = 0;
    // Minutes were stated but no task could be found for them.
    bool needsTaskClarification = false;
    std::optional<QString> error;
    QStringList newProjectIds;
    QStringList newTaskIds;
    std::optional<QString> focusProjectId;
    std::optional<QString> focusTaskId;

    // One line for the user: the error, else "Created: " and what was made,
    // else a hint of what to say.
    QString summary() const;

    bool operator==(const AIApplyOutcome&) const = default;
};

// Whole minutes, truncated toward zero.
QString wholeMinutesText(double minutes);
