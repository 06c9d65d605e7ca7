// Where the floating window settles on a screen's free area, and where its popups open.
#include "support/TestMain.h"
#include "timer/CornerSnap.h"
#include "timer/PopupPlace.h"

#include <QTest>

class CornerSnapTest : public QObject
{
    Q_OBJECT

private slots:
    void nearestCorner_data();
    void nearestCorner();
    void clearestPlace_data();
    void clearestPlace();
    void popupStaysOnTheScreen_data();
    void popupStaysOnTheScreen();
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

void CornerSnapTest::clearestPlace_data()
{
    QTest::addColumn<QList<QRect>>("controls");
    QTest::addColumn<QPoint>("expected");

    // Three places on a 1000 x 800 area for a card of 420 x 68 inset 12, 8 in its window of 444 x 92.
    QTest::newRow("nothing covered: the first") << QList<QRect>{} << QPoint(550, 10);
    QTest::newRow("the first covers a button") << QList<QRect>{QRect(900, 20, 30, 30)} << QPoint(550, 700);
    QTest::newRow("every place covers one: the first of them")
        << QList<QRect>{QRect(900, 20, 30, 30), QRect(900, 730, 30, 30), QRect(20, 730, 30, 30)}
        << QPoint(550, 10);
    QTest::newRow("a button under the first's see-through margin only")
        << QList<QRect>{QRect(900, 95, 30, 30)} << QPoint(550, 700);
    QTest::newRow("the fewest covered") << QList<QRect>{QRect(900, 20, 30, 30), QRect(600, 20, 30, 30),
                                                        QRect(900, 730, 30, 30), QRect(20, 730, 30, 30)}
                                        << QPoint(550, 700);
}

void CornerSnapTest::clearestPlace()
{
    QFETCH(QList<QRect>, controls);
    QFETCH(QPoint, expected);
    const QRect card(12, 8, 420, 68);
    // The last place lies off the area and is never taken.
    const QList<QPoint> places{QPoint(550, 10), QPoint(550, 700), QPoint(6, 700), QPoint(-300, 10)};
    QCOMPARE(CornerSnap::clearest(places, card, QRect(0, 0, 444, 92), QRect(0, 0, 1000, 800), controls),
             expected);
}

void CornerSnapTest::popupStaysOnTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("card");
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<QPoint>("expected");

    const QRect free(0, 30, 1000, 800);
    const QSize popup(400, 400);
    QTest::newRow("top corner: under the card")
        << free << QRect(580, 48, 400, 80) << popup << QPoint(579, 134);
    QTest::newRow("bottom corner: above the card")
        << free << QRect(580, 732, 400, 80) << popup << QPoint(579, 326);
    QTest::newRow("right edge: pulled in") << free << QRect(780, 48, 200, 80) << popup << QPoint(600, 134);
    QTest::newRow("left edge: pulled in") << free << QRect(0, 48, 200, 80) << popup << QPoint(0, 134);
    QTest::newRow("room neither under nor above: at the bottom of the free area")
        << QRect(0, 30, 1000, 500) << QRect(580, 250, 400, 80) << popup << QPoint(579, 130);
    QTest::newRow("taller than the free area: its top on it")
        << QRect(0, 30, 1000, 300) << QRect(580, 100, 400, 80) << popup << QPoint(579, 30);
    QTest::newRow("bottom corner of a second screen")
        << QRect(1920, 0, 1280, 1024) << QRect(2738, 914, 444, 92) << QSize(320, 200) << QPoint(2799, 708);
}

void CornerSnapTest::popupStaysOnTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, card);
    QFETCH(QSize, popup);
    QFETCH(QPoint, expected);
    QCOMPARE(PopupPlace::topLeft(card, popup, available), expected);
}

VORNELO_TEST_GUILESS_MAIN(CornerSnapTest)
#include "tst_cornersnap.moc"
