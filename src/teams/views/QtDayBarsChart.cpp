/*
 * Draws one bar per day from a list of hours, with day labels below and an hour scale on the left.
 * The constructor makes a bare chart once; show() then replaces its series and axes on each call,
 * so nothing from the previous list is drawn.
 */
#include "teams/views/QtDayBarsChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

QtDayBarsChart::QtDayBarsChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    m_view = new QChartView(chart);
    m_view->setRenderHint(QPainter::Antialiasing);
}

QtDayBarsChart::~QtDayBarsChart()
{
    // Not placed anywhere yet: nobody else deletes it.
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget* QtDayBarsChart::widget()
{
    return m_view;
}

void QtDayBarsChart::show(const QList<Day>& days, const Look& look)
{
    // The weak pointer turns null once the layout's owner has deleted the view, and a later show()
    // then does nothing.
    if (!m_view)
        return;
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);

    auto* set = new QBarSet(u"Hours"_s);
    set->setColor(look.bar);
    set->setBorderColor(look.bar);
    double most = 0;
    for (const Day& day : days) {
        set->append(day.hours);
        most = std::max(most, day.hours);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);

    auto* dayAxis = new QCategoryAxis;
    dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bar i is centred on x = i, so half a unit is added at both ends: seven days give -0.5 to 6.5
    // and the outer bars are not cut.
    dayAxis->setRange(-0.5, double(days.size()) - 0.5);
    for (qsizetype i = 0; i < days.size(); ++i) {
        // A day without a label keeps its bar and its place; it just gets no text on the axis.
        if (!days.at(i).label.isEmpty())
            dayAxis->append(days.at(i).label, double(i));
    }
    auto* hourAxis = new QValueAxis;
    // Leaves 15 % of air above the tallest bar: 8 hours give a top of 9.2, which
    // applyNiceNumbers() may then round outwards. With no hours the top is 1, as a range from 0 to
    // 0 would have no height.
    hourAxis->setRange(0, most > 0 ? most * 1.15 : 1);
    hourAxis->setLabelFormat(u"%.1f"_s);
    hourAxis->applyNiceNumbers();
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{dayAxis, hourAxis}) {
        axis->setLabelsColor(look.labels);
        axis->setGridLineColor(look.lines);
        axis->setLinePenColor(look.lines);
        axis->setLabelsFont(look.labelFont);
    }
    // An axis has to belong to the chart before a series can attach to it, hence this order.
    chart->addAxis(dayAxis, Qt::AlignBottom);
    series->attachAxis(dayAxis);
    chart->addAxis(hourAxis, Qt::AlignLeft);
    series->attachAxis(hourAxis);
}
