#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

class AppStore;
class AuthStore;

// One project's tracked time as files: a CSV file with one line per time
// entry (day, task, status, start, end, minutes, hourly rate, earnings) and
// a line for the project's own price and extras, and a JSON file with the
// project, its tasks and each task's time entries. The tasks are the store's;
// their time entries, however old, are read from the backend, since the store
// holds only the recent ones.
namespace ProjectExport {

// The tasks of a project, each with all of its time entries, newest end first.
struct History
{
    QList<TaskItem> tasks;
    QHash<QString, QList<TimeEntry>> entriesByTask;
};

// Every time entry of `tasks` on the backend, read in pages of `pageSize`
// rows. Touches nothing but the backend; throws what the backend client throws.
QCoro::Task<History> readHistory(QList<TaskItem> tasks, QString token, qint64 pageSize);

// The history of the store's project: none when no token can be had, or when
// the read fails, which the store's banner then tells ("Export failed: ").
QCoro::Task<std::optional<History>> history(Project project, AppStore& store, AuthStore& auth);

// The name offered in the save dialog: the project's name with blanks, path
// separators and double quotes turned into "_", followed by `ending`
// ("_time_entries.csv" or ".json").
QString suggestedName(const QString& projectName, const QString& ending);

// One CSV field: text that a spreadsheet would run as a formula (starting
// with "=", "+", "-", "@", a tab or a carriage return) gets a leading "'";
// then the field is put in double quotes, its own quotes doubled, when
// `quoted` is true or it holds a comma, a double quote or a line break.
QString csvField(const QString& text, bool quoted = false);

// The CSV lines, header first, each without its line end. Earnings count
// completed tasks only, each task's money spread over its entries by
// duration; the extras line follows when the project's price adds something
// and some entry has an end. Days are those of `timeZone`.
QStringList csvRows(const Project& project, const QList<TaskItem>& tasks,
                    const QHash<QString, QList<TimeEntry>>& entriesByTask, double defaultHourlyRate,
                    const QString& extrasLabel, const QTimeZone& timeZone);

// The CSV file of the project's history with the store's profile:
// csvRows() joined by line feeds, UTF-8 without a byte-order mark, no line
// end after the last line.
QByteArray csvData(const Project& project, const History& history, const AppStore& store,
                   const QTimeZone& timeZone);

// The JSON file: {"project": ..., "tasks": [{"entries": [...], "task": ...}]},
// indented, keys sorted.
QByteArray jsonData(const Project& project, const QList<TaskItem>& tasks,
                    const QHash<QString, QList<TimeEntry>>& entriesByTask);

// Writes `data` to `path`, replacing a file there only once everything is
// written; false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& data);

} // namespace ProjectExport
