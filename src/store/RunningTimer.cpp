#include "store/RunningTimer.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/CheckedInsert.h"
#include "store/SavingMark.h"
#include "store/SendAgain.h"
#include "store/StopInFlight.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "store/TaskListOrder.h"
#include "store/TaskQueries.h"
#include "store/Timestamps.h"

namespace {

const QString runningTimerTasksTable = QStringLiteral("tasks");
const QString entriesTable = QStringLiteral("time_entries");

} // namespace

RunningTimer::RunningTimer(AppStore& store, TaskArea& tasks) : m_store(store), m_tasks(tasks) {}

QCoro::Task<std::optional<TaskItem>> RunningTimer::start(TaskItem task, AuthStore& auth)
{
    const Alive alive(&m_tasks, &auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !token)
        co_return std::nullopt;
    // Another member's run is theirs: it is neither taken over nor stopped here.
    if (m_tasks.refuseOthersRun(task))
        co_return std::nullopt;
    if (timerRuns(task))
        co_return task;

    // A start stops the starter's own timers, never another member's.
    const std::optional<QString> me = auth.userId();
    QList<TaskItem> others;
    for (const QList<TaskItem>& tasks : m_tasks.tasksByProject()) {
        for (const TaskItem& other : tasks) {
            if (inProgressFor(other, me) && other.id != task.id)
                others.append(other);
        }
    }
    for (const TaskItem& other : std::as_const(others)) {
        co_await stop(other, auth);
        if (!alive)
            co_return std::nullopt;
    }

    const StartTimerPatch startPatch{timestampText(Clock::now())};
    try {
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            runningTimerTasksTable, *token, TaskQueries::notRunning(task.id), startPatch);
        if (!alive)
            co_return std::nullopt;
        if (!rows.isEmpty()) {
            const TaskItem started = rows.first();
            m_store.clearFailureOf(StoreTexts::startTimerFailed());
            m_tasks.replaceTask(started);
            co_return started;
        }
        // The row runs already, here or on another device: adopt it.
        const std::optional<TaskItem> current = co_await TaskArea::fetchTask(task.id, *token);
        if (!alive || !current)
            co_return std::nullopt;
        m_store.clearFailureOf(StoreTexts::startTimerFailed());
        m_tasks.replaceTask(*current);
        if (m_tasks.refuseOthersRun(*current))
            co_return std::nullopt;
        if (timerRuns(*current))
            co_return current;
        co_return std::nullopt;
    } catch (...) {
        if (alive)
            m_store.setLastError(StoreTexts::failure(StoreTexts::startTimerFailed()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<TaskItem>> RunningTimer::stop(TaskItem task, AuthStore& auth)
{
    // The run ends when Stop was pressed, however long the backend takes to hear of it.
    const QDateTime pressed = Clock::now();
    const Alive alive(&m_tasks, &auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !user)
        co_return std::nullopt;
    if (m_tasks.savingTaskIds().contains(task.id))
        co_return std::nullopt;
    const SavingMark saving(m_tasks, task.id);
    const StopInFlight stopping(m_tasks, task.id, pressed);
    const std::optional<TaskItem> stopped =
        co_await stopMarked(task, user->token, user->userId, auth.email(), pressed);
    if (!alive)
        co_return std::nullopt;
    if (m_store.lastError() == StoreTexts::stillSaving(StoreTexts::stopTimerWrite()))
        m_store.setLastError(std::nullopt);
    if (stopped)
        m_store.clearFailureOf(StoreTexts::stopTimerFailed());
    co_return stopped;
}

QCoro::Task<std::optional<TaskItem>> RunningTimer::stopMarked(TaskItem task, QString token, QString userId,
                                                              std::optional<QString> email, QDateTime now)
{
    const Alive alive(&m_tasks);
    Supabase& backend = Supabase::shared();
    // While an answer does not come, the banner says that the stop is still saving.
    const QString waitingText = StoreTexts::stillSaving(StoreTexts::stopTimerWrite());
    const std::function<void()> waiting = [tasks = QPointer<TaskArea>(&m_tasks), store = &m_store,
                                           waitingText] {
        if (tasks)
            store->setLastError(waitingText);
    };
    // The reads and the conditional updates of the row are sent again while no answer comes.
    SendAgain again(CheckedInsert::Patience::ofSharedClient(), waiting);
    const auto readRow = [taskId = task.id, token] { return TaskArea::fetchTask(taskId, token); };
    try {
        const std::optional<TaskItem> row = co_await again.untilAnswered(readRow);
        if (!alive)
            co_return std::nullopt;
        if (!row) {
            // Deleted elsewhere, or no longer readable: a team's task after its
            // member left the team. Leaving stopped the timer there.
            m_tasks.removeDeletedTask(task.id);
            m_tasks.tellTimerNoLongerOurs(task);
            co_return std::nullopt;
        }
        if (row->status == TaskStatus::inProgress && !inProgressFor(*row, userId)) {
            m_tasks.replaceTask(*row);
            m_tasks.refuseOthersRun(*row);
            co_return std::nullopt;
        }
        if (row->status != TaskStatus::inProgress) {
            m_tasks.replaceTask(*row);
            co_return row;
        }
        if (!row->started_at) {
            const StopTimerPatch resetPatch{TaskStatus::notStarted, row->time_spent_seconds};
            const auto sendReset = [taskId = task.id, token, resetPatch] {
                return Supabase::shared().update<TaskItem>(
                    runningTimerTasksTable, token, TaskQueries::runningWithoutStart(taskId), resetPatch);
            };
            const QList<TaskItem> reset = co_await again.untilAnswered(sendReset);
            if (!alive)
                co_return std::nullopt;
            if (!reset.isEmpty()) {
                const TaskItem stopped = reset.first();
                m_tasks.replaceTask(stopped);
                co_return stopped;
            }
            const std::optional<TaskItem> current = co_await again.untilAnswered(readRow);
            if (alive && current)
                m_tasks.replaceTask(*current);
            co_return std::nullopt;
        }

        const QString startedAt = *row->started_at;
        const std::optional<QDateTime> start = isoDate(startedAt);
        const qint64 duration = start ? std::max<qint64>(0, start->msecsTo(now) / 1000) : 0;
        // The claim adds the run to the total it read; when time was logged
        // elsewhere in between, it reads the new total and claims once more.
        // A claim that got no answer is looked up in the row: carried out, or
        // sent again while the row still runs as it was.
        qint64 totalBefore = row->time_spent_seconds;
        bool totalReadAgain = false;
        bool claimMayHaveLanded = false;
        std::optional<TaskItem> claimed;
        while (!claimed) {
            const StopTimerPatch claimPatch{TaskStatus::notStarted, totalBefore + duration};
            const QueryItems claimQuery =
                TaskQueries::claimQueryHoldingTotal(task.id, startedAt, totalBefore);
            std::exception_ptr claimError;
            QList<TaskItem> rows;
            try {
                rows =
                    co_await backend.update<TaskItem>(runningTimerTasksTable, token, claimQuery, claimPatch);
            } catch (...) {
                claimError = std::current_exception();
            }
            if (!alive)
                co_return std::nullopt;
            if (!rows.isEmpty()) {
                claimed = rows.first();
                break;
            }
            if (claimError) {
                if (!co_await again.after(claimError))
                    std::rethrow_exception(claimError);
                if (!alive)
                    co_return std::nullopt;
                claimMayHaveLanded = true;
            }
            const std::optional<TaskItem> current = co_await again.untilAnswered(readRow);
            if (!alive || !current)
                co_return std::nullopt;
            const bool sameRun = timerRuns(*current) && current->started_at == startedAt;
            if (claimMayHaveLanded && current->status == TaskStatus::notStarted && !current->started_at &&
                current->time_spent_seconds == totalBefore + duration) {
                claimed = current;
            } else if (claimError && sameRun && current->time_spent_seconds == totalBefore) {
                continue;
            } else if (!totalReadAgain && sameRun && current->time_spent_seconds != totalBefore) {
                totalBefore = current->time_spent_seconds;
                totalReadAgain = true;
            } else {
                // Stopped, restarted or changed elsewhere in between; or the
                // same run, which the row rules did not let this user end.
                m_tasks.replaceTask(*current);
                if (sameRun && current->time_spent_seconds == totalBefore)
                    m_tasks.tellTimerNoLongerOurs(task);
                if (timerRuns(*current))
                    co_return std::nullopt;
                co_return current;
            }
        }
        const TaskItem stopped = *claimed;
        if (duration == 0) {
            m_tasks.replaceTask(stopped);
            co_return stopped;
        }

        const TimeEntryInsert entry{userId, task.id, row->project_id, startedAt, timestampText(now), duration,
                                    userId, email};
        // The entry goes with an id of its own, and its start is a key of the
        // table: sent again after no answer came, it is stored once.
        QJsonObject entryJson = entry.toJson();
        entryJson.insert(QStringLiteral("id"), CheckedInsert::newId());
        const CheckedInsert::Outcome<TimeEntry> inserted =
            co_await CheckedInsert::insert<TimeEntry>(entriesTable, token, entryJson, waiting);
        if (!alive)
            co_return std::nullopt;
        if (inserted.result != CheckedInsert::Result::refused) {
            if (inserted.row)
                m_store.entries().appendEntryLocally(*inserted.row);
            // No answer came: the entry may be stored, so the timer is not
            // put back (which would count the run twice); the banner says so.
            if (inserted.result == CheckedInsert::Result::unanswered)
                m_store.setLastError(StoreTexts::unanswered(StoreTexts::stopTimerWrite()));
            m_tasks.replaceTask(stopped);
            co_return stopped;
        }
        const std::exception_ptr insertError = inserted.error;
        if (CheckedInsert::duplicateKey(insertError)) {
            // The entry reaches the lists through the change feed.
            m_tasks.replaceTask(stopped);
            co_return stopped;
        }
        co_await restore(task.id, startedAt, totalBefore, token);
        if (alive)
            m_store.setLastError(StoreTexts::failure(StoreTexts::stopTimerFailed(), insertError));
        co_return std::nullopt;
    } catch (...) {
        if (alive)
            m_store.setLastError(StoreTexts::failure(StoreTexts::stopTimerFailed()));
        co_return std::nullopt;
    }
}

QCoro::Task<void> RunningTimer::restore(QString taskId, QString startedAt, qint64 totalBefore, QString token)
{
    const Alive alive(&m_tasks);
    // Only while nobody has started the task again.
    const TimerRestorePatch restorePatch{startedAt, totalBefore};
    try {
        co_await Supabase::shared().update<TaskItem>(runningTimerTasksTable, token,
                                                     TaskQueries::stopped(taskId), restorePatch);
    } catch (...) {
    }
    try {
        const std::optional<TaskItem> current = co_await TaskArea::fetchTask(taskId, token);
        if (alive && current)
            m_tasks.replaceTask(*current);
    } catch (...) {
    }
}
