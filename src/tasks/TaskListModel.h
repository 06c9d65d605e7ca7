#pragma once

#include "records/TaskItem.h"
#include "store/TaskListOrder.h"
#include "tasks/TaskRowData.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;
class TimerStore;

// The task list of one project as the board shows it: the store's tasks of
// the project under the shared filter and sort. It follows the store: a
// change of one task moves its row to where the task now belongs (or inserts
// or removes it) and tells of that row only, without going over the other
// tasks; a change of some tasks tells only of their rows, a task that
// arrives or leaves is inserted or removed, and only a change of the list's
// order or content beyond that resets it. A row is dragged as its task's id in plain
// text, and a drop on a row puts the dragged task above that row in the
// manual order.
class TaskListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        TaskRole = Qt::UserRole + 1, // TaskItem
        RowDataRole,                 // TaskRowData
        ElapsedRole,                 // the running timer's text, empty unless the task runs
    };

    TaskListModel(AppStore& store, AuthStore& auth, TimerStore& timer, QObject* parent = nullptr);

    // The project whose tasks are listed; none lists nothing.
    const std::optional<QString>& projectId() const { return m_projectId; }
    void setProjectId(std::optional<QString> projectId);

    // The listed tasks, in the order shown.
    const QList<TaskItem>& tasks() const { return m_tasks; }
    int rowOf(const QString& taskId) const;
    // The number of the project's tasks before the filter.
    int projectTaskCount() const;

    // Puts the dragged task directly above the task of `targetRow` in the
    // order shown, switches the sort to manual and writes that order. False
    // (nothing changes) for a drop of a task on itself or of nothing.
    bool dropTaskId(const QString& draggedId, int targetRow);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    // The rows came or went: the list became empty or not, or its project changed.
    void listChanged();

private:
    // The project's tasks under the view's filter and sort, with their keys;
    // the order is kept for the changes that follow.
    QList<TaskItem> arranged(QList<TaskOrder::Key>& keys);
    void followTasks();
    // Arranges the list afresh; the money and invoice figures too unless only the order changed.
    void refresh(bool figuresMayChange = true);
    // The task at `place` of the project's list changed and nothing else did.
    void updateTask(qsizetype place);
    void updateEarned(const TaskItem& task);
    void renumberRows(qsizetype from, qsizetype to);
    // The row in `next` of each shown row, when `next` holds the shown tasks
    // in another order; empty when it does not.
    QList<int> movedRows(const QList<TaskItem>& next) const;
    void refreshFigures(bool announce);
    void announceRows(const QSet<QString>& taskIds);
    void announceAll();
    void announceRunning();
    TaskRowData rowData(const TaskItem& task) const;

    AppStore& m_store;
    AuthStore& m_auth;
    TimerStore& m_timer;
    std::optional<QString> m_projectId;
    QList<TaskItem> m_tasks;
    std::optional<TaskOrder> m_order;
    QList<TaskOrder::Key> m_keys; // of m_tasks, row by row
    QHash<QString, int> m_rows;
    // Figures that need the whole project or the entries, kept between changes.
    QHash<QString, double> m_earned;
    QHash<QString, std::optional<double>> m_billed;
    std::optional<QString> m_selectedId;
    QSet<QString> m_bulk;
    QSet<QString> m_saving;
};
