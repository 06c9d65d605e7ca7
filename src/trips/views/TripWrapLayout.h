#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>

// A layout that places its items at their own sizes from left to right and
// starts a new line when the next one would pass the width (never before the
// first item of a line), `spacing` apart on a line and between lines.
class TripWrapLayout : public QLayout
{
    Q_OBJECT

public:
    explicit TripWrapLayout(int spacing, QWidget* parent = nullptr);
    ~TripWrapLayout() override;

    struct Arrangement
    {
        QList<QPointF> points;
        QSizeF size;
    };
    static Arrangement arrange(const QList<QSizeF>& sizes, qreal width, qreal spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QSizeF> itemSizes() const;

    QList<QLayoutItem*> m_items;
    int m_gap;
};
