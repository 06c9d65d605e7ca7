#pragma once

#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/CheckedInsert.h"
#include "store/Published.h"
#include "store/RowDoor.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class AppStore;
class AuthStore;
class TimeLogging;

// The time entries of the central store: each visible task's entries and
// the newest entries of all, their loading, editing and deleting with the
// task's stored total kept equal to the sum of its entries, and time logged
// by hand or from a calendar event. Writes are not optimistic: the lists
// change after the backend answers. Each value emits its `<value>Changed()`
// signal after every assignment, also of an equal value; only this area
// assigns them.
class EntryArea : public QObject
{
    Q_OBJECT

public:
    explicit EntryArea(AppStore& store);
    ~EntryArea() override;

    // The entries of each task, newest end first.
    const QHash<QString, QList<TimeEntry>>& entriesByTask() const { return m_entriesByTask(); }
    // The newest entries of visible tasks, newest end first, at most 50.
    const QList<TimeEntry>& recentEntries() const { return m_recentEntries(); }

    // --- Local lists

    // Puts a new or changed entry into both lists (the recent ones at most
    // 50): replaced in place when its id is there, else put in front; an
    // entry moved to another task leaves its old task's list. An entry
    // deleted while requests sent before the deletion are out stays out.
    void appendEntryLocally(const TimeEntry& entry);
    // The entry was deleted: drops it from both lists, and keeps it out of
    // what requests sent before now still bring.
    void removeEntryLocally(const QString& entryId);
    // Replaces both lists: first the map, then the recent entries.
    void replaceAllEntries(QHash<QString, QList<TimeEntry>> entriesByTask, QList<TimeEntry> recentEntries);

    // Replaces both lists with a full reload's entries, whose read held
    // `read` from before it was sent, with the entries written or deleted
    // since then (here or through the feed) laid over them. An entry written
    // since stays as held (when its task is among `visibleTaskIds`), one
    // deleted since stays out.
    void applyReloadedEntries(QHash<QString, QList<TimeEntry>> entriesByTask, QList<TimeEntry> recentEntries,
                              const QSet<QString>& visibleTaskIds, const RowDoor::Pass& read);
    // Held by a request that brings time entries, from before it is sent
    // until its rows are in.
    RowDoor::Pass openPass() { return m_door.open(); }

    // An entry of logged time that was sent but got no answer: when it shows
    // up in the lists (through the live feed or a reload, or held already),
    // its task's total counts it then: raised by `seconds`, or set to the sum
    // of the task's entries with `sumOfEntries`.
    void countWhenArrived(const QString& entryId, qint64 seconds, bool sumOfEntries, AuthStore& auth);

    // The tasks of the project whose stored total is still 0 while the store
    // holds time entries of theirs (recent ones, or ones not billed yet, of
    // any age): time that another program wrote through the row interface,
    // which keeps no total. Each total is set to the sum of the task's
    // entries on the backend, as an edit of an entry sets it; at most 25 at
    // a time, and each task once in a run. Entries that ended in the ten
    // minutes before `now`, and entries logged here whose count is still to
    // come, are no sign of it: logging by hand writes its entry before it
    // adds to the total.
    void countTotalsLeftAtZero(const QString& projectId, const QDateTime& now, AuthStore& auth);

    // --- Entries of a task

    // A task's time entries, newest end first, at most 200; those written or
    // deleted since the read was sent stay as held.
    QCoro::Task<void> fetchEntries(QString taskId, AuthStore& auth);
    // Changes an entry's start and end, then sets its task's total to the
    // sum of the task's entries on the backend.
    QCoro::Task<void> updateEntry(TimeEntry entry, QDateTime startedAt, QDateTime endedAt, AuthStore& auth);
    QCoro::Task<void> deleteEntry(TimeEntry entry, AuthStore& auth);

    // --- Logged time

    // Logs `minutes` that end now and adds them to the task's total; true
    // when the time entry was stored. Minutes that are not finite, not above
    // 0 or above a year are refused in `lastError`.
    QCoro::Task<bool> logManualMinutes(TaskItem task, double minutes, AuthStore& auth);
    // Logs the span of a calendar event; true when the entry was stored.
    QCoro::Task<bool> logCalendarEvent(TaskItem task, QDateTime start, QDateTime end, AuthStore& auth);
    // Logs the span as the time entry of `entryId`, made by the caller, and
    // sets the task's total to the sum of its entries. Sent again under the
    // same id, after a send that got no answer or a stop of the program, the
    // entry is stored once. Unanswered, nothing sent, without a token or a user.
    QCoro::Task<CheckedInsert::Result> logSpanOnce(TaskItem task, QDateTime start, QDateTime end,
                                                   QString entryId, AuthStore& auth);

signals:
    void entriesByTaskChanged();
    void recentEntriesChanged();

private:
    friend class TimeLogging;

    // Sets the task's stored total to the sum of its entries on the backend.
    QCoro::Task<void> recomputeTaskTotal(QString taskId, AuthStore& auth);

    struct Uncounted
    {
        qint64 seconds = 0;
        bool sumOfEntries = false;
        QPointer<AuthStore> auth;
    };
    // The held entries of `since` (changed since a read was sent, by id:
    // true when deleted) that were written, each in its latest version.
    QList<TimeEntry> writtenSince(const QHash<QString, bool>& since) const;
    // Lays the entries changed since the read `read` was sent over its lists.
    void layChangesOver(QHash<QString, QList<TimeEntry>>& entriesByTask, QList<TimeEntry>& recentEntries,
                        const QSet<QString>& visibleTaskIds, const RowDoor::Pass& read) const;

    // Counts the entries of `entries` that are waited for.
    void countArrived(const QList<TimeEntry>& entries);
    QCoro::Task<void> countEntry(QString taskId, Uncounted uncounted);

    AppStore& m_store;
    Published<EntryArea, QHash<QString, QList<TimeEntry>>> m_entriesByTask{this,
                                                                           &EntryArea::entriesByTaskChanged};
    Published<EntryArea, QList<TimeEntry>> m_recentEntries{this, &EntryArea::recentEntriesChanged};
    std::unique_ptr<TimeLogging> m_logging;
    // Entries sent without an answer, by id, until they show up.
    QHash<QString, Uncounted> m_uncounted;
    // Tasks whose total left at 0 was counted in this run: a total that the
    // backend keeps at 0 (a viewer's task, whose row the viewer may not
    // change) is not asked for again each time its project is shown.
    QSet<QString> m_totalsCounted;
    RowDoor m_door;
};

// Why `minutes` cannot be logged by hand, or none when they can: they must be
// finite, above 0 and at most a year.
std::optional<QString> loggableMinutesProblem(double minutes);
