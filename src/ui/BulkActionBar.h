#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;

// The floating bar over the task list while tasks are selected with their
// check boxes: the count, then Done, Reopen, Move (a menu of the projects that
// are not archived), Factureer (invoice), Delete, and a button that clears the
// selection. It shows nothing and takes no room while the selection is empty.
//
// The bar owns no data: it is given the store's selection and projects, and
// asks for the store's operations through its signals. When it clears the
// selection itself (Done, Reopen, Factureer and the clear button) it says so
// with selectedTaskIdsChanged(), which the owner writes back to the store.
class BulkActionBar : public QWidget
{
    Q_OBJECT

public:
    enum class Action { done, reopen, move, invoice, remove, clear };

    explicit BulkActionBar(QWidget* parent = nullptr);

    const QSet<QString>& selectedTaskIds() const { return m_selection; }
    // The store's selection changed (by the bar or anyone else).
    void setSelectedTaskIds(const QSet<QString>& ids);

    // The store's projects, in its order; archived ones are not offered.
    void setProjects(const QList<Project>& projects);

    QAbstractButton* button(Action action) const;
    QMenu* moveMenu() const { return m_moveMenu; }
    QString countText() const;

    static constexpr qreal cornerRadius = 12;

signals:
    void selectedTaskIdsChanged(const QSet<QString>& ids);
    void statusRequested(const QSet<QString>& taskIds, TaskStatus status);
    void moveRequested(const QSet<QString>& taskIds, const QString& projectId);
    void invoiceRequested(const QStringList& taskIds);
    void deleteRequested(const QSet<QString>& taskIds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF barRect() const;
    void requestStatus(TaskStatus status);
    void clearSelection();

    QSet<QString> m_selection;
    QLabel* m_count;
    QMenu* m_moveMenu;
    QList<QAbstractButton*> m_buttons; // in the order of Action
};
