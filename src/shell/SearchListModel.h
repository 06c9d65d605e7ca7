#pragma once

#include "shell/FinderLists.h"
#include "shell/ResultHighlight.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One row of the search sheet: a group heading, a project or a task.
struct SearchRow
{
    enum class Kind { heading, project, task };

    Kind kind = Kind::heading;
    // "Projects (2)", the project's name or the task's title.
    QString title;
    // "3 tasks", or the task's project and tracked time: "Garden . 1h 5m".
    QString subtitle;
    bool completed = false;
    QString projectId;
    QString taskId;
};

// The search sheet's rows: a heading and the projects found, then a
// heading and the tasks found, each group only when it has hits. The
// highlight moves over the hits and skips the headings; it returns to the
// first hit whenever the hits change.
class SearchListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { subtitleRole = Qt::UserRole + 1, kindRole, completedRole, highlightedRole };

    using QAbstractListModel::QAbstractListModel;

    // The rows of the hits; `taskCount` gives a project's number of tasks.
    void setHits(const FinderLists::SearchHits& hits,
                 const std::function<qsizetype(const QString&)>& taskCount);
    const QList<SearchRow>& rows() const { return m_rows; }
    const SearchRow& row(int row) const { return m_rows.at(row); }
    int hitCount() const { return int(m_hitRows.size()); }

    // -1 up, +1 down.
    void moveHighlight(int step);
    // The model row of the highlighted hit, if any.
    std::optional<int> highlightedRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void announceRow(std::optional<int> row);

    QList<SearchRow> m_rows;
    // The model rows of the hits, in order.
    QList<int> m_hitRows;
    ResultHighlight m_highlight;
};
