#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

// Every scroll bar of the application takes the design's scroll bars: in the
// colours of the current look, and working as a scroll bar does.
class TestScrollBars : public QObject
{
    Q_OBJECT

private:
    // A scroll area 200 points high over content three times as high.
    static std::unique_ptr<QScrollArea> tallArea()
    {
        auto area = std::make_unique<QScrollArea>();
        auto* content = new QWidget;
        content->setFixedSize(180, 600);
        area->setWidget(content);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->resize(220, 200);
        area->show();
        return area;
    }

private slots:
    void followTheLook_data() { UiTest::addSchemeRows(); }

    void followTheLook()
    {
        QFETCH(ColorScheme, scheme);
        UiTest::SchemeScope look(scheme);
        const auto area = tallArea();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        QScrollBar* bar = area->verticalScrollBar();
        QCOMPARE(bar->style(), ScrollBarStyle::shared());
        QCOMPARE(bar->width(), ScrollBarStyle::extent);

        const QImage shown = UiTest::picture(bar);
        const int middle = bar->width() / 2;
        // The track in the look's ground, the handle at the top distinct from it.
        QCOMPARE(UiTest::pixel(shown, QPoint(middle, bar->height() - 4)), Theme::background.in(scheme));
        QVERIFY(UiTest::pixel(shown, QPoint(middle, 12)) != Theme::background.in(scheme));

        // Other scroll areas, such as lists, get them as well.
        QListWidget list;
        for (int row = 0; row < 50; ++row)
            list.addItem(QStringLiteral("Row %1").arg(row));
        list.resize(200, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.verticalScrollBar()->style(), ScrollBarStyle::shared());
    }

    // Without arrow buttons the whole bar is the track: a click below the
    // handle pages down, and the handle dragged to the end reaches the end.
    void scrollLikeAScrollBar()
    {
        const auto area = tallArea();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        QScrollBar* bar = area->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const int middle = bar->width() / 2;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(middle, bar->height() - 4));
        QTRY_COMPARE(bar->value(), bar->pageStep());

        bar->setValue(0);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect handle =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QVERIFY(handle.top() == 0 && handle.height() < bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
        QMouseEvent drag(QEvent::MouseMove, QPointF(middle, bar->height() + 40),
                         bar->mapToGlobal(QPointF(middle, bar->height() + 40)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &drag);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(middle, bar->height() + 40));
        QCOMPARE(bar->value(), bar->maximum());
    }
};

VORNELO_TEST_MAIN(TestScrollBars)
#include "tst_scrollbars.moc"
