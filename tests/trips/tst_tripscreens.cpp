/*
 * Drives the trip sheets, page, pickers and map with simulated clicks and keys, and checks what
 * they show and what the backend then holds. initTestCase() starts the server once and points the
 * routing at a local fake; init() runs before each test and puts back the rows and the route
 * answer. A test inserts rows directly on the server, calls reload() so that the store sees them,
 * and then opens a widget on that store. Answers arrive through the event loop, so the checks that
 * depend on them use the QTRY macros. The address of the tiles and the language are shared by the
 * whole process, so tests that change them restore them with scope guards.
 */
#include "FakeHttp.h"
#include "backend/Supabase.h"
#include "records/IsoDate.h"
#include "records/UserDefaults.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "trips/Geo.h"
#include "trips/MapTiles.h"
#include "trips/views/AddressPicker.h"
#include "trips/views/ManualTripRows.h"
#include "trips/views/MapTileLoader.h"
#include "trips/views/NewTripSheet.h"
#include "trips/views/TripDetailSheet.h"
#include "trips/views/TripListModel.h"
#include "trips/views/TripMapView.h"
#include "trips/views/TripPickers.h"
#include "trips/views/TripWorkPicker.h"
#include "trips/views/TripsSummaryRow.h"
#include "trips/views/TripsView.h"
#include "ui/DateStepper.h"
#include "ui/PaintedText.h"
#include "ui/PillButton.h"
#include "ui/QELDropdown.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELToggle.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// 09:00 in Amsterdam on a Wednesday, summer time over.
const QDateTime tripScreensNow = QDateTime::fromString(u"2026-10-28T08:00:00Z"_s, Qt::ISODate);

// Two client places 12 km apart as the crow flies (roughly).
const GeoPoint harbourPoint{52.3702, 4.8952};
const GeoPoint studioPoint{52.4800, 4.9500};
// Made from the points above when the program starts. Objects in one source file are initialised
// from top to bottom, so it must stay below them. Its three points are what the map checks count.
const QString roadPolyline = Geo::encodePolyline({harbourPoint, {52.42, 4.93}, studioPoint});

// One route in the routing service's JSON form, in metres and seconds. The geometry stays the same
// whatever the distance, so a test can send a distance that does not suit the line.
QByteArray routeAnswer(double metres, double seconds)
{
    const QJsonObject route{{u"distance"_s, metres}, {u"duration"_s, seconds}, {u"geometry"_s, roadPolyline}};
    return QJsonDocument(QJsonObject{{u"code"_s, u"Ok"_s}, {u"routes"_s, QJsonArray{route}}}).toJson();
}

// PNG keeps colours exactly, so a pixel of the drawn map can be compared with the colour given
// here. The buffer has to be open for writing before the image is saved into it.
QByteArray solidTile(const QColor& colour)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

// Looks for the accessible name, which on a client's chip is the client's name, and gives null
// when no chip has it.
PillButton* chipNamed(AddressPicker* picker, const QString& name)
{
    for (PillButton* chip : picker->chips()) {
        if (chip->accessibleName() == name)
            return chip;
    }
    return nullptr;
}

} // namespace

// The trips screens driven as a user does, against vornelo-server, a fake
// routing service and a fake tile server on loopback ports.
class TripScreensTest : public QObject
{
    Q_OBJECT

private:
    // The members last for the whole run, not for one test. init() renews the project, both
    // clients and the router's answer before each test.
    StoreFixture m_fx;
    FakeHttp m_router;
    // Each map test that needs tiles sets its own answer here before it sets the address of the
    // tiles.
    FakeHttp m_tiles;
    Project m_project;
    Client m_harbour;
    Client m_studio;

    // Holds places.json, whose path the server gets at its start. As a member it keeps the file
    // until the test object goes.
    QTemporaryDir m_data;

    AppStore& store() { return m_fx.store(); }

    // The addresses the server's company search answers from: two on the
    // Keizersgracht, one of them without a known position.
    QString writePlaces()
    {
        // The second Keizersgracht address has no lat and lng on purpose: the picker must not
        // offer it. The Utrecht one carries an "&" for the test of names.
        const QJsonArray places{
            QJsonObject{{u"address"_s, u"Keizersgracht 1, 1015 CJ Amsterdam"_s},
                        {u"street"_s, u"Keizersgracht"_s},
                        {u"city"_s, u"Amsterdam"_s},
                        {u"lat"_s, 52.377},
                        {u"lng"_s, 4.889}},
            QJsonObject{{u"address"_s, u"Keizersgracht 99, 1015 CZ Amsterdam"_s},
                        {u"street"_s, u"Keizersgracht"_s},
                        {u"city"_s, u"Amsterdam"_s}},
            QJsonObject{{u"address"_s, u"Damrak 5, 1012 LG Amsterdam"_s},
                        {u"street"_s, u"Damrak"_s},
                        {u"city"_s, u"Amsterdam"_s},
                        {u"lat"_s, 52.376},
                        {u"lng"_s, 4.896}},
            QJsonObject{{u"address"_s, u"Bakkerij Smit & Zn, Oudegracht 2, 3511 AP Utrecht"_s},
                        {u"street"_s, u"Oudegracht"_s},
                        {u"city"_s, u"Utrecht"_s},
                        {u"lat"_s, 52.091},
                        {u"lng"_s, 5.121}},
        };
        const QString path = m_data.filePath(u"places.json"_s);
        QFile file(path);
        // An empty path is returned when the file cannot be written.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QJsonDocument(QJsonObject{{u"source"_s, u"osm"_s}, {u"places"_s, places}}).toJson());
        return path;
    }

    // insertRow() writes to the server past the store, so rows made that way appear in the widgets
    // after this call. It returns when the refresh is done.
    void reload() { awaitTask(store().sync().refreshAll(m_fx.auth())); }

    // Asks the backend itself, so a check does not merely see what the store believes. Sorted by
    // start, first() is the outward leg of a return trip and last() the way back.
    QList<Trip> serverTrips()
    {
        return awaitTask(Supabase::shared().select<Trip>(
            u"trips"_s, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"order"_s, u"started_at.asc"_s}}));
    }

    // The name and the place's label differ on purpose: a chip shows "Harbour", while a trip that
    // starts there gets "Harbour quay 1".
    Client insertClient(const QString& name, const GeoPoint& at)
    {
        return StoreFixture::insertRow<Client>(m_fx.me(), u"clients"_s,
                                               {{u"name"_s, name},
                                                {u"lat"_s, at.lat},
                                                {u"lng"_s, at.lng},
                                                {u"place_label"_s, name + u" quay 1"_s}});
    }

    // Takes the row by value, so the defaults filled in here do not reach the caller's object.
    Trip insertTrip(QJsonObject row)
    {
        // A row without ended_at becomes a finished trip that ends when it starts. A trip under
        // way is asked for with an explicit null, which counts as present and is left alone.
        if (!row.contains(u"ended_at"_s) && row.value(u"ended_at"_s).isUndefined())
            row.insert(u"ended_at"_s, row.value(u"started_at"_s));
        // toString() gives its argument back when the key is missing, so the mode is car and,
        // below, the kind is business unless the row names them.
        row.insert(u"mode"_s, row.value(u"mode"_s).toString(u"car"_s));
        row.insert(u"kind"_s, row.value(u"kind"_s).toString(u"business"_s));
        return StoreFixture::insertRow<Trip>(m_fx.me(), u"trips"_s, row);
    }

    // Chooses both places by their client chips and waits for the road answer.
    void choosePlaces(NewTripSheet& sheet)
    {
        // The clicks choose the places without waiting for the route. A test that needs the
        // distance waits on the km field itself, as handEntryDate() does.
        QTest::mouseClick(chipNamed(sheet.fromPicker(), u"Harbour"_s), Qt::LeftButton);
        QTest::mouseClick(chipNamed(sheet.toPicker(), u"Studio"_s), Qt::LeftButton);
    }

private slots:
    // Runs once, before the first init(). What is set here holds for all the tests in the class.
    void initTestCase()
    {
        // Signal spies and table columns carry these types in QVariant, so they are registered
        // before a test uses them.
        qRegisterMetaType<TripMode>();
        qRegisterMetaType<TripWork::WorkOption>();
        // Trips are grouped by local day and several tests cross the end of summer time, so the
        // zone must not depend on the machine. tzset() makes the C library read the changed
        // variable.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        // writePlaces() runs as the argument is built, so the file exists before the server is
        // given its path.
        StoreFixture::startServer({u"--company-data"_s, writePlaces()});
        UserDefaults::open().setValue(u"routing.url"_s, m_router.url());
        MapTiles::setUrlTemplate(QString()); // no tiles unless a test asks for them
    }

    void init()
    {
        // The reset comes before the inserts, so the project and the clients below are there when
        // the test begins.
        m_fx.reset();
        // Put back each time because handEntry() replaces it. 15200 m and 720 s are the "15.2" and
        // "about 12 min" the sheets are expected to show.
        m_router.answer = [](const QByteArray&) {
            return FakeHttp::Answer{200, "application/json", routeAnswer(15200, 720)};
        };
        // Tests look at whether a route was asked for and at the last path, so requests from an
        // earlier test must not linger.
        m_router.paths.clear();
        m_project = StoreFixture::insertProject(m_fx.me(), u"Harbour renovation"_s);
        m_harbour = insertClient(u"Harbour"_s, harbourPoint);
        m_studio = insertClient(u"Studio"_s, studioPoint);
    }

    // The rows of a trip entered by hand: times, return leg, clients, charging.
    void manualRows_data()
    {
        QTest::addColumn<qint64>("meters");
        QTest::addColumn<TripMode>("mode");
        QTest::addColumn<qint64>("minutesMs");
        // 25 km in 30 minutes is 50 km an hour by car. The next row, 10 km in 40 minutes, is 15 km
        // an hour by bike.
        QTest::newRow("25 km by car") << qint64(25000) << TripMode::car << qint64(30 * 60000);
        QTest::newRow("10 km by bike") << qint64(10000) << TripMode::bike << qint64(40 * 60000);
        // Walking 50 m takes less than a minute, so the minimum of 60000 ms applies; the distance
        // of 0 below gets the same.
        QTest::newRow("50 m on foot, at least a minute") << qint64(50) << TripMode::walk << qint64(60000);
        QTest::newRow("0 km") << qint64(0) << TripMode::other << qint64(60000);
    }

    void manualRows()
    {
        QFETCH(qint64, meters);
        QFETCH(TripMode, mode);
        QFETCH(qint64, minutesMs);
        QCOMPARE(ManualTripRows::durationMs(meters, mode), minutesMs);
    }

    // Calls the row builder without a sheet or server, so that the times of both legs can be
    // checked to the millisecond.
    void returnLegGoesBackAMinuteLater()
    {
        ManualTripRows::Input input;
        // Home has no client and the destination has one. That is how both rows come to be booked
        // on "client-2".
        input.from = {u"Home"_s, GeoPoint{52, 4}, std::nullopt};
        input.to = {u"Client"_s, GeoPoint{52.1, 4.1}, u"client-2"_s};
        input.startMs = QDateTime::fromString(u"2026-10-28T09:00:00Z"_s, Qt::ISODate).toMSecsSinceEpoch();
        input.meters = 10000;
        input.mode = TripMode::bike;
        input.kind = u"private"_s;
        input.billable = true;
        input.purpose = u"  Delivery "_s;
        // An empty project id has to become no project at all, which the check on project_id below
        // relies on.
        input.projectId = u""_s;
        input.roundTrip = true;
        const QList<TripInsert> rows = ManualTripRows::rows(input);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].started_at, u"2026-10-28T09:00:00.000Z"_s);
        // 10 km by bike takes 40 minutes, so the first leg ends at 09:40. The second starts a
        // minute later at 09:41 and takes as long, until 10:21.
        QCOMPARE(rows[0].ended_at, std::optional(u"2026-10-28T09:40:00.000Z"_s));
        QCOMPARE(rows[1].started_at, u"2026-10-28T09:41:00.000Z"_s);
        QCOMPARE(rows[1].ended_at, std::optional(u"2026-10-28T10:21:00.000Z"_s));
        QCOMPARE(rows[1].start_label, std::optional(u"Client"_s));
        QCOMPARE(rows[1].end_label, std::optional(u"Home"_s));
        // Both legs are booked on the one client there is.
        QCOMPARE(rows[0].client_id, std::optional(u"client-2"_s));
        QCOMPARE(rows[1].client_id, std::optional(u"client-2"_s));
        QVERIFY(!rows[0].billable); // a private trip is never charged
        QCOMPARE(rows[0].purpose, std::optional(u"Delivery"_s));
        QVERIFY(!rows[0].project_id);
        QCOMPARE(rows[0].source, u"manual"_s);
    }

    // The rows cover where the distance comes from (road, estimate or typing), a second leg, and
    // the effect of a private trip on charging.
    void handEntry_data()
    {
        QTest::addColumn<bool>("roundTrip");
        QTest::addColumn<bool>("privateTrip");
        QTest::addColumn<QByteArray>("routingFailure"); // a route answer of status 200 when empty
        QTest::addColumn<QString>("typedKm");
        QTest::newRow("one way by road, charged") << false << false << QByteArray() << QString();
        QTest::newRow("there and back") << true << false << QByteArray() << QString();
        QTest::newRow("private, never charged") << false << true << QByteArray() << QString();
        QTest::newRow("routing down: straight line estimate") << false << false << "down"_ba << QString();
        // The service answers with status 200, but a negative distance is no distance, so the
        // sheet must act as if routing were down.
        QTest::newRow("a road of negative length: straight line estimate")
            << false << false << routeAnswer(-15200, 720) << QString();
        QTest::newRow("typed distance wins") << false << false << QByteArray() << u"25,5"_s;
    }

    // Fills in the sheet from the places to the save button as the row asks, then compares the
    // stored trips with figures worked out here.
    void handEntry()
    {
        QFETCH(bool, roundTrip);
        QFETCH(bool, privateTrip);
        QFETCH(QByteArray, routingFailure);
        QFETCH(QString, typedKm);
        // Fixes the current time for as long as the object lives. The saved start time is checked
        // against it further down.
        TestClock clock(tripScreensNow);
        const bool routingDown = !routingFailure.isEmpty();
        // The answer is changed before the sheet opens, since choosing the second place is enough
        // to ask for a route. The lambda copies the bytes and does not depend on this function's
        // variables.
        if (routingDown)
            m_router.answer = [routingFailure](const QByteArray&) {
                return routingFailure == "down" ? FakeHttp::Answer{503, "text/plain", routingFailure}
                                                : FakeHttp::Answer{200, "application/json", routingFailure};
            };
        reload();

        NewTripSheet sheet(store(), m_fx.auth(), m_project.id, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.kmField()->text().isEmpty());
        QVERIFY(!sheet.map()->isVisible());
        choosePlaces(sheet);
        QVERIFY(sheet.map()->isVisible());
        // The estimate is the straight line times 1.3, rounded to whole metres with halves going
        // up. The test works it out again in the same way to compare exactly.
        const qint64 straight = qint64(std::floor(Geo::haversineM(harbourPoint, studioPoint) * 1.3 + 0.5));
        if (routingDown) {
            // Waiting for the request to reach the router shows that a route was really asked for
            // before the test checks that none was accepted.
            QTRY_VERIFY(!m_router.paths.isEmpty());
            QTest::qWait(50); // nothing marks the refused route's answer: room for it
            QVERIFY(!sheet.road());
            QCOMPARE(sheet.estimate(), std::optional(straight));
            QCOMPARE(sheet.hint()->text(),
                     u"Kilometres are an estimate from the addresses; change them if needed."_s);
        } else {
            QTRY_COMPARE(sheet.kmField()->text(), u"15.2"_s);
            QCOMPARE(sheet.hint()->text(),
                     u"Distance by road, about 12 min. Change it if you went another way."_s);
            // The path follows the mode, and a new sheet starts with the car.
            QVERIFY(m_router.paths.last().contains("/routed-car/"));
        }
        if (!typedKm.isEmpty()) {
            // keyClicks() types at the cursor, so the road's 15.2 has to be removed first.
            sheet.kmField()->clear();
            QTest::keyClicks(sheet.kmField(), typedKm);
            // The hint explains where a suggested distance came from, and a typed one needs no
            // such explanation.
            QVERIFY(sheet.hint()->isHidden());
        }
        if (roundTrip)
            QTest::mouseClick(sheet.roundTripSwitch(), Qt::LeftButton);
        if (privateTrip) {
            QELSegmentedPicker* kinds = sheet.kindPicker()->segments();
            // Segment 1 is private. The control is a single widget, so the click has to land
            // inside that segment's rectangle.
            QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->segmentRect(1).center().toPoint());
            QVERIFY(sheet.chargeRow()->isHidden());
        }
        // The blanks around the text show that the purpose is trimmed on saving.
        QTest::keyClicks(sheet.purposeField(), u"  Site visit  "_s);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));

        const QList<Trip> rows = serverTrips();
        QCOMPARE(rows.size(), roundTrip ? 2 : 1);
        const Trip& there = rows.first();
        // The field shows tenths of a kilometre and its text is what gets saved, so an estimate
        // ends up rounded to 100 m: 16562 m would become (16562 + 50) / 100 * 100 = 16600.
        const qint64 meters = !typedKm.isEmpty() ? 25500 : routingDown ? (straight + 50) / 100 * 100 : 15200;
        QCOMPARE(there.distance_m, meters);
        QCOMPARE(there.source, u"manual"_s);
        QCOMPARE(there.project_id, std::optional(m_project.id));
        // A trip is booked on the client at its destination, here Studio, not on the one it left
        // from.
        QCOMPARE(there.client_id, std::optional(m_studio.id));
        QCOMPARE(there.start_label, std::optional(u"Harbour quay 1"_s));
        QCOMPARE(there.kind, privateTrip ? u"private"_s : u"business"_s);
        QCOMPARE(there.billable, !privateTrip);
        QCOMPARE(there.purpose, std::optional(u"Site visit"_s));
        // The road's line is stored whenever a route was found, also in the row where the typed
        // distance replaces the road's.
        QCOMPARE(there.route.has_value(), !routingDown);
        // Today, at the clock's time of day.
        QCOMPARE(there.started_at.left(16), u"2026-10-28T08:00"_s);
        if (roundTrip) {
            const Trip& back = rows.last();
            // The way back ends at Harbour, so that client gets it. Each leg follows its own
            // destination when both places have a client.
            QCOMPARE(back.client_id, std::optional(m_harbour.id));
            QCOMPARE(back.start_label, std::optional(u"Studio quay 1"_s));
            // Parsed times are compared, so the form in which the server writes a time does not
            // matter.
            QCOMPARE(isoDate(back.started_at), isoDate(there.ended_at)->addSecs(60));
        }
        // There was no reload() after saving: the store must have taken in the new rows itself.
        QCOMPARE(store().trips().trips().size(), rows.size());
    }

    // Tries two saves that must be refused. The alerts are checked without waiting, so the sheet
    // has to decide from its own fields before it asks the server.
    void handEntryRefusals()
    {
        TestClock clock(tripScreensNow);
        reload();
        NewTripSheet sheet(store(), m_fx.auth(), std::nullopt, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));

        // No destination.
        QTest::mouseClick(chipNamed(sheet.fromPicker(), u"Harbour"_s), Qt::LeftButton);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QVERIFY(sheet.alert());
        QCOMPARE(sheet.alert()->windowTitle(), u"Add trip"_s);
        QCOMPARE(sheet.alert()->text(), u"Choose where you left from and where you went."_s);
        sheet.alert()->close();

        // A distance outside 0 to 5000 km.
        QTest::mouseClick(chipNamed(sheet.toPicker(), u"Studio"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet.kmField()->text(), u"15.2"_s);
        sheet.kmField()->clear();
        // One tenth above the 5000 km that the input still accepts.
        QTest::keyClicks(sheet.kmField(), u"5000.1"_s);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QVERIFY(sheet.alert());
        QCOMPARE(sheet.alert()->windowTitle(), u"Distance"_s);
        sheet.alert()->close();
        // Asked of the server once both alerts are closed: neither attempt may have left a row.
        QVERIFY(serverTrips().isEmpty());

        // Clearing a place hides the map and keeps the distance.
        QTest::mouseClick(sheet.toPicker()->chosenBox(), Qt::LeftButton);
        QVERIFY(!sheet.map()->isVisible());
        QCOMPARE(sheet.kmField()->text(), u"5000.1"_s);
    }

    // The date steps by days, never past today, and the trip starts on the chosen
    // day at the clock's time of day: over the end of summer time that is
    // another hour in UTC.
    void handEntryDate()
    {
        TestClock clock(tripScreensNow);
        reload();
        NewTripSheet sheet(store(), m_fx.auth(), std::nullopt, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        DateStepper* date = sheet.dateField();
        QCOMPARE(date->accessibleName(), u"Date"_s);
        QCOMPARE(date->dateButton()->text(), u"28-10-2026"_s);
        date->forwardButton()->setFocus();
        // Space presses the focused button. The date is already today, so the step to tomorrow
        // must have no lasting effect.
        QTest::keyClick(date->forwardButton(), Qt::Key_Space);
        QCOMPARE(date->dateButton()->text(), u"28-10-2026"_s); // tomorrow comes back to today
        // Four steps back from the 28th, past the 25th on which the clocks change. Counting in
        // blocks of 24 hours could go wrong here by an hour, and so by a day.
        for (int day = 0; day < 4; ++day)
            QTest::mouseClick(date->backButton(), Qt::LeftButton);
        QCOMPARE(date->dateButton()->text(), u"24-10-2026"_s);

        choosePlaces(sheet);
        QTRY_COMPARE(sheet.kmField()->text(), u"15.2"_s);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        const QList<Trip> rows = serverTrips();
        QCOMPARE(rows.size(), 1);
        // 09:00 in Amsterdam: 08:00 UTC today, 07:00 UTC on the Saturday of summer time.
        QCOMPARE(rows.first().started_at.left(16), u"2026-10-24T07:00"_s);
    }

    // An address found by the company search, chosen and cleared from the keyboard.
    void addressSearchFromTheKeyboard()
    {
        reload();
        NewTripSheet sheet(store(), m_fx.auth(), std::nullopt, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        AddressPicker* from = sheet.fromPicker();
        QVERIFY(!from->chips().isEmpty());
        from->field()->setFocus();
        // Both Keizersgracht addresses fit this text, but one button is expected because a place
        // without a position cannot be put on a map or routed.
        QTest::keyClicks(from->field(), u"keizers"_s);
        QVERIFY(from->chips().isEmpty()); // typing hides the clients
        // The address without a position is not offered.
        QTRY_COMPARE(from->resultButtons().size(), 1);
        QVERIFY(!from->isSearching());
        // A button added to a shown column shows once the event loop has run: Tab skips it before.
        QTRY_VERIFY(from->resultButtons().first()->isVisible());
        QCOMPARE(from->resultButtons().first()->text(), u"Keizersgracht 1, 1015 CJ Amsterdam"_s);

        QTest::keyClick(from->field(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), from->resultButtons().first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // A place found by address has no client, unlike one chosen from a chip, so the third
        // member is empty.
        const TripPlace keizersgracht{u"Keizersgracht 1, 1015 CJ Amsterdam"_s, GeoPoint{52.377, 4.889},
                                      std::nullopt};
        QCOMPARE(from->value(), std::optional(keizersgracht));
        QVERIFY(from->chosenBox()->isVisible());
        QVERIFY(!from->field()->isVisible());
        QCOMPARE(from->chosenBox()->accessibleName(), u"From: Keizersgracht 1, 1015 CJ Amsterdam"_s);
        // The field that had the keyboard's focus is now hidden. Focus has to move to the box, or
        // the next key would go nowhere useful.
        QCOMPARE(QApplication::focusWidget(), from->chosenBox());

        // Clearing brings back an empty field with the clients, and keeps the keyboard there.
        QTest::keyClick(from->chosenBox(), Qt::Key_Space);
        QVERIFY(!from->value());
        QVERIFY(from->field()->isVisible());
        QVERIFY(from->field()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), from->field());
        // The results of the previous search must not come back with the empty field.
        QVERIFY(from->resultButtons().isEmpty());
        QVERIFY(!from->chips().isEmpty());

        // Blanks alone hide the clients too; another address is found in their place.
        QTest::keyClicks(from->field(), u"   "_s);
        // Any typed character switches from the clients to searching, even when there is nothing
        // yet to search for.
        QVERIFY(from->chips().isEmpty());
        from->field()->clear();
        QTest::keyClicks(from->field(), u"damrak"_s);
        QTRY_COMPARE(from->resultButtons().size(), 1);
        QCOMPARE(from->resultButtons().first()->text(), u"Damrak 5, 1012 LG Amsterdam"_s);
    }

    // A client's name with an "&" in it is shown and read out as it stands,
    // on its chip and on the place it chooses, and on a trip's client and
    // suggestion buttons; so is a found address. What
    // the buttons' style writes is checked, not only their texts.
    void namesWithAnAmpersandStayWhole()
    {
        // Qt's buttons read a single "&" as the mark of a shortcut letter and do not draw it, so a
        // name has to be escaped for painting and still be read out as written.
        insertClient(u"Smit & Zn"_s, {52.09, 5.12});
        reload();
        NewTripSheet sheet(store(), m_fx.auth(), std::nullopt, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        AddressPicker* from = sheet.fromPicker();
        PillButton* chip = nullptr;
        // The search uses a part of the name before the "&", because the button's own text may
        // hold that sign in escaped form.
        for (PillButton* each : from->chips()) {
            if (each->text().contains(u"Smit"_s))
                chip = each;
        }
        QVERIFY(chip);
        QCOMPARE(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name), u"Smit & Zn"_s);
        // Looks at what is painted, where an unescaped sign would be missing although the text
        // property still held it.
        QCOMPARE(PaintedText::of(chip), u"Smit & Zn"_s);

        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(from->value()->label, u"Smit & Zn quay 1"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(from->chosenBox())->text(QAccessible::Name),
                 u"From: Smit & Zn quay 1"_s);
        QTRY_COMPARE(PaintedText::of(from->chosenBox()), u"Smit & Zn quay 1"_s);

        // Cleared, the field finds an address with an "&"; chosen, it shows as found.
        QTest::keyClick(from->chosenBox(), Qt::Key_Space);
        QTest::keyClicks(from->field(), u"oudegracht"_s);
        QTRY_COMPARE(from->resultButtons().size(), 1);
        QPushButton* found = from->resultButtons().first();
        // The address as written in places.json; it is compared with the accessible name, with the
        // painted result and with the painted box after choosing.
        const QString address = u"Bakkerij Smit & Zn, Oudegracht 2, 3511 AP Utrecht"_s;
        QCOMPARE(QAccessible::queryAccessibleInterface(found)->text(QAccessible::Name), address);
        QTRY_COMPARE(PaintedText::of(found), address);
        QTest::mouseClick(found, Qt::LeftButton);
        QTRY_COMPARE(PaintedText::of(from->chosenBox()), address);
        sheet.close();

        // On a trip's sheet, the client suggested for its end and, once
        // chosen, the client's button show the name as written.
        const Trip trip = insertTrip({{u"started_at"_s, u"2026-10-26T08:00:00Z"_s},
                                      {u"ended_at"_s, u"2026-10-26T08:30:00Z"_s},
                                      {u"end_lat"_s, 52.09},
                                      {u"end_lng"_s, 5.12}});
        reload();
        // The trip ends at exactly the position of the new client, which makes the sheet suggest
        // that client.
        TripDetailSheet detail(store(), m_fx.auth(), trip.id);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        QTRY_VERIFY(detail.suggestionButton()->isVisible());
        QCOMPARE(PaintedText::of(detail.suggestionButton()), u"Arrived at Smit & Zn?"_s);
        QTest::mouseClick(detail.suggestionButton(), Qt::LeftButton);
        // Once the suggestion is taken the button goes, and the client's own button takes over the
        // name.
        QTRY_VERIFY(!detail.suggestionButton()->isVisible());
        QCOMPARE(PaintedText::of(detail.clientButton()), u"Smit & Zn"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(detail.clientButton())->text(QAccessible::Name),
                 u"Client: Smit & Zn"_s);
    }

    void aFailedReturnTripSavesNothingAndCanBeSavedAgain()
    {
        TestClock clock(tripScreensNow);
        reload();
        // A project of another user: the backend refuses both legs.
        const TestUser other = StoreFixture::newUser(u"other"_s);
        // Made by a second user, so it is valid on the server but does not belong to the user who
        // saves the trip.
        const Project theirs = StoreFixture::insertProject(other, u"Theirs"_s);
        NewTripSheet sheet(store(), m_fx.auth(), theirs.id, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        choosePlaces(sheet);
        QTRY_COMPARE(sheet.kmField()->text(), u"15.2"_s);
        QTest::mouseClick(sheet.roundTripSwitch(), Qt::LeftButton);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.errorLine()->isVisible());
        // Only the beginning is compared, because what follows depends on the backend's answer.
        QVERIFY(sheet.errorLine()->text().startsWith(u"Save trip failed: "_s));
        // The sheet stays usable: with the button still off, the failed trip could not be sent
        // again.
        QVERIFY(sheet.saveButton()->isEnabled());
        // The two legs are saved together or not at all. A single leg left here would be doubled
        // by the second attempt.
        QVERIFY(serverTrips().isEmpty());

        // Booked on no project instead, the pair is saved once.
        QSignalSpy picked(sheet.workPicker(), &TripWorkPicker::picked);
        sheet.workPicker()->setFocus();
        QTest::keyClick(sheet.workPicker(), Qt::Key_Space);
        QTRY_VERIFY(sheet.workPicker()->popup());
        // The popup opens with its first row current, so Return alone picks it.
        QTest::keyClick(sheet.workPicker()->searchField(), Qt::Key_Return); // the first row: no project
        QCOMPARE(picked.size(), 1);
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        // Two rows and not three or four shows that nothing of the first attempt was kept.
        QCOMPARE(serverTrips().size(), 2);
    }

    // A month of trips around the end of summer time, as the page groups them.
    void pageGroupsDaysAndSums()
    {
        TestClock clock(tripScreensNow);
        // 21:30 UTC is 23:30 in summer time on the 24th. The trip ends on the 25th but belongs to
        // the day on which it started.
        insertTrip({{u"started_at"_s, u"2026-10-24T21:30:00Z"_s},
                    {u"ended_at"_s, u"2026-10-24T22:45:00Z"_s},
                    {u"distance_m"_s, 12345},
                    {u"start_label"_s, u"Home"_s},
                    {u"end_label"_s, u"Harbour"_s},
                    {u"project_id"_s, m_project.id},
                    {u"client_id"_s, m_harbour.id}});
        // The clocks have gone back by now, so 22:59 UTC is 23:59 local time and still the 25th.
        insertTrip({{u"started_at"_s, u"2026-10-25T22:59:00Z"_s}, {u"distance_m"_s, 1000}});
        insertTrip({{u"started_at"_s, u"2026-10-25T10:00:00Z"_s},
                    {u"distance_m"_s, 149},
                    {u"kind"_s, u"private"_s}});
        // One minute later than the trip of 22:59 in UTC, this starts at local midnight and opens
        // the 26th.
        insertTrip({{u"started_at"_s, u"2026-10-25T23:00:00Z"_s}, {u"distance_m"_s, 5000}});
        // A trip under way: it gets a row and a day of its own, but its 800 m are left out of the
        // sums.
        insertTrip({{u"started_at"_s, u"2026-10-02T08:00:00Z"_s},
                    {u"ended_at"_s, QJsonValue::Null},
                    {u"distance_m"_s, 800}});
        reload();

        TripsView page(store(), m_fx.auth());
        store().view().setSidebarSelection(ViewState::SidebarSelection::trips());
        page.resize(900, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QAbstractItemModel* model = page.model();
        QStringList shown;
        // Headers give their day and sum and trips just the right-hand text, so one list shows
        // both the grouping and the order.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            shown.append(index.data(TripListModel::isHeaderRole).toBool()
                             ? index.data(TripListModel::routeTextRole).toString() + u" | "_s +
                                   index.data(TripListModel::rightTextRole).toString()
                             : index.data(TripListModel::rightTextRole).toString());
        }
        // 26 October starts at local midnight; 24 October's trip ends after midnight.
        QCOMPARE(shown.size(), 9);
        QVERIFY(shown[0].contains(u"26"_s) && shown[0].endsWith(u"| 5.0 km"_s));
        // 1000 + 149 = 1149 m, or 1.1 km: a day's sum includes private trips, unlike the summary
        // of the page.
        QVERIFY(shown[2].contains(u"25"_s) && shown[2].endsWith(u"| 1.1 km"_s));
        QVERIFY(shown[5].contains(u"24"_s) && shown[5].endsWith(u"| 12.3 km"_s));
        QVERIFY(shown[7].contains(u"2"_s) && shown[7].endsWith(u"| 0.0 km"_s));
        QCOMPARE(shown[8], u"Trip in progress"_s);
        // Row 6 is the trip under the header of the 24th, the one with labels, a project and a
        // client to show.
        const QModelIndex first = model->index(6, 0);
        QCOMPARE(first.data(TripListModel::routeTextRole).toString(), u"Home > Harbour"_s);
        QVERIFY(first.data(TripListModel::metaTextRole)
                    .toString()
                    .endsWith(u"  ·  Harbour renovation, Harbour"_s));
        // Within a day the later trip comes first, so the private one of 10:00 UTC is the second
        // under the 25th.
        QVERIFY(model->index(4, 0).data(TripListModel::metaTextRole).toString().endsWith(u"  ·  Private"_s));

        // Business kilometres of finished trips only.
        QCOMPARE(page.summaryKm()->text(), u"18.3 km"_s);
        QCOMPARE(page.summaryTotal()->text(), u"18.3 km in 3 trips (Business)"_s);

        // The filter offers the projects with trips; choosing one limits the page.
        QELDropdown* filter = page.projectFilter();
        // One project has trips, so there is its entry and the one before it for no limit. The
        // other trips have no project and add nothing.
        QCOMPARE(filter->options().size(), 2);
        QCOMPARE(filter->options()[1].first, u"Harbour renovation"_s);
        // Set through the store and not through the dropdown: the page has to follow the selection
        // wherever it was changed.
        store().view().setSidebarSelection(ViewState::SidebarSelection::trips(m_project.id));
        QCOMPARE(page.title()->text(), u"Trips: Harbour renovation"_s);
        QVERIFY(page.backButton()->isVisible());
        QCOMPARE(page.summaryTotal()->text(), u"12.3 km in 1 trip (Business)"_s);
        QTest::mouseClick(page.backButton(), Qt::LeftButton);
        // Back from a limited page leads to that project, not to the unlimited list of trips.
        QCOMPARE(store().view().sidebarSelection(), ViewState::SidebarSelection::project(m_project.id));
        QCOMPARE(store().view().selectedProjectId(), std::optional(m_project.id));
    }

    void pageStatesAndExport()
    {
        TestClock clock(tripScreensNow);
        TripsView page(store(), m_fx.auth());
        store().view().setSidebarSelection(ViewState::SidebarSelection::trips());
        page.resize(900, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Until the first load is done it is not known whether there are trips, so the page must
        // not claim that there are none.
        QVERIFY(!page.emptyState()->isVisible()); // the first load still runs
        reload();
        QVERIFY(page.emptyState()->isVisible());
        QVERIFY(!page.exportButton()->isEnabled());

        // Only a trip under way: nothing to export.
        insertTrip({{u"started_at"_s, u"2026-10-27T08:00:00Z"_s}, {u"ended_at"_s, QJsonValue::Null}});
        reload();
        // The button follows whether there are trips, finished or not. That nothing can be
        // exported is told after the click.
        QVERIFY(page.exportButton()->isEnabled());
        // The function passed in takes the place of the file dialog: it is given a suggested name
        // and returns the path to write to.
        page.exportTrips([](const QString&) { return QString(); });
        QVERIFY(page.exportNoneAlert());
        QCOMPARE(page.exportNoneAlert()->text(), u"There are no finished trips to export yet."_s);
        page.exportNoneAlert()->close();

        insertTrip({{u"started_at"_s, u"2026-10-26T08:00:00Z"_s}, {u"distance_m"_s, 4000}});
        reload();
        QTemporaryDir folder;
        QString suggested;
        page.exportTrips([&](const QString& name) {
            suggested = name;
            return folder.filePath(name);
        });
        // The date in the name comes from the test's clock, not from the machine's.
        QCOMPARE(suggested, u"vornelo-ritten-2026-10-28.csv"_s);
        QFile written(folder.filePath(suggested));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        // The file starts with the UTF-8 byte order mark. The literal is split because a
        // hexadecimal escape takes in as many hex digits as follow, and the "Da" of "Date" would
        // be read as part of it.
        QVERIFY(lines[0].startsWith("\xEF\xBB\xBF"
                                    "Date;Departure"));
        // The text ends in a line break, so split() gives an empty piece after the last row. The
        // trip under way is not among the lines.
        QCOMPARE(lines.size(), 3); // the header, the finished trip, the end of the last line

        // A file that cannot be written: the banner tells, nothing is left behind.
        page.exportTrips([&](const QString&) { return folder.filePath(u"missing/log.csv"_s); });
        // The folder "missing" does not exist, so the file cannot be opened. The failure is
        // reported through the store's error.
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Export failed: "_s));
    }

    // The empty page's texts wrap within their width, and every line of them shows.
    void emptyPageShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        // Three languages by three widths make nine rows. Longer words and narrower pages wrap at
        // other places, and that changes the height needed.
        for (const QString& language : {u"en"_s, u"de"_s, u"nl"_s}) {
            for (const int width : {700, 900, 1280})
                QTest::addRow("%s, %d", qPrintable(language), width) << language << width;
        }
    }

    void emptyPageShowsItsWholeText()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        Loc::shared().setLang(language);
        // QVERIFY leaves the function when it fails. The guard still puts English back then, on
        // which the texts expected in other tests depend.
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        TripsView page(store(), m_fx.auth());
        store().view().setSidebarSelection(ViewState::SidebarSelection::trips());
        page.resize(width, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        reload();
        QTRY_VERIFY(page.emptyState()->isVisible());
        // Heights are measured below and have no meaning before the layout has settled.
        QTRY_VERIFY(Screenshots::laidOut(&page));
        // Counts the labels really measured. Without the check at the end, a page with no wrapped
        // text at all would pass.
        int wrapped = 0;
        for (const QLabel* text : page.emptyState()->findChildren<QLabel*>()) {
            if (!text->isVisible() || !text->wordWrap())
                continue;
            ++wrapped;
            // heightForWidth() tells how high the wrapped text is at the present width; a lower
            // label would cut off its last lines.
            QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                     qPrintable(u"%1: %2 px high, its lines take %3"_s.arg(text->text())
                                    .arg(text->height())
                                    .arg(text->heightForWidth(text->width()))));
            QVERIFY(text->geometry().right() < page.emptyState()->width());
        }
        QVERIFY(wrapped > 0);
    }

    void detailSheetSavesTextsAndChoices()
    {
        TestClock clock(tripScreensNow);
        // Has an end position but no end label and no client, so the sheet has something to
        // suggest.
        const Trip trip = insertTrip({{u"started_at"_s, u"2026-10-26T08:00:00Z"_s},
                                      {u"ended_at"_s, u"2026-10-26T08:30:00Z"_s},
                                      {u"distance_m"_s, 12380},
                                      {u"start_label"_s, u"Home"_s},
                                      {u"end_lat"_s, studioPoint.lat},
                                      {u"end_lng"_s, studioPoint.lng},
                                      {u"route"_s, roadPolyline}});
        reload();
        TripDetailSheet sheet(store(), m_fx.auth(), trip.id);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.startField()->text(), u"Home"_s);
        // 12380 m is shown in tenths, so the field's text is less exact than the stored distance.
        QCOMPARE(sheet.kmField()->text(), u"12.4"_s);
        QTRY_COMPARE(sheet.map()->line().size(), 3); // the route arrives with the opening fetch

        // The client whose place is the trip's end is suggested.
        QTRY_VERIFY(sheet.suggestionButton()->isVisible());
        QCOMPARE(sheet.suggestionButton()->text(), u"Arrived at Studio?"_s);
        QTest::mouseClick(sheet.suggestionButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet.clientButton()->text(), u"Studio"_s);
        QVERIFY(!sheet.suggestionButton()->isVisible());

        // Texts: trimmed, an emptied label is cleared, the distance read as typed.
        sheet.startField()->setFocus();
        // setText() alone saves nothing; the Return key that follows is what hands the text over.
        sheet.startField()->setText(u"  Office  "_s);
        QTest::keyClick(sheet.startField(), Qt::Key_Return);
        QTRY_COMPARE(serverTrips().first().start_label, std::optional(u"Office"_s));
        sheet.kmField()->setFocus();
        sheet.kmField()->setText(u"12.4"_s); // as shown: nothing to send
        sheet.kmField()->setText(u"12,5"_s);
        QTest::keyClick(sheet.kmField(), Qt::Key_Return);
        // A comma serves as decimal sign: 12,5 km is stored as 12500 m.
        QTRY_COMPARE(serverTrips().first().distance_m, 12500);

        sheet.kmField()->setText(u"abc"_s);
        // Text that is no number must raise the alert and not be taken for 0 km.
        QTest::keyClick(sheet.kmField(), Qt::Key_Return);
        QTRY_VERIFY(sheet.alert());
        QCOMPARE(sheet.alert()->windowTitle(), u"Distance"_s);
        sheet.alert()->close();

        // Choices save at once: the mode, then private (the charge switch goes).
        QTest::mouseClick(sheet.modePicker()->chip(TripMode::bike), Qt::LeftButton);
        // Read from the server with no save button in between, so the click on the chip alone must
        // have sent the change.
        QTRY_COMPARE(serverTrips().first().mode, u"bike"_s);
        QELSegmentedPicker* kinds = sheet.kindPicker()->segments();
        QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->segmentRect(1).center().toPoint());
        QTRY_COMPARE(serverTrips().first().kind, u"private"_s);
        // A private trip cannot be charged, so the switch disappears with the choice.
        QTRY_VERIFY(!sheet.chargeSwitch()->isVisible());

        // Closing with a refused distance keeps the sheet open.
        sheet.kmField()->setFocus();
        sheet.kmField()->setText(u"-1"_s);
        // Escape asks the sheet to close, which first tries to save the field being edited. The
        // refusal has to stop the closing as well, or the typed text would be lost.
        QTest::keyClick(sheet.kmField(), Qt::Key_Escape);
        QTRY_VERIFY(sheet.alert());
        QVERIFY(sheet.isVisible());
        sheet.alert()->close();
        // Back to a distance the sheet accepts, so this time nothing holds up the closing.
        sheet.kmField()->setText(u"12.5"_s);
        QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet.isVisible());
    }

    void anInvoicedTripKeepsItsBilling()
    {
        TestClock clock(tripScreensNow);
        const Trip trip = insertTrip({{u"started_at"_s, u"2026-10-26T08:00:00Z"_s},
                                      {u"distance_m"_s, 4000},
                                      {u"project_id"_s, m_project.id}});
        // The trip counts as invoiced through the row that links it to this invoice, so both are
        // inserted before the reload.
        const AnyRow invoice =
            StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoices"_s, {{u"number"_s, u"2026-1"_s}});
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoice_trips"_s,
                                        {{u"invoice_id"_s, invoice.json[u"id"_s]}, {u"trip_id"_s, trip.id}});
        reload();
        TripDetailSheet sheet(store(), m_fx.auth(), trip.id);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_VERIFY(sheet.invoiceBadge()->isVisible());
        QVERIFY(!sheet.deleteButton()->isVisible());
        // The distance is shown as plain text instead of in a field, since the invoice was made
        // with it.
        QVERIFY(!sheet.kmField()->isVisible());
        QCOMPARE(sheet.kmText()->text(), u"4.0 km"_s);
        QVERIFY(!sheet.kindPicker()->segments()->isEnabled());
        QVERIFY(!sheet.chargeSwitch()->isEnabled());
        // The project, the kind and the charging decide what is billed, so their controls are
        // locked; how one travelled does not, and its chip still works.
        QVERIFY(sheet.workPicker()->isLocked());
        // The mode stays free.
        QTest::mouseClick(sheet.modePicker()->chip(TripMode::walk), Qt::LeftButton);
        QTRY_COMPARE(serverTrips().first().mode, u"walk"_s);
        // And the backend keeps the billing even when asked directly.
        TripPatch distance;
        // Goes past the sheet's locked controls. The update has to report failure, and the 4000 m
        // on the server must be unchanged.
        distance.fields.insert(u"distance_m"_s, TripPatch::Value::integer(1));
        QVERIFY(!awaitTask(store().trips().updateTrip(trip.id, distance, m_fx.auth())));
        QCOMPARE(serverTrips().first().distance_m, 4000);
    }

    void deletingATrip()
    {
        const Trip trip = insertTrip({{u"started_at"_s, u"2026-10-26T08:00:00Z"_s}});
        reload();
        TripDetailSheet sheet(store(), m_fx.auth(), trip.id);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
        QVERIFY(sheet.alert());
        QCOMPARE(sheet.alert()->text(), u"Delete this trip? This cannot be undone."_s);
        QPushButton* confirm = nullptr;
        // Searched by text, since the order of the buttons in a message box depends on the
        // platform.
        for (QAbstractButton* button : sheet.alert()->buttons()) {
            if (button->text() == u"Delete"_s)
                confirm = qobject_cast<QPushButton*>(button);
        }
        QVERIFY(confirm);
        confirm->click();
        // The sheet closes after the server has answered, so the two checks after this need no
        // waiting of their own.
        QTRY_VERIFY(!sheet.isVisible());
        QVERIFY(serverTrips().isEmpty());
        // The trip has to be gone from the store too, without a reload().
        QVERIFY(store().trips().trips().isEmpty());
    }

    void pickersFromTheKeyboard()
    {
        StoreFixture::insertProject(m_fx.me(), u"Café Noord"_s);
        reload();

        TripWorkPicker work(store());
        // The picker is told what to show; the choice then appears in its accessible name along
        // with what the picker is for.
        work.setChoice(m_project.id, std::nullopt);
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        QCOMPARE(work.accessibleName(), u"Project and task: Harbour renovation"_s);
        QSignalSpy picked(&work, &TripWorkPicker::picked);
        work.setFocus();
        QTest::keyClick(&work, Qt::Key_Space);
        QTRY_VERIFY(work.popup());
        QCOMPARE(work.list()->model()->rowCount(), 3); // none, and the two projects as a whole
        // Typed without the accent, this still finds "Café Noord".
        QTest::keyClicks(work.searchField(), u"cafe"_s);
        QCOMPARE(work.list()->model()->rowCount(), 1);
        // Adds to the text already there. Each word has to match, so the second one empties the
        // list.
        QTest::keyClicks(work.searchField(), u" zzz"_s);
        QCOMPARE(work.list()->model()->rowCount(), 0);
        work.searchField()->clear();
        // Keys pressed in the search field steer the list, so the focus stays in the field while
        // choosing.
        QTest::keyClick(work.searchField(), Qt::Key_Down);
        QTest::keyClick(work.searchField(), Qt::Key_Return);
        QCOMPARE(picked.size(), 1);
        // The prefix "p:" marks a whole project, so Down has moved past the "none" row.
        QCOMPARE(picked.first().first().value<TripWork::WorkOption>().id.left(2), u"p:"_s);
        QTRY_VERIFY(!work.popup());
        // It opens unfiltered again.
        QTest::keyClick(&work, Qt::Key_Space);
        QTRY_VERIFY(work.popup());
        QVERIFY(work.searchField()->text().isEmpty());
        work.popup()->close();

        TripModePicker modes;
        modes.setValue(u"car"_s);
        modes.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modes));
        QSignalSpy modeChanged(&modes, &TripModePicker::changed);
        modes.chip(TripMode::car)->setFocus();
        // Choosing what is already chosen sends no signal; the count of 1 further down would be 2
        // otherwise.
        QTest::keyClick(modes.chip(TripMode::car), Qt::Key_Space); // the chosen one: nothing
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Two Tabs lead from the car over one chip to walking, so each chip can be reached with
        // the keyboard.
        QCOMPARE(QApplication::focusWidget(), modes.chip(TripMode::walk));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(modeChanged.size(), 1);
        QCOMPARE(modeChanged.first().first().value<TripMode>(), TripMode::walk);
        // Once disabled, the click below must leave the count at 1.
        modes.setDisabled(true);
        QTest::mouseClick(modes.chip(TripMode::bike), Qt::LeftButton);
        QCOMPARE(modeChanged.size(), 1);

        TripKindPicker kinds;
        // An empty kind is taken as business, so one step to the right lands on private.
        kinds.setValue(u""_s); // shows business
        kinds.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kinds));
        QSignalSpy kindChanged(&kinds, &TripKindPicker::changed);
        kinds.segments()->setFocus();
        QTest::keyClick(kinds.segments(), Qt::Key_Right);
        QCOMPARE(kindChanged.size(), 1);
        QCOMPARE(kindChanged.first().first().toString(), u"private"_s);
        // The picker shows the owner's value until it is passed back.
        QCOMPARE(kinds.segments()->selection().toString(), u"business"_s);
    }

    void projectSummaryCard_data()
    {
        QTest::addColumn<QJsonValue>("travel");
        QTest::addColumn<double>("toInvoice");
        // The two billable trips make 4000 + 8150 = 12150 m, which rounds to 12.2 km, and 12.2 x
        // 0.5 = 6.1.
        QTest::newRow("per km") << QJsonValue(QJsonObject{{u"mode"_s, u"per_km"_s}, {u"rate"_s, 0.5}}) << 6.1;
        // Two billable trips at 3 each make 6. The rate is given as text here, which has to work
        // like a number.
        QTest::newRow("per trip") << QJsonValue(QJsonObject{{u"mode"_s, u"per_trip"_s}, {u"rate"_s, u"3"_s}})
                                  << 6.0;
        // The project then gets no billing at all, and an expected amount of 0 means that the card
        // leaves the amount out.
        QTest::newRow("not charged") << QJsonValue() << 0.0;
    }

    // A project's trips on its column: kilometres summed before rounding, the
    // travel still to invoice, and what a click does.
    void projectSummaryCard()
    {
        QFETCH(QJsonValue, travel);
        QFETCH(double, toInvoice);
        const Project charged = StoreFixture::insertProject(
            m_fx.me(), u"Charged"_s,
            travel.isObject()
                ? QJsonObject{{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s}, {u"travel"_s, travel}}}}
                : QJsonObject{});
        TripsSummaryRow card(store());
        // The card gets its project before the store has loaded it, so the card must update itself
        // when the store changes.
        card.setProjectId(charged.id);
        reload();
        QVERIFY(card.isEmpty());
        QCOMPARE(card.title(), u"Add trip"_s);
        QSignalSpy add(&card, &TripsSummaryRow::addRequested);
        // On an empty card the click asks for a new trip; once there are trips, the same click
        // opens the list.
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(add.size(), 1);

        // Takes the extra fields by value and fills in the rest. Trips are billable unless the row
        // says otherwise.
        const auto trip = [&](qint64 meters, QJsonObject more = {}) {
            more.insert(u"started_at"_s, u"2026-10-20T08:00:00Z"_s);
            more.insert(u"distance_m"_s, meters);
            more.insert(u"project_id"_s, charged.id);
            more.insert(u"billable"_s, more.value(u"billable"_s).toBool(true));
            return insertTrip(more);
        };
        trip(4000);
        trip(8150);
        trip(40, {{u"billable"_s, false}});             // counted, never charged
        trip(900, {{u"ended_at"_s, QJsonValue::Null}}); // under way: not counted
        reload();
        // 4000 + 8150 + 40 = 12190 m: the trip that is not billable counts in the distance and the
        // number, but not in the amount.
        const QString totals = u"12.2 km in 3 trips"_s;
        QCOMPARE(card.title(), u"Trips"_s);
        QCOMPARE(card.detail(),
                 toInvoice > 0 ? totals + u"  ·  "_s + formatMoney(toInvoice, u"EUR"_s) + u" to invoice"_s
                               : totals);
        QSignalSpy opened(&card, &TripsSummaryRow::opened);
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
    }

    void mapDrawsTilesWhenTheServerAnswers()
    {
        const QColor tileColour(10, 200, 30);
        m_tiles.answer = [&](const QByteArray&) {
            return FakeHttp::Answer{200, "image/png", solidTile(tileColour)};
        };
        MapTiles::setUrlTemplate(m_tiles.url() + u"/{z}/{x}/{y}.png"_s);
        // Later tests must not ask this server for tiles, so the address is emptied however the
        // test ends.
        const auto noTiles = qScopeGuard([] { MapTiles::setUrlTemplate(QString()); });

        TripMapView map(230, u"Home, Studio"_s);
        map.resize(500, 230);
        map.setTrip(std::nullopt, harbourPoint, studioPoint);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QCOMPARE(map.accessibleName(), u"Home, Studio"_s);
        // A corner of the card, away from the line and the dots, shows the tile.
        QTRY_VERIFY(UiTest::near(UiTest::pixel(UiTest::picture(&map), QPointF(40, 200)), tileColour, 10));
        // The request names the application, as public tile servers ask of the programs that use
        // them.
        QVERIFY(m_tiles.userAgent.startsWith("Vornelo"));

        // The camera fits the two dots inside the card.
        for (const GeoPoint& point : {harbourPoint, studioPoint})
            QVERIFY(QRectF(map.rect()).contains(map.toWidget(point)));

        // Panning moves the camera; the same trip again keeps it there; another trip fits anew.
        const QPointF fitted = map.center();
        map.setFocus();
        QTest::keyClick(&map, Qt::Key_Right);
        QVERIFY(map.center().x() > fitted.x());
        const QPointF panned = map.center();
        // Updates repeat the same trip. If each one fitted the camera again, the user's panning
        // would be lost.
        map.setTrip(std::nullopt, harbourPoint, studioPoint);
        QCOMPARE(map.center(), panned);
        // A route inside the same box leaves it too; one that goes farther fits anew.
        map.setTrip(roadPolyline, harbourPoint, studioPoint);
        // The route's points replace the straight line, but they lie within the box of the two
        // dots.
        QCOMPARE(map.line().size(), 3);
        QCOMPARE(map.center(), panned);
        // The middle point lies north and east of both dots, so the box grows and the camera has
        // to fit it again to keep the route in view.
        map.setTrip(Geo::encodePolyline({harbourPoint, {52.6, 5.1}, studioPoint}), harbourPoint, studioPoint);
        QVERIFY(map.center() != panned);
        QVERIFY(QRectF(map.rect()).contains(map.toWidget(GeoPoint{52.6, 5.1})));
    }

    void tileMemoryIsBoundedAndFailedTilesAreAskedAgain()
    {
        TestClock clock(tripScreensNow);
        // Captured by reference, so setting it to false later changes the answers of a server
        // already in use.
        bool serverDown = true;
        m_tiles.answer = [&serverDown](const QByteArray& path) {
            // Tiles at zoom 7 fail and the others arrive, so the two halves of the test do not
            // disturb each other.
            if (path.startsWith("/7/") && serverDown)
                return FakeHttp::Answer{500, "text/plain", "down"};
            return FakeHttp::Answer{200, "image/png", solidTile(Qt::green)};
        };
        MapTiles::setUrlTemplate(m_tiles.url() + u"/{z}/{x}/{y}.png"_s);
        const auto noTiles = qScopeGuard([] { MapTiles::setUrlTemplate(QString()); });
        // Four bytes for each pixel: a tile of 256 by 256 takes 262144 bytes, and four of them
        // 1048576.
        const qint64 fourTiles = qint64(4) * MapTiles::tileSize * MapTiles::tileSize * 4;
        MapTileLoader loader({fourTiles, 60'000, 240'000});

        // Ten tiles arrive; the memory keeps the last four.
        QSignalSpy arrived(&loader, &MapTileLoader::tileArrived);
        // tile() returns at once. For a tile not held it gives a null image and starts a request,
        // and tileArrived() tells when to ask again.
        for (int x = 0; x < 10; ++x)
            QVERIFY(loader.tile(5, x, 3).isNull());
        QTRY_COMPARE(arrived.size(), 10);
        QCOMPARE(loader.keptTiles(), 4);
        QVERIFY(loader.keptBytes() <= fourTiles);
        // The tile asked for last is among the four kept and comes back without waiting.
        QVERIFY(!loader.tile(5, 9, 3).isNull());

        // A failed tile waits out its pause, then is asked for again.
        const auto asked = [this] { return m_tiles.paths.count("/7/1/1.png"); };
        QVERIFY(loader.tile(7, 1, 1).isNull());
        // No tileArrived() is awaited for a tile that fails, so the end of the request is seen
        // from the running count.
        QTRY_COMPARE(loader.requestsRunning(), 0);
        QCOMPARE(asked(), 1);
        // Asked for during the pause, the tile starts no request. Without the pause, each repaint
        // of a map would call a failing server again.
        QVERIFY(loader.tile(7, 1, 1).isNull());
        QCOMPARE(loader.requestsRunning(), 0);
        // The server has recovered, but the loader cannot know that; what allows a new request is
        // the clock moving past the pause.
        serverDown = false;
        clock.advance(61);
        // Still null, because this call merely starts the second request; the image is there once
        // that has ended.
        QVERIFY(loader.tile(7, 1, 1).isNull());
        QTRY_COMPARE(loader.requestsRunning(), 0);
        QCOMPARE(asked(), 2);
        QVERIFY(!loader.tile(7, 1, 1).isNull());
    }

    void mapWithoutTilesOrPoints()
    {
        // The tile server is down: the plain background and the route.
        m_tiles.answer = [](const QByteArray&) { return FakeHttp::Answer{500, "text/plain", "down"}; };
        // The address goes to a server that answers with status 500, so the requests finish
        // quickly with an error instead of waiting for a timeout.
        MapTiles::setUrlTemplate(m_tiles.url() + u"/down/{z}/{x}/{y}.png"_s);
        const auto noTiles = qScopeGuard([] { MapTiles::setUrlTemplate(QString()); });
        TripMapView map(180, QString());
        map.resize(400, 180);
        map.setTrip(std::nullopt, harbourPoint, studioPoint);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QTRY_VERIFY(!m_tiles.paths.isEmpty());
        // Every tile asked for has failed: the background is final.
        QTRY_COMPARE(map.findChild<MapTileLoader*>()->requestsRunning(), 0);
        // Taken after the requests have ended, so a late answer cannot change the picture between
        // the two checks.
        const QImage shown = UiTest::picture(&map);
        QVERIFY(UiTest::near(UiTest::pixel(shown, QPointF(30, 20)), Theme::surfaceRecessed()));
        QVERIFY(
            UiTest::near(UiTest::pixel(shown, map.toWidget(harbourPoint)), TripMapView::startColor(), 30));

        // No point at all: no map, only its symbol.
        map.setTrip(std::nullopt, std::nullopt, std::nullopt);
        // Without points there is nothing to fit the camera to, and bounds() must be empty rather
        // than a box around zero.
        QVERIFY(!map.bounds());
    }
};

// These tests show real widgets and so need the main function with a GUI application, unlike the
// tests of plain rules. The moc code is included below because the class is defined in this source
// file.
VORNELO_TEST_MAIN(TripScreensTest)
#include "tst_tripscreens.moc"
