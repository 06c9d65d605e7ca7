// Pictures of the timer surfaces, idle and running, in the light and dark looks.
#include "TimerTestSupport.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "timer/views/FloatingWidget.h"
#include "timer/views/MenuBarView.h"
#include "timer/views/StickyTimerBar.h"
#include "timer/views/TaskSwitcherPicker.h"
#include "timer/views/TimeEntryEditor.h"
#include "timer/views/TripLiveLine.h"
#include "timer/views/WidgetComposer.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Saves the widget once its layouts have caught up with the texts just set.
bool save(QWidget* widget, const QString& name)
{
    // A null receiver delivers the layout requests waiting for all objects, child widgets
    // included, while posted events of other types stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return !Screenshots::save(widget, name).isNull();
}

} // namespace

class TimerScreensTest : public QObject
{
    Q_OBJECT

private slots:
    // One reset serves both looks: the fixture only lends its signed-in account, while each run of
    // surfaces() builds its own store and timer.
    void initTestCase()
    {
        StoreFixture::startServer();
        m_fx.reset();
    }
    void surfaces_data();
    void surfaces();

private:
    StoreFixture m_fx;
};

void TimerScreensTest::surfaces_data()
{
    UiTest::addSchemeRows();
}

void TimerScreensTest::surfaces()
{
    QFETCH(ColorScheme, scheme);
    // Has to exist before the widgets are built and lasts to the end of the function, so all
    // pictures of one run share the look.
    const UiTest::SchemeScope look(scheme);
    const QString suffix = scheme == ColorScheme::dark ? u"-dark-en"_s : u"-light-en"_s;
    // The timer is made from this object, so it is declared first and outlives the timer.
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    AuthStore& auth = m_fx.auth();
    // Hands over a plain pointer; ownership stays with the unique_ptr. The store is declared after
    // the timer and so is destroyed before it.
    store.tasks().setTimerStore(timer.get());
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"Garden renovation"_s)},
                    {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune the hedges along the drive"_s)});

    FloatingWidget card(store, auth, *timer);
    card.show();
    QVERIFY(save(&card, u"floating-timer-idle"_s + suffix));
    MenuBarView tray(store, auth, *timer);
    tray.show();
    QVERIFY(save(&tray, u"tray-window-idle"_s + suffix));

    // Seeds the same task again, now with a start time. The card and the tray window are the ones
    // already pictured idle, so they have to change to the running state by following the store.
    LocalRows::seed(
        store, {LocalRows::project(u"p1"_s, u"Garden renovation"_s)},
        {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune the hedges along the drive"_s, time.clock.now(), 3540)});
    // The start was taken from the clock before this step, so the run is 75 seconds old in the
    // pictures.
    time.advance(75);
    QVERIFY(save(&card, u"floating-timer-running"_s + suffix));
    QVERIFY(save(&tray, u"tray-window-running"_s + suffix));

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette ground = window.palette();
    ground.setColor(QPalette::Window, Theme::background());
    window.setPalette(ground);
    window.resize(720, 60);
    // The parent window owns the bar. It has no layout, so the bar's place and height are set by
    // hand.
    auto* bar = new StickyTimerBar(store, auth, *timer, &window);
    bar->setGeometry(0, 0, 720, bar->sizeHint().height());
    window.show();
    QVERIFY(save(bar, u"sticky-timer-bar-running"_s + suffix));

    // A trip under way: its bar under the sticky bar, and its line in the tray window.
    Trip trip;
    trip.id = u"trip1"_s;
    // The trip began 23 minutes ago but was updated only one minute ago, well inside the 30
    // minutes after which an open trip is no longer shown.
    trip.started_at = time.clock.now().addSecs(-23 * 60).toString(Qt::ISODate);
    trip.updated_at = time.clock.now().addSecs(-60).toString(Qt::ISODate);
    trip.distance_m = 18430;
    store.trips().upsertTripLocally(trip);
    auto* tripBar = new TripLiveBar(store, &window);
    tripBar->setGeometry(0, bar->height(), 720, tripBar->sizeHint().height());
    // Fits the window to the two bars exactly, so the picture ends at the lower edge of the trip
    // bar.
    window.resize(720, bar->height() + tripBar->height());
    QVERIFY(save(&window, u"timer-bars-with-trip"_s + suffix));
    QVERIFY(save(&tray, u"tray-window-trip"_s + suffix));

    TaskItem finished = LocalRows::task(u"t3"_s, u"p1"_s, u"Mow the lawn"_s, std::nullopt, 5400);
    finished.status = TaskStatus::completed;
    LocalRows::seed(
        store,
        {LocalRows::project(u"p1"_s, u"Garden renovation"_s), LocalRows::project(u"p2"_s, u"Kitchen"_s)},
        {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune the hedges along the drive"_s, time.clock.now(), 3540),
         LocalRows::task(u"t2"_s, u"p1"_s, u"Water the plants"_s, std::nullopt, 1800), finished,
         LocalRows::task(u"t4"_s, u"p2"_s, u"Paint the wall"_s)});
    TaskSwitcherPicker picker(store, auth, u"p1"_s, false);
    picker.show();
    QVERIFY(save(&picker, u"task-switcher-browse"_s + suffix));
    // All four titles contain "the", so the results span both projects although the picker stands
    // on the first.
    picker.searchField()->setText(u"the"_s);
    QVERIFY(save(&picker, u"task-switcher-search"_s + suffix));

    WidgetComposer composer(store, auth, u"p1"_s);
    composer.show();
    composer.titleField()->setText(u"Water the garden plants"_s);
    QVERIFY(save(&composer, u"quick-task-composer"_s + suffix));

    // A fixed local date and time keeps the picture the same on each run; 90 minutes from 14:15
    // puts the end at 15:45.
    const QDateTime entryStart(QDate(2026, 12, 12), QTime(14, 15));
    TimeEntryEditor editor(entryStart, entryStart.addSecs(90 * 60), 80, u"EUR"_s, true);
    editor.show();
    QVERIFY(save(&editor, u"time-entry-editor"_s + suffix));
}

VORNELO_TEST_MAIN(TimerScreensTest)
#include "tst_timerscreens.moc"
