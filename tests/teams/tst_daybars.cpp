/*
 * Draws a few days in the bar chart that DayBarsChart gets from its module and reads the result
 * back from Qt's own chart objects: the bars, the day labels, the colours and the hours axis. Each
 * test loads a chart of its own and calls show() with days and a look; a second show() has to
 * replace the first drawing.
 */
#include "support/TestMain.h"
#include "teams/views/DayBarsChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QTest>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace {

// The bars must take the first colour and the day labels the second.
const DayBarsChart::Look dayBarsLook{Qt::blue, Qt::gray, Qt::lightGray, QFont()};

// Null when the widget is no QChartView; the first test checks for that.
QChart* dayBarsChartOf(DayBarsChart& bars)
{
    auto* view = qobject_cast<QChartView*>(bars.widget());
    return view ? view->chart() : nullptr;
}

} // namespace

// The project chart's bars as the charts module draws them, opened as the
// program opens it.
class DayBarsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsTheHoursWithTheirDayLabels()
    {
        QString error;
        const std::unique_ptr<DayBarsChart> bars = DayBarsChart::fromModule(error);
        QVERIFY2(bars, qPrintable(error));
        // The middle day has hours but no label: it must get a bar and leave no label on the axis.
        bars->show({{0.5, u"Dec 1"_s}, {2.0, QString()}, {0, u"Dec 3"_s}}, dayBarsLook);
        QChart* chart = dayBarsChartOf(*bars);
        QVERIFY(chart);
        QCOMPARE(chart->series().size(), 1);
        const auto* series = qobject_cast<QBarSeries*>(chart->series().constFirst());
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 1);
        QBarSet* set = series->barSets().constFirst();
        QCOMPARE(set->count(), 3);
        QCOMPARE(set->at(1), 2.0);
        QCOMPARE(set->color(), QColor(Qt::blue));

        const QList<QAbstractAxis*> dayAxes = chart->axes(Qt::Horizontal);
        QCOMPARE(dayAxes.size(), 1);
        auto* days = qobject_cast<QCategoryAxis*>(dayAxes.constFirst());
        QVERIFY(days);
        QCOMPARE(days->categoriesLabels(), (QStringList{u"Dec 1"_s, u"Dec 3"_s})); // unlabelled days left out
        QCOMPARE(days->labelsColor(), QColor(Qt::gray));
        const auto* hours = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(hours);
        QCOMPARE(hours->min(), 0.0);
        // The axis has to reach the longest day, 2 hours; ending above it is fine.
        QVERIFY(hours->max() >= 2.0);

        // Drawn again, the chart holds the new days alone.
        bars->show({{1.0, u"Dec 2"_s}}, dayBarsLook);
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(qobject_cast<QBarSeries*>(chart->series().constFirst())->barSets().constFirst()->count(), 1);
        QCOMPARE(chart->axes(Qt::Horizontal).size(), 1);
        QCOMPARE(chart->axes(Qt::Vertical).size(), 1);
    }

    void anEmptyWeekStillHasAnAxis()
    {
        QString error;
        const std::unique_ptr<DayBarsChart> bars = DayBarsChart::fromModule(error);
        QVERIFY2(bars, qPrintable(error));
        // With no hours at all, an axis scaled to the data alone would run from 0 to 0.
        bars->show({{0, u"Dec 1"_s}, {0, QString()}}, dayBarsLook);
        const auto* hours = qobject_cast<QValueAxis*>(dayBarsChartOf(*bars)->axes(Qt::Vertical).value(0));
        QVERIFY(hours);
        QVERIFY(hours->max() > 0);
    }
};

VORNELO_TEST_MAIN(DayBarsTest)
#include "tst_daybars.moc"
