// Time entries of a task (load, edit, delete), the task's stored total, and
// time logged by hand or from a calendar event.
#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Json.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "text/Loc.h"

#include <cmath>

using namespace Qt::StringLiterals;

using RowQueries::byId;
using RowQueries::equals;
using RowQueries::failureText;

namespace {

const QString entriesTable = u"time_entries"_s;
const QString tasksTable = u"tasks"_s;

// The longest span that can be logged by hand at once: one year.
constexpr double maxLoggedMinutes = 365.0 * 24 * 60;

// Latest end first and at most 200 rows, so this list can be shorter than the task's history.
// Totals therefore come from durationsQuery, which sets no limit.
QueryItems entriesOfTaskQuery(const QString& taskId)
{
    return {{u"select"_s, u"*"_s},
            equals(u"task_id"_s, taskId),
            {u"order"_s, u"ended_at.desc"_s},
            {u"limit"_s, u"200"_s}};
}

QueryItems durationsQuery(const QString& taskId)
{
    return {{u"select"_s, u"duration_seconds"_s}, equals(u"task_id"_s, taskId)};
}

// A new start and end of an entry.
struct TimeEntryPatch
{
    // Both texts come from timestampText, and the duration is worked out from the same two times.
    // The three have to change together, or the entry would contradict itself.
    QString started_at;
    QString ended_at;
    qint64 duration_seconds = 0;

    QJsonObject toJson() const
    {
        Json::ObjectWriter writer("TimeEntryPatch");
        writer.write("started_at", started_at);
        writer.write("ended_at", ended_at);
        writer.write("duration_seconds", duration_seconds);
        return writer.object();
    }
};

// Holds the single column that durationsQuery selects, so a sum does not need whole entries.
struct DurationRow
{
    static constexpr const char* recordName = "DurationRow";

    qint64 duration_seconds = 0;

    static DurationRow fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        DurationRow row;
        reader.read("duration_seconds", row.duration_seconds);
        return row;
    }
};

struct TaskTotalPatch
{
    // The complete new total, not an amount to add.
    qint64 time_spent_seconds = 0;

    QJsonObject toJson() const
    {
        Json::ObjectWriter writer("TaskTotalPatch");
        writer.write("time_spent_seconds", time_spent_seconds);
        return writer.object();
    }
};

// Marks a task as being saved for as long as it lives.
class SavingMark
{
public:
    // The store is held by reference and must outlive the mark. The id is the mark's own copy, so
    // the destructor removes exactly what was inserted here.
    SavingMark(AppStore& store, QString taskId) : m_store(store), m_taskId(std::move(taskId))
    {
        m_store.savingTaskIds.modify([&](QSet<QString>& ids) { ids.insert(m_taskId); });
    }
    // Runs on each way out of the scope, early returns and exceptions included. In a coroutine the
    // mark lives in the frame, so it also lasts across every co_await.
    ~SavingMark()
    {
        m_store.savingTaskIds.modify([&](QSet<QString>& ids) { ids.remove(m_taskId); });
    }
    // A copy would clear the id when it is destroyed, while the original still stands for a save
    // in progress.
    SavingMark(const SavingMark&) = delete;
    SavingMark& operator=(const SavingMark&) = delete;

private:
    AppStore& m_store;
    QString m_taskId;
};

} // namespace

// An empty result means the value can be logged; otherwise the text says what is wrong with it.
std::optional<QString> AppStore::loggableMinutesProblem(double minutes)
{
    // NaN and infinity are refused, and so is 0. The upper bound is inclusive: 365 * 24 * 60 =
    // 525600 minutes still passes.
    if (std::isfinite(minutes) && minutes > 0 && minutes <= maxLoggedMinutes)
        return std::nullopt;
    return u"%1 is not a number of minutes above 0 and at most %2."_s.arg(
        QString::number(minutes), QString::number(maxLoggedMinutes, 'f', 0));
}

QCoro::Task<void> AppStore::fetchEntries(QString taskId, AuthStore& auth)
{
    // Without a token the coroutine ends here and leaves the loaded entries as they were.
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    QString failure;
    try {
        QList<TimeEntry> rows =
            co_await Supabase::shared().select<TimeEntry>(entriesTable, *token, entriesOfTaskQuery(taskId));
        // Replaces the task's whole list, including entries that were appended locally before the
        // answer arrived. A failed load skips this and keeps the old list.
        entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) { lists.insert(taskId, rows); });
        co_return;
    } catch (...) {
        // Only a prefix is passed, so the call belongs inside the handler, while the exception is
        // still current.
        failure = failureText("Load time entries failed: ");
    }
    lastError = failure;
}

QCoro::Task<void> AppStore::updateEntry(TimeEntry entry, QDateTime startedAt, QDateTime endedAt,
                                        AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    // Equal times are refused as well, so a stored edit has an end later than its start. Nothing
    // has been sent at this point.
    if (!startedAt.isValid() || !endedAt.isValid() || endedAt <= startedAt) {
        lastError = u"End time must be after start time."_s;
        co_return;
    }
    const TimeEntryPatch patch{timestampText(startedAt), timestampText(endedAt),
                               std::max<qint64>(0, startedAt.msecsTo(endedAt) / 1000)};

    QList<TimeEntry> rows;
    QString failure;
    try {
        rows = co_await Supabase::shared().update<TimeEntry>(entriesTable, *token, byId(entry.id), patch);
    } catch (...) {
        failure = failureText("Update entry failed: ");
    }
    if (!failure.isEmpty()) {
        lastError = failure;
        co_return;
    }
    // The request succeeded but returned no row, so there is nothing to show as saved. This is
    // reported as an error, and the total is not recomputed.
    if (rows.isEmpty()) {
        lastError = Loc::shared().t(u"entry.err.notSaved"_s);
        co_return;
    }

    const TimeEntry stored = rows.first();
    // value() gives a copy, empty when this task's entries are not loaded. The search below then
    // finds nothing and the lists stay unchanged, rather than gaining a list with one lone entry.
    QList<TimeEntry> list = entriesByTask().value(entry.task_id);
    const auto held =
        std::find_if(list.begin(), list.end(), [&](const TimeEntry& e) { return e.id == stored.id; });
    if (held != list.end()) {
        *held = stored;
        entriesByTask.modify(
            [&](QHash<QString, QList<TimeEntry>>& lists) { lists.insert(entry.task_id, list); });
    }
    // Needed even when the entry is not in a loaded list, because the task's stored total depends
    // on its duration.
    co_await recomputeTaskTotal(entry.task_id, auth);
}

QCoro::Task<void> AppStore::deleteEntry(TimeEntry entry, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    QString failure;
    try {
        co_await Supabase::shared().deleteFrom(entriesTable, *token, byId(entry.id));
    } catch (...) {
        failure = failureText("Delete entry failed: ");
    }
    if (!failure.isEmpty()) {
        lastError = failure;
        co_return;
    }
    // Without this check operator[] would create an empty list for a task whose entries were not
    // loaded, and it would look like a task without entries.
    if (entriesByTask().contains(entry.task_id)) {
        entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) {
            lists[entry.task_id].removeIf([&](const TimeEntry& e) { return e.id == entry.id; });
        });
    }
    co_await recomputeTaskTotal(entry.task_id, auth);
}

// Sums the stored durations and writes the result as the new total. As it does not build on the
// old total, running it twice over the same entries gives the same value. updateEntry, deleteEntry
// and logCalendarEvent call it after their own change.
QCoro::Task<void> AppStore::recomputeTaskTotal(QString taskId, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    QString failure;
    try {
        const QList<DurationRow> durations =
            co_await Supabase::shared().select<DurationRow>(entriesTable, *token, durationsQuery(taskId));
        // Starts at 0, so a task whose last entry was deleted gets a total of 0.
        qint64 total = 0;
        for (const DurationRow& row : durations)
            total += row.duration_seconds;
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            tasksTable, *token, byId(taskId), TaskTotalPatch{total});
        // The returned row, not the computed number, goes into the lists, so other columns are
        // refreshed too.
        if (!rows.isEmpty())
            replaceTask(rows.first());
        co_return;
    } catch (...) {
        failure = failureText("Recompute failed: ");
    }
    lastError = failure;
}

QCoro::Task<void> AppStore::logManualMinutes(TaskItem task, double minutes, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return;
    // A C++ conversion of a double that does not fit is undefined: only
    // minutes in range become whole seconds.
    if (const std::optional<QString> problem = loggableMinutesProblem(minutes)) {
        lastError = u"Log time failed: "_s + *problem;
        co_return;
    }

    // The end is the current time and the start is counted back from it. One reading serves both,
    // so they lie exactly the logged span apart before rounding.
    const QDateTime now = clock();
    // Both conversions cut off fractions: 1.5 minutes gives 90,000 ms and 90 s, while 0.01 minutes
    // gives 600 ms and 0 s.
    const qint64 milliseconds = qint64(minutes * 60'000);
    const qint64 seconds = qint64(minutes * 60);
    // Set after the checks, so refused input does not mark the task. It stays until the coroutine
    // ends, whether it succeeds or fails.
    const SavingMark saving(*this, task.id);
    QString failure;
    try {
        const TimeEntryInsert insert{
            *userId, task.id, task.project_id, timestampText(now.addMSecs(-milliseconds)), timestampText(now),
            seconds, *userId, auth.email()};
        const QList<TimeEntry> stored =
            co_await Supabase::shared().insert<TimeEntry>(entriesTable, *token, insert);
        if (!stored.isEmpty())
            appendEntryLocally(stored.first());

        // The caller's copy may be old, so the total is read again before adding to it. With 600 s
        // in the copy, 900 s in the row and 5 minutes logged, the new total is 1200 s. If the row
        // is not found, the copy is used.
        const std::optional<TaskItem> current = co_await fetchTask(task.id, *token);
        const qint64 total = current.value_or(task).time_spent_seconds + seconds;
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            tasksTable, *token, byId(task.id), TaskTotalPatch{total});
        if (!rows.isEmpty())
            replaceTask(rows.first());
        co_return;
    } catch (...) {
        failure = failureText("Log time failed: ");
    }
    lastError = failure;
}

// True means that the time entry was inserted. The total is recomputed afterwards and reports its
// own failure through lastError, without changing the result.
QCoro::Task<bool> AppStore::logCalendarEvent(TaskItem task, QDateTime start, QDateTime end, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return false;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return false;

    // Covers the insert and the recomputation that follows, as it is destroyed only when the
    // coroutine returns.
    const SavingMark saving(*this, task.id);
    QString failure;
    try {
        const TimeEntryInsert insert{*userId,
                                     task.id,
                                     task.project_id,
                                     timestampText(start),
                                     timestampText(end),
                                     std::max<qint64>(0, start.msecsTo(end) / 1000),
                                     *userId,
                                     auth.email()};
        const QList<TimeEntry> stored =
            co_await Supabase::shared().insert<TimeEntry>(entriesTable, *token, insert);
        if (!stored.isEmpty())
            appendEntryLocally(stored.first());
    } catch (...) {
        failure = failureText("Log time failed: ");
    }
    if (!failure.isEmpty()) {
        lastError = failure;
        co_return false;
    }
    co_await recomputeTaskTotal(task.id, auth);
    co_return true;
}
