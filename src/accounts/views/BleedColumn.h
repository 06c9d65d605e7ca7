#pragma once

#include <QLayout>
#include <QList>

// A vertical stack whose items may paint beyond their place, for a shadow or
// a glow: an item's bleed lies outside the room it takes in the stack, so
// spacing and alignment follow what the item shows, not its widget's size.
// The column's contents margins must leave room for the bleed at its edges.
class BleedColumn : public QLayout
{
public:
    explicit BleedColumn(QWidget* parent = nullptr) : QLayout(parent) {}
    ~BleedColumn() override;

    // `spacingBefore`: the room between the shown parts of this item and the
    // one above it. Items are centred across the column unless `fill`.
    void addWidget(QWidget* widget, int spacingBefore, QMargins bleed = {}, bool fill = false);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_entries.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry
    {
        QLayoutItem* item;
        int spacingBefore;
        QMargins bleed;
        bool fill;
    };
    // The height of the column at `width`, placing the items when `place`.
    int arrange(const QRect& rect, bool place) const;

    QList<Entry> m_entries;
};
