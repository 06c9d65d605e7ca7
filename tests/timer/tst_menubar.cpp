// The tray window: its time and money figures from the store's entries, its
// sync badge, and its running card against vornelo-server.
#include "TimerTestSupport.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "text/Formats.h"
#include "timer/MenuBarFigures.h"
#include "timer/views/MenuBarView.h"
#include "timer/views/TimerTray.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Puts the row in project "p1" and takes the end time as plain text, so that a test can also hand
// in text that is no time at all. Fields not set here keep the defaults of TimeEntry.
TimeEntry entry(const QString& id, const QString& taskId, const QString& endedAt, qint64 seconds)
{
    TimeEntry row;
    row.id = id;
    row.task_id = taskId;
    row.project_id = u"p1"_s;
    row.ended_at = endedAt;
    row.duration_seconds = seconds;
    return row;
}

// Test times are built in local time because a day here starts at local midnight; converting them
// afterwards keeps the rows right in other time zones. Qt::ISODate leaves out milliseconds and
// ends a UTC time in "Z".
QString utc(const QDateTime& local)
{
    return local.toUTC().toString(Qt::ISODate);
}

// The text must match in full. isVisibleTo asks whether the label would show if `view` did, so a
// label counts even when the view itself was never shown, while one inside a hidden part does not.
bool shows(QWidget& view, const QString& text)
{
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&view) && label->text() == text)
            return true;
    }
    return false;
}

// Finds hidden buttons too, which signedOutShowsOnlyTheHint needs in order to ask whether a button
// is hidden. Gives nullptr when no button has the name.
QPushButton* menuBarButton(QWidget& view, const QString& name)
{
    for (QPushButton* candidate : view.findChildren<QPushButton*>()) {
        if (candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

} // namespace

class MenuBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void timeFigures_data();
    void timeFigures();
    void moneyCountsCompletedTasksOnly();
    void figuresRollOverAtMidnight();
    void deletedEntryStopsCounting();
    void syncBadgeFollowsLiveSync();
    void stopFromTheRunningCard();
    void signedOutShowsOnlyTheHint();

private:
    // Shared by the tests and reset before each one. Tests with fixed rows build an AppStore of
    // their own and take only the signed-in auth from here.
    StoreFixture m_fx;
};

// `byTask` and `recent` are the two places where the store holds entries; `today` and `week` are
// the time figures expected from both together.
void MenuBarTest::timeFigures_data()
{
    QTest::addColumn<QList<TimeEntry>>("byTask");
    QTest::addColumn<QList<TimeEntry>>("recent");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("week");

    // The start of "today" for these rows: timeFigures sets its clock to noon of the same day.
    const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
    QTest::newRow("no entries") << QList<TimeEntry>() << QList<TimeEntry>() << u"0m"_s << u"0m"_s;
    // Ended at 01:00 after 7200 s, so it began at 23:00 the day before. The end time decides the
    // day, and the entry is not split at midnight.
    QTest::newRow("across midnight counts whole for today")
        << QList<TimeEntry>{entry(u"e1"_s, u"t1"_s, utc(midnight.addSecs(3600)), 7200)} << QList<TimeEntry>()
        << u"2h 0m"_s << u"2h 0m"_s;
    // The start of the day is inclusive: work from 23:30 to 0:00 lies wholly in yesterday, yet its
    // 30 minutes count for today.
    QTest::newRow("ended exactly at the start of today")
        << QList<TimeEntry>{entry(u"e1"_s, u"t1"_s, utc(midnight), 1800)} << QList<TimeEntry>() << u"30m"_s
        << u"30m"_s;
    // Both lists hold the id "e1"; adding them up without regard to the id would give 20m.
    QTest::newRow("held in both lists counts once")
        << QList<TimeEntry>{entry(u"e1"_s, u"t1"_s, utc(midnight.addSecs(7200)), 600)}
        << QList<TimeEntry>{entry(u"e1"_s, u"t1"_s, utc(midnight.addSecs(7200)), 600)} << u"10m"_s
        << u"10m"_s;
    // The week begins at a midnight, not 168 hours before now: with the clock at noon on the 13th,
    // 0:30 on the 6th still counts (2700 s, 45m), while noon on the 5th does not.
    QTest::newRow("eight days ago at noon counts nowhere, seven days ago after midnight for the week")
        << QList<TimeEntry>{entry(u"e1"_s, u"t1"_s, utc(midnight.addDays(-8).addSecs(12 * 3600)), 3600),
                            entry(u"e2"_s, u"t1"_s, utc(midnight.addDays(-7).addSecs(1800)), 2700)}
        << QList<TimeEntry>() << u"0m"_s << u"45m"_s;
    // The first end time has microseconds and a written-out offset. The second cannot be read, so
    // its entry is left out: 15m, not 30m.
    QTest::newRow("fractional seconds are read")
        << QList<TimeEntry>{entry(u"e1"_s, u"t1"_s, u"2026-12-13T09:30:00.123456+00:00"_s, 900)}
        << QList<TimeEntry>{entry(u"e2"_s, u"t1"_s, u"not a time"_s, 900)} << u"15m"_s << u"15m"_s;
}

void MenuBarTest::timeFigures()
{
    QFETCH(QList<TimeEntry>, byTask);
    QFETCH(QList<TimeEntry>, recent);
    QFETCH(QString, today);
    QFETCH(QString, week);
    TestClock clock(QDateTime(QDate(2026, 12, 13), QTime(12, 0)).toUTC());
    AppStore store;
    TimerStore timer;
    // The store takes its first list grouped by task id, so the flat column is sorted into groups
    // here.
    QHash<QString, QList<TimeEntry>> lists;
    for (const TimeEntry& row : byTask)
        lists[row.task_id].append(row);
    store.entries().replaceAllEntries(lists, recent);
    MenuBarView view(store, m_fx.auth(), timer);
    // The order is time today, money today, time this week, money this week. value() gives an
    // empty string past the end, so a list that is too short fails the comparison instead of
    // stopping the program.
    const QStringList figures = view.figureTexts();
    QCOMPARE(figures.value(0), today);
    QCOMPARE(figures.value(2), week);
}

// At 60 an hour, today's hour on the completed task earns 60, and the hour on the open task adds
// time only: 2h 0m. The week adds 1800 s on the completed task from four days earlier, giving 2h
// 30m and 60 + 30 = 90.
void MenuBarTest::moneyCountsCompletedTasksOnly()
{
    TestClock clock(QDateTime(QDate(2026, 12, 13), QTime(12, 0)).toUTC());
    AppStore store;
    TimerStore timer;
    Project garden = LocalRows::project(u"p1"_s, u"Garden"_s);
    garden.hourly_rate = 60;
    TaskItem done = LocalRows::task(u"t1"_s, u"p1"_s, u"done"_s);
    done.status = TaskStatus::completed;
    LocalRows::seed(store, {garden}, {done, LocalRows::task(u"t2"_s, u"p1"_s, u"open"_s)});
    Profile profile;
    profile.currency = u"USD"_s;
    store.setProfile(profile);
    const QString today = utc(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    const QString lastWeek = utc(QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    store.entries().replaceAllEntries({{u"t1"_s, {entry(u"e1"_s, u"t1"_s, today, 3600)}},
                                       {u"t2"_s, {entry(u"e2"_s, u"t2"_s, today, 3600)}}},
                                      {entry(u"e3"_s, u"t1"_s, lastWeek, 1800)});
    MenuBarView view(store, m_fx.auth(), timer);
    const QStringList figures = view.figureTexts();
    QCOMPARE(figures.value(0), u"2h 0m"_s);
    // The expected text comes from formatMoney too, so the check is about the amount and the
    // profile's currency, not about how money is written.
    QCOMPARE(figures.value(1), formatMoney(60, u"USD"_s));
    QCOMPARE(figures.value(2), u"2h 30m"_s);
    QCOMPARE(figures.value(3), formatMoney(90, u"USD"_s));
}

void MenuBarTest::figuresRollOverAtMidnight()
{
    const QDate day(2026, 12, 13);
    // A tenth of a second before midnight; the later set() moves to a tenth of a second after it.
    TestClock clock(QDateTime(day, QTime(23, 59, 59, 900)).toUTC());
    AppStore store;
    TimerStore timer;
    store.entries().replaceAllEntries(
        {{u"t1"_s, {entry(u"e1"_s, u"t1"_s, utc(QDateTime(day, QTime(10, 0))), 3600)}}}, {});
    MenuBarView view(store, m_fx.auth(), timer);
    QCOMPARE(view.figureTexts().value(0), u"1h 0m"_s);
    clock.set(QDateTime(day.addDays(1), QTime(0, 0, 0, 100)).toUTC());
    // Nothing here tells the view to refresh. The wait runs the event loop so that the view can
    // notice the new day by itself.
    QTRY_COMPARE(view.figureTexts().value(0), u"0m"_s);
    // The entry is now yesterday's, so it leaves today's figure but stays in the week's.
    QCOMPARE(view.figureTexts().value(2), u"1h 0m"_s);
}

void MenuBarTest::deletedEntryStopsCounting()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Studio"_s);
    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"glaze"_s);
    const TimeEntry written =
        StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc().addSecs(-7200), 3600);
    AppStore& store = m_fx.store();
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    TimerStore timer;
    MenuBarView view(store, m_fx.auth(), timer);
    // Only the week is compared: shortly after local midnight, an entry from two hours ago belongs
    // to yesterday.
    QCOMPARE(view.figureTexts().value(2), u"1h 0m"_s);
    awaitTask(store.entries().deleteEntry(written, m_fx.auth()));
    // Makes sure that the entry went because the delete succeeded, not while an error was being
    // reported.
    QCOMPARE(store.lastError(), std::nullopt);
    QCOMPARE(view.figureTexts().value(2), u"0m"_s);
}

void MenuBarTest::syncBadgeFollowsLiveSync()
{
    AppStore& store = m_fx.store();
    TimerStore timer;
    TimerTray tray(store, m_fx.auth(), timer);
    QCOMPARE(tray.view().syncText(), u"Poll"_s);
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    awaitTask(store.sync().startSync(m_fx.auth()));
    // Going live takes an exchange with the server after startSync has returned, hence the longer
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(tray.view().syncText(), u"Live"_s, 10000);
    store.sync().stopSync();
    QTRY_COMPARE(tray.view().syncText(), u"Poll"_s);
}

void MenuBarTest::stopFromTheRunningCard()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Studio"_s);
    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"glaze"_s);
    // Fifteen minutes back, so that after the advance of 600 s the stop still lies five minutes
    // before the real time and no written time is in the future.
    TestClock clock(QDateTime::currentDateTimeUtc().addSecs(-900));
    AppStore& store = m_fx.store();
    TimerStore timer;
    // The task area and the tray work on the same TimerStore, so a timer started through the store
    // shows in the tray.
    store.tasks().setTimerStore(&timer);
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    TimerTray tray(store, m_fx.auth(), timer);
    tray.showWindow();
    QVERIFY(tray.window()->isVisible());
    QVERIFY(shows(tray.view(), u"Geen timer actief"_s));
    QVERIFY(!tray.showsRunning());

    QVERIFY(awaitTask(store.tasks().startTimer(task, m_fx.auth())));
    // Checked without waiting: the card has to be up to date by the time startTimer has finished.
    QVERIFY(shows(tray.view(), u"glaze"_s));
    QVERIFY(shows(tray.view(), u"Studio"_s));
    QVERIFY(tray.showsRunning());
    clock.advance(600);
    QTest::mouseClick(menuBarButton(tray.view(), u"Stop"_s), Qt::LeftButton);
    // The click only sets the stop going; the write to the server ends later, so the card and the
    // figure below are waited for.
    QTRY_VERIFY(shows(tray.view(), u"Geen timer actief"_s));
    QVERIFY(!tray.showsRunning());
    QTRY_COMPARE(tray.view().figureTexts().value(0), u"10m"_s);
}

void MenuBarTest::signedOutShowsOnlyTheHint()
{
    AppStore store;
    TimerStore timer;
    MenuBarView view(store, m_fx.auth(), timer);
    view.show();
    // isVisible() needs the view itself to be on screen, hence the show() above.
    QVERIFY(menuBarButton(view, u"Sign out"_s)->isVisible());
    QVERIFY(!shows(view, u"Sign in from the main window."_s));
    QTest::mouseClick(menuBarButton(view, u"Sign out"_s), Qt::LeftButton);
    QTRY_VERIFY(shows(view, u"Sign in from the main window."_s));
    // Signing out hides the buttons but does not remove them, so the lookup still finds them.
    QVERIFY(!menuBarButton(view, u"Sign out"_s)->isVisible());
    QVERIFY(!menuBarButton(view, u"Open main window"_s)->isVisible());
}

VORNELO_TEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
