// Where the floating window settles on a screen's free area.
#include "timer/CornerSnap.h"

#include <QTest>

class CornerSnapTest : public QObject
{
    Q_OBJECT

private slots:
    void nearestCorner_data();
    void nearestCorner();
};

void CornerSnapTest::nearestCorner_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");

    // A 1000 x 800 free area below a 30-point top bar; the window is 444 x 92.
    const QRect free(0, 30, 1000, 800);
    QTest::newRow("top right stays") << free << QRect(538, 48, 444, 92) << QPoint(538, 48);
    QTest::newRow("lower left quarter") << free << QRect(40, 600, 444, 92) << QPoint(18, 720);
    QTest::newRow("upper left quarter") << free << QRect(10, 100, 444, 92) << QPoint(18, 48);
    QTest::newRow("lower right quarter") << free << QRect(700, 700, 444, 92) << QPoint(538, 720);
    // Centre 500 is the free area's vertical centre line: right. Centre y 430 is its horizontal one: top.
    QTest::newRow("on the vertical centre line") << free << QRect(278, 600, 444, 92) << QPoint(538, 720);
    QTest::newRow("on the horizontal centre line") << free << QRect(10, 384, 444, 92) << QPoint(18, 48);
    // A second screen to the right of the first: its own corners.
    const QRect second(1920, 0, 1280, 1024);
    QTest::newRow("second screen") << second << QRect(2000, 900, 444, 92) << QPoint(1938, 914);
}

void CornerSnapTest::nearestCorner()
{
    QFETCH(QRect, available);
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QCOMPARE(CornerSnap::target(window, available), expected);
}

QTEST_GUILESS_MAIN(CornerSnapTest)
#include "tst_cornersnap.moc"
