#include "store/TimeLogging.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/SameAccount.h"
#include "store/SavingMark.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "store/TaskTotals.h"
#include "store/Timestamps.h"

using namespace Qt::StringLiterals;

namespace {

const QString timeLoggingEntriesTable = u"time_entries"_s;

} // namespace

TimeLogging::TimeLogging(AppStore& store, EntryArea& entries) : m_store(store), m_entries(entries) {}

QCoro::Task<bool> TimeLogging::logManualMinutes(TaskItem task, double minutes, AuthStore& auth)
{
    const Alive alive(&m_entries, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return false;
    // A C++ conversion of a double that does not fit is undefined: only
    // minutes in range become whole seconds.
    if (const std::optional<QString> problem = loggableMinutesProblem(minutes)) {
        m_store.setLastError(StoreTexts::logTimeFailed() + *problem);
        co_return false;
    }

    const QDateTime now = Clock::now();
    const qint64 milliseconds = qint64(minutes * 60'000);
    const qint64 seconds = qint64(minutes * 60);
    // The seconds go on top of the total a stop of the task writes.
    co_await m_store.tasks().stopEnded(task.id);
    if (!alive || !account)
        co_return false;
    const SavingMark saving(m_store.tasks(), task.id);
    bool stored = false;
    QString failure;
    try {
        const TimeEntryInsert insert{
            user->userId,       task.id, task.project_id, timestampText(now.addMSecs(-milliseconds)),
            timestampText(now), seconds, user->userId,    auth.email()};
        const QList<TimeEntry> rows =
            co_await Supabase::shared().insert<TimeEntry>(timeLoggingEntriesTable, user->token, insert);
        if (!alive)
            co_return false;
        stored = !rows.isEmpty();
        // After a switch of account the task's total is still completed for
        // the account the time was logged in, but the rows stay out of the store.
        if (stored && account)
            m_entries.appendEntryLocally(rows.first());

        const std::optional<TaskItem> row = co_await TaskTotals::addSeconds(task.id, seconds, user->token);
        if (alive && account && row)
            m_store.tasks().replaceTask(*row);
        co_return stored;
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::logTimeFailed());
    }
    if (alive && account)
        m_store.setLastError(failure);
    co_return stored;
}

QCoro::Task<bool> TimeLogging::logCalendarEvent(TaskItem task, QDateTime start, QDateTime end,
                                                AuthStore& auth)
{
    const Alive alive(&m_entries, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return false;

    const SavingMark saving(m_store.tasks(), task.id);
    QString failure;
    try {
        const TimeEntryInsert insert{user->userId,       task.id,
                                     task.project_id,    timestampText(start),
                                     timestampText(end), std::max<qint64>(0, start.msecsTo(end) / 1000),
                                     user->userId,       auth.email()};
        const QList<TimeEntry> stored =
            co_await Supabase::shared().insert<TimeEntry>(timeLoggingEntriesTable, user->token, insert);
        if (alive && account && !stored.isEmpty())
            m_entries.appendEntryLocally(stored.first());
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::logTimeFailed());
    }
    if (!alive || !account)
        co_return false;
    if (!failure.isEmpty()) {
        m_store.setLastError(failure);
        co_return false;
    }
    co_await m_entries.recomputeTaskTotal(task.id, auth);
    co_return true;
}
