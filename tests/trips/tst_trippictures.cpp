/*
 * Takes pictures of the trips page, empty and filled, of one row of its list, of the detail sheet
 * and of the entry sheet before and after both ends are chosen. The views run on a real store
 * against a test server, while two small HTTP servers supply the map tiles and the route, so the
 * pictures do not depend on outside services. Their addresses are set once, before any view
 * exists. For each look and language the data is then reset, the empty page is taken, rows are
 * inserted and loaded, and the other views are opened one after the other.
 */
#include "FakeHttp.h"
#include "records/UserDefaults.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "trips/Geo.h"
#include "trips/MapTiles.h"
#include "trips/views/AddressPicker.h"
#include "trips/views/MapTileLoader.h"
#include "trips/views/NewTripSheet.h"
#include "trips/views/TripDetailSheet.h"
#include "trips/views/TripListModel.h"
#include "trips/views/TripMapView.h"
#include "trips/views/TripsView.h"
#include "ui/PillButton.h"
#include "ui/UiTestSupport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The trip that starts at 15:30 without an end has been under way for half an hour at this moment.
const QDateTime tripPicturesNow = QDateTime::fromString(u"2026-12-09T16:00:00Z"_s, Qt::ISODate);
// These two points are the ends of the route, of the inserted trips and of the entry sheet's map;
// the client stands at the second one.
const GeoPoint harbour{52.3702, 4.8952};
const GeoPoint studio{52.3900, 4.9300};

// A tile that looks like a quiet street map: a pale ground with a few roads.
QByteArray streetTile()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(236, 232, 222));
    QPainter painter(&tile);
    painter.setPen(QPen(QColor(255, 255, 255), 6));
    painter.drawLine(0, 64, 256, 90);
    painter.drawLine(120, 0, 140, 256);
    painter.setPen(QPen(QColor(170, 205, 230), 10));
    painter.drawLine(0, 200, 256, 180);
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to tell it from.
    tile.save(&buffer, "PNG");
    return png;
}

// Whether the map has tiles to draw and asks for no more.
bool tripPicturesTilesIn(const TripMapView* map)
{
    // Both conditions are needed: before the first request none is running either, and while
    // loading some tiles may already be there with others still to come.
    const auto* tiles = map->findChild<MapTileLoader*>();
    return tiles->keptTiles() > 0 && tiles->requestsRunning() == 0;
}

} // namespace

// Pictures of the trips screens in both looks and in English and Dutch.
class TripPicturesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    // Tiles and routes have servers of their own, so the paths recorded here are tile requests
    // only.
    FakeHttp m_tiles;
    FakeHttp m_router;

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        // Every tile address gets the same picture, whatever zoom and position it asks for.
        m_tiles.answer = [](const QByteArray&) { return FakeHttp::Answer{200, "image/png", streetTile()}; };
        const QString route = Geo::encodePolyline({harbour, {52.378, 4.905}, {52.384, 4.921}, studio});
        const QJsonObject road{{u"distance"_s, 3400}, {u"duration"_s, 540}, {u"geometry"_s, route}};
        const QByteArray answer =
            QJsonDocument(QJsonObject{{u"code"_s, u"Ok"_s}, {u"routes"_s, QJsonArray{road}}}).toJson();
        // The answer is captured by value because the router goes on using it after this function
        // has returned.
        m_router.answer = [answer](const QByteArray&) {
            return FakeHttp::Answer{200, "application/json", answer};
        };
        MapTiles::setUrlTemplate(m_tiles.url() + u"/{z}/{x}/{y}.png"_s);
        UserDefaults::open().setValue(u"routing.url"_s, m_router.url());
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        // Look and language are set before any view is built, so each view is made in them from
        // the start.
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(language);
        // Runs however the test ends, also when a failed check returns early, so the language does
        // not leak into what runs next.
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        const QString suffix = UiTest::lookSuffix(scheme, language);
        TestClock clock(tripPicturesNow);
        // Each row starts without the trips of the row before; otherwise the empty page could not
        // be shown.
        m_fx.reset();
        {
            // No trips yet: the page says what comes here.
            awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
            TripsView empty(m_fx.store(), m_fx.auth());
            m_fx.store().view().setSidebarSelection(ViewState::SidebarSelection::trips());
            empty.resize(900, 640);
            empty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&empty));
            QTRY_VERIFY(empty.emptyState()->isVisible() && Screenshots::laidOut(&empty));
            QVERIFY(!Screenshots::save(&empty, u"trips-empty"_s + suffix).isNull());
        }
        const TestUser& me = m_fx.me();
        const Project project = StoreFixture::insertProject(me, u"Harbour renovation"_s);
        const Client client = StoreFixture::insertRow<Client>(
            me, u"clients"_s,
            {{u"name"_s, u"Harbour office"_s}, {u"lat"_s, studio.lat}, {u"lng"_s, studio.lng}});
        const QString route = Geo::encodePolyline({harbour, {52.378, 4.905}, {52.384, 4.921}, studio});
        // Takes the extra fields as its own copy and fills in the rest. A mode or kind already
        // given is kept, otherwise "car" and "business" are used, and an empty end leaves ended_at
        // out, which makes a trip under way.
        const auto trip = [&](const QString& start, const QString& end, qint64 meters, QJsonObject more) {
            more.insert(u"started_at"_s, start);
            if (!end.isEmpty())
                more.insert(u"ended_at"_s, end);
            more.insert(u"distance_m"_s, meters);
            more.insert(u"mode"_s, more.value(u"mode"_s).toString(u"car"_s));
            more.insert(u"kind"_s, more.value(u"kind"_s).toString(u"business"_s));
            more.insert(u"start_label"_s, u"Keizersgracht 12"_s);
            more.insert(u"end_label"_s, u"Harbour office"_s);
            more.insert(u"start_lat"_s, harbour.lat);
            more.insert(u"start_lng"_s, harbour.lng);
            more.insert(u"end_lat"_s, studio.lat);
            more.insert(u"end_lng"_s, studio.lng);
            more.insert(u"route"_s, route);
            return StoreFixture::insertRow<Trip>(me, u"trips"_s, more);
        };
        const Trip shown = trip(
            u"2026-12-09T08:10:00Z"_s, u"2026-12-09T08:52:00Z"_s, 12345,
            {{u"project_id"_s, project.id}, {u"client_id"_s, client.id}, {u"purpose"_s, u"Site meeting"_s}});
        trip(u"2026-12-09T15:30:00Z"_s, QString(), 0, {{u"mode"_s, u"bike"_s}});
        trip(u"2026-12-08T12:00:00Z"_s, u"2026-12-08T12:20:00Z"_s, 4020,
             {{u"kind"_s, u"private"_s}, {u"mode"_s, u"walk"_s}});
        trip(u"2026-12-07T09:00:00Z"_s, u"2026-12-07T10:00:00Z"_s, 48100,
             {{u"project_id"_s, project.id}, {u"mode"_s, u"transit"_s}});
        // The rows went straight to the server, so the store knows of them only after this
        // refresh.
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));

        TripsView page(m_fx.store(), m_fx.auth());
        m_fx.store().view().setSidebarSelection(ViewState::SidebarSelection::trips());
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!Screenshots::save(&page, u"trips-page"_s + suffix).isNull());
        // Row 0 is the heading of the newest day, so row 1 is its first trip. The rectangle is in
        // viewport coordinates, which is why the viewport is grabbed and not the list.
        const QRect firstRow = page.list()->visualRect(page.model()->index(1, 0));
        const QImage rowPicture = page.list()->viewport()->grab(firstRow).toImage();
        QVERIFY(Screenshots::fault(rowPicture).isEmpty());
        QVERIFY(rowPicture.save(Screenshots::folder() + u"/trips-row"_s + suffix + u".png"_s));

        TripDetailSheet detail(m_fx.store(), m_fx.auth(), shown.id);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        QTRY_VERIFY(!m_tiles.paths.isEmpty());
        // Without this wait the picture could show a map with tiles missing.
        QTRY_VERIFY(tripPicturesTilesIn(detail.map()));
        QVERIFY(!Screenshots::save(&detail, u"trip-detail"_s + suffix).isNull());

        NewTripSheet entry(m_fx.store(), m_fx.auth(), project.id, std::nullopt);
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        QVERIFY(!Screenshots::save(&entry, u"trip-new-empty"_s + suffix).isNull());
        entry.fromPicker()->setValue(TripPlace{u"Keizersgracht 12"_s, harbour, std::nullopt});
        QTest::mouseClick(entry.toPicker()->chips().first(), Qt::LeftButton);
        // The router's 3400 m become 3.4, written with a comma in Dutch. The straight line between
        // the two points is only about 3.2 km, so the text shows that the route's own distance was
        // used.
        QTRY_COMPARE(entry.kmField()->text(), language == u"nl"_s ? u"3,4"_s : u"3.4"_s);
        // Waits for tiles and layout together, because the map appears only once both ends are
        // known.
        QTRY_VERIFY(tripPicturesTilesIn(entry.map()) && Screenshots::laidOut(&entry));
        QVERIFY(!Screenshots::save(&entry, u"trip-new"_s + suffix).isNull());
    }
};

VORNELO_TEST_MAIN(TripPicturesTest)
#include "tst_trippictures.moc"
