/*
 * Picks and sorts the tasks of a project's list, and finds the task whose timer runs. A TaskOrder
 * fixes the sort directions and the title collator once; key() then condenses a kept task into a
 * Key, and before() compares two keys field by field. A field that the chosen sort does not use
 * keeps the same default in both keys and so ties, which lets one comparison serve all sorts.
 * arrange() returns places in the given list, and filteredSorted() turns these into copies of the
 * tasks.
 */
#include "store/TaskListOrder.h"

#include "records/IsoDate.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Lower ranks come first, as numbers ascend under the priority sort; a value outside the three
// cases ranks like medium.
int priorityRank(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return 0;
    case TaskPriority::medium:
        return 1;
    case TaskPriority::low:
        return 2;
    }
    return 1;
}

qint64 manualPosition(const TaskItem& task)
{
    if (task.attachments && task.attachments->position)
        return *task.attachments->position;
    // Tasks without a place follow those that have one; among themselves key() orders them by
    // creation text, newest first.
    return std::numeric_limits<qint64>::max();
}

bool keptBy(ViewState::TaskFilter filter, const TaskItem& task)
{
    switch (filter) {
    case ViewState::TaskFilter::all:
        return true;
    case ViewState::TaskFilter::active:
        return task.status != TaskStatus::completed;
    case ViewState::TaskFilter::done:
    case ViewState::TaskFilter::archived:
        return task.status == TaskStatus::completed;
    }
    return true;
}

} // namespace

bool timerRuns(const TaskItem& task)
{
    return task.status == TaskStatus::inProgress && task.started_at.has_value();
}

QString timerRunner(const TaskItem& task)
{
    return task.started_by.value_or(task.user_id);
}

bool inProgressFor(const TaskItem& task, const std::optional<QString>& userId)
{
    return task.status == TaskStatus::inProgress && (!userId || timerRunner(task) == *userId);
}

std::optional<TaskItem> latestRunningTask(const QHash<QString, QList<TaskItem>>& tasksByProject,
                                          const std::optional<QString>& userId)
{
    // Points into `tasksByProject`, which outlives the loop; the task is copied only on return.
    const TaskItem* best = nullptr;
    QDateTime bestStart;
    for (const QList<TaskItem>& tasks : tasksByProject) {
        for (const TaskItem& task : tasks) {
            if (!timerRuns(task) || !inProgressFor(task, userId))
                continue;
            // A start that does not parse counts as the distant past.
            const QDateTime start = isoDate(task.started_at).value_or(QDateTime());
            // The first candidate is taken even with an unreadable start; a later one needs a
            // readable start after the best so far. Met in the order 09:00, unreadable, 10:00, the
            // best is 09:00, still 09:00, then 10:00. An equal start does not replace.
            if (!best || (start.isValid() && (!bestStart.isValid() || start > bestStart))) {
                best = &task;
                bestStart = start;
            }
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// Creation stamps are compared as text, so newest first means descending text, which holds while
// the stamps share one format. Due dates and titles ascend.
TaskOrder::TaskOrder(ViewState::TaskFilter filter, ViewState::TaskSort sort)
    : m_filter(filter)
    , m_sort(sort)
    , m_textDescending(sort == ViewState::TaskSort::manual || sort == ViewState::TaskSort::createdDesc)
    , m_numberDescending(sort == ViewState::TaskSort::trackedDesc)
{
    if (sort == ViewState::TaskSort::alpha) {
        const QLocale locale = QLocale::system();
        // The C locale's collator orders by code point and ignores the case
        // setting: such titles are compared case-folded instead.
        if (locale.language() != QLocale::C) {
            m_collator.emplace(locale);
            m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        }
    }
}

bool TaskOrder::keeps(const TaskItem& task) const
{
    return keptBy(m_filter, task);
}

TaskOrder::Key TaskOrder::key(const TaskItem& task, qsizetype place) const
{
    using Sort = ViewState::TaskSort;
    Key key;
    key.place = place;
    if (m_filter == ViewState::TaskFilter::all && task.status == TaskStatus::completed)
        key.group = 1;
    switch (m_sort) {
    case Sort::manual:
        key.number = manualPosition(task);
        key.text = task.created_at.value_or(QString());
        break;
    case Sort::createdDesc:
        key.text = task.created_at.value_or(QString());
        break;
    case Sort::priorityDesc:
        key.number = priorityRank(task.priority);
        break;
    case Sort::dueAsc: {
        // Greater as text than a date such as "2025-03-01", so tasks without a due date come last.
        static const QString undated = QStringLiteral("9999");
        key.text = task.due_date.value_or(undated);
        break;
    }
    case Sort::trackedDesc:
        key.number = task.time_spent_seconds;
        break;
    case Sort::alpha:
        if (m_collator)
            key.collated = m_collator->sortKey(task.title);
        else
            key.text = task.title.toCaseFolded();
        break;
    }
    return key;
}

// Both keys must come from orders with the same filter and sort, as the directions are not part of
// a key. The place is the last resort: it differs for each task of a list, so no two tie, and
// std::sort, which is not stable, still keeps the list's order among equals.
bool TaskOrder::before(const Key& a, const Key& b) const
{
    if (a.group != b.group)
        return a.group < b.group;
    if (a.number != b.number)
        return m_numberDescending ? a.number > b.number : a.number < b.number;
    if (const int order = QString::compare(a.text, b.text); order != 0)
        return m_textDescending ? order > 0 : order < 0;
    if (a.collated && b.collated) {
        if (const int order = a.collated->compare(*b.collated); order != 0)
            return order < 0;
    }
    return a.place < b.place;
}

QList<qsizetype> TaskOrder::arrange(const QList<TaskItem>& tasks, QList<Key>* keys) const
{
    std::vector<std::pair<Key, qsizetype>> kept;
    kept.reserve(size_t(tasks.size()));
    for (qsizetype place = 0; place < tasks.size(); ++place) {
        if (keeps(tasks.at(place)))
            kept.emplace_back(key(tasks.at(place), place), place);
    }
    std::sort(kept.begin(), kept.end(),
              [this](const auto& a, const auto& b) { return before(a.first, b.first); });
    QList<qsizetype> places;
    places.reserve(qsizetype(kept.size()));
    // Filled in step with the places: the key at an index belongs to the place at that index.
    if (keys) {
        keys->clear();
        keys->reserve(qsizetype(kept.size()));
    }
    for (auto& [key, place] : kept) {
        places.append(place);
        if (keys)
            keys->append(std::move(key));
    }
    return places;
}

QList<TaskItem> filteredSorted(const QList<TaskItem>& tasks, ViewState::TaskFilter filter,
                               ViewState::TaskSort sort)
{
    const QList<qsizetype> places = TaskOrder(filter, sort).arrange(tasks);
    QList<TaskItem> result;
    result.reserve(places.size());
    for (const qsizetype place : places)
        result.append(tasks.at(place));
    return result;
}
