// The floating timer card: what it shows of the running task, and its play,
// previous and next buttons driven against vornelo-server.
#include "TimerTestSupport.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "timer/CornerSnap.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/FloatingWidget.h"
#include "timer/views/RoundIconButton.h"
#include "timer/views/StatusOrb.h"
#include "ui/ElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Finds a button by its accessible name, which changes with the timer's state and the language:
// the play button is "Stop timer" while a task runs and "Start selected task" otherwise. Finding a
// name, or getting null, therefore also tells the card's state.
RoundIconButton* floatingWidgetButton(QWidget& card, const QString& help)
{
    for (RoundIconButton* candidate : card.findChildren<RoundIconButton*>()) {
        if (candidate->accessibleName() == help)
            return candidate;
    }
    return nullptr;
}

// Goes by the accessible name because the label's text changes with every tick.
QLabel* elapsedLabel(QWidget& card)
{
    for (QLabel* label : card.findChildren<QLabel*>()) {
        if (label->accessibleName() == u"Tracked time"_s)
            return label;
    }
    return nullptr;
}

QStringList floatingWidgetShownTexts(QWidget& card)
{
    QStringList texts;
    for (QLabel* label : card.findChildren<QLabel*>()) {
        // isVisibleTo() asks whether the label would show if the card did, so labels hidden inside
        // the card are left out whether or not the card itself is on the screen yet.
        if (label->isVisibleTo(&card) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// The shown lines that do not fit their width: each must show its whole
// text, or the start of it ending with "…", within the label.
QStringList floatingWidgetCutLines(QWidget& card)
{
    QStringList cut;
    for (QLabel* label : card.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&card) || label->text().isEmpty())
            continue;
        const QString shown = label->text();
        // An ElidedLabel keeps its full text beside the shortened one. For a plain label the cast
        // gives null, and the shown text counts as the whole.
        const auto* elided = qobject_cast<const ElidedLabel*>(label);
        const QString whole = elided ? elided->fullText() : shown;
        const bool fits = label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width();
        // For "Prune the…" the last character is dropped, and the whole text has to begin with
        // "Prune the".
        const bool wholeOrShortened =
            shown == whole || (shown.endsWith(u'\u2026') && whole.startsWith(shown.chopped(1)));
        if (!fits || !wholeOrShortened)
            cut.append(shown);
    }
    return cut;
}

} // namespace

class FloatingWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void showsRunningTask_data();
    void showsRunningTask();
    void showsIdleState_data();
    void showsIdleState();
    void longLinesEndWithAnEllipsis();
    void playAndStepMoveTheTimer();
    void stepWithNothingRunningStartsAnEnd_data();
    void stepWithNothingRunningStartsAnEnd();
    void timerStartedOnAnotherDeviceShowsUp();
    void hideClosesAndShowBringsBack();
    void settlesInTheNearestCornerAndRemembersIt();
    void movesOnlyWhenDragged();
    void firstStartKeepsClearOfTheMainWindow_data();
    void firstStartKeepsClearOfTheMainWindow();
    void popupsStayOnTheScreen_data();
    void popupsStayOnTheScreen();

private:
    // Asks the server directly instead of the local store, so the checks see which entries were
    // really written.
    QList<TimeEntry> entriesOf(const TaskItem& task)
    {
        return awaitTask(Supabase::shared().select<TimeEntry>(u"time_entries"_s, m_fx.me().token,
                                                              {{u"task_id"_s, u"eq."_s + task.id}}));
    }

    StoreFixture m_fx;
};

void FloatingWidgetTest::showsRunningTask_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("running");
    QTest::addColumn<QString>("expected");
    // The time shown is the stored total plus the running seconds: 600 + 75 = 675, which is 11:15.
    // In the next row 3540 + 75 = 3615 crosses the hour and adds a third part, with the minutes
    // padded to two digits.
    QTest::newRow("under an hour") << qint64(600) << qint64(75) << u"11:15"_s;
    QTest::newRow("over an hour") << qint64(3540) << qint64(75) << u"1:00:15"_s;
    QTest::newRow("nothing stored") << qint64(0) << qint64(59) << u"0:59"_s;
}

void FloatingWidgetTest::showsRunningTask()
{
    QFETCH(qint64, stored);
    QFETCH(qint64, running);
    QFETCH(QString, expected);
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    // The store is declared after the timer it points to, so it is destroyed first and the pointer
    // stays valid throughout.
    store.tasks().setTimerStore(timer.get());
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"Garden"_s)},
                    {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s, time.clock.now(), stored)});
    FloatingWidget card(store, m_fx.auth(), *timer);
    card.show();
    // The clock moves on after the card is shown, so the label has to follow the running timer and
    // cannot just keep the value it was built with.
    time.advance(running);

    QCOMPARE(elapsedLabel(card)->text(), expected);
    QVERIFY(floatingWidgetShownTexts(card).contains(u"Prune hedges"_s));
    QVERIFY(floatingWidgetShownTexts(card).contains(u"Garden"_s));
    QVERIFY(card.findChild<StatusOrb*>()->running());
    QVERIFY(floatingWidgetButton(card, u"Stop timer"_s));
    // There is one play button that changes its name, so the start name has to be gone while the
    // task runs.
    QVERIFY(!floatingWidgetButton(card, u"Start selected task"_s));
}

void FloatingWidgetTest::longLinesEndWithAnEllipsis()
{
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    store.tasks().setTimerStore(timer.get());
    const QString title =
        u"Prune the hedges along the whole length of the northern garden wall, then the roses"_s;
    const QString project = u"Garden of the estate on the hill beside the old mill and the river bend"_s;
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, project)},
                    {LocalRows::task(u"t1"_s, u"p1"_s, title, time.clock.now(), 0)});
    FloatingWidget card(store, m_fx.auth(), *timer);
    card.show();
    // Waits until the window is really up, so that the labels have been laid out and shortened to
    // their final widths before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    QCOMPARE(floatingWidgetCutLines(card), QStringList());
    const QStringList shown = floatingWidgetShownTexts(card);
    // The check above would also pass if the title happened to fit, so this one proves that the
    // title was in fact shortened.
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [&title](const QString& line) {
        return line.endsWith(u'\u2026') && title.startsWith(line.chopped(1));
    }));
    // Long texts must not push the tracked time off the card.
    QVERIFY(elapsedLabel(card)->isVisible());
}

void FloatingWidgetTest::showsIdleState_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("idle");
    QTest::addColumn<QString>("start");
    QTest::newRow("English") << u"en"_s << u"No timer running"_s << u"Start selected task"_s;
    QTest::newRow("Dutch") << u"nl"_s << u"Geen timer actief"_s << u"Gekozen taak starten"_s;
}

void FloatingWidgetTest::showsIdleState()
{
    QFETCH(QString, lang);
    QFETCH(QString, idle);
    QFETCH(QString, start);
    Loc::shared().setLang(lang);
    // The language is shared by the whole process. The guard sets it back to English even when a
    // failed check returns early, because the other tests look buttons up by their English names.
    const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    store.tasks().setTimerStore(timer.get());
    // The task is seeded without a start time, so nothing runs and its title must not appear on
    // the card.
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"Garden"_s)},
                    {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s)});
    FloatingWidget card(store, m_fx.auth(), *timer);
    card.show();

    QVERIFY(floatingWidgetShownTexts(card).contains(idle));
    // The hint fits, or ends with "…": never cut off mid-word.
    QCOMPARE(floatingWidgetCutLines(card), QStringList());
    QVERIFY(!floatingWidgetShownTexts(card).contains(u"Prune hedges"_s));
    QVERIFY(!card.findChild<StatusOrb*>()->running());
    QVERIFY(floatingWidgetButton(card, start));
    QVERIFY(!timer->isTicking());
}

void FloatingWidgetTest::playAndStepMoveTheTimer()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Studio"_s);
    for (const QString& title : {u"alpha"_s, u"beta"_s, u"gamma"_s})
        StoreFixture::insertTask(me, project.id, title);
    // A completed task in the same project: if stepping did not skip it, the path below would stop
    // at it and the indices would not match.
    StoreFixture::insertTask(me, project.id, u"done already"_s, {{u"status"_s, u"completed"_s}});
    // The clock starts an hour back, so the five advances of 30 seconds stay in the past as real
    // time goes.
    TestClock clock(QDateTime::currentDateTimeUtc().addSecs(-3600));
    AppStore& store = m_fx.store();
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    store.view().setSelectedProjectId(project.id);
    // Keeps the order the store itself gives, so the expected indices do not assume that tasks
    // come back in the order they were inserted.
    QList<TaskItem> open;
    for (const TaskItem& task : store.tasks().filteredSortedTasks(project.id)) {
        if (task.status != TaskStatus::completed)
            open.append(task);
    }
    QCOMPARE(open.size(), 3);

    FloatingWidget card(store, m_fx.auth(), timer);
    card.show();
    // Gives an empty string when nothing runs, so the same lambda can be polled for a given task
    // and for the stopped state.
    const auto runningId = [&] {
        const std::optional<TaskItem> running = store.tasks().runningTask();
        return running ? running->id : QString();
    };

    QTest::mouseClick(floatingWidgetButton(card, u"Start selected task"_s), Qt::LeftButton);
    QTRY_COMPARE(runningId(), open[0].id);
    QTRY_VERIFY(floatingWidgetShownTexts(card).contains(open[0].title));

    // Next stops the first task, writing its entry, and starts the second; it wraps at the end.
    const QList<int> path{1, 2, 0};
    for (int index : path) {
        // Each task runs for 30 seconds on the test clock before the step that stops it, which
        // fixes the duration written for it.
        clock.advance(30);
        QTest::mouseClick(floatingWidgetButton(card, u"Next task"_s), Qt::LeftButton);
        QTRY_COMPARE(runningId(), open[index].id);
    }
    clock.advance(30);
    // The loop ended on the first task, so going back from there has to wrap round to the last
    // one.
    QTest::mouseClick(floatingWidgetButton(card, u"Previous task"_s), Qt::LeftButton);
    QTRY_COMPARE(runningId(), open[2].id);

    clock.advance(30);
    QTest::mouseClick(floatingWidgetButton(card, u"Stop timer"_s), Qt::LeftButton);
    QTRY_COMPARE(runningId(), QString());
    QTRY_VERIFY(floatingWidgetButton(card, u"Start selected task"_s));
    // The first task ran at the start and again after the wrap, the second once, and the third by
    // way of Next and then Previous. That makes two, one and two entries, the last one written by
    // the stop.
    QCOMPARE(entriesOf(open[0]).size(), 2);
    QCOMPARE(entriesOf(open[1]).size(), 1);
    QCOMPARE(entriesOf(open[2]).size(), 2);
    QCOMPARE(entriesOf(open[1]).first().duration_seconds, 30);
}

void FloatingWidgetTest::stepWithNothingRunningStartsAnEnd_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<int>("expectedIndex");
    // Two tasks are inserted below, so index 1 is the last of them.
    QTest::newRow("previous starts the last") << u"Previous task"_s << 1;
    QTest::newRow("next starts the first") << u"Next task"_s << 0;
}

void FloatingWidgetTest::stepWithNothingRunningStartsAnEnd()
{
    QFETCH(QString, help);
    QFETCH(int, expectedIndex);
    const TestUser& me = m_fx.me();
    const Project other = StoreFixture::insertProject(me, u"Selected in the sidebar"_s);
    const Project picked = StoreFixture::insertProject(me, u"Picked"_s);
    StoreFixture::insertTask(me, other.id, u"not this one"_s);
    StoreFixture::insertTask(me, picked.id, u"first"_s);
    StoreFixture::insertTask(me, picked.id, u"second"_s);
    AppStore& store = m_fx.store();
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    // The sidebar points at another project with a task of its own, so a card that followed the
    // sidebar would start the wrong task.
    store.view().setSelectedProjectId(other.id);
    const QList<TaskItem> open = store.tasks().filteredSortedTasks(picked.id);

    FloatingWidget card(store, m_fx.auth(), timer);
    card.show();
    // The remembered picker project wins over the sidebar's selection.
    card.setPickerProjectId(picked.id);
    // With nothing running there is no task to step from, so the step starts at one end of the
    // list: Previous takes the last task, Next the first.
    QTest::mouseClick(floatingWidgetButton(card, help), Qt::LeftButton);
    QTRY_VERIFY(store.tasks().runningTask());
    QCOMPARE(store.tasks().runningTask()->id, open[expectedIndex].id);
}

void FloatingWidgetTest::timerStartedOnAnotherDeviceShowsUp()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Shared"_s);
    const TaskItem task = StoreFixture::insertTask(me, project.id, u"started over there"_s);
    AppStore& here = m_fx.store();
    TimerStore timer;
    here.tasks().setTimerStore(&timer);
    awaitTask(here.sync().refreshAll(m_fx.auth()));
    awaitTask(here.sync().startSync(m_fx.auth()));
    // The realtime connection has to be up before the other store starts the timer, or its change
    // could pass unnoticed. Connecting may take a while, hence the ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(here.sync().realtimeConnected(), 10000);
    FloatingWidget card(here, m_fx.auth(), timer);
    card.show();
    QVERIFY(floatingWidgetShownTexts(card).contains(u"No timer running"_s));

    // A second store for the same user plays the other device. It shares nothing with the first
    // one's state except through the server.
    const std::unique_ptr<AppStore> there = m_fx.secondStore();
    awaitTask(there->sync().refreshAll(m_fx.auth()));
    QVERIFY(awaitTask(there->tasks().startTimer(task, m_fx.auth())));

    // The first store is not refreshed after the start, so the title can only arrive through the
    // running sync.
    QTRY_VERIFY_WITH_TIMEOUT(floatingWidgetShownTexts(card).contains(u"started over there"_s), 10000);
    QVERIFY(floatingWidgetButton(card, u"Stop timer"_s));
    QVERIFY(timer.isTicking());
    // The store belongs to the fixture and outlives this function, so syncing ends before the
    // local card and timer are destroyed.
    here.sync().stopSync();
}

void FloatingWidgetTest::hideClosesAndShowBringsBack()
{
    AppStore store;
    TimerStore timer;
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    window.showWindow();
    QVERIFY(window.isVisible());
    // The card's own button hides the window but does not destroy it, so the same object can be
    // shown again below.
    QTest::mouseClick(floatingWidgetButton(window.card(), u"Hide widget"_s), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    window.showWindow();
    QVERIFY(window.isVisible());
}

void FloatingWidgetTest::settlesInTheNearestCornerAndRemembersIt()
{
    AppStore store;
    TimerStore timer;
    // Clears what an earlier run or test may have saved, so the position found at the end is the
    // one written here.
    UserDefaults::open().remove(FloatingTimerWindow::positionKey());
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    const QRect free = window.screen()->availableGeometry();
    // Dropped in the lower left quarter: the card glides to 18 points from the
    // left and bottom edges, the window's see-through margin beyond them.
    window.move(free.left() + 40, free.bottom() - window.height() - 40);
    // The move alone starts the glide, which is still under way at this point, so the final
    // position is polled for below.
    QVERIFY(window.isSettling());
    const QRect card = FloatingWidget::cardRect();
    // QRect's bottom() is the last pixel inside, hence the extra 1. With a free area 600 high from
    // 0 and a card ending at 99, y is 600 - 18 - 99 - 1 = 482. The card then ends at 581, and the
    // area at 599, 18 further down.
    const QPoint corner(free.left() + 18 - card.left(), free.top() + free.height() - 18 - card.bottom() - 1);
    QTRY_COMPARE(window.pos(), corner);
    const QRect shownCard = card.translated(window.pos());
    QCOMPARE(shownCard.left() - free.left(), 18);
    QCOMPARE(free.bottom() - shownCard.bottom(), 18);
    // Polled as well, because the position may be saved only after the window has come to rest.
    QTRY_COMPARE(UserDefaults::open().value(FloatingTimerWindow::positionKey()).toPoint(), corner);

    // The next start keeps the place the user gave it, whatever the main window covers.
    FloatingTimerWindow again(store, m_fx.auth(), timer);
    // The main window fills the whole free area, so if keeping clear of it had any say here, the
    // remembered corner would be in question.
    QWidget mainWindow;
    mainWindow.setGeometry(free);
    mainWindow.show();
    again.keepClearOf(&mainWindow);
    again.showWindow();
    QCOMPARE(again.pos(), corner);
}

// A press on the card's background that ends without moving (a touchpad's
// tap) starts no move, nor does a shake shorter than the drag distance; a drag
// moves the window with the mouse until the button comes up.
void FloatingWidgetTest::movesOnlyWhenDragged()
{
    AppStore store;
    TimerStore timer;
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    QWidget& card = window.card();
    // The card's ground before the status orb.
    const QPoint ground = FloatingWidget::cardRect().topLeft() + QPoint(4, 4);
    // No child widget lies at this point, so the press reaches the card itself and not a button or
    // label.
    QCOMPARE(card.childAt(ground), nullptr);

    // A complete click, then a move with no button held: had the release not ended the press, the
    // window would follow.
    QTest::mouseClick(&card, Qt::LeftButton, {}, ground);
    QTest::mouseMove(&card, ground + QPoint(40, 30));
    QCOMPARE(window.pos(), start);

    QTest::mousePress(&card, Qt::LeftButton, {}, ground);
    // One pixel short of Qt's drag distance still counts as a shake, so the window stays.
    QTest::mouseMove(&card, ground + QPoint(QApplication::startDragDistance() - 1, 0));
    QCOMPARE(window.pos(), start);
    // Once the distance is passed, the window moves by the full offset from the press point,
    // including the part used up by the threshold: 30 and 20 pixels, not less.
    QTest::mouseMove(&card, ground + QPoint(30, 20));
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    QTest::mouseRelease(&card, Qt::LeftButton, {}, ground + QPoint(30, 20));
    // Read after the release, so the comparison covers only what the later mouse move does.
    const QPoint dropped = window.pos();
    QTest::mouseMove(&card, ground + QPoint(60, 60));
    QCOMPARE(window.pos(), dropped);
}

void FloatingWidgetTest::firstStartKeepsClearOfTheMainWindow_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QList<QRect>>("buttons");

    // Fractions of the free area: the main window, and its buttons inside it.
    QTest::newRow("a toolbar across the top") << QRect(0, 0, 100, 100) << QList<QRect>{QRect(0, 0, 100, 8)};
    // The buttons reach over the right 40 percent at the top and at the bottom, so neither
    // right-hand corner is free for the window.
    QTest::newRow("buttons in both right corners")
        << QRect(0, 0, 100, 100) << QList<QRect>{QRect(60, 0, 40, 20), QRect(60, 80, 40, 20)};
    // The main window ends halfway down, so the lower half of the screen is not covered at all.
    QTest::newRow("a window in the upper half with its toolbar")
        << QRect(0, 0, 100, 50) << QList<QRect>{QRect(0, 0, 100, 8)};
    // The toolbar's top just below the card in the top right-hand corner, under its see-through margin.
    QTest::newRow("a toolbar just below the corner's card")
        << QRect(0, 16, 100, 84) << QList<QRect>{QRect(60, 16, 40, 6)};
}

void FloatingWidgetTest::firstStartKeepsClearOfTheMainWindow()
{
    QFETCH(QRect, main);
    QFETCH(QList<QRect>, buttons);
    // A remembered place would be kept whatever lies under it, so it has to go before the first
    // placement can be tested.
    UserDefaults::open().remove(FloatingTimerWindow::positionKey());
    AppStore store;
    TimerStore timer;
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    const QRect free = window.screen()->availableGeometry();
    // Turns percentages of the free area into screen pixels. It multiplies before dividing, as
    // integer division first would lose the fraction: 60 percent of a width of 1280 is 60 * 1280 /
    // 100 = 768.
    const auto scaled = [&free](const QRect& part) {
        return QRect(free.left() + part.left() * free.width() / 100,
                     free.top() + part.top() * free.height() / 100, part.width() * free.width() / 100,
                     part.height() * free.height() / 100);
    };
    QWidget mainWindow;
    mainWindow.setGeometry(scaled(main));
    for (const QRect& part : buttons) {
        auto* control = new QPushButton(&mainWindow);
        // The scaled rectangle is in screen coordinates, while a child's geometry counts from its
        // parent's top left corner.
        const QRect at = scaled(part).translated(-mainWindow.geometry().topLeft());
        control->setGeometry(at);
    }
    mainWindow.show();
    // The main window has to be in place before keepClearOf() is given it, and keepClearOf() in
    // turn has to come before showWindow(), which picks the position.
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    window.keepClearOf(&mainWindow);
    window.showWindow();
    const QRect card = FloatingWidget::cardRect().translated(window.pos());
    QVERIFY(free.contains(card));
    // Neither the card nor its see-through margin lies over a button: the margin takes clicks too.
    const QRect taking(window.pos(), window.size());
    // Each button is mapped back to screen coordinates to compare it with the window, and a
    // failure prints where the window ended up.
    for (const QPushButton* control : mainWindow.findChildren<QPushButton*>()) {
        const QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(!shown.intersects(taking), qPrintable(u"%1,%2"_s.arg(taking.x()).arg(taking.y())));
    }
}

void FloatingWidgetTest::popupsStayOnTheScreen_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("bottom");
    // Each opener is tried in a top and a bottom corner, because the popup has to open towards the
    // side that has room.
    for (const QString& opener : {u"Switcher"_s, u"New task"_s}) {
        QTest::addRow("%s, top corner", qPrintable(opener)) << opener << false;
        QTest::addRow("%s, bottom corner", qPrintable(opener)) << opener << true;
    }
}

void FloatingWidgetTest::popupsStayOnTheScreen()
{
    QFETCH(QString, opener);
    QFETCH(bool, bottom);
    AppStore store;
    TimerStore timer;
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    const QRect free = window.screen()->availableGeometry();
    // The window's top left is put on the right edge, at the top or the bottom, so the window
    // would hang outside the free area. target() turns this into its place in that corner.
    window.move(CornerSnap::target(
        QRect(QPoint(free.right(), bottom ? free.bottom() : free.top()), window.size()), free));
    QTest::mouseClick(floatingWidgetButton(window.card(), opener), Qt::LeftButton);
    // The switcher is null unless its button was the one clicked, and then the composer is taken.
    // The cast gives both branches the same pointer type, and if neither opened, the next check
    // fails.
    QWidget* content = window.switcher() ? static_cast<QWidget*>(window.switcher()) : window.composer();
    QVERIFY(content);
    // The content sits inside a popup window of its own, so that window's frame is what has to fit
    // on the screen.
    const QRect popup = content->window()->frameGeometry();
    QVERIFY2(
        free.contains(popup),
        qPrintable(u"%1,%2 %3x%4"_s.arg(popup.x()).arg(popup.y()).arg(popup.width()).arg(popup.height())));
    // Under the card at the top of the screen, above it at the bottom.
    QCOMPARE(popup.top() > window.geometry().center().y(), !bottom);
    // Closes the popup before the floating window it was opened from goes out of scope.
    content->window()->close();
}

VORNELO_TEST_MAIN(FloatingWidgetTest)
#include "tst_floatingwidget.moc"
