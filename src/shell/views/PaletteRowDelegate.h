#pragma once

#include <QStyledItemDelegate>

// Paints the command palette's rows: the symbol, the label above the
// subtitle, the shortcut, and on the highlighted row an orange gradient with
// a return-arrow glyph.
class PaletteRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
