#pragma once

#include <QStyledItemDelegate>

#include <memory>

class BilledChip;

// Paints the lines of the sidebar's project list; no widget per line. A
// section title is a small semibold caption; a project line is its initials
// on a soft orange circle, the name (with "ARCH" when archived) above the
// task count, and the invoiced-share chip at the right when there is one.
class SidebarProjectDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SidebarProjectDelegate(QObject* parent = nullptr);
    ~SidebarProjectDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr qreal circle = 26;

private:
    // Drawn into each line that shows a chip, never shown itself.
    std::unique_ptr<BilledChip> m_chip;
};

// Paints the compact rail: one avatar of initials per project, the selected
// one filled and ringed.
class SidebarRailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr qreal avatar = 34;
    static constexpr qreal spacing = 6;
};
