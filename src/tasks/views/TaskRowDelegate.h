#pragma once

#include <QStyledItemDelegate>

// Paints each row of the task list as its task card; no widget per row. The
// list view handles the clicks, this gives the tooltips of the card's parts.
class TaskRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TaskRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
