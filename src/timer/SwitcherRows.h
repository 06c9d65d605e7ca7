#pragma once

#include "records/TaskItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

class AppStore;

// One row of the task switcher: a project of the projects pane, or a task of
// the tasks pane or of the search results.
struct SwitcherRow
{
    enum class Kind { project, task };
    enum class Status { open, running, completed };

    Kind kind = Kind::task;
    QString id;
    QString title;
    // Tasks: the project's name in search results, else empty.
    QString projectName;
    // Tasks: their tracked time as "1h 30m".
    QString duration;
    // Projects: the one the tasks pane shows.
    bool selected = false;
    Status status = Status::open;
    TaskItem task;
};

// What the task switcher lists, read from the store on every change.
namespace TaskSwitch {

// The query with tabs and space separators trimmed from both ends is not empty.
bool isSearching(const QString& query);

// Tasks of every project whose title, project name or description holds the
// query, case folded but untrimmed, in the store's project and task order.
QList<SwitcherRow> searchResults(const AppStore& store, const QString& query);
// Every project, the picker project marked selected.
QList<SwitcherRow> projectRows(const AppStore& store, const std::optional<QString>& pickerProjectId);
// The picker project's tasks as its list shows them; none without a picker project.
QList<SwitcherRow> taskRows(const AppStore& store, const std::optional<QString>& pickerProjectId);

SwitcherRow::Status statusOf(const TaskItem& task);

} // namespace TaskSwitch

// The rows of one switcher list for a view; completed tasks cannot be chosen.
class SwitcherListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { rowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SwitcherRow> rows);
    const QList<SwitcherRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<SwitcherRow> m_rows;
};

Q_DECLARE_METATYPE(SwitcherRow)
