#pragma once

#include <QWidget>

#include <optional>

// How much of a task's or project's tracked time is invoiced: a dot and a
// short label in the bucket's colour on a capsule of that colour.
class BilledChip : public QWidget
{
    Q_OBJECT

public:
    explicit BilledChip(std::optional<double> fraction, bool compact = true, QWidget* parent = nullptr);

    void setFraction(std::optional<double> fraction);
    QString label() const;
    QColor tint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_fraction;
    bool m_compact;
};

// Marks a task with its own fixed price: a tag and "VAST" on the warm surface.
class FixedPriceChip : public QWidget
{
    Q_OBJECT

public:
    explicit FixedPriceChip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
