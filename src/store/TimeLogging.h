#pragma once

#include "records/TaskItem.h"
#include "store/CheckedInsert.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

class AppStore;
class AuthStore;
class EntryArea;

// Time logged on a task without the running timer: minutes that end now, or
// the span of a calendar event. Each inserts one time entry, puts it into the
// entry lists and brings the task's stored total up to date; the task counts
// as being saved meanwhile, and a timer stop of the task that runs here is
// waited for, so that neither total write loses the other's seconds.
class TimeLogging
{
public:
    TimeLogging(AppStore& store, EntryArea& entries);

    // True when the time entry was stored.
    QCoro::Task<bool> logManualMinutes(TaskItem task, double minutes, AuthStore& auth);
    QCoro::Task<bool> logCalendarEvent(TaskItem task, QDateTime start, QDateTime end, AuthStore& auth);
    // Logs the span as the time entry of `entryId`: sent again under that id,
    // the entry is stored once. Unanswered also without a token or a user.
    QCoro::Task<CheckedInsert::Result> logSpanOnce(TaskItem task, QDateTime start, QDateTime end,
                                                   QString entryId, AuthStore& auth);

private:
    AppStore& m_store;
    EntryArea& m_entries;
};
