#pragma once

#include "records/Project.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

class AppStore;

// One line of the sidebar's project list: a section title or a project
// with the figures its line shows.
struct SidebarRow
{
    enum class Kind { section, project };

    Kind kind = Kind::project;
    // The section's title; for a project its name.
    QString title;
    // A section of a team (its title is drawn in the primary colour).
    bool teamSection = false;
    Project project;
    QString initials;
    int taskCount = 0;
    // The invoiced share of the project's tracked time; none without time.
    std::optional<double> billedFraction;

    bool operator==(const SidebarRow&) const = default;
};

// The sidebar's projects as a list model that follows the store. In the
// `sections` layout it holds the projects kept by the filter under their
// section titles; in the `rail` layout every project, without titles, in
// the store's order. A change that keeps the lines in place only tells of
// the lines that changed; any other change resets the model.
class SidebarProjectModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Layout { sections, rail };
    enum Role {
        RowRole = Qt::UserRole + 1, // SidebarRow
        ProjectIdRole,              // the project's id; empty for a section
        SelectedRole,               // whether it is the store's selected project
    };

    SidebarProjectModel(AppStore& store, Layout layout, QObject* parent = nullptr);

    // The typed filter of the sections layout.
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);

    const QList<SidebarRow>& rows() const { return m_rows; }
    // The line of the project, or -1.
    int rowOf(const QString& projectId) const;
    // The number of project lines.
    int projectCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void refresh();
    QList<SidebarRow> buildRows() const;
    SidebarRow projectRow(const Project& project) const;

    AppStore& m_store;
    Layout m_layout;
    QString m_query;
    QList<SidebarRow> m_rows;
};
