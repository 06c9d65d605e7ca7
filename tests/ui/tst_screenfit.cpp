/*
 * Table-driven checks of two pure rectangle calculations against one fixed free area, x from 0 to
 * 1280 and y from 20 to 720. The first places a window's client rectangle with its frame around it
 * and may shrink it, and the second moves a plain rectangle and keeps its size. The expected
 * values are worked out from that area, so changing it means recalculating the rows.
 */
#include "support/TestMain.h"
#include "ui/ScreenFit.h"

#include <QTest>

// Where a window goes to lie within a screen's free area with its frame.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void withinReach_data();
    void withinReach();
    void whollyInside_data();
    void whollyInside();
};

void TestScreenFit::withinReach_data()
{
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");

    // A free area of 1,280 by 720 below a panel of 20 points; a frame with a title bar of 21.
    const QMargins titled(1, 21, 1, 1);
    QTest::newRow("fits already") << QRect(100, 100, 800, 500) << titled << QRect(100, 100, 800, 500);
    // Width 1280 - 1 - 1 = 1278 and height 700 - 21 - 1 = 678, with the top at 20 + 21 = 41.
    QTest::newRow("filling the area: the frame moves it in and makes it smaller")
        << QRect(0, 20, 1280, 700) << titled << QRect(1, 41, 1278, 678);
    QTest::newRow("title bar above the area")
        << QRect(200, 25, 800, 500) << titled << QRect(200, 41, 800, 500);
    // The client ends exactly at 720, so only the frame's last point sticks out and the window
    // moves up by one.
    QTest::newRow("frame past the bottom")
        << QRect(200, 300, 800, 420) << titled << QRect(200, 299, 800, 420);
    QTest::newRow("frame past the right-hand side")
        << QRect(480, 100, 800, 500) << titled << QRect(479, 100, 800, 500);
    QTest::newRow("taller than the area") << QRect(200, 20, 800, 2000) << titled << QRect(200, 41, 800, 678);
    // Unlike the row where only the frame crosses the edge, the client itself reaches 1700 here,
    // and that position is kept.
    QTest::newRow("left partly off the right-hand side stays there")
        << QRect(900, 100, 800, 500) << titled << QRect(900, 100, 800, 500);
    QTest::newRow("left partly off the bottom stays there")
        << QRect(100, 600, 800, 500) << titled << QRect(100, 600, 800, 500);
    // The framed window is centred, not the client: (700 - 522) / 2 = 89, then 20 + 89 + 21 = 130.
    QTest::newRow("off the area altogether is centred")
        << QRect(3000, 100, 800, 500) << titled << QRect(240, 130, 800, 500);
    QTest::newRow("no frame") << QRect(0, 20, 1280, 700) << QMargins() << QRect(0, 20, 1280, 700);
}

void TestScreenFit::withinReach()
{
    QFETCH(QRect, client);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    const QRect area(0, 20, 1280, 700);
    QCOMPARE(ScreenFit::withinReach(client, frame, area), expected);
}

void TestScreenFit::whollyInside_data()
{
    QTest::addColumn<QRect>("part");
    QTest::addColumn<QRect>("expected");

    // The floating timer's card, 384 by 68, on a free area of 1,280 by 700 below a panel of 20.
    QTest::newRow("inside already") << QRect(878, 38, 384, 68) << QRect(878, 38, 384, 68);
    // The right edge sets the position: 1280 - 384 = 896. The next row does the same downwards
    // with 720 - 68 = 652.
    QTest::newRow("at the top right of a wider screen") << QRect(964, 38, 384, 68) << QRect(896, 38, 384, 68);
    QTest::newRow("at the bottom right of a larger screen")
        << QRect(964, 682, 384, 68) << QRect(896, 652, 384, 68);
    QTest::newRow("above the area") << QRect(100, 5, 384, 68) << QRect(100, 20, 384, 68);
    QTest::newRow("left of the area") << QRect(-40, 300, 384, 68) << QRect(0, 300, 384, 68);
    // Neither dimension fits, so the top-left corner wins and the rest runs over the right and
    // bottom edges at full size.
    QTest::newRow("larger than the area: its top-left corner")
        << QRect(-100, -100, 1400, 900) << QRect(0, 20, 1400, 900);
}

void TestScreenFit::whollyInside()
{
    QFETCH(QRect, part);
    QFETCH(QRect, expected);
    const QRect area(0, 20, 1280, 700);
    QCOMPARE(ScreenFit::whollyInside(part, area), expected);
}

VORNELO_TEST_GUI_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
