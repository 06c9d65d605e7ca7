/*
 * Writes finished time entries for a task, either a number of minutes ending now or a span with a
 * given start and end, and brings the task's total up to date. Both paths get the signed-in user,
 * fix the entry's id before sending, insert through CheckedInsert and branch on refused,
 * unanswered or landed. An unanswered insert is handed to the entry area under that id. The manual
 * path adds its seconds to the total, while the span path has the total recomputed.
 */
#include "store/TimeLogging.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/CheckedInsert.h"
#include "store/SameAccount.h"
#include "store/SavingMark.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "store/TaskTotals.h"
#include "store/Timestamps.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString timeLoggingEntriesTable = u"time_entries"_s;

} // namespace

TimeLogging::TimeLogging(AppStore& store, EntryArea& entries) : m_store(store), m_entries(entries) {}

QCoro::Task<bool> TimeLogging::logManualMinutes(TaskItem task, double minutes, AuthStore& auth)
{
    // The lifetime watched is that of m_entries, not of this object. Members are read after each
    // suspension, so this object must not end before m_entries does.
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

    // The time is read once and before the next suspension, so the entry ends when the user logged
    // it, however long stopping the task takes.
    const QDateTime now = Clock::now();
    // Whole milliseconds first: seconds given as minutes (1010 / 60) times 60
    // fall a hair below the whole second, which truncating would lose.
    const qint64 milliseconds = std::llround(minutes * 60'000);
    // The division drops a started second, while the start time below goes back by the full
    // milliseconds: 0.5255 minutes are 31530 ms and count as 31 seconds.
    const qint64 seconds = milliseconds / 1000;
    // The seconds go on top of the total a stop of the task writes.
    co_await m_store.tasks().stopEnded(task.id);
    if (!alive || !account)
        co_return false;
    const SavingMark saving(m_store.tasks(), task.id);
    const StoreOperation::Guard guard(&m_entries, &m_store, auth);
    const TimeEntryInsert insert{
        user->userId,       task.id, task.project_id, timestampText(now.addMSecs(-milliseconds)),
        timestampText(now), seconds, user->userId,    auth.email()};
    QJsonObject json = insert.toJson();
    json.insert(u"id"_s, CheckedInsert::newId());
    const QString waitingText = StoreTexts::stillSaving(StoreTexts::logTimeWrite());
    const std::function<void()> waiting = guard.notice(waitingText);
    const CheckedInsert::Outcome<TimeEntry> outcome =
        co_await CheckedInsert::insert<TimeEntry>(timeLoggingEntriesTable, user->token, json, waiting);
    // Only the lifetime ends the method here. After a switch of account the entry may have landed
    // for the earlier account, so the steps below go on and ask for the account before they touch
    // the store.
    if (!alive)
        co_return false;
    if (outcome.result == CheckedInsert::Result::refused) {
        if (account)
            m_store.setLastError(StoreTexts::failure(StoreTexts::logTimeFailed(), outcome.error));
        co_return false;
    }
    if (outcome.result == CheckedInsert::Result::unanswered) {
        if (account) {
            m_store.setLastError(StoreTexts::unanswered(StoreTexts::logTimeWrite()));
            m_entries.countWhenArrived(json.value(u"id"_s).toString(), seconds, false, auth);
        }
        co_return false;
    }
    guard.withdraw(waitingText);
    guard.succeed(StoreTexts::logTimeFailed());
    // After a switch of account the task's total is still completed for
    // the account the time was logged in, but the rows stay out of the store.
    if (outcome.row && account)
        m_entries.appendEntryLocally(*outcome.row);
    // The entry has landed by now, so a failure to raise the total sets the error but the method
    // still returns true. The token is the one the entry was written with, as auth may hold
    // another account's by now.
    try {
        const std::optional<TaskItem> row = co_await TaskTotals::addSeconds(task.id, seconds, user->token);
        if (alive && account && row)
            m_store.tasks().replaceTask(*row);
    } catch (...) {
        if (alive && account)
            m_store.setLastError(StoreTexts::failure(StoreTexts::logTimeFailed()));
    }
    co_return true;
}

// Each call makes a new id, so logging the same event twice gives two entries. False covers
// refused and unanswered alike and does not prove that nothing was stored.
QCoro::Task<bool> TimeLogging::logCalendarEvent(TaskItem task, QDateTime start, QDateTime end,
                                                AuthStore& auth)
{
    const CheckedInsert::Result result =
        co_await logSpanOnce(std::move(task), std::move(start), std::move(end), CheckedInsert::newId(), auth);
    co_return result == CheckedInsert::Result::landed;
}

// The caller chooses the entry's id and so can name the same entry again in a later call.
// Unanswered is also returned when no user was available and nothing was sent, or when the account
// changed during the insert, so it means only that the result is not known.
QCoro::Task<CheckedInsert::Result> TimeLogging::logSpanOnce(TaskItem task, QDateTime start, QDateTime end,
                                                            QString entryId, AuthStore& auth)
{
    const Alive alive(&m_entries, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return CheckedInsert::Result::unanswered;

    const SavingMark saving(m_store.tasks(), task.id);
    const StoreOperation::Guard guard(&m_entries, &m_store, auth);
    // A span from 09:00:00 to 09:30:00.900 is 1800900 ms and counts as 1800 seconds. An end before
    // the start counts as 0 instead of a negative duration, though both times are written as
    // given.
    const TimeEntryInsert insert{user->userId,       task.id,
                                 task.project_id,    timestampText(start),
                                 timestampText(end), std::max<qint64>(0, start.msecsTo(end) / 1000),
                                 user->userId,       auth.email()};
    QJsonObject json = insert.toJson();
    json.insert(u"id"_s, entryId);
    const QString waitingText = StoreTexts::stillSaving(StoreTexts::logTimeWrite());
    const std::function<void()> waiting = guard.notice(waitingText);
    const CheckedInsert::Outcome<TimeEntry> outcome =
        co_await CheckedInsert::insert<TimeEntry>(timeLoggingEntriesTable, user->token, json, waiting);
    if (!alive || !account)
        co_return CheckedInsert::Result::unanswered;
    if (outcome.result == CheckedInsert::Result::refused) {
        m_store.setLastError(StoreTexts::failure(StoreTexts::logTimeFailed(), outcome.error));
        co_return outcome.result;
    }
    if (outcome.result == CheckedInsert::Result::unanswered) {
        m_store.setLastError(StoreTexts::unanswered(StoreTexts::logTimeWrite()));
        // The manual path passes its seconds and false here. This path passes 0 and true, in line
        // with the landed branch below, which recomputes the total and adds no amount.
        m_entries.countWhenArrived(entryId, 0, true, auth);
        co_return outcome.result;
    }
    guard.withdraw(waitingText);
    guard.succeed(StoreTexts::logTimeFailed());
    // An insert can land without a row to show; the list is then left as it is, but the total is
    // still recomputed.
    if (outcome.row)
        m_entries.appendEntryLocally(*outcome.row);
    co_await m_entries.recomputeTaskTotal(task.id, auth);
    co_return CheckedInsert::Result::landed;
}
