#pragma once

#include <QStyledItemDelegate>

// Paints the task switcher's rows: projects with their round mark, tasks with
// their status symbol, title and tracked time.
class SwitcherDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
