#include "shell/PaletteListModel.h"

void PaletteListModel::setRows(QList<PaletteAction> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PaletteListModel::moveHighlight(int step)
{
    const int before = m_highlight.row();
    if (step < 0)
        m_highlight.up();
    else
        m_highlight.down(int(m_rows.size()));
    announceRow(before);
    announceRow(m_highlight.row());
}

void PaletteListModel::announceRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        emit dataChanged(index(row), index(row), {highlightedRole});
}

int PaletteListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PaletteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PaletteAction& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.label();
    case Qt::AccessibleDescriptionRole:
    case subtitleRole:
        return row.subtitle();
    case shortcutRole:
        return row.shortcut();
    case highlightedRole:
        return index.row() == m_highlight.row();
    default:
        return {};
    }
}

Qt::ItemFlags PaletteListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || !m_rows.at(index.row()).enabled())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

#include "moc_PaletteListModel.cpp"
