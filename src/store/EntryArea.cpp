/*
 * Holds the loaded time entries, by task and as a short recent list, and writes changes to them
 * and to the tasks' totals. Edits and deletions go to the backend first and reach the lists once
 * it has answered. The door notes what was written or deleted locally, so that a read begun
 * earlier can be corrected before it is laid in. Editing or deleting an entry leads to
 * recomputeTaskTotal, while entries awaited in m_uncounted are counted when they arrive. A wait
 * may outlast the area or the sign-in, which is why guards taken at the start are asked again
 * afterwards.
 */
#include "store/EntryArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/IsoDate.h"
#include "records/Json.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "store/RowVersions.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskTotals.h"
#include "store/TimeLogging.h"
#include "store/Timestamps.h"
#include "text/Loc.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

using RowQueries::byId;
using RowQueries::equals;

namespace {

const QString entryAreaEntriesTable = u"time_entries"_s;

// Kept by appendEntryLocally and layChangesOver; replaceAllEntries takes its list as it comes.
constexpr qsizetype recentEntriesLimit = 50;

// The longest span that can be logged by hand at once: one year.
constexpr double maxLoggedMinutes = 365.0 * 24 * 60;

QueryItems entriesOfTaskQuery(const QString& taskId)
{
    return {{u"select"_s, u"*"_s},
            equals(u"task_id"_s, taskId),
            {u"order"_s, u"ended_at.desc"_s},
            {u"limit"_s, u"200"_s}};
}

// A new start and end of an entry.
struct TimeEntryPatch
{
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

bool holds(const QList<TimeEntry>& list, const QString& entryId)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const TimeEntry& e) { return e.id == entryId; });
}

// Replaces the first entry with the same id; false when there is none.
bool replaceFirst(QList<TimeEntry>& list, const TimeEntry& entry)
{
    for (TimeEntry& held : list) {
        if (held.id == entry.id) {
            held = entry;
            return true;
        }
    }
    return false;
}

// True when `entry` comes before `other` in a list newest end first, the
// order of the reads: by end, then by id, both descending.
bool listedBefore(const TimeEntry& entry, const TimeEntry& other)
{
    // Compared as points in time, since one moment can be written in more than one way.
    const std::optional<qint64> end = RowVersions::microseconds(entry.ended_at);
    const std::optional<qint64> otherEnd = RowVersions::microseconds(other.ended_at);
    if (end && otherEnd && *end != *otherEnd)
        return *end > *otherEnd;
    // When an end cannot be read as a time, the texts decide. Equal ends fall through to the id,
    // so the order does not depend on which entry came first.
    if ((!end || !otherEnd) && entry.ended_at != other.ended_at)
        return entry.ended_at > other.ended_at;
    return entry.id > other.id;
}

void insertInOrder(QList<TimeEntry>& list, const TimeEntry& entry)
{
    // The list must already be in this order. With ends at 12:00, 10:00 and 08:00, a new entry
    // ending at 09:00 goes in before 08:00; one that precedes nothing goes to the end.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const TimeEntry& held) { return listedBefore(entry, held); });
    list.insert(at, entry);
}

// Runs a write of entries and task totals while `entries` and `tasks` are
// held, so that a deletion made meanwhile keeps the write's answers out.
template <typename T>
QCoro::Task<T> entryWriteHoldingPasses([[maybe_unused]] RowDoor::Pass entries,
                                       [[maybe_unused]] RowDoor::Pass tasks, QCoro::Task<T> write)
{
    // As parameters, the passes live in this coroutine's frame until the write ends. The callers
    // are plain functions, whose own locals are gone as soon as they return the task.
    co_return co_await std::move(write);
}

} // namespace

std::optional<QString> loggableMinutesProblem(double minutes)
{
    // The limit itself is allowed: 365 * 24 * 60 = 525600 minutes pass, while 0, infinity and NaN
    // do not.
    if (std::isfinite(minutes) && minutes > 0 && minutes <= maxLoggedMinutes)
        return std::nullopt;
    return StoreTexts::minutesOutOfRange(minutes, maxLoggedMinutes);
}

EntryArea::EntryArea(AppStore& store) : m_store(store), m_logging(std::make_unique<TimeLogging>(store, *this))
{}

EntryArea::~EntryArea() = default;

void EntryArea::appendEntryLocally(const TimeEntry& entry)
{
    // A late echo must not bring a deleted entry back.
    if (m_door.isDeleted(entry.id))
        return;
    // The realtime feed echoes the store's own writes, so an entry that is
    // already held is replaced where it stands and never added twice.
    m_entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) {
        // The entry may have changed its task, so it is taken out of the other tasks' lists and
        // stays held under one task.
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            if (it.key() != entry.task_id && holds(it.value(), entry.id))
                it.value().removeIf([&](const TimeEntry& e) { return e.id == entry.id; });
        }
        QList<TimeEntry>& own = lists[entry.task_id];
        if (!replaceFirst(own, entry))
            own.prepend(entry);
    });

    QList<TimeEntry> recent = recentEntries();
    // Only an added entry makes the list longer, so only then is it cut: 50 become 51, and the
    // last one goes.
    if (!replaceFirst(recent, entry)) {
        recent.prepend(entry);
        if (recent.size() > recentEntriesLimit)
            recent.removeLast();
    }
    m_recentEntries = std::move(recent);
    // Lets a read that is already under way keep this version over its own, perhaps older one.
    m_door.noteWritten(entry.id);
    // Comes after the lists are set: this may be the entry that countWhenArrived is waiting for.
    if (!m_uncounted.isEmpty())
        countArrived({entry});
}

void EntryArea::removeEntryLocally(const QString& entryId)
{
    const auto sameId = [&](const TimeEntry& entry) { return entry.id == entryId; };
    m_entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) {
        for (QList<TimeEntry>& list : lists)
            list.removeIf(sameId);
    });
    m_recentEntries.modify([&](QList<TimeEntry>& entries) { entries.removeIf(sameId); });
    // Noted even when no list held the entry, so that an answer still on its way cannot bring it
    // in.
    m_door.noteDeleted(entryId);
}

void EntryArea::replaceAllEntries(QHash<QString, QList<TimeEntry>> entriesByTask,
                                  QList<TimeEntry> recentEntries)
{
    // Overwrites without asking the door; a read that local changes may have overtaken goes
    // through applyReloadedEntries.
    m_entriesByTask = std::move(entriesByTask);
    m_recentEntries = std::move(recentEntries);
    if (!m_uncounted.isEmpty()) {
        // `this->` is needed, as the parameter of the same name hides the method and has been
        // moved from.
        for (const QList<TimeEntry>& entries : this->entriesByTask())
            countArrived(entries);
    }
}

void EntryArea::applyReloadedEntries(QHash<QString, QList<TimeEntry>> entriesByTask,
                                     QList<TimeEntry> recentEntries, const QSet<QString>& visibleTaskIds,
                                     const RowDoor::Pass& read)
{
    // Has to come before the replacement: writtenSince takes the newer versions from the lists
    // still held, and these are gone afterwards.
    layChangesOver(entriesByTask, recentEntries, visibleTaskIds, read);
    replaceAllEntries(std::move(entriesByTask), std::move(recentEntries));
}

QList<TimeEntry> EntryArea::writtenSince(const QHash<QString, bool>& since) const
{
    // A task's list holds an edited entry's latest version.
    QList<TimeEntry> written;
    const auto collect = [&](const QList<TimeEntry>& list) {
        for (const TimeEntry& entry : list) {
            const auto change = since.constFind(entry.id);
            // In `since`, false marks a written entry and true a deleted one, so deletions are not
            // collected.
            if (change != since.cend() && !*change && !holds(written, entry.id))
                written.append(entry);
        }
    };
    // The first version found wins through holds(), so the tasks' lists must be gone through
    // before the recent one.
    for (const QList<TimeEntry>& list : entriesByTask())
        collect(list);
    collect(recentEntries());
    return written;
}

void EntryArea::layChangesOver(QHash<QString, QList<TimeEntry>>& entriesByTask,
                               QList<TimeEntry>& recentEntries, const QSet<QString>& visibleTaskIds,
                               const RowDoor::Pass& read) const
{
    const QHash<QString, bool> since = m_door.changesSince(read);
    if (since.isEmpty())
        return;
    // Every changed entry is taken out of the answer first, then the written ones are put back
    // from the local copies. If A was edited and B deleted during the read, an answer with the old
    // A and B ends up with the new A alone.
    const auto changedSince = [&](const TimeEntry& entry) { return since.contains(entry.id); };
    for (QList<TimeEntry>& list : entriesByTask)
        list.removeIf(changedSince);
    recentEntries.removeIf(changedSince);
    for (const TimeEntry& entry : writtenSince(since)) {
        // An entry of a task that is not visible stays out altogether, rather than coming back in
        // the version that was read.
        if (!visibleTaskIds.contains(entry.task_id))
            continue;
        insertInOrder(entriesByTask[entry.task_id], entry);
        insertInOrder(recentEntries, entry);
    }
    // The entries put in may have pushed the list past the limit; as it is sorted newest first,
    // the oldest fall away.
    if (recentEntries.size() > recentEntriesLimit)
        recentEntries.resize(recentEntriesLimit);
}

// Finds tasks of the project whose total is 0 although entries with time exist, and has their
// totals summed again. m_totalsCounted keeps a task from being tried a second time, so a total
// that stays 0 does not cause a request on each call.
void EntryArea::countTotalsLeftAtZero(const QString& projectId, const QDateTime& now, AuthStore& auth)
{
    const QList<TaskItem> tasks = m_store.tasks().tasksByProject().value(projectId);
    QSet<QString> leftAtZero;
    for (const TaskItem& task : tasks) {
        if (task.time_spent_seconds == 0 && !m_totalsCounted.contains(task.id))
            leftAtZero.insert(task.id);
    }
    if (leftAtZero.isEmpty())
        return;
    // Only entries that ended at least ten minutes ago count as a sign, so a total that is just
    // being written is not taken for a missing one. At 12:00 an end at 11:50 counts, one at 11:51
    // does not.
    const QDateTime settled = now.addSecs(-10 * 60);
    const auto signOfTime = [&](const TimeEntry& entry) {
        // An entry waiting in m_uncounted gets counted by countEntry, so it is no sign of a total
        // left behind.
        if (entry.duration_seconds <= 0 || m_uncounted.contains(entry.id))
            return false;
        const std::optional<QDateTime> ended = isoDate(entry.ended_at);
        return ended && *ended <= settled;
    };
    QSet<QString> behind;
    for (const QString& taskId : std::as_const(leftAtZero)) {
        const QList<TimeEntry> held = m_entriesByTask().value(taskId);
        if (std::any_of(held.cbegin(), held.cend(), signOfTime))
            behind.insert(taskId);
    }
    // A second source, for tasks whose own list is not held or shows no such entry.
    for (const TimeEntry& entry : m_store.billing().unbilledEntries()) {
        if (leftAtZero.contains(entry.task_id) && signOfTime(entry))
            behind.insert(entry.task_id);
    }
    constexpr qsizetype countedAtOnce = 25;
    qsizetype counting = 0;
    for (const TaskItem& task : tasks) {
        if (counting == countedAtOnce)
            break;
        // m_totalsCounted is asked again because this loop adds to it; a task listed twice is
        // counted once.
        if (!behind.contains(task.id) || m_totalsCounted.contains(task.id))
            continue;
        ++counting;
        // Marked before the recompute, which is not awaited and reports its own failure. Tasks
        // beyond the limit stay unmarked for a later call: 60 of them take three calls, with 25,
        // 25 and 10.
        m_totalsCounted.insert(task.id);
        recomputeTaskTotal(task.id, auth);
    }
}

void EntryArea::countWhenArrived(const QString& entryId, qint64 seconds, bool sumOfEntries, AuthStore& auth)
{
    // Registered before the held lists are searched, because the entry may be here already.
    // countArrived removes it from the map, so it is counted once, whether it came before or after
    // this call.
    m_uncounted.insert(entryId, Uncounted{seconds, sumOfEntries, &auth});
    for (const QList<TimeEntry>& entries : entriesByTask())
        countArrived(entries);
}

void EntryArea::countArrived(const QList<TimeEntry>& entries)
{
    for (const TimeEntry& entry : entries) {
        const auto waited = m_uncounted.constFind(entry.id);
        if (waited == m_uncounted.cend())
            continue;
        // Copied because the erase ends the iterator's life, and erased before the counting so
        // that a later echo of the entry does not count it again.
        const Uncounted uncounted = *waited;
        m_uncounted.erase(waited);
        countEntry(entry.task_id, uncounted);
    }
}

QCoro::Task<void> EntryArea::countEntry(QString taskId, Uncounted uncounted)
{
    if (!uncounted.auth)
        co_return;
    AuthStore& auth = *uncounted.auth;
    // Opened before the first wait, so that a task deleted in the meantime is noted and its late
    // row stays out.
    const RowDoor::Pass tasksOut = m_store.tasks().openPass();
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    // On top of the total a stop of the task writes.
    co_await m_store.tasks().stopEnded(taskId);
    if (!alive || !account)
        co_return;
    try {
        std::optional<TaskItem> row;
        // A sum can be made again without harm, but added seconds must be added once: 3600 on top
        // of 5400 gives 9000, and a repeat would give 12600.
        if (uncounted.sumOfEntries)
            row = co_await TaskTotals::setToSumOfEntries(taskId, *token, m_store.pageSize());
        else
            row = co_await TaskTotals::addSeconds(taskId, uncounted.seconds, *token);
        if (alive && account && row)
            m_store.tasks().replaceTask(*row);
    } catch (...) {
        if (alive && account)
            m_store.setLastError(StoreTexts::failure(StoreTexts::logTimeFailed()));
    }
}

QCoro::Task<void> EntryArea::fetchEntries(QString taskId, AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return;
    // From here on the door notes changes that the answer may not know of yet.
    const RowDoor::Pass read = m_door.open();
    QString failure;
    try {
        QList<TimeEntry> rows = co_await Supabase::shared().select<TimeEntry>(entryAreaEntriesTable, *token,
                                                                              entriesOfTaskQuery(taskId));
        if (!guard)
            co_return;
        // The same correction as in layChangesOver, for one task: changed entries leave the
        // answer, and the held versions that belong to this task go back in. An entry that moved
        // to another task meanwhile stays out.
        if (const QHash<QString, bool> since = m_door.changesSince(read); !since.isEmpty()) {
            rows.removeIf([&](const TimeEntry& entry) { return since.contains(entry.id); });
            for (const TimeEntry& entry : writtenSince(since)) {
                if (entry.task_id == taskId)
                    insertInOrder(rows, entry);
            }
        }
        // Replaces the task's whole list, also when the answer is empty.
        m_entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) { lists.insert(taskId, rows); });
        co_return;
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::loadTimeEntriesFailed());
    }
    guard.fail(failure);
}

QCoro::Task<void> EntryArea::updateEntry(TimeEntry entry, QDateTime startedAt, QDateTime endedAt,
                                         AuthStore& auth)
{
    // Both passes stay open to the end of the coroutine, as the recompute at the end brings in a
    // task row as well.
    const RowDoor::Pass entriesOut = m_door.open();
    const RowDoor::Pass tasksOut = m_store.tasks().openPass();
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !token)
        co_return;
    // An end equal to the start is refused too.
    if (!startedAt.isValid() || !endedAt.isValid() || endedAt <= startedAt) {
        m_store.setLastError(StoreTexts::endNotAfterStart());
        co_return;
    }
    // Whole seconds, cut down: 90500 ms become 90, and a span under one second becomes 0.
    const TimeEntryPatch patch{timestampText(startedAt), timestampText(endedAt),
                               std::max<qint64>(0, startedAt.msecsTo(endedAt) / 1000)};

    QList<TimeEntry> rows;
    QString failure;
    try {
        rows = co_await Supabase::shared().update<TimeEntry>(entryAreaEntriesTable, *token, byId(entry.id),
                                                             patch);
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::updateEntryFailed());
    }
    // Asked before either outcome is handled: after a change of account, neither the message nor
    // the row belongs in this store.
    if (!alive || !account)
        co_return;
    if (!failure.isEmpty()) {
        m_store.setLastError(failure);
        co_return;
    }
    // No error but no row either: nothing was changed, so the user is told.
    if (rows.isEmpty()) {
        m_store.setLastError(Loc::shared().t(u"entry.err.notSaved"_s));
        co_return;
    }

    m_store.clearFailureOf(StoreTexts::updateEntryFailed());
    const TimeEntry stored = rows.first();
    // A copy is changed and put back only if the entry is still held, so one removed during the
    // request is not added again. No wait lies between the copy and the putting back, which keeps
    // other changes to the list from being lost.
    QList<TimeEntry> list = entriesByTask().value(entry.task_id);
    const auto held =
        std::find_if(list.begin(), list.end(), [&](const TimeEntry& e) { return e.id == stored.id; });
    if (held != list.end()) {
        *held = stored;
        m_entriesByTask.modify(
            [&](QHash<QString, QList<TimeEntry>>& lists) { lists.insert(entry.task_id, list); });
        m_door.noteWritten(stored.id);
    }
    // Runs even when the entry is no longer held, because its stored duration has changed all the
    // same.
    co_await recomputeTaskTotal(entry.task_id, auth);
}

QCoro::Task<void> EntryArea::deleteEntry(TimeEntry entry, AuthStore& auth)
{
    const RowDoor::Pass tasksOut = m_store.tasks().openPass();
    const bool deleted = co_await StoreOperation::deleteRow(
        this, &m_store, auth, StoreTexts::deleteEntryFailed(), entryAreaEntriesTable, entry.id);
    if (!deleted)
        co_return;
    // The entry leaves the lists only after the backend has deleted it, so a failed deletion
    // leaves them whole. The total comes last, when the sum no longer includes the entry.
    removeEntryLocally(entry.id);
    co_await recomputeTaskTotal(entry.task_id, auth);
}

QCoro::Task<void> EntryArea::recomputeTaskTotal(QString taskId, AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return;
    // The sum includes the entry of a stop of the task that runs now.
    co_await m_store.tasks().stopEnded(taskId);
    if (!guard)
        co_return;
    QString failure;
    try {
        // Summed from the stored entries, not from the held list, which entriesOfTaskQuery cuts at
        // 200.
        const std::optional<TaskItem> row =
            co_await TaskTotals::setToSumOfEntries(taskId, *token, m_store.pageSize());
        if (guard && row)
            m_store.tasks().replaceTask(*row);
        co_return;
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::recomputeFailed());
    }
    guard.fail(failure);
}

QCoro::Task<bool> EntryArea::logManualMinutes(TaskItem task, double minutes, AuthStore& auth)
{
    // Both passes must be open before the call below, since a QCoro task starts running as soon as
    // it is made.
    RowDoor::Pass entries = m_door.open();
    RowDoor::Pass tasks = m_store.tasks().openPass();
    return entryWriteHoldingPasses(std::move(entries), std::move(tasks),
                                   m_logging->logManualMinutes(std::move(task), minutes, auth));
}

QCoro::Task<bool> EntryArea::logCalendarEvent(TaskItem task, QDateTime start, QDateTime end, AuthStore& auth)
{
    RowDoor::Pass entries = m_door.open();
    RowDoor::Pass tasks = m_store.tasks().openPass();
    return entryWriteHoldingPasses(
        std::move(entries), std::move(tasks),
        m_logging->logCalendarEvent(std::move(task), std::move(start), std::move(end), auth));
}

QCoro::Task<CheckedInsert::Result> EntryArea::logSpanOnce(TaskItem task, QDateTime start, QDateTime end,
                                                          QString entryId, AuthStore& auth)
{
    RowDoor::Pass entries = m_door.open();
    RowDoor::Pass tasks = m_store.tasks().openPass();
    // The caller supplies the entry's id, so a repeated call can be recognised as the same entry,
    // and the result keeps a refusal apart from a missing answer.
    return entryWriteHoldingPasses(
        std::move(entries), std::move(tasks),
        m_logging->logSpanOnce(std::move(task), std::move(start), std::move(end), std::move(entryId), auth));
}

#include "moc_EntryArea.cpp"
