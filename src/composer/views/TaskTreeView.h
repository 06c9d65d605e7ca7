#pragma once

#include <QListView>
#include <QStyledItemDelegate>

class ComposerState;
class TaskTreeModel;
struct TaskTreeRow;

// Where the parts of a task-tree line sit within the line's rectangle.
namespace TaskTreeGeometry {

int height(const TaskTreeRow& row);
QRect checkBox(const TaskTreeRow& row, const QRect& line);
// The chevron and the project name: folds the group.
QRect foldArea(const TaskTreeRow& row, const QRect& line);
QRect toggle(const TaskTreeRow& row, const QRect& line);

} // namespace TaskTreeGeometry

// Paints one line of the task tree.
class TaskTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The tree of unbilled work: a click on a check box ticks, on a project's
// chevron or name folds, on a switch turns "Bill again" or "Charge travel".
// From the keyboard Space does the line's first action, Left and Right fold
// and unfold a project, and B turns a task's "Bill again".
class TaskTreeView : public QListView
{
    Q_OBJECT

public:
    TaskTreeView(ComposerState& state, TaskTreeModel& model, QWidget* parent = nullptr);

    // Clicks the part of line `row` at `part` (for tests and keys).
    enum class Part { check, fold, toggle };
    void activate(int row, Part part);
    // The height of every line together.
    int contentHeight() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ComposerState& m_state;
    TaskTreeModel& m_model;
};
