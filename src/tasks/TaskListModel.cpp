/*
 * Keeps a filtered and sorted copy of one project's tasks and turns store signals into the
 * smallest fitting model signals. A store change that names a single task goes through
 * updateTask(), which finds its row by binary search; other changes go through refresh(), which
 * compares the whole new list with the shown one. Three members describe the same rows and must
 * change together: m_tasks, m_keys and the id-to-row hash m_rows. Money and invoice figures are
 * cached beside them, because rowData() reads them for each row it builds. A drop changes no rows
 * itself: it writes the order to the store, and the rows follow from its signals.
 */
#include "tasks/TaskListModel.h"

#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "tasks/TaskDrop.h"
#include "tasks/TaskFigures.h"
#include "text/Formats.h"
#include "text/Loc.h"

#include <QMimeData>

#include <algorithm>

namespace {

// The type that QMimeData::setText() writes and hasText() looks for, so mimeTypes() and the drag
// data agree.
const QString plainText = QStringLiteral("text/plain");

// Compares ids only, so tasks with changed content still count as the same; refresh() looks for
// content changes afterwards. Lists of different lengths are unequal.
bool sameIds(const QList<TaskItem>& a, const QList<TaskItem>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const TaskItem& x, const TaskItem& y) { return x.id == y.id; });
}

// Where `longer` holds one task more than `shorter` and is otherwise the
// same list of ids; -1 when it is not so.
qsizetype oneInserted(const QList<TaskItem>& longer, const QList<TaskItem>& shorter)
{
    if (longer.size() != shorter.size() + 1)
        return -1;
    qsizetype at = 0;
    while (at < shorter.size() && longer.at(at).id == shorter.at(at).id)
        ++at;
    // Past the first difference the rest must match shifted by one. With A B C against A C the
    // scan stops at 1, C matches the longer list's place 2, and the result is 1.
    for (qsizetype i = at; i < shorter.size(); ++i) {
        if (longer.at(i + 1).id != shorter.at(i).id)
            return -1;
    }
    return at;
}

// The ids in exactly one of the two sets: {a, b} to {b, c} gives {a, c}, the rows whose look
// changes.
QSet<QString> changedMembers(const QSet<QString>& before, const QSet<QString>& after)
{
    return (before - after) + (after - before);
}

} // namespace

TaskListModel::TaskListModel(AppStore& store, AuthStore& auth, TimerStore& timer, QObject* parent)
    : QAbstractListModel(parent), m_store(store), m_auth(auth), m_timer(timer)
{
    // These copies hold the last known values, so that a later signal can be compared with them to
    // find the rows that changed.
    m_selectedId = store.view().selectedTaskId();
    m_bulk = store.view().selectedTaskIds();
    m_saving = store.tasks().savingTaskIds();

    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &TaskListModel::followTasks);
    connect(&store.view(), &ViewState::taskFilterChanged, this, [this] { refresh(); });
    // Another order changes no figure.
    connect(&store.view(), &ViewState::taskSortChanged, this, [this] { refresh(false); });
    connect(&store.view(), &ViewState::selectedTaskIdChanged, this, [this] {
        // Both the row that loses the selection and the one that gains it must be told.
        // m_selectedId takes its new value before announceRows(), because views answer by reading
        // rowData().
        QSet<QString> touched;
        if (m_selectedId)
            touched.insert(*m_selectedId);
        m_selectedId = m_store.view().selectedTaskId();
        if (m_selectedId)
            touched.insert(*m_selectedId);
        announceRows(touched);
    });
    connect(&store.view(), &ViewState::selectedTaskIdsChanged, this, [this] {
        const QSet<QString> now = m_store.view().selectedTaskIds();
        const QSet<QString> touched = changedMembers(m_bulk, now);
        m_bulk = now;
        announceRows(touched);
    });
    connect(&store.tasks(), &TaskArea::savingTaskIdsChanged, this, [this] {
        const QSet<QString> now = m_store.tasks().savingTaskIds();
        const QSet<QString> touched = changedMembers(m_saving, now);
        m_saving = now;
        announceRows(touched);
    });
    // The price chip reads the project, the profile and who the user is.
    const auto everything = [this] {
        // Quiet, since announceAll() tells of every row right after.
        refreshFigures(false);
        announceAll();
    };
    connect(&store.account(), &AccountData::projectsChanged, this, everything);
    connect(&store, &AppStore::profileChanged, this, everything);
    connect(&store.sync(), &SyncArea::currentUserIdChanged, this, everything);
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, [this] { refreshFigures(true); });
    connect(&store.billing(), &BillingArea::billedEntryIdsChanged, this, [this] { refreshFigures(true); });
    connect(&timer, &TimerStore::tickNowChanged, this, &TaskListModel::announceRunning);
    connect(&timer, &TimerStore::startedAtChanged, this, &TaskListModel::announceRunning);
}

void TaskListModel::setProjectId(std::optional<QString> projectId)
{
    if (projectId == m_projectId)
        return;
    beginResetModel();
    // arranged() reads m_projectId, so the new id must be in place first. The figures are renewed
    // before endResetModel(), as views may read rows as soon as the reset ends.
    m_projectId = std::move(projectId);
    m_tasks = arranged(m_keys);
    m_rows.clear();
    renumberRows(0, m_tasks.size());
    refreshFigures(false);
    endResetModel();
    emit listChanged();
}

// The result is -1 for a task that is not shown, whether filtered out or in another project.
int TaskListModel::rowOf(const QString& taskId) const
{
    return m_rows.value(taskId, -1);
}

int TaskListModel::projectTaskCount() const
{
    if (!m_projectId)
        return 0;
    return int(m_store.tasks().tasksByProject().value(*m_projectId).size());
}

QList<TaskItem> TaskListModel::arranged(QList<TaskOrder::Key>& keys)
{
    // The order is set up even when there is no list to arrange, and the keys are cleared, so that
    // they match the empty result.
    m_order.emplace(m_store.view().taskFilter(), m_store.view().taskSort());
    keys.clear();
    const QHash<QString, QList<TaskItem>>& lists = m_store.tasks().tasksByProject();
    const auto found = m_projectId ? lists.constFind(*m_projectId) : lists.cend();
    if (found == lists.cend())
        return {};
    QList<TaskItem> tasks;
    const QList<qsizetype> places = m_order->arrange(*found, &keys);
    // The places are indexes into the project's unfiltered list, in the order to show.
    tasks.reserve(places.size());
    for (const qsizetype place : places)
        tasks.append(found->at(place));
    return tasks;
}

void TaskListModel::followTasks()
{
    const std::optional<TaskArea::ChangedTask>& changed = m_store.tasks().changedTask();
    // Without a single named task, or before the first arrangement has set m_order, the whole list
    // is compared.
    if (!changed || !m_order) {
        refresh();
        return;
    }
    // A task of another project changes nothing shown here.
    if (m_projectId && changed->projectId == *m_projectId)
        updateTask(changed->index);
}

void TaskListModel::updateTask(qsizetype place)
{
    // `place` counts in the store's unfiltered list, not in the shown rows, and must be valid
    // there. The copy stays usable whatever the signals below set off.
    const TaskItem task = m_store.tasks().tasksByProject().value(*m_projectId).at(place);
    const int row = rowOf(task.id);
    // A task the filter no longer keeps loses its row if it had one.
    if (!m_order->keeps(task)) {
        if (row >= 0) {
            beginRemoveRows({}, row, row);
            m_tasks.removeAt(row);
            m_keys.removeAt(row);
            m_rows.remove(task.id);
            endRemoveRows();
            // The rows below moved up by one, so their numbers in m_rows are stale until this.
            renumberRows(row, m_tasks.size());
            emit listChanged();
        }
        // The earned figures cover hidden tasks too, and under a shared project price a hidden
        // task can still move the shown ones.
        updateEarned(task);
        return;
    }
    TaskOrder::Key key = m_order->key(task, place);
    // The row the task belongs in among the others, by halving.
    const qsizetype others = m_keys.size() - (row >= 0 ? 1 : 0);
    // The search runs over the rows without the task's own, whose old key may be out of order;
    // `at` steps over that row. It relies on the other keys being sorted by m_order. With four
    // rows and the task at row 1 belonging last, `others` is 3: middle 1 reads row 2, middle 2
    // reads row 3, and low ends at 3.
    qsizetype low = 0;
    qsizetype high = others;
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qsizetype at = row >= 0 && middle >= row ? middle + 1 : middle;
        if (m_order->before(m_keys.at(at), key))
            low = middle + 1;
        else
            high = middle;
    }
    // This is the row after the task has been taken out, which is also how QList::move() counts.
    const int target = int(low);
    if (row < 0) {
        beginInsertRows({}, target, target);
        m_tasks.insert(target, task);
        m_keys.insert(target, std::move(key));
        endInsertRows();
        renumberRows(target, m_tasks.size());
        // refreshFigures() works out the billed share for shown rows only, so a row that comes in
        // needs its own.
        m_billed.insert(task.id, TaskFigures::billedFraction(m_store, task.id));
        updateEarned(task);
        emit listChanged();
        return;
    }
    // Compared before the move and the assignment below overwrite the old content.
    const bool contentChanged = m_tasks.at(row) != task;
    if (target != row) {
        // Qt wants the destination as the row to insert before, counted while the task is still in
        // its old place. Moving row 1 to 3 therefore passes 4, while moving row 3 to 1 passes 1. A
        // move onto its own place is not valid, hence the test above.
        beginMoveRows({}, row, row, {}, target > row ? target + 1 : target);
        m_tasks.move(row, target);
        m_keys.move(row, target);
        endMoveRows();
        // Only the rows between the two places shift: a move from 1 to 3 renumbers 1, 2 and 3.
        renumberRows(std::min(row, target), std::max(row, target) + 1);
    }
    m_tasks[target] = task;
    m_keys[target] = std::move(key);
    if (contentChanged)
        emit dataChanged(index(target), index(target));
    updateEarned(task);
}

void TaskListModel::updateEarned(const TaskItem& task)
{
    const std::optional<double> earned = TaskFigures::earnedOfTask(m_store, task);
    if (!earned) {
        // The project's price is shared: one task's change moves the others' figures.
        refreshFigures(true);
        return;
    }
    // A task without a cached figure counts as 0, so a first figure of 0 announces nothing.
    if (*earned == m_earned.value(task.id))
        return;
    m_earned.insert(task.id, *earned);
    announceRows({task.id});
}

// Covers `from` up to but not including `to`, and reads m_tasks, which must already have its new
// order. Ids that left the list are not removed here.
void TaskListModel::renumberRows(qsizetype from, qsizetype to)
{
    for (qsizetype row = from; row < to; ++row)
        m_rows.insert(m_tasks.at(row).id, int(row));
}

void TaskListModel::refresh(bool figuresMayChange)
{
    QList<TaskOrder::Key> keys;
    QList<TaskItem> next = arranged(keys);
    // The cases run from the least disturbing to a full reset: same ids, one row in, one row out,
    // same tasks reordered, anything else.
    bool structureChanged = true;
    bool sameMembers = false;
    if (sameIds(next, m_tasks)) {
        structureChanged = false;
    } else if (const qsizetype at = oneInserted(next, m_tasks); at >= 0) {
        beginInsertRows({}, int(at), int(at));
        m_tasks.insert(at, next.at(at));
        endInsertRows();
    } else if (const qsizetype gone = oneInserted(m_tasks, next); gone >= 0) {
        beginRemoveRows({}, int(gone), int(gone));
        m_tasks.removeAt(gone);
        endRemoveRows();
    } else if (const QList<int> moved = movedRows(next); !moved.isEmpty()) {
        // The same tasks in another order: the views keep their current and selected rows.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Read after the signal above, because views and proxies may create persistent indexes in
        // answer to it.
        const QModelIndexList held = persistentIndexList();
        QModelIndexList to;
        to.reserve(held.size());
        // `to` pairs with `held` by position, as changePersistentIndexList() needs. movedRows()
        // maps old row to new row, so an index at old row 2 goes to moved.at(2).
        for (const QModelIndex& index : held)
            to.append(index.isValid() ? this->index(moved.at(index.row())) : QModelIndex());
        m_tasks = next;
        sameMembers = true;
        changePersistentIndexList(held, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        beginResetModel();
        m_tasks = next;
        endResetModel();
    }
    // The keys are replaced in every case, since a task can keep its row while its key changes.
    m_keys = std::move(keys);
    if (structureChanged) {
        // The same ids take their new rows in place.
        if (!sameMembers)
            m_rows.clear();
        renumberRows(0, m_tasks.size());
    }

    // m_tasks now has the same ids in the same rows as `next`, so content can be compared row by
    // row. After a reorder or reset it finds nothing, as m_tasks was taken from `next`.
    QSet<QString> changed;
    for (qsizetype row = 0; row < next.size(); ++row) {
        if (next.at(row) != m_tasks.at(row)) {
            m_tasks[row] = next.at(row);
            changed.insert(next.at(row).id);
        }
    }
    announceRows(changed);
    if (figuresMayChange)
        refreshFigures(true);
    if (structureChanged)
        emit listChanged();
}

QList<int> TaskListModel::movedRows(const QList<TaskItem>& next) const
{
    // Each shown task once in both lists: the row of each task is known.
    if (next.size() != m_tasks.size() || m_rows.size() != m_tasks.size())
        return {};
    // Indexed by old row, holding the new one; -1 marks a row not yet taken. Shown A B C and next
    // C A B give 1, 2, 0.
    QList<int> moved(m_tasks.size(), -1);
    for (qsizetype row = 0; row < next.size(); ++row) {
        const int from = rowOf(next.at(row).id);
        // A task that is not shown, or one that comes twice, means this is no mere reorder.
        if (from < 0 || moved.at(from) >= 0)
            return {};
        moved[from] = int(row);
    }
    return moved;
}

// With `announce` false the caller tells the views itself, by a reset or announceAll(). The earned
// figures cover the whole project, the billed shares only the shown tasks.
void TaskListModel::refreshFigures(bool announce)
{
    QHash<QString, double> earned =
        m_projectId ? TaskFigures::earnedByTask(m_store, *m_projectId) : QHash<QString, double>{};
    QHash<QString, std::optional<double>> billed;
    billed.reserve(m_tasks.size());
    for (const TaskItem& task : std::as_const(m_tasks))
        billed.insert(task.id, TaskFigures::billedFraction(m_store, task.id));
    if (announce) {
        QSet<QString> changed;
        for (const TaskItem& task : std::as_const(m_tasks)) {
            if (earned.value(task.id) != m_earned.value(task.id) ||
                billed.value(task.id) != m_billed.value(task.id))
                changed.insert(task.id);
        }
        // The caches are replaced before the announcement, so that views reading rowData() in
        // answer get the new figures.
        m_earned = std::move(earned);
        m_billed = std::move(billed);
        announceRows(changed);
        return;
    }
    m_earned = std::move(earned);
    m_billed = std::move(billed);
}

// Ids without a row are passed over, so callers may hand in tasks that are filtered out.
void TaskListModel::announceRows(const QSet<QString>& taskIds)
{
    QList<int> rows;
    for (const QString& id : taskIds) {
        const int row = rowOf(id);
        if (row >= 0)
            rows.append(row);
    }
    // A set has no order; sorting lets neighbouring rows share one signal. Rows 2, 3, 4 and 7 give
    // two signals, 2 to 4 and 7.
    std::sort(rows.begin(), rows.end());
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype last = i;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        emit dataChanged(index(rows.at(i)), index(rows.at(last)));
        i = last + 1;
    }
}

void TaskListModel::announceAll()
{
    if (!m_tasks.isEmpty())
        emit dataChanged(index(0), index(int(m_tasks.size()) - 1));
}

void TaskListModel::announceRunning()
{
    for (qsizetype row = 0; row < m_tasks.size(); ++row) {
        // Naming only ElapsedRole lets a view skip the costlier RowDataRole on each tick.
        if (showsRunning(m_tasks.at(row)))
            emit dataChanged(index(int(row)), index(int(row)), {ElapsedRole});
    }
}

TaskRowData TaskListModel::rowData(const TaskItem& task) const
{
    TaskRowData row;
    row.title = task.title;
    row.priority = task.priority;
    row.completed = task.status == TaskStatus::completed;
    row.runBy = otherRunnerName(m_store, task).value_or(QString());
    // A row that names another runner is not also marked as running.
    row.running = showsRunning(task) && row.runBy.isEmpty();
    row.saving = m_saving.contains(task.id);
    row.bulkSelected = m_bulk.contains(task.id);
    row.selected = m_selectedId == task.id;
    const QString lang = Loc::currentCode();
    row.tags = rowTags(task, lang);
    row.price.custom = task.billing.has_value();
    row.price.text = TaskFigures::billingDescription(m_store, task);
    const double earned = m_earned.value(task.id);
    if (earned > 0 && m_store.account().canSeeTask(task))
        row.price.earned = QStringLiteral("\u00b7 ") + formatMoney(earned, TaskFigures::currency(m_store));
    row.invoice = task.billing && task.billing->model == BillingModel::fixed
                      ? fixedPriceChip()
                      : billedChip(m_billed.value(task.id), true);
    row.detail = detailLine(task, lang);
    return row;
}

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    const TaskItem& task = m_tasks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return task.title;
    case TaskRole:
        return QVariant::fromValue(task);
    case RowDataRole:
        return QVariant::fromValue(rowData(task));
    case ElapsedRole:
        // Another member's name takes the place of the clock, which is shown for the remaining
        // running tasks.
        if (const std::optional<QString> runner = otherRunnerName(m_store, task))
            return runningByText(*runner, Loc::currentCode());
        return showsRunning(task) ? m_timer.elapsedString(task.time_spent_seconds) : QString();
    default:
        return {};
    }
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TaskListModel::mimeTypes() const
{
    return {plainText};
}

// Only the first index is carried, so a drag moves one task. Qt's caller takes ownership of the
// returned object.
QMimeData* TaskListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(m_tasks.at(indexes.first().row()).id);
    return data;
}

bool TaskListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex& parent) const
{
    // Only a drop onto a row counts: between rows or on the empty area the parent is invalid.
    // Whether the text is the id of a known task is not checked here.
    if (!data || !parent.isValid() || parent.row() >= m_tasks.size() || !data->hasText())
        return false;
    const QString dragged = data->text();
    return !dragged.isEmpty() && dragged != m_tasks.at(parent.row()).id;
}

bool TaskListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    return dropTaskId(data->text(), parent.row());
}

bool TaskListModel::dropTaskId(const QString& draggedId, int targetRow)
{
    if (!m_projectId || targetRow < 0 || targetRow >= m_tasks.size() || draggedId.isEmpty())
        return false;
    const QString targetId = m_tasks.at(targetRow).id;
    if (draggedId == targetId)
        return false;
    QStringList shown;
    shown.reserve(m_tasks.size());
    for (const TaskItem& task : std::as_const(m_tasks))
        shown.append(task.id);
    // The order is worked out from the shown rows before the sort switches, because
    // taskSortChanged leads to refresh(), which can rearrange m_tasks.
    const QStringList order = orderAfterDrop(shown, draggedId, targetId);
    const QString projectId = *m_projectId;
    m_store.view().setTaskSort(ViewState::TaskSort::manual);
    m_store.tasks().reorderTasks(projectId, order, m_auth);
    return true;
}

Qt::DropActions TaskListModel::supportedDragActions() const
{
    // Copy: the dragged row stays where it is until the store has the new order.
    return Qt::CopyAction;
}

Qt::DropActions TaskListModel::supportedDropActions() const
{
    // Either action leads to the same reorder, as the drop methods take no account of which it is.
    return Qt::CopyAction | Qt::MoveAction;
}

#include "moc_TaskListModel.cpp"
