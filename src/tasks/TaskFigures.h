#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"

#include <QHash>
#include <QString>

#include <optional>

class AppStore;

// The money and price figures of tasks as the task board and the inspector
// show them, read from the store's current values each time they are asked.
namespace TaskFigures {

// The profile's currency, "EUR" without a profile or currency.
QString currency(const AppStore& store);
// The profile's default hourly rate, 0 without one.
double defaultHourlyRate(const AppStore& store);
// The first project of the store with the id.
const Project* projectOf(const AppStore& store, const QString& projectId);

// The hourly rate that prices time without a billing of its own: the task's
// usable rate, else the project's, else the profile's default.
double rateForTask(const AppStore& store, const TaskItem& task);
// The price that applies to the task: its own, else its project's, else hourly.
Billing effectiveBilling(const AppStore& store, const TaskItem& task);
// The one-line description of the effective price, in the profile's currency.
QString billingDescription(const AppStore& store, const TaskItem& task);

// The money of the project's completed tasks, by task id.
QHash<QString, double> earnedByTask(const AppStore& store, const QString& projectId);
// What earnedByTask() holds for this task, when that depends on the task
// alone; none when the project's price is shared by its tasks.
std::optional<double> earnedOfTask(const AppStore& store, const TaskItem& task);
// The money of all of the project's tasks, by task id.
QHash<QString, double> projectedByTask(const AppStore& store, const QString& projectId);

// The share of the task's loaded time entries that is on an invoice; none
// with less than one second of entries.
std::optional<double> billedFraction(const AppStore& store, const QString& taskId);

} // namespace TaskFigures
