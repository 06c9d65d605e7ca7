// The live trip line: its figures in English and Dutch, and the bar over the
// main window and the line in the tray window following the trips a signed-in
// store holds on vornelo-server.
#include "TimerTestSupport.h"
#include "records/IsoDate.h"
#include "store/StoreFixture.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "timer/TripLiveFigures.h"
#include "timer/views/MenuBarView.h"
#include "timer/views/TripLiveLine.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a trip in memory with just the start and distance that the figures are worked out from,
// so these rows need no trip on the server.
Trip localTrip(const QString& startedAt, qint64 metres)
{
    Trip trip;
    trip.id = u"trip"_s;
    trip.started_at = startedAt;
    trip.distance_m = metres;
    return trip;
}

// Converts to UTC before formatting, so the text carries its zone and names the same instant
// wherever the test runs.
QString isoText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

class TripLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    // The language is held by one shared object for the whole process. Resetting it here also
    // covers a test that stopped at a failed check.
    void cleanup() { Loc::shared().setLang(u"en"_s); }

    void figures_data();
    void figures();
    void barFollowsTheTrips();
    void trayWindowLine();

private:
    Trip startTrip(const QDateTime& startedAt, qint64 metres);

    // Declared ahead of the fixture, so it is in place before the fixture is built and is taken
    // down after it.
    UiTest::PrivateUserDefaults m_userDefaults;
    StoreFixture m_fx;
};

void TripLineTest::figures_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("startedAt");
    QTest::addColumn<qint64>("metres");
    QTest::addColumn<QString>("stats");

    // figures() builds the same instant again to measure against; the two have to stay equal or
    // the expected minutes shift.
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    QTest::newRow("nothing driven yet")
        << u"en"_s << isoText(now.addSecs(-600)) << qint64(0) << u"0.0 km · 10 min"_s;
    QTest::newRow("Dutch decimal comma")
        << u"nl"_s << isoText(now.addSecs(-600)) << qint64(0) << u"0,0 km · 10 min"_s;
    QTest::newRow("just under the half") << u"en"_s << isoText(now) << qint64(1249) << u"1.2 km · 0 min"_s;
    // 1.25 km becomes 1.3, so a half is rounded up and not to the even digit, which would give
    // 1.2.
    QTest::newRow("the half goes up") << u"en"_s << isoText(now) << qint64(1250) << u"1.3 km · 0 min"_s;
    QTest::newRow("thousands grouped")
        << u"en"_s << isoText(now) << qint64(1234500) << u"1,234.5 km · 0 min"_s;
    QTest::newRow("thousands grouped, Dutch")
        << u"nl"_s << isoText(now) << qint64(1234500) << u"1.234,5 km · 0 min"_s;
    // 3599 seconds are 59 minutes and 59 seconds: unfinished minutes are cut off, not rounded.
    QTest::newRow("a second short of the hour")
        << u"en"_s << isoText(now.addSecs(-3599)) << qint64(0) << u"0.0 km · 59 min"_s;
    QTest::newRow("hours stay minutes")
        << u"en"_s << isoText(now.addSecs(-7200)) << qint64(0) << u"0.0 km · 120 min"_s;
    // From 11:30:00.123456 to noon is a little under 1800 seconds, hence 29 whole minutes.
    // Dropping the fraction while reading the start would give 30.
    QTest::newRow("fractional seconds")
        << u"en"_s << u"2026-12-13T11:30:00.123456+00:00"_s << qint64(0) << u"0.0 km · 29 min"_s;
    // A negative running time is held at zero.
    QTest::newRow("start in the future")
        << u"en"_s << isoText(now.addSecs(300)) << qint64(0) << u"0.0 km · 0 min"_s;
    // A start that cannot be parsed counts as no time passed; the distance is still shown.
    QTest::newRow("unreadable start") << u"en"_s << u"yesterday"_s << qint64(0) << u"0.0 km · 0 min"_s;
}

void TripLineTest::figures()
{
    QFETCH(QString, lang);
    QFETCH(QString, startedAt);
    QFETCH(qint64, metres);
    QFETCH(QString, stats);
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    QCOMPARE(TripLiveFigures::stats(localTrip(startedAt, metres), now, lang), stats);
}

// Creates the trip through the signed-in store, so both the server and the widgets following that
// store learn of it. On failure it returns an empty Trip, which a caller can tell by its empty id.
Trip TripLineTest::startTrip(const QDateTime& startedAt, qint64 metres)
{
    TripInsert insert;
    insert.started_at = isoText(startedAt);
    insert.distance_m = metres;
    insert.mode = u"car"_s;
    insert.source = u"phone"_s;
    insert.kind = u"business"_s;
    const std::optional<QList<Trip>> made =
        awaitTask(m_fx.store().trips().createTrips({insert}, m_fx.auth()));
    return made && !made->isEmpty() ? made->first() : Trip{};
}

void TripLineTest::barFollowsTheTrips()
{
    TestClock clock(QDateTime::currentDateTimeUtc());
    AppStore& store = m_fx.store();
    // Built while no trip exists, so what it shows later can come only from following the store.
    TripLiveBar bar(store);
    bar.resize(600, 40);
    QVERIFY(bar.isHidden());

    const Trip first = startTrip(clock.now().addSecs(-20 * 60), 1250);
    QVERIFY(!first.id.isEmpty());
    bar.show();
    // The line exists only while there is a trip to show, and the bar may take it up after the
    // create call has returned, hence the wait.
    QTRY_VERIFY(bar.line());
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.line()->titleText(), u"Trip in progress"_s);
    QCOMPARE(bar.line()->statsText(), u"1.3 km · 20 min"_s);
    QVERIFY(bar.line()->accessibleName().contains(u"1.3 km"_s));

    // A second open trip started later is the one shown.
    const Trip second = startTrip(clock.now().addSecs(-5 * 60), 300);
    QTRY_COMPARE(bar.line()->trip().id, second.id);
    QCOMPARE(bar.line()->statsText(), u"0.3 km · 5 min"_s);

    // The figures move on the line's own clock, not before.
    clock.advance(60);
    // By the clock the trip is now six minutes old; the old text must stand until the line ticks.
    QCOMPARE(bar.line()->statsText(), u"0.3 km · 5 min"_s);

    // Ended: the earlier one is shown again; both ended: no bar.
    TripPatch ended;
    // The patch carries the end time alone and is used for both trips in turn.
    ended.fields.insert(u"ended_at"_s, TripPatch::Value::text(isoText(clock.now())));
    QVERIFY(awaitTask(store.trips().updateTrip(second.id, ended, m_fx.auth())));
    QTRY_COMPARE(bar.line()->trip().id, first.id);
    QVERIFY(awaitTask(store.trips().updateTrip(first.id, ended, m_fx.auth())));
    QTRY_VERIFY(!bar.line());
    QVERIFY(bar.isHidden());

    // An open trip not updated for more than 30 minutes drops out when the line's clock next fires.
    startTrip(clock.now().addSecs(-3600), 500);
    QTRY_VERIFY(bar.line());
    clock.advance(31 * 60);
    // Fires the line's tick by hand instead of waiting for its timer. The tick can remove the
    // line, so the checks below ask the bar for it afresh.
    QMetaObject::invokeMethod(bar.line(), [line = bar.line()] { emit line->ticked(); });
    QTRY_VERIFY(!bar.line());
    QVERIFY(bar.isHidden());
}

void TripLineTest::trayWindowLine()
{
    const UiTest::SchemeScope look(ColorScheme::dark);
    TestClock clock(QDateTime::currentDateTimeUtc());
    // Set before the tray window is built, so its texts are Dutch from the start; cleanup() puts
    // English back.
    Loc::shared().setLang(u"nl"_s);
    TimerStore timer;
    MenuBarView tray(m_fx.store(), m_fx.auth(), timer);
    tray.show();
    QVERIFY(!tray.tripLine());
    startTrip(clock.now().addSecs(-12 * 60), 4200);
    QTRY_VERIFY(tray.tripLine());
    QVERIFY(tray.tripLine()->isVisible());
    QCOMPARE(tray.tripLine()->titleText(), u"Rit loopt"_s);
    QCOMPARE(tray.tripLine()->statsText(), u"4,2 km · 12 min"_s);
    // On the window's plain ground the line is in the primary text colour, not white.
    const QList<QLabel*> labels = tray.tripLine()->findChildren<QLabel*>();
    // Text and colour have to match on the same label, so the check also fails when no label
    // carries the title.
    bool titleInPrimary = false;
    for (const QLabel* label : labels)
        titleInPrimary |= label->text() == u"Rit loopt"_s &&
                          label->palette().color(QPalette::WindowText) == Theme::textPrimary();
    QVERIFY(titleInPrimary);
}

VORNELO_TEST_MAIN(TripLineTest)
#include "tst_tripline.moc"
