#pragma once

#include <QStyledItemDelegate>

// Paints the rows of the trips page: a day header (the day in capitals and
// its distance) or a trip card (the mode's icon in a circle, where from and
// to, the times with project, client and private mark, and on the right the
// distance or the in-progress mark).
class TripRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int headerHeight = 30;
    static constexpr int rowHeight = 60; // the 54-point card and 6 points below it
};
