// The address search of the hand-entry sheet and the company search sheet on
// a vornelo-server without company data, which asks a map search of the
// Nominatim kind (a stand-in on loopback) as the hosted function does: found
// addresses carry their place; a search that cannot be reached says so, and
// a trip between places typed by hand, with a typed distance, is saved and
// then shown in the list, the detail, the kilometre log and on an invoice.
// Runs on a screen of 1,280 by 720, with pictures of the messages.
#include "FakeHttp.h"
#include "backend/Supabase.h"
#include "projects/views/CompanySearchSheet.h"
#include "records/UserDefaults.h"
#include "store/StoreFixture.h"
#include "support/FakeMapSearch.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/TestScreen.h"
#include "text/Loc.h"
#include "trips/TripsCSV.h"
#include "trips/views/AddressPicker.h"
#include "trips/views/NewTripSheet.h"
#include "trips/views/TripDetailSheet.h"
#include "trips/views/TripListModel.h"
#include "trips/views/TripMapView.h"
#include "ui/PillButton.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// This is 09:00 in Amsterdam, three days after summer time ended there.
const QDateTime addressSearchNow = QDateTime::fromString(u"2026-10-28T08:00:00Z"_s, Qt::ISODate);

// Its display name and coordinates are checked again in foundAddressesHaveTheirPlace(), so a
// change here has to be made there too. The company search for "studio noord" must match this
// place and not the Damrak one, since it expects exactly one row.
const QJsonObject addressSearchStudio = FakeMapSearch::place(
    u"Studio Noord"_s, u"Studio Noord, 12, Oudegracht, Utrecht, 3511 AB, Nederland"_s, u"node"_s, 42, 52.0907,
    5.1214, {{u"road"_s, u"Oudegracht"_s}, {u"house_number"_s, u"12"_s}, {u"postcode"_s, u"3511 AB"_s}});
// A place without a name of its own, known only by its address. Searching "damrak" matches it
// alone, which the tests rely on when they wait for one result.
const QJsonObject addressSearchDamrak = FakeMapSearch::place(
    QString(), u"5, Damrak, Amsterdam, 1012 LG, Nederland"_s, u"way"_s, 7, 52.3760, 4.8960,
    {{u"road"_s, u"Damrak"_s}, {u"house_number"_s, u"5"_s}, {u"postcode"_s, u"1012 LG"_s}});

// The sheet's text is compared with this word for word, so a new wording in the app has to be
// copied here. Any language but "de" gets the English text.
QString addressSearchUnreachable(const QString& lang)
{
    return lang == u"de"_s
               ? u"Die Adresssuche ist gerade nicht erreichbar. Gib den Ort so ein, wie du ihn kennst, "
                 u"und trage die Entfernung selbst ein."_s
               : u"The address search cannot be reached right now. Type the place as you know it and "
                 u"enter the distance yourself."_s;
}

} // namespace

class TripAddressSearchTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    FakeMapSearch m_maps;
    FakeHttp m_router;
    // Inserted afresh by init() for each test and each data row, so its id must not be kept from
    // one test to the next.
    Project m_project;

    AppStore& store() { return m_fx.store(); }

    // Asks the server directly as the test user and leaves the store out, so it shows what was
    // really saved, even while the store still holds older trips. The oldest trip comes first.
    QList<Trip> serverTrips()
    {
        return awaitTask(Supabase::shared().select<Trip>(
            u"trips"_s, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"order"_s, u"started_at.asc"_s}}));
    }

    // Types `text` into the picker and takes it as typed, from the keyboard.
    static void typePlace(AddressPicker* picker, const QString& text)
    {
        // A QVERIFY that fails in this helper returns only from the helper: the test counts as
        // failed, but its caller still runs on to its next line.
        picker->field()->setFocus();
        QTest::keyClicks(picker->field(), text);
        QVERIFY(picker->typedPlaceButton()->isVisible());
        // Space presses a focused button, as it would for someone who came here with the Tab key.
        // Focus starts on this button so that the caller can check where it goes once the place is
        // taken.
        picker->typedPlaceButton()->setFocus();
        QTest::keyClick(picker->typedPlaceButton(), Qt::Key_Space);
    }

private slots:
    void initTestCase()
    {
        // Set before the server starts and before any local time is worked out; tzset() makes the
        // C library read the new value. The kilometre log test builds its log in the same zone.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        // No pause between searches keeps the tests quick, and the limit of one second lets the
        // search that never answers fail well within the 10,000 ms the tests wait for the message.
        StoreFixture::startServer({u"--map-search"_s, m_maps.url(), u"--map-search-interval-ms"_s, u"0"_s,
                                   u"--map-search-timeout-seconds"_s, u"1"_s});
        // Stored before any sheet is made, so route requests go to the loopback router and not to
        // a real service.
        UserDefaults::open().setValue(u"routing.url"_s, m_router.url());
        // Every route request is refused, so whatever estimate a sheet shows in these tests was
        // made without a route.
        m_router.answer = [](const QByteArray&) { return FakeHttp::Answer{503, "text/plain", "down"}; };
    }

    // Qt calls this before every test function and every data row, so what a row changes, such as
    // German texts or a failing map search, does not reach the next one.
    void init()
    {
        m_fx.reset();
        Loc::shared().setLang(u"en"_s);
        m_maps.behaviour = FakeMapSearch::Behaviour::answers;
        m_maps.places = {addressSearchStudio, addressSearchDamrak};
        // Cleared so that requests.last() can only be a search of the running test.
        m_maps.requests.clear();
        // Travel is billed at 0.50 per kilometre. The typed 87.25 km is first rounded to 87.3 km,
        // which gives 43.65; the unrounded distance would give 43.625, so the amount also shows
        // that the invoice follows the kilometres on display.
        m_project = StoreFixture::insertProject(
            m_fx.me(), u"Harbour renovation"_s,
            {{u"billing"_s,
              QJsonObject{{u"model"_s, u"hourly"_s},
                          {u"travel"_s, QJsonObject{{u"mode"_s, u"per_km"_s}, {u"rate"_s, 0.5}}}}}});
    }

    // Addresses the map search finds come with their place, in the order it answers.
    void foundAddressesHaveTheirPlace()
    {
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        NewTripSheet sheet(store(), m_fx.auth(), std::nullopt, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        AddressPicker* from = sheet.fromPicker();
        QTest::keyClicks(from->field(), u"oudegracht 12"_s);
        // The answer arrives some time after the typing, so the test waits for the button. A mouse
        // click also needs it on screen, which is waited for next.
        QTRY_COMPARE(from->resultButtons().size(), 1);
        QTRY_VERIFY(from->resultButtons().first()->isVisible());
        QVERIFY(from->troubleLine()->isHidden());
        // Typing may set off more than one search; the last one has to carry the whole text.
        // FullyDecoded undoes the percent-encoding, so the space compares as typed.
        QCOMPARE(m_maps.requests.last().query.queryItemValue(u"q"_s, QUrl::FullyDecoded), u"oudegracht 12"_s);
        QCOMPARE(m_maps.requests.last().query.queryItemValue(u"limit"_s), u"6"_s);
        QTest::mouseClick(from->resultButtons().first(), Qt::LeftButton);
        // The label is the full display name with street and town, not the short name "Studio
        // Noord", and the position is taken over unchanged.
        QCOMPARE(from->value(),
                 std::optional(TripPlace{addressSearchStudio.value(u"display_name"_s).toString(),
                                         GeoPoint{52.0907, 5.1214}, std::nullopt}));

        QTest::keyClicks(sheet.toPicker()->field(), u"damrak"_s);
        QTRY_COMPARE(sheet.toPicker()->resultButtons().size(), 1);
        QTRY_VERIFY(sheet.toPicker()->resultButtons().first()->isVisible());
        QTest::mouseClick(sheet.toPicker()->resultButtons().first(), Qt::LeftButton);
        // Two ends with a position are enough for a map, an estimate and a filled distance field,
        // even though the router answers 503.
        QVERIFY(sheet.map()->isVisible());
        QVERIFY(sheet.estimate());
        QVERIFY(!sheet.kmField()->text().isEmpty());
    }

    // A search that gets no places says why, in the sheet's language, and
    // offers the typed text as the place; a later search that answers takes
    // the message away.
    void aSearchThatGetsNoPlacesSaysWhy_data()
    {
        // The behaviour travels through the table as an int, and the test casts it back to the
        // enum.
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("lang");
        QTest::newRow("map search refuses") << int(FakeMapSearch::Behaviour::fails) << u"en"_s;
        QTest::newRow("map search answers no list") << int(FakeMapSearch::Behaviour::notJson) << u"en"_s;
        QTest::newRow("map search never answers") << int(FakeMapSearch::Behaviour::silent) << u"de"_s;
    }

    void aSearchThatGetsNoPlacesSaysWhy()
    {
        QFETCH(int, behaviour);
        QFETCH(QString, lang);
        // Set before the sheet is built, so that its texts are made in the row's language.
        Loc::shared().setLang(lang);
        m_maps.behaviour = FakeMapSearch::Behaviour(behaviour);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        NewTripSheet sheet(store(), m_fx.auth(), std::nullopt, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        AddressPicker* from = sheet.fromPicker();
        QTest::keyClicks(from->field(), u"Kantoor Noord"_s);
        // Longer than Qt's usual five seconds, because in the silent row the message can only come
        // after the server has given up on the map search.
        QTRY_VERIFY_WITH_TIMEOUT(from->troubleLine()->isVisible(), 10000);
        QCOMPARE(from->troubleLine()->text(), addressSearchUnreachable(lang));
        QVERIFY(from->resultButtons().isEmpty());
        QVERIFY(from->typedPlaceButton()->isVisible());
        // The quotation marks around the place belong to the translation: low and high ones in
        // German, high ones on both sides in English.
        QCOMPARE(from->typedPlaceButton()->accessibleName(),
                 lang == u"de"_s ? u"„Kantoor Noord“ wie eingegeben verwenden"_s
                                 : u"Use “Kantoor Noord” as typed"_s);

        // The same sheet is used on, to show that one failure does not block later searches.
        // Clearing the field has to hide the message at once, so that check does not wait.
        m_maps.behaviour = FakeMapSearch::Behaviour::answers;
        from->field()->clear();
        QVERIFY(from->troubleLine()->isHidden());
        QTest::keyClicks(from->field(), u"damrak"_s);
        QTRY_COMPARE(from->resultButtons().size(), 1);
        QVERIFY(from->troubleLine()->isHidden());
    }

    // Places typed by hand and a typed distance make a trip without
    // positions, kept as such by the backend and shown wherever trips are.
    void aTripBetweenTypedPlacesIsKeptEverywhere()
    {
        TestClock clock(addressSearchNow);
        // With the search failing there are no results to choose from, so the typed text is the
        // only way to fill in either end.
        m_maps.behaviour = FakeMapSearch::Behaviour::fails;
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        NewTripSheet sheet(store(), m_fx.auth(), m_project.id, std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        typePlace(sheet.fromPicker(), u"Kantoor Noord"_s);
        QCOMPARE(sheet.fromPicker()->value(),
                 std::optional(TripPlace{u"Kantoor Noord"_s, std::nullopt, std::nullopt}));
        QVERIFY(sheet.fromPicker()->chosenBox()->isVisible());
        // The button just pressed gives way to the chosen place, and focus must land there so that
        // someone using the keyboard can go on.
        QCOMPARE(QApplication::focusWidget(), sheet.fromPicker()->chosenBox());
        // Spaces around the text are dropped and those inside stay. The ampersand has to survive
        // as well, although Qt reads one in a button's text as the mark of a shortcut.
        typePlace(sheet.toPicker(), u"  Bakkerij Smit & Zn "_s);
        QCOMPARE(sheet.toPicker()->value()->label, u"Bakkerij Smit & Zn"_s);

        // No map and no estimate: the sheet asks for the distance.
        QVERIFY(!sheet.map()->isVisible());
        QVERIFY(!sheet.estimate());
        const QString byHand =
            u"A place typed by hand has no position on the map: enter the distance yourself."_s;
        QVERIFY(sheet.hint()->isVisible());
        QCOMPARE(sheet.hint()->text(), byHand);
        QVERIFY(sheet.kmField()->text().isEmpty());
        // The click returns while the alert is still open, so the alert must not hold up the
        // caller until it is answered. The trip is refused, and the empty server list below shows
        // that nothing was sent.
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QVERIFY(sheet.alert());
        QCOMPARE(sheet.alert()->windowTitle(), u"Distance"_s);
        QCOMPARE(sheet.alert()->text(), byHand);
        sheet.alert()->close();
        QVERIFY(serverTrips().isEmpty());

        // A decimal comma is accepted although the sheet is in English: 87,25 km is stored as
        // 87250 m.
        QTest::keyClicks(sheet.kmField(), u"87,25"_s);
        QVERIFY(sheet.hint()->isHidden());
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));

        const QList<Trip> rows = serverTrips();
        QCOMPARE(rows.size(), 1);
        const Trip& trip = rows.first();
        QCOMPARE(trip.start_label, std::optional(u"Kantoor Noord"_s));
        QCOMPARE(trip.end_label, std::optional(u"Bakkerij Smit & Zn"_s));
        // Unknown positions are left empty and not stored as 0, because latitude 0, longitude 0 is
        // a real point on the map.
        QVERIFY(!trip.start_lat && !trip.start_lng && !trip.end_lat && !trip.end_lng);
        QCOMPARE(trip.distance_m, qint64(87250));
        QVERIFY(!trip.route);
        QVERIFY(!trip.client_id);
        QCOMPARE(trip.project_id, std::optional(m_project.id));

        // Read back in a new load: listed, shown in detail, logged and billed.
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        awaitTask(store().trips().loadTrips(m_fx.auth()));
        awaitTask(store().trips().reloadBilledTrips(m_fx.auth()));
        QCOMPARE(store().trips().trips().size(), 1);
        TripListModel list(store());
        QCOMPARE(list.rowCount(), 2); // the day and the trip
        // Row 0 is the heading of the day, so the trip is row 1.
        QCOMPARE(list.index(1).data(TripListModel::routeTextRole).toString(),
                 u"Kantoor Noord > Bakkerij Smit & Zn"_s);
        // 87250 m is 872.5 tenths of a kilometre; the half goes up, to 87.3.
        QCOMPARE(list.index(1).data(TripListModel::rightTextRole).toString(), u"87.3 km"_s);

        TripDetailSheet detail(store(), m_fx.auth(), trip.id);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        QTRY_COMPARE(detail.startField()->text(), u"Kantoor Noord"_s);
        QCOMPARE(detail.endField()->text(), u"Bakkerij Smit & Zn"_s);
        QCOMPARE(detail.kmField()->text(), u"87.3"_s);
        QVERIFY(detail.map()->line().isEmpty());
        detail.close();

        // The log writes a decimal comma even with English names, which semicolons between the
        // cells make possible. The semicolons in the text searched for below make sure that whole
        // cells match.
        const QString log =
            TripsCSV::build(store().trips().trips(),
                            TripsCSV::Names::localized(u"en"_s, {{m_project.id, m_project.name}}, {}),
                            QTimeZone("Europe/Amsterdam"));
        QVERIFY2(log.contains(u";Kantoor Noord;Bakkerij Smit & Zn;87,3;"_s), qPrintable(log));

        // 87.3 km at 0.50 a kilometre.
        QCOMPARE(store().travel().travelToInvoice(m_project.id), std::optional(43.65));
    }

    // The company search sheet says that the search cannot be reached, for
    // the search while typing and the one asked for, instead of finding nothing.
    void companySearchSaysTheSearchCannotBeReached()
    {
        m_maps.behaviour = FakeMapSearch::Behaviour::fails;
        CompanySearchSheet sheet(store(), m_fx.auth());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QString message =
            u"The search cannot be reached right now. Check your connection and try again in a moment."_s;
        QTest::keyClicks(sheet.queryField(), u"studio noord"_s);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.paneMessage(), message, 10000);
        QTest::keyClick(sheet.queryField(), Qt::Key_Return);
        // Waits for the search started by Return to end, so that the message read next is not just
        // the one left over from typing.
        QTRY_VERIFY(!sheet.session().searching());
        QCOMPARE(sheet.paneMessage(), message);
        QCOMPARE(sheet.resultList()->model()->rowCount(), 0);

        // The text stays the same, so the row found now also shows that the earlier failure was
        // not kept as the answer to it.
        m_maps.behaviour = FakeMapSearch::Behaviour::answers;
        QTest::keyClick(sheet.queryField(), Qt::Key_Return);
        QTRY_COMPARE(sheet.resultList()->model()->rowCount(), 1);
        QVERIFY(sheet.paneMessage().isEmpty());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("de") << u"de"_s;
    }

    // The messages on a screen of 1,280 by 720, where the sheets fit with their frame.
    void screenshots()
    {
        QFETCH(QString, lang);
        // The pictures are named after this size, so the test stops here when it runs on another
        // screen.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 720));
        Loc::shared().setLang(lang);
        m_maps.behaviour = FakeMapSearch::Behaviour::fails;
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        {
            // The block closes this sheet before the company search opens.
            NewTripSheet sheet(store(), m_fx.auth(), m_project.id, std::nullopt);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            QTest::keyClicks(sheet.fromPicker()->field(), u"Kantoor Noord"_s);
            QTRY_VERIFY_WITH_TIMEOUT(sheet.fromPicker()->troubleLine()->isVisible(), 10000);
            QTRY_VERIFY(Screenshots::laidOut(&sheet));
            QVERIFY(!Screenshots::save(&sheet, u"trip-new-search-unreachable-1280x720-"_s + lang).isNull());
            // Both typed places are taken with click() straight away, the second without waiting
            // for its search to fail.
            sheet.fromPicker()->typedPlaceButton()->click();
            sheet.toPicker()->field()->setFocus();
            QTest::keyClicks(sheet.toPicker()->field(), u"Bakkerij Smit & Zn"_s);
            sheet.toPicker()->typedPlaceButton()->click();
            QTRY_VERIFY(Screenshots::laidOut(&sheet));
            QVERIFY(!Screenshots::save(&sheet, u"trip-new-typed-places-1280x720-"_s + lang).isNull());
        }
        // The row's language is added to the text searched for below, so the German row does not
        // repeat the search of the English one.
        CompanySearchSheet search(store(), m_fx.auth());
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        // A name no earlier test searched: the server keeps answers a while.
        QTest::keyClicks(search.queryField(), u"bakkerij "_s + lang);
        QTRY_VERIFY_WITH_TIMEOUT(search.session().failed(), 10000);
        QTRY_VERIFY(Screenshots::laidOut(&search));
        QVERIFY(!Screenshots::save(&search, u"company-search-unreachable-1280x720-"_s + lang).isNull());
        Loc::shared().setLang(u"en"_s);
    }
};

namespace {

// A screen of 1,280 by 720, made before the application starts.
int tripAddressSearchMain(int argc, char** argv)
{
    // The platform plugin sets up its screens while QApplication is constructed, so a later call
    // would come too late.
    TestScreen::use(u"1280x720"_s);
    QApplication app(argc, argv);
    // Text is laid out at 96 DPI whatever the machine reports, which keeps the pictures alike from
    // one computer to the next.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Made after the application and destroyed before it, because its members and the sheets need
    // a running application.
    TripAddressSearchTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

// Names its own main function because the screen has to be chosen before the application exists.
VORNELO_TEST_MAIN_FUNCTION(TripAddressSearchTest, tripAddressSearchMain)
#include "tst_tripaddresssearch.moc"
