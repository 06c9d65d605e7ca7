#pragma once

#include <QStyledItemDelegate>

// Paints one archived invoice as a card: its number and status badge, its
// project and client, its total and issue date, and at the right its menu
// button and its download button.
class InvoiceArchiveDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 72;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the buttons of a row drawn in `row` are.
    static QRect menuButtonRect(const QRect& row);
    static QRect downloadButtonRect(const QRect& row);
};
