// The running timer: starting and stopping it as conditional updates of the
// task row, and the time entry a stop writes.
#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"

namespace {

const QString tasksTable = QStringLiteral("tasks");
const QString entriesTable = QStringLiteral("time_entries");

QueryItem idIs(const QString& id)
{
    return RowQueries::equals(QStringLiteral("id"), id);
}

QueryItems rowQuery(const QString& id)
{
    return {{QStringLiteral("select"), QStringLiteral("*")}, idIs(id)};
}

// Puts the condition into the update itself: the row changes only if it is not running at that
// moment. When two devices start the same task, the later update matches no row.
QueryItems notRunningQuery(const QString& id)
{
    return {idIs(id), {QStringLiteral("or"), QStringLiteral("(status.neq.in_progress,started_at.is.null)")}};
}

// Matches a row in progress that has no start time, so a timer started in the meantime is not
// reset by stopMarkedTimer.
QueryItems runningWithoutStartQuery(const QString& id)
{
    return {idIs(id),
            {QStringLiteral("status"), QStringLiteral("eq.in_progress")},
            {QStringLiteral("started_at"), QStringLiteral("is.null")}};
}

// Lets restoreTimer write only while the row has no start time, so a newer start is not
// overwritten.
QueryItems stoppedQuery(const QString& id)
{
    return {idIs(id), {QStringLiteral("started_at"), QStringLiteral("is.null")}};
}

bool runs(const TaskItem& task)
{
    return task.status == TaskStatus::inProgress && task.started_at.has_value();
}

// The insert failed because the entry is stored already (a stop sent twice).
bool isDuplicateEntry(const std::exception_ptr& error)
{
    // An exception_ptr cannot be inspected directly; rethrowing it is the way to get at its type.
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        // 23505 is PostgreSQL's code for a unique violation. The status alone is not enough, as
        // 409 also covers other conflicts.
        return failure.kind() == SupabaseError::Kind::httpStatus && failure.status() == 409 &&
               Supabase::errorCode(failure) == QLatin1String("23505");
    } catch (...) {
        return false;
    }
}

} // namespace

// An empty result means that no row came back. Request errors are not caught here but reach the
// caller, whose own handler words the message.
QCoro::Task<std::optional<TaskItem>> AppStore::fetchTask(QString taskId, QString token)
{
    const QList<TaskItem> rows =
        co_await Supabase::shared().select<TaskItem>(tasksTable, token, rowQuery(taskId));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// A plus sign in a URL query can be read as a space, so a zero offset is rewritten with Z. Text
// without a plus passes unchanged, and another positive offset such as +02:00 gives no value.
std::optional<QString> AppStore::timestampFilterValue(const QString& startedAt)
{
    if (!startedAt.contains(u'+'))
        return startedAt;
    for (const QLatin1String suffix :
         {QLatin1String("+00:00"), QLatin1String("+0000"), QLatin1String("+00")}) {
        // For example, 2031-05-02T08:00:00+00:00 loses its six-character suffix and becomes
        // 2031-05-02T08:00:00Z.
        if (startedAt.endsWith(suffix))
            return startedAt.chopped(suffix.size()) + u'Z';
    }
    return std::nullopt;
}

// Matches the row only while it still runs with the start that was read, so of several stops of
// one run a single one gets the row. If the start cannot be written as a filter value, the query
// asks only that some start is set.
QueryItems AppStore::claimQuery(const QString& taskId, const QString& startedAt)
{
    const std::optional<QString> value = timestampFilterValue(startedAt);
    return {idIs(taskId),
            {QStringLiteral("status"), QStringLiteral("eq.in_progress")},
            {QStringLiteral("started_at"),
             value ? QStringLiteral("eq.") + *value : QStringLiteral("not.is.null")}};
}

QCoro::Task<std::optional<TaskItem>> AppStore::startTimer(TaskItem task, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return std::nullopt;
    // Decided from the caller's copy: a task that already runs is handed back without touching its
    // row or the other timers.
    if (runs(task))
        co_return task;

    // Collected as copies first, because stopTimer changes tasksByProject and would invalidate a
    // loop over it. Tasks in progress without a start are included, and stopMarkedTimer resets
    // those.
    QList<TaskItem> others;
    for (const QList<TaskItem>& tasks : tasksByProject()) {
        for (const TaskItem& other : tasks) {
            if (other.status == TaskStatus::inProgress && other.id != task.id)
                others.append(other);
        }
    }
    for (const TaskItem& other : std::as_const(others))
        co_await stopTimer(other, auth);

    // Read after the other timers were stopped, so the time spent on those requests is not counted
    // for the new task.
    const StartTimerPatch startPatch{timestampText(Clock::now())};
    try {
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            tasksTable, *token, notRunningQuery(task.id), startPatch);
        // A returned row means that this call started the timer; an empty list means that the
        // condition in notRunningQuery did not hold.
        if (!rows.isEmpty()) {
            const TaskItem started = rows.first();
            replaceTask(started);
            co_return started;
        }
        // The row runs already, here or on another device: adopt it.
        const std::optional<TaskItem> current = co_await fetchTask(task.id, *token);
        if (!current)
            co_return std::nullopt;
        replaceTask(*current);
        if (runs(*current))
            co_return current;
        co_return std::nullopt;
    } catch (...) {
        lastError = RowQueries::failureText("Start timer failed: ");
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<TaskItem>> AppStore::stopTimer(TaskItem task, AuthStore& auth)
{
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token)
        co_return std::nullopt;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return std::nullopt;
    // A save of this task is under way, so the stop ends without a result or an error. No co_await
    // lies between this check and the insert below, so no other coroutine on the same thread can
    // come in between.
    if (savingTaskIds().contains(task.id))
        co_return std::nullopt;
    savingTaskIds.modify([&](QSet<QString>& ids) { ids.insert(task.id); });
    const std::optional<TaskItem> stopped = co_await stopMarkedTimer(task, *token, *userId, auth.email());
    // Reached after failures too, since stopMarkedTimer turns exceptions from its requests into
    // lastError and an empty result.
    savingTaskIds.modify([&](QSet<QString>& ids) { ids.remove(task.id); });
    co_return stopped;
}

// Claims the row first and writes the time entry second, so only the caller whose update matched
// adds an entry. If the entry cannot be stored, the claim is taken back. stopTimer must have
// marked the task before.
QCoro::Task<std::optional<TaskItem>> AppStore::stopMarkedTimer(TaskItem task, QString token, QString userId,
                                                               std::optional<QString> email)
{
    const QString failurePrefix = QStringLiteral("Stop timer failed: ");
    Supabase& backend = Supabase::shared();
    try {
        // Works from the stored row, as the start and total in the caller's copy may be out of
        // date.
        const std::optional<TaskItem> row = co_await fetchTask(task.id, token);
        if (!row) {
            // Deleted elsewhere.
            removeTaskLocally(task.project_id, task.id);
            co_return std::nullopt;
        }
        // Already stopped elsewhere: the row is adopted and returned as a success, and no time is
        // added.
        if (row->status != TaskStatus::inProgress) {
            replaceTask(*row);
            co_return row;
        }
        // Without a start there is no span to count, so the status is reset and the total stays as
        // it is.
        if (!row->started_at) {
            const StopTimerPatch resetPatch{TaskStatus::notStarted, row->time_spent_seconds};
            const QList<TaskItem> reset = co_await backend.update<TaskItem>(
                tasksTable, token, runningWithoutStartQuery(task.id), resetPatch);
            if (!reset.isEmpty()) {
                const TaskItem stopped = reset.first();
                replaceTask(stopped);
                co_return stopped;
            }
            if (const std::optional<TaskItem> current = co_await fetchTask(task.id, token))
                replaceTask(*current);
            co_return std::nullopt;
        }

        const QString startedAt = *row->started_at;
        const QDateTime now = Clock::now();
        const std::optional<QDateTime> start = isoDate(startedAt);
        // An unreadable start counts as 0 seconds, and so does one ahead of the local clock. Part
        // seconds are dropped: 90.5 s gives 90.
        const qint64 duration = start ? std::max<qint64>(0, start->msecsTo(now) / 1000) : 0;
        const StopTimerPatch claimPatch{TaskStatus::notStarted, row->time_spent_seconds + duration};
        const QList<TaskItem> claimed =
            co_await backend.update<TaskItem>(tasksTable, token, claimQuery(task.id, startedAt), claimPatch);
        if (claimed.isEmpty()) {
            // Stopped, restarted or changed elsewhere in between.
            const std::optional<TaskItem> current = co_await fetchTask(task.id, token);
            if (!current)
                co_return std::nullopt;
            replaceTask(*current);
            // If it runs again, the caller's stop did not take effect and the result is empty.
            // Otherwise someone else stopped it, and that row is returned.
            if (runs(*current))
                co_return std::nullopt;
            co_return current;
        }
        const TaskItem stopped = claimed.first();
        // A run of under one second adds nothing to the total and gets no time entry.
        if (duration == 0) {
            replaceTask(stopped);
            co_return stopped;
        }

        // The start is passed on exactly as the row held it, not parsed and formatted again, so it
        // keeps its full precision.
        const TimeEntryInsert entry{userId, task.id, row->project_id, startedAt, timestampText(now), duration,
                                    userId, email};
        std::exception_ptr insertError;
        try {
            const QList<TimeEntry> inserted = co_await backend.insert<TimeEntry>(entriesTable, token, entry);
            if (!inserted.isEmpty())
                appendEntryLocally(inserted.first());
            // The lists show the task as stopped only once its entry is stored; until then the
            // claim may still be undone.
            replaceTask(stopped);
            co_return stopped;
        } catch (...) {
            // co_await is not allowed inside a handler, so the exception is kept and dealt with
            // below, where restoreTimer can be awaited.
            insertError = std::current_exception();
        }
        if (isDuplicateEntry(insertError)) {
            // The entry reaches the lists through the change feed.
            replaceTask(stopped);
            co_return stopped;
        }
        // Puts back the start and the total from before the claim. With 600 s before and a run of
        // 90 s, the claim wrote 690 and this writes 600, so the run can be stopped again later
        // without counting twice.
        co_await restoreTimer(task.id, startedAt, row->time_spent_seconds, token);
        lastError = failurePrefix + errorText(insertError);
        co_return std::nullopt;
    } catch (...) {
        lastError = failurePrefix + errorText(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<void> AppStore::restoreTimer(QString taskId, QString startedAt, qint64 totalBefore, QString token)
{
    // Only while nobody has started the task again.
    const TimerRestorePatch restorePatch{startedAt, totalBefore};
    // Errors are swallowed here and below so that the caller can report the failed insert, which
    // is the original cause.
    try {
        co_await Supabase::shared().update<TaskItem>(tasksTable, token, stoppedQuery(taskId), restorePatch);
    } catch (...) {
    }
    // A separate try, so the row is fetched even if the restore failed. The lists then show what
    // is really stored, restored or not.
    try {
        if (const std::optional<TaskItem> current = co_await fetchTask(taskId, token))
            replaceTask(*current);
    } catch (...) {
    }
}
