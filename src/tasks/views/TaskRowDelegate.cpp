/*
 * Connects the task list's model to the card drawing. For each row it reads the row data and the
 * elapsed text from the model, has TaskRowCard lay them out in the item's rectangle, and paints
 * the result or looks up the part under the mouse. No layout is kept between calls, so painting
 * and tooltips both work from what the model holds at that moment.
 */
#include "tasks/views/TaskRowDelegate.h"

#include "tasks/TaskListModel.h"
#include "tasks/views/TaskListView.h"
#include "tasks/views/TaskRowCard.h"
#include "text/BoardTexts.h"
#include "text/Loc.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

TaskRowDelegate::TaskRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const TaskRowData row = index.data(TaskListModel::RowDataRole).value<TaskRowData>();
    const QString elapsed = index.data(TaskListModel::ElapsedRole).toString();
    // The cast gives null when the widget is no TaskListView; the row is then painted with the
    // default state, without focus, pressed button or a turned spinner.
    const auto* list = qobject_cast<const TaskListView*>(option.widget);
    TaskRowCard::PaintState state;
    if (list) {
        state.keyboardFocused = list->showsKeyboardCursor() && list->currentIndex() == index;
        state.pressedTimer = list->pressedTimerRow() == index.row();
        state.spinnerAngle = list->spinnerAngle();
    }
    TaskRowCard::paint(*painter, TaskRowCard::layout(option.rect, row, elapsed), row, elapsed, state);
}

QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The width is just the one offered; the fixed height includes the gap between cards, so the
    // view needs no spacing of its own.
    return QSize(option.rect.width(), TaskRowCard::rowHeight);
}

bool TaskRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TaskRowData row = index.data(TaskListModel::RowDataRole).value<TaskRowData>();
    // The elapsed text is needed even for a tooltip: its pill narrows the room for the title, and
    // that can shift the price chip being tested.
    const TaskRowCard::Layout laid =
        TaskRowCard::layout(option.rect, row, index.data(TaskListModel::ElapsedRole).toString());
    QString tip;
    switch (TaskRowCard::partAt(laid, event->pos())) {
    case TaskRowCard::Part::checkbox:
        tip = taskBoardText(QStringLiteral("rowSelectHelp"), Loc::currentCode());
        break;
    case TaskRowCard::Part::priceChip:
        tip = taskBoardText(row.price.custom ? QStringLiteral("rowCustomPriceHelp")
                                             : QStringLiteral("rowInheritedPriceHelp"),
                            Loc::currentCode());
        break;
    default:
        break;
    }
    // Parts without a help text end here too. Hiding the tip at once keeps the one of a
    // neighbouring part from staying up as the mouse moves on.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

#include "moc_TaskRowDelegate.cpp"
