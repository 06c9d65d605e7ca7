#include "shell/SearchListModel.h"

#include "text/Formats.h"

void SearchListModel::setHits(const FinderLists::SearchHits& hits,
                              const std::function<qsizetype(const QString&)>& taskCount)
{
    beginResetModel();
    m_rows.clear();
    m_hitRows.clear();
    if (!hits.projects.isEmpty()) {
        m_rows.append({SearchRow::Kind::heading,
                       QStringLiteral("Projects (%1)").arg(hits.projects.size()),
                       {},
                       false,
                       {},
                       {}});
        for (const Project& project : hits.projects) {
            m_hitRows.append(int(m_rows.size()));
            m_rows.append({SearchRow::Kind::project,
                           project.name,
                           QString::number(taskCount(project.id)) + QStringLiteral(" tasks"),
                           false,
                           project.id,
                           {}});
        }
    }
    if (!hits.tasks.isEmpty()) {
        m_rows.append({SearchRow::Kind::heading,
                       QStringLiteral("Tasks (%1)").arg(hits.tasks.size()),
                       {},
                       false,
                       {},
                       {}});
        for (const FinderLists::TaskHit& hit : hits.tasks) {
            m_hitRows.append(int(m_rows.size()));
            m_rows.append({SearchRow::Kind::task, hit.task.title,
                           hit.project.name + QStringLiteral(" . ") + formatHM(hit.task.time_spent_seconds),
                           hit.task.status == TaskStatus::completed, hit.project.id, hit.task.id});
        }
    }
    m_highlight.reset();
    endResetModel();
}

std::optional<int> SearchListModel::highlightedRow() const
{
    if (const std::optional<int> hit = m_highlight.chosen(hitCount()))
        return m_hitRows.at(*hit);
    return std::nullopt;
}

void SearchListModel::moveHighlight(int step)
{
    const std::optional<int> before = highlightedRow();
    if (step < 0)
        m_highlight.up();
    else
        m_highlight.down(hitCount());
    announceRow(before);
    announceRow(highlightedRow());
}

void SearchListModel::announceRow(std::optional<int> row)
{
    if (row)
        emit dataChanged(index(*row), index(*row), {highlightedRole});
}

int SearchListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SearchRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole:
    case subtitleRole:
        return row.subtitle;
    case kindRole:
        return int(row.kind);
    case completedRole:
        return row.completed;
    case highlightedRole:
        return highlightedRow() == index.row();
    default:
        return {};
    }
}

Qt::ItemFlags SearchListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() ||
        m_rows.at(index.row()).kind == SearchRow::Kind::heading)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

#include "moc_SearchListModel.cpp"
