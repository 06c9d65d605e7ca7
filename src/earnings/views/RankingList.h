#pragma once

#include "earnings/EarningsCharts.h"

#include <QColor>
#include <QWidget>

class QVBoxLayout;

// One ranked project: its colour, name and earnings, over a bar that shows
// how much of its money is billed (green) and how much is open (its colour).
class RankRow : public QWidget
{
    Q_OBJECT

public:
    RankRow(const EarningsFigures::ProjectEarn& row, const QString& currency, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QString amount() const { return m_amount; }
    EarningsCharts::BarShares bar() const { return m_bar; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_amount;
    QColor m_color;
    EarningsCharts::BarShares m_bar;
};

// The projects with the highest earnings, at most eight, in the rows' order.
class RankingList : public QWidget
{
    Q_OBJECT

public:
    explicit RankingList(QWidget* parent = nullptr);

    void setRows(const QList<EarningsFigures::ProjectEarn>& rows, const QString& currency);

private:
    QVBoxLayout* m_column;
};
