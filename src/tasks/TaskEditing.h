#pragma once

#include "records/TaskItem.h"
#include "store/TaskBodies.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// What the task editor changes of one task: its title, priority, due date
// and hourly rate, and how a save stores them.
struct TaskEdits
{
    QString title;
    TaskPriority priority = TaskPriority::medium;
    // As typed; never checked against a format.
    QString dueDate;
    // Only where Earnings::rateFieldApplies().
    std::optional<double> rate;

    // The values the editor opens with.
    static TaskEdits of(const TaskItem& task);

    bool operator==(const TaskEdits&) const = default;
};

// The text columns in which `edits` differ from `task`: the title and the
// priority, and the due date when one is typed (an emptied due date keeps the
// stored one, since the patch cannot clear it). Never the description. None
// when nothing changed.
std::optional<TaskPatch> changedTaskColumns(const TaskItem& task, const TaskEdits& edits);

// Whether Save may start: a title (blanks count), a valid rate, no save running.
bool canSaveTask(const TaskEdits& edits, bool rateInvalid, bool saving);

struct TaskSaveOutcome
{
    // The task as the backend holds it after the writes that succeeded.
    TaskItem task;
    // The banner text of the failed write (the price write's when both fail).
    std::optional<QString> error;
    // No session: nothing was written.
    bool signedOut = false;
};

// Writes the changed text columns, then the price columns that the typed rate
// asks for, one request after the other, each row that comes back going into
// the store's lists. The price write runs also when the text write failed; a
// failure is written to the store's banner and returned.
QCoro::Task<TaskSaveOutcome> saveTaskEdits(AppStore& store, AuthStore& auth, TaskItem task, TaskEdits edits);
