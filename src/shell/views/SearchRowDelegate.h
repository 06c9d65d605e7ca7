#pragma once

#include <QStyledItemDelegate>

// Paints the search sheet's rows: group headings in capitals, and project and
// task rows with their symbol, title and subtitle; the highlighted hit on a
// soft ground.
class SearchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
