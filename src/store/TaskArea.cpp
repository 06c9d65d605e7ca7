/*
 * Holds the task list of each project, guards how rows get into it, and hands the writes and the
 * timer to helper objects. A single row enters through replaceTask(), whole sets through
 * replaceAllTasks() or applyReloadedTasks(); all three weigh an incoming row against the held one
 * by version. The door adds what versions cannot tell: which tasks were written or deleted while a
 * request was out. A change of the lists ends in announceTaskLists(), which binds the timer before
 * it emits the signal. Writes open a pass of the door before they start and hold it until they
 * have ended.
 */
#include "store/TaskArea.h"

#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/BulkTaskWrites.h"
#include "store/RowVersions.h"
#include "store/RunningTimer.h"
#include "store/StopGate.h"
#include "store/TaskBodies.h"
#include "store/TaskListOrder.h"
#include "store/TaskQueries.h"
#include "store/TaskWrites.h"
#include "store/TimerStore.h"
#include "store/TitleWords.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "waits/SignalWait.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// Where a task is held: its list and its place there.
struct HeldTaskPlace
{
    // The key of the list that holds the task. It can differ from the project a newer row of the
    // task names, which is how replaceTask() notices a move.
    QString projectId;
    qsizetype index = 0;
};

// Walks the list from the front and answers the first match, or -1 when the id is not there.
qsizetype taskIndexIn(const QList<TaskItem>& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

// Where the task `id` is held, looked for in `likelyProjectId`'s list first;
// none when no list holds it.
std::optional<HeldTaskPlace> heldTaskPlace(const QHash<QString, QList<TaskItem>>& lists, const QString& id,
                                           const QString& likelyProjectId)
{
    // A hit here spares the walk through the other lists. Callers that do not know the project
    // pass an empty id and rely on the full search below.
    const auto likely = lists.constFind(likelyProjectId);
    if (likely != lists.cend()) {
        if (const qsizetype index = taskIndexIn(*likely, id); index >= 0)
            return HeldTaskPlace{likely.key(), index};
    }
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        if (list == likely)
            continue;
        if (const qsizetype index = taskIndexIn(*list, id); index >= 0)
            return HeldTaskPlace{list.key(), index};
    }
    return std::nullopt;
}

// The lists read, with what the store holds laid over them: each task held
// in a newer version is put back as held, in the list of its project. Of
// the tasks changed since the read went out (`since`, by id: true when
// deleted), a deleted one stays out, and a written one stays as held unless
// the read's copy is newer, first in its project's list when the read
// lacks it. A reload reads the lists in the order held, so a task is looked
// for at its own place first.
QHash<QString, QList<TaskItem>> withHeldLaidOver(QHash<QString, QList<TaskItem>> read,
                                                 const QHash<QString, QList<TaskItem>>& held,
                                                 const QHash<QString, bool>& since)
{
    if (held.isEmpty() && since.isEmpty())
        return read;
    // Pointers into `held`, so `held` must not change while this function runs. The map is filled
    // on the first task that is not found at its own place; a read in the held order never pays
    // for it.
    QHash<QString, const TaskItem*> heldById;
    const auto anywhere = [&](const QString& id) {
        if (heldById.isEmpty()) {
            for (const QList<TaskItem>& list : held) {
                for (const TaskItem& task : list)
                    heldById.insert(task.id, &task);
            }
        }
        return heldById.value(id);
    };
    // Needed only by the last pass, which asks which written tasks the read lacks; it stays empty
    // when nothing changed since the read went out.
    QSet<QString> readIds;
    QList<TaskItem> moved;
    for (auto list = read.begin(); list != read.end(); ++list) {
        const auto same = held.constFind(list.key());
        // `i` moves on only when a row stays in the list: after a removal the next row has slid
        // into the same index.
        for (qsizetype i = 0; i < list->size();) {
            const TaskItem& task = list->at(i);
            const auto change = since.constFind(task.id);
            if (change != since.cend() && *change) {
                list->removeAt(i);
                continue;
            }
            if (!since.isEmpty())
                readIds.insert(task.id);
            const bool inPlace = same != held.cend() && i < same->size() && same->at(i).id == task.id;
            const TaskItem* kept = inPlace ? &same->at(i) : anywhere(task.id);
            // The two cases differ when the versions are equal. A task written since the read went
            // out stays as held, and the read wins only when it is strictly newer; for any other
            // task the read's copy wins, and the held one stays only when it is strictly newer.
            const bool keepHeld = kept && (change != since.cend() ? !RowVersions::isOlder(*kept, task)
                                                                  : RowVersions::isOlder(task, *kept));
            if (!keepHeld) {
                ++i;
            } else if (kept->project_id != list.key()) {
                // The held row names another project, so it leaves this list. It is put in its own
                // list after the loop, because `read[...]` may insert a key and so invalidate the
                // iterator in use.
                moved.append(*kept);
                list->removeAt(i);
            } else {
                (*list)[i++] = *kept;
            }
        }
    }
    // A task written after the read was sent may be missing from the read altogether. Held tasks
    // that are missing and were not written since are not added, and so drop out.
    if (!since.isEmpty()) {
        for (const QList<TaskItem>& list : held) {
            for (const TaskItem& task : list) {
                const auto change = since.constFind(task.id);
                if (change != since.cend() && !*change && !readIds.contains(task.id))
                    moved.append(task);
            }
        }
    }
    // Goes backwards because each prepend lands in front of the last: with A and B moved to one
    // project, B is put first, then A before it, which leaves A, B.
    for (auto task = moved.crbegin(); task != moved.crend(); ++task)
        read[task->project_id].prepend(*task);
    return read;
}

// Runs a write while `pass` is held, so that a deletion made meanwhile keeps
// the write's answer out.
template <typename T>
QCoro::Task<T> taskWriteHoldingPass([[maybe_unused]] RowDoor::Pass pass, QCoro::Task<T> write)
{
    // `pass` is a by-value parameter, so it lives in this coroutine's frame until the write has
    // returned or thrown. The branch is needed because a void task has no value to return.
    if constexpr (std::is_void_v<T>)
        co_await std::move(write);
    else
        co_return co_await std::move(write);
}

} // namespace

// The three helpers are declared last in the class, so the lists, the door and the stop records
// already exist when the helpers are given `*this`, and outlive them on destruction.
TaskArea::TaskArea(AppStore& store)
    : m_store(store)
    , m_writes(std::make_unique<TaskWrites>(store, *this))
    , m_bulk(std::make_unique<BulkTaskWrites>(store, *this))
    , m_timer(std::make_unique<RunningTimer>(store, *this))
{}

// Defined here, where the helpers' headers are included: the header only forward-declares them,
// and a unique_ptr needs the complete type to delete it.
TaskArea::~TaskArea() = default;

void TaskArea::announceTaskLists()
{
    // A change made while this one is being told of tells of itself, and
    // leaves none for the rest of this one's listeners.
    m_changedTask = std::exchange(m_nextChangedTask, std::nullopt);
    // Before the signal, so that a listener that looks at the timer finds it bound to the new
    // lists.
    rebindTimer();
    emit tasksByProjectChanged();
    m_changedTask.reset();
}

TimerStore* TaskArea::timerStore() const
{
    return m_timerStore;
}

void TaskArea::setTimerStore(TimerStore* timer)
{
    // Only stores the pointer. The timer shows a running task from the next rebindTimer() on, be
    // it a direct call or the next change of the lists.
    m_timerStore = timer;
}

void TaskArea::rebindTimer()
{
    if (!m_timerStore)
        return;
    const std::optional<TaskItem> running = runningTask();
    // With no running task the end iterator stands in for "no press", so the check below covers
    // both a missing task and a missing press time.
    const auto pressed = running ? m_stopPresses.constFind(running->id) : m_stopPresses.cend();
    m_timerStore->bind(running, pressed != m_stopPresses.cend() ? std::optional(*pressed) : std::nullopt);
}

std::optional<TaskItem> TaskArea::runningTask() const
{
    return latestRunningTask(tasksByProject(), m_store.sync().currentUserId());
}

std::optional<QString> TaskArea::othersRunner(const TaskItem& task) const
{
    // The user id comes from the last full reload. Until it is known nobody counts as another
    // runner, and refuseOthersRun() then refuses nothing.
    const std::optional<QString>& me = m_store.sync().currentUserId();
    if (!me || task.status != TaskStatus::inProgress || inProgressFor(task, me))
        return std::nullopt;
    return timerRunner(task);
}

QList<TaskItem> TaskArea::filteredSortedTasks(const QString& projectId) const
{
    const auto found = tasksByProject().constFind(projectId);
    if (found == tasksByProject().cend())
        return {};
    return filteredSorted(*found, m_store.view().taskFilter(), m_store.view().taskSort());
}

std::optional<TaskItem> TaskArea::neighborTask(const TaskItem& task, int direction) const
{
    QList<TaskItem> open = filteredSortedTasks(task.project_id);
    // Completed tasks go before the search, so a `task` that is itself completed is not found and
    // leads to the first open one.
    open.removeIf([](const TaskItem& candidate) { return candidate.status == TaskStatus::completed; });
    if (open.isEmpty())
        return std::nullopt;
    const auto found = std::find_if(open.cbegin(), open.cend(),
                                    [&](const TaskItem& candidate) { return candidate.id == task.id; });
    if (found == open.cend())
        return open.first();
    const qsizetype count = open.size();
    const qsizetype index = found - open.cbegin();
    // C++ keeps the sign in `%`, so `count` is added before the second one. With 3 open tasks,
    // going back from index 0 gives -1, then 2, the last; going on from index 2 gives 3 % 3 = 0. A
    // single open task is its own neighbor.
    return open.at(((index + direction) % count + count) % count);
}

void TaskArea::replaceTask(const TaskItem& task)
{
    if (m_door.isDeleted(task.id))
        return;
    const std::optional<HeldTaskPlace> place = heldTaskPlace(tasksByProject(), task.id, task.project_id);
    // Only a strictly older row is dropped; one of the same version still replaces the held row.
    if (place && RowVersions::isOlder(task, tasksByProject().constFind(place->projectId)->at(place->index)))
        return;
    // Noted only after both refusals, so that a dropped row does not count as a write and make a
    // running reload prefer the held copy.
    m_door.noteWritten(task.id);
    // In place, without a copy of the list: a change of one task costs no more than that task.
    m_tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) {
        // `place` was found before modify() and still holds here, because nothing touches the
        // lists in between.
        if (place && place->projectId == task.project_id) {
            lists.find(task.project_id)->replace(place->index, task);
            // Set only for a change in place; the next announcement takes it and hands it to the
            // listeners. A move or a new task leaves it empty, since indexes in the lists have
            // shifted.
            m_nextChangedTask = ChangedTask{task.project_id, place->index};
            return;
        }
        // Taken out of the old list before it enters the new one, so that the task is never held
        // twice. `lists[...]` makes the project's list when there is none yet.
        if (place)
            lists.find(place->projectId)->removeAt(place->index);
        lists[task.project_id].prepend(task);
    });
}

void TaskArea::replaceAllTasks(QHash<QString, QList<TaskItem>> lists)
{
    // With no changes given, versions alone decide: a held task stays only where the new lists
    // carry an older copy of it, and one they lack drops out.
    m_tasksByProject = withHeldLaidOver(std::move(lists), tasksByProject(), {});
}

void TaskArea::applyReloadedTasks(QHash<QString, QList<TaskItem>> lists, const RowDoor::Pass& read)
{
    // The held lists and the door's changes are read before the assignment, so the merge sees the
    // state as it was until now.
    m_tasksByProject = withHeldLaidOver(std::move(lists), tasksByProject(), m_door.changesSince(read));
}

void TaskArea::removeDeletedTask(const QString& taskId)
{
    // Noted before the search and also when no list holds the task: a request already out may
    // still bring its row, and replaceTask() must then refuse it.
    m_door.noteDeleted(taskId);
    const std::optional<HeldTaskPlace> place = heldTaskPlace(tasksByProject(), taskId, QString());
    if (!place)
        return;
    m_tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) {
        for (QList<TaskItem>& list : lists) {
            if (taskIndexIn(std::as_const(list), taskId) >= 0)
                list.removeIf([&](const TaskItem& held) { return held.id == taskId; });
        }
    });
}

void TaskArea::removeUnseenTask(const QString& taskId)
{
    // Leaves early so that an unknown id sets off no announcement. Unlike removeDeletedTask() this
    // tells the door nothing, which is why a later row can bring the task back.
    if (!heldTaskPlace(tasksByProject(), taskId, QString()))
        return;
    m_tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) {
        for (QList<TaskItem>& list : lists)
            list.removeIf([&](const TaskItem& held) { return held.id == taskId; });
    });
}

// The tasks are not noted as deleted, so a later row of one of them makes the project's list
// again.
void TaskArea::removeProjectTasks(const QString& projectId)
{
    // Assigning the lists re-binds the timer, so a running task of the project stops showing.
    m_tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) { lists.remove(projectId); });
}

bool TaskArea::refuseOthersRun(const TaskItem& task)
{
    const std::optional<QString> runner = othersRunner(task);
    if (!runner)
        return false;
    m_store.setLastError(
        TextFill::braces(teamWorkText(QStringLiteral("runByOther"), Loc::currentCode()),
                         {{QStringLiteral("name"), m_store.account().teammateName(*runner)}}));
    return true;
}

void TaskArea::tellTimerNoLongerOurs(const TaskItem& task)
{
    const QList<Project>& projects = m_store.account().projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [&](const Project& held) { return held.id == task.project_id; });
    // Stays silent when the project is no longer held too, since its team cannot be told then.
    if (project == projects.cend() || !project->team_id)
        return;
    m_store.setLastError(
        TextFill::braces(teamWorkText(QStringLiteral("timerNoLongerYours"), Loc::currentCode()),
                         {{QStringLiteral("task"), task.title}}));
}

void TaskArea::beginSaving(const QString& taskId)
{
    // Counts overlapping writes of one task. Two begun give 2; the first end leaves 1 and the id
    // stays in the set, the second reaches 0 and takes it out.
    ++m_savingCounts[taskId];
    m_savingTaskIds.modify([&](QSet<QString>& ids) { ids.insert(taskId); });
}

void TaskArea::endSaving(const QString& taskId)
{
    const auto count = m_savingCounts.find(taskId);
    // Erased at zero, because the check below takes the mere presence of an entry to mean that a
    // write still runs.
    if (count != m_savingCounts.end() && --*count == 0)
        m_savingCounts.erase(count);
    m_savingTaskIds.modify([&](QSet<QString>& ids) {
        if (!m_savingCounts.contains(taskId))
            ids.remove(taskId);
    });
}

QCoro::Task<void> TaskArea::stopEnded(QString taskId) const
{
    // Asked again after each wait, because the area may be destroyed meanwhile and `m_stops` with
    // it.
    const Alive alive(this);
    // The signal comes through the event loop: a new stop may have begun meanwhile.
    while (alive) {
        // A task without an entry yields an empty weak pointer, so it ends the wait just as a gate
        // that is gone does. The shared pointer keeps the gate alive while its signal is awaited.
        const std::shared_ptr<StopGate> gate = m_stops.value(taskId).lock();
        if (!gate || gate->hasEnded())
            co_return;
        // Made right after the hasEnded() check with no suspension between them, so that an end
        // cannot pass unnoticed in the gap.
        SignalWait ended(gate.get(), &StopGate::ended);
        co_await ended.next();
    }
}

QCoro::Task<std::optional<TaskItem>> TaskArea::createTask(TaskInsert insert, AuthStore& auth)
{
    // Opened in a statement of its own before the write is called: a QCoro task starts to run when
    // it is called, so its request may be out before taskWriteHoldingPass() is entered. The other
    // writes below, bulk and timer ones included, keep the same order.
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_writes->createTask(std::move(insert), auth));
}

QCoro::Task<void> TaskArea::reorderTasks(QString projectId, QStringList orderedIds, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->reorderTasks(std::move(projectId), std::move(orderedIds), auth));
}

QCoro::Task<void> TaskArea::setTaskStatus(TaskItem task, TaskStatus status, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_writes->setTaskStatus(std::move(task), status, auth));
}

QCoro::Task<void> TaskArea::updateTaskFields(TaskItem task, TaskPatch patch, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->updateTaskFields(std::move(task), std::move(patch), auth));
}

QCoro::Task<void> TaskArea::saveSeenTaskText(TaskItem seen, TaskPatch patch, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->saveSeenTaskText(std::move(seen), std::move(patch), auth));
}

QCoro::Task<void> TaskArea::updateTaskCategory(TaskItem task, TaskCategory category, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->updateTaskCategory(std::move(task), category, auth));
}

QCoro::Task<void> TaskArea::updateTaskSubtasks(TaskItem task, QList<Subtask> subtasks, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->updateTaskSubtasks(std::move(task), std::move(subtasks), auth));
}

QCoro::Task<void> TaskArea::updateTaskAssignees(TaskItem task, QList<TaskAssignee> assignees, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->updateTaskAssignees(std::move(task), std::move(assignees), auth));
}

QCoro::Task<void> TaskArea::changeTaskSubtasks(QString taskId,
                                               std::function<QList<Subtask>(QList<Subtask>)> change,
                                               AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->changeTaskSubtasks(std::move(taskId), std::move(change), auth));
}

QCoro::Task<void>
TaskArea::changeTaskAssignees(QString taskId, std::function<QList<TaskAssignee>(QList<TaskAssignee>)> change,
                              AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_writes->changeTaskAssignees(std::move(taskId), std::move(change), auth));
}

QCoro::Task<void> TaskArea::deleteTask(TaskItem task, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_writes->deleteTask(std::move(task), auth));
}

QCoro::Task<void> TaskArea::bulkUpdateStatus(QSet<QString> taskIds, TaskStatus status, AuthStore& auth)
{
    // One pass spans the whole batch, so a deletion made while some of its requests are still out
    // counts against the answers of all of them.
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_bulk->bulkUpdateStatus(std::move(taskIds), status, auth));
}

QCoro::Task<void> TaskArea::bulkDelete(QSet<QString> taskIds, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_bulk->bulkDelete(std::move(taskIds), auth));
}

QCoro::Task<void> TaskArea::bulkMoveToProject(QSet<QString> taskIds, QString projectId, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass),
                                m_bulk->bulkMoveToProject(std::move(taskIds), std::move(projectId), auth));
}

QCoro::Task<std::optional<TaskItem>> TaskArea::startTimer(TaskItem task, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_timer->start(std::move(task), auth));
}

QCoro::Task<std::optional<TaskItem>> TaskArea::stopTimer(TaskItem task, AuthStore& auth)
{
    RowDoor::Pass pass = m_door.open();
    return taskWriteHoldingPass(std::move(pass), m_timer->stop(std::move(task), auth));
}

// Static, so it opens no pass itself: a caller that puts the row into the lists has to hold one
// from before this call.
QCoro::Task<std::optional<TaskItem>> TaskArea::fetchTask(QString taskId, QString token)
{
    const QList<TaskItem> rows = co_await Supabase::shared().select<TaskItem>(QStringLiteral("tasks"), token,
                                                                              TaskQueries::row(taskId));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QString TaskArea::Estimate::label() const
{
    // The leading `::` is needed: inside this class plain `Estimate` names the nested struct, not
    // the global one that formats hours.
    return u'~' + ::Estimate::formatHours(medianHours) + QStringLiteral(" median (") +
           QString::number(taskCount) + QStringLiteral(" similar; p90 ") + ::Estimate::formatHours(p90Hours) +
           u')';
}

// Scores each tracked task by how many title words it shares with `title`, keeps the best matches,
// and takes the median and a high value of their hours.
std::optional<TaskArea::Estimate> TaskArea::estimate(const QString& title) const
{
    const QSet<QString> wanted = TitleWords::tokens(title);
    if (wanted.isEmpty())
        return std::nullopt;
    struct Scored
    {
        double score;
        qint64 seconds;
    };
    QList<Scored> retained;
    for (const QList<TaskItem>& list : tasksByProject()) {
        for (const TaskItem& task : list) {
            // A minute or less of tracked time says little about a duration and would pull the
            // median down.
            if (task.time_spent_seconds <= 60)
                continue;
            const QSet<QString> words = TitleWords::tokens(task.title);
            // intersect() and unite() change the set they are called on, hence the copies.
            const qsizetype shared = QSet<QString>(words).intersect(wanted).size();
            if (shared == 0)
                continue;
            // Shared words over all distinct words of both titles. A title of 3 words and one of 4
            // that share 2 have 5 distinct words, which scores 2 / 5 = 0.4.
            const double score = double(shared) / double(QSet<QString>(words).unite(wanted).size());
            // One shared word among 5 distinct ones (0.2) is still kept; one among 6 (about 0.17)
            // is not.
            if (score >= 0.2)
                retained.append({score, task.time_spent_seconds});
        }
    }
    if (retained.size() < 2)
        return std::nullopt;
    // Stable, so that tasks with equal scores keep the order they were gathered in when the cut to
    // 8 falls among them.
    std::stable_sort(retained.begin(), retained.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QList<double> hours;
    // first() must not be asked for more than the list holds, hence the smaller of the two counts.
    for (const Scored& task : retained.first(std::min<qsizetype>(retained.size(), 8)))
        hours.append(double(task.seconds) / 3600.0);
    // Sorted anew, by duration now: the order so far was by score, and the picks below go by
    // position.
    std::sort(hours.begin(), hours.end());
    const qsizetype count = hours.size();
    // An even count takes the mean of the two middle values: 1, 2, 4 and 6 hours give (2 + 4) / 2
    // = 3.
    const double median = count % 2 ? hours[count / 2] : (hours[count / 2 - 1] + hours[count / 2]) / 2;
    // Rounds down to an index: 4 values give 3.6, so 3. For the 2 to 8 values possible here that
    // is the last index, so the result is the longest of the matches.
    const qsizetype p90 = std::min<qsizetype>(qsizetype(double(count) * 0.9), count - 1);
    return Estimate{median, hours[p90], int(count)};
}

#include "moc_TaskArea.cpp"
