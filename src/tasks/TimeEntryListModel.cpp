/*
 * Holds a copy of one task's time entries and serves it to Qt views. Choosing another task and the
 * store's change signal both end in refresh(), which compares the store's list with the copy and
 * announces the smallest change that fits: nothing, single rows, or a full reset.
 */
#include "tasks/TimeEntryListModel.h"

#include "store/AppStore.h"
#include "text/Formats.h"

TimeEntryListModel::TimeEntryListModel(AppStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(store)
{
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, &TimeEntryListModel::refresh);
}

void TimeEntryListModel::setTaskId(std::optional<QString> taskId)
{
    m_taskId = std::move(taskId);
    refresh();
}

void TimeEntryListModel::refresh()
{
    QList<TimeEntry> next =
        m_taskId ? m_store.entries().entriesByTask().value(*m_taskId) : QList<TimeEntry>{};
    if (next == m_entries)
        return;
    // True when the same ids stand in the same order. An edited entry is then reported for its own
    // row, which lets views keep their selection and scroll position; an added, removed or moved
    // entry needs the reset, since dataChanged cannot express it.
    const bool sameRows = next.size() == m_entries.size() &&
                          std::equal(next.cbegin(), next.cend(), m_entries.cbegin(),
                                     [](const TimeEntry& a, const TimeEntry& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_entries = std::move(next);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < next.size(); ++row) {
        if (next.at(row) != m_entries.at(row)) {
            m_entries[row] = next.at(row);
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
}

int TimeEntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TimeEntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const TimeEntry& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return formatHM(entry.duration_seconds);
    case EntryRole:
        return QVariant::fromValue(entry);
    default:
        return {};
    }
}

#include "moc_TimeEntryListModel.cpp"
