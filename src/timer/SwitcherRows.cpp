#include "timer/SwitcherRows.h"

#include "store/AppStore.h"
#include "text/Formats.h"

namespace TaskSwitch {

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

SwitcherRow taskRow(const TaskItem& task, const QString& projectName)
{
    SwitcherRow row;
    row.kind = SwitcherRow::Kind::task;
    row.id = task.id;
    row.title = task.title;
    row.projectName = projectName;
    row.duration = formatHM(task.time_spent_seconds);
    row.status = statusOf(task);
    row.task = task;
    return row;
}

} // namespace

bool isSearching(const QString& query)
{
    for (QChar c : query) {
        if (!isBlank(c))
            return true;
    }
    return false;
}

SwitcherRow::Status statusOf(const TaskItem& task)
{
    if (task.status == TaskStatus::completed)
        return SwitcherRow::Status::completed;
    if (task.status == TaskStatus::inProgress && task.started_at)
        return SwitcherRow::Status::running;
    return SwitcherRow::Status::open;
}

QList<SwitcherRow> searchResults(const AppStore& store, const QString& query)
{
    const QString needle = query.toLower();
    const QHash<QString, QList<TaskItem>>& lists = store.tasks().tasksByProject();
    QList<SwitcherRow> found;
    for (const Project& project : store.account().projects()) {
        const auto list = lists.constFind(project.id);
        if (list == lists.constEnd())
            continue;
        const bool projectMatches = project.name.toLower().contains(needle);
        for (const TaskItem& task : *list) {
            if (projectMatches || task.title.toLower().contains(needle) ||
                (task.description && task.description->toLower().contains(needle)))
                found.append(taskRow(task, project.name));
        }
    }
    return found;
}

QList<SwitcherRow> projectRows(const AppStore& store, const std::optional<QString>& pickerProjectId)
{
    QList<SwitcherRow> rows;
    for (const Project& project : store.account().projects()) {
        SwitcherRow row;
        row.kind = SwitcherRow::Kind::project;
        row.id = project.id;
        row.title = project.name;
        row.selected = pickerProjectId && *pickerProjectId == project.id;
        rows.append(row);
    }
    return rows;
}

QList<SwitcherRow> taskRows(const AppStore& store, const std::optional<QString>& pickerProjectId)
{
    QList<SwitcherRow> rows;
    if (!pickerProjectId)
        return rows;
    for (const TaskItem& task : store.tasks().filteredSortedTasks(*pickerProjectId))
        rows.append(taskRow(task, QString()));
    return rows;
}

} // namespace TaskSwitch

void SwitcherListModel::setRows(QList<SwitcherRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SwitcherListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SwitcherListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SwitcherRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case rowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

Qt::ItemFlags SwitcherListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    if (m_rows[index.row()].status == SwitcherRow::Status::completed)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

#include "moc_SwitcherRows.cpp"
