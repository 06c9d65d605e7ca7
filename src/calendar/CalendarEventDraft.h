#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One importable calendar event: a timed occurrence of one day, read only.
// The id is stable for an event and, for a repeating one, for each of its
// occurrences ("<uid>@<occurrence start in UTC>").
struct CalendarEventDraft
{
    QString id;
    QString title;
    QString calendar;
    std::optional<QString> calendarColorHex; // "#RRGGBB"
    QDateTime start;
    QDateTime end;
    qint64 durationSeconds = 0;
    std::optional<QString> location;
    int attendeeCount = 0;
    std::optional<QString> notes;

    bool operator==(const CalendarEventDraft&) const = default;
};

// Where an event's time goes: a new task in a project, or a task the user has.
struct CalendarDestination
{
    enum class Kind { newTask, existingTask };

    Kind kind = Kind::newTask;
    // The project's id for a new task, the task's id for an existing one.
    QString id;

    static CalendarDestination newTask(const QString& projectId) { return {Kind::newTask, projectId}; }
    static CalendarDestination existingTask(const QString& taskId) { return {Kind::existingTask, taskId}; }

    bool operator==(const CalendarDestination&) const = default;
};
