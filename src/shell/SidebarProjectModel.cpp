#include "shell/SidebarProjectModel.h"

#include "shell/SidebarProjects.h"
#include "store/AppStore.h"
#include "text/Loc.h"

SidebarProjectModel::SidebarProjectModel(AppStore& store, Layout layout, QObject* parent)
    : QAbstractListModel(parent), m_store(store), m_layout(layout)
{
    m_rows = buildRows();
    AccountData& account = store.account();
    connect(&account, &AccountData::projectsChanged, this, &SidebarProjectModel::refresh);
    connect(&account, &AccountData::teamsChanged, this, &SidebarProjectModel::refresh);
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &SidebarProjectModel::refresh);
    connect(&store.view(), &ViewState::selectedProjectIdChanged, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    });
    if (layout == Layout::sections) {
        connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, &SidebarProjectModel::refresh);
        connect(&store.billing(), &BillingArea::billedEntryIdsChanged, this, &SidebarProjectModel::refresh);
    }
}

void SidebarProjectModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

int SidebarProjectModel::rowOf(const QString& projectId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const SidebarRow& line = m_rows.at(row);
        if (line.kind == SidebarRow::Kind::project && line.project.id == projectId)
            return row;
    }
    return -1;
}

int SidebarProjectModel::projectCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const SidebarRow& row) { return row.kind == SidebarRow::Kind::project; }));
}

int SidebarProjectModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarProjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SidebarRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole:
        return row.kind == SidebarRow::Kind::project
                   ? SidebarProjects::taskCountText(row.taskCount, Loc::currentCode())
                   : QString();
    case Qt::ToolTipRole:
        return m_layout == Layout::rail ? QVariant(row.title) : QVariant();
    case RowRole:
        return QVariant::fromValue(row);
    case ProjectIdRole:
        return row.kind == SidebarRow::Kind::project ? row.project.id : QString();
    case SelectedRole:
        return row.kind == SidebarRow::Kind::project && m_store.view().selectedProjectId() == row.project.id;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarProjectModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    if (m_rows.at(index.row()).kind == SidebarRow::Kind::section)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SidebarProjectModel::refresh()
{
    QList<SidebarRow> rows = buildRows();
    if (rows == m_rows)
        return;
    const auto sameLine = [](const SidebarRow& a, const SidebarRow& b) {
        return a.kind == b.kind &&
               (a.kind == SidebarRow::Kind::project ? a.project.id == b.project.id : a.title == b.title);
    };
    bool inPlace = rows.size() == m_rows.size();
    for (qsizetype i = 0; inPlace && i < rows.size(); ++i)
        inPlace = sameLine(rows.at(i), m_rows.at(i));
    if (!inPlace) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i));
    }
}

QList<SidebarRow> SidebarProjectModel::buildRows() const
{
    QList<SidebarRow> rows;
    const QList<Project>& projects = m_store.account().projects();
    if (m_layout == Layout::rail) {
        for (const Project& project : projects)
            rows.append(projectRow(project));
        return rows;
    }
    for (const SidebarProjects::Section& section :
         SidebarProjects::sections(projects, m_store.account().teams(), m_query)) {
        SidebarRow title;
        title.kind = SidebarRow::Kind::section;
        title.title = section.title;
        title.teamSection = section.kind == SidebarProjects::Section::Kind::team;
        rows.append(title);
        for (const Project& project : section.projects)
            rows.append(projectRow(project));
    }
    return rows;
}

SidebarRow SidebarProjectModel::projectRow(const Project& project) const
{
    SidebarRow row;
    row.kind = SidebarRow::Kind::project;
    row.title = project.name;
    row.project = project;
    row.initials = SidebarProjects::initials(project.name);
    row.taskCount = int(m_store.tasks().tasksByProject().value(project.id).size());
    if (m_layout == Layout::sections)
        row.billedFraction = m_store.projects().billedFraction(project.id);
    return row;
}

#include "moc_SidebarProjectModel.cpp"
