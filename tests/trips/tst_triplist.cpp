/*
 * Checks the plain calculations behind the trips page and its map: grouping trips into days,
 * adding up and writing distances, labels and subtitles, the project filter, the map line with its
 * bounds and projection, tile addresses and durations. The trips are made in memory by a small
 * helper and handed straight to the functions, so no server, store or window takes part. The tests
 * share no state and can run in any order. Where a function has many cases, a data function lists
 * them as rows and the test of the same name runs once for each row.
 */
#include "support/TestMain.h"
#include "trips/Geo.h"
#include "trips/MapTiles.h"
#include "trips/TripDates.h"
#include "trips/TripList.h"
#include "trips/TripMapGeometry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fills in just the fields these tests use. An end of std::nullopt stands for a trip still under
// way, and the distance is in whole metres.
Trip tripListTrip(const QString& id, const QString& start, std::optional<QString> end, qint64 meters,
                  const QString& kind = u"business"_s)
{
    Trip t;
    t.id = id;
    t.started_at = start;
    t.ended_at = std::move(end);
    t.distance_m = meters;
    t.kind = kind;
    t.mode = u"car"_s;
    return t;
}

// Writes each day as its key and the ids of its trips, such as "2026-10-24:overMidnight", so that
// one comparison covers the days, their order and the order of trips within them.
QStringList keys(const QList<TripList::Day>& days)
{
    QStringList found;
    for (const TripList::Day& day : days) {
        QStringList ids;
        for (const Trip& t : day.trips)
            ids.append(t.id);
        found.append(day.key + u':' + ids.join(u','));
    }
    return found;
}

} // namespace

// What the trips page and the trip map work out before anything is drawn.
class TripListTest : public QObject
{
    Q_OBJECT

private slots:
    // A month around the end of summer time in Amsterdam (25 October 2026).
    void daysFollowTheTimeZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("expected");
        // "midnight" starts at 23:00 UTC, which is 00:00 on the 26th now that Amsterdam is one
        // hour ahead; "lateSunday" starts at 23:59 on the 25th, where the summer offset of two
        // hours would have put it on the 26th. "overMidnight" starts at 23:30 and ends the next
        // day, but belongs to the day it starts. The unreadable start gives its first ten
        // characters as the key.
        QTest::newRow("Amsterdam") << u"Europe/Amsterdam"_s
                                   << QStringList{u"2026-10-26:midnight"_s,
                                                  u"2026-10-25:lateSunday,morning,again"_s,
                                                  u"2026-10-24:overMidnight"_s, u"2026-10-02:running"_s,
                                                  u"not a date:broken"_s};
        // In UTC "midnight" still falls on the 25th, so it joins that day and no group for the
        // 26th is left.
        QTest::newRow("UTC") << u"UTC"_s
                             << QStringList{u"2026-10-25:midnight,lateSunday,morning,again"_s,
                                            u"2026-10-24:overMidnight"_s, u"2026-10-02:running"_s,
                                            u"not a date:broken"_s};
    }

    void daysFollowTheTimeZone()
    {
        QFETCH(QString, zone);
        QFETCH(QStringList, expected);
        // The start times are spelled with Z, with +00:00 and with fractions of three and six
        // digits, and all must be read. Days come out in the order in which the list first meets
        // them.
        const QList<Trip> trips{
            tripListTrip(u"midnight"_s, u"2026-10-25T23:00:00Z"_s, u"2026-10-25T23:20:00Z"_s, 5000,
                         u"private"_s),
            tripListTrip(u"lateSunday"_s, u"2026-10-25T22:59:00.250Z"_s, u"2026-10-25T23:10:00Z"_s, 1000),
            tripListTrip(u"morning"_s, u"2026-10-25T10:00:00+00:00"_s, u"2026-10-25T10:05:00Z"_s, 149),
            tripListTrip(u"overMidnight"_s, u"2026-10-24T21:30:00.123456+00:00"_s, u"2026-10-24T22:45:00Z"_s,
                         12345),
            // Not next to its day's other trips in the list, yet grouped with them.
            tripListTrip(u"running"_s, u"2026-10-02T08:00:00Z"_s, std::nullopt, 800),
            tripListTrip(u"again"_s, u"2026-10-25T09:00:00Z"_s, u"2026-10-25T09:30:00Z"_s, 50),
            tripListTrip(u"broken"_s, u"not a date at all"_s, u"2026-10-01T09:00:00Z"_s, 10),
        };
        QCOMPARE(keys(TripList::days(trips, QTimeZone(zone.toUtf8()))), expected);
    }

    void totalsAndKilometres()
    {
        const QList<Trip> trips{
            tripListTrip(u"a"_s, u"2026-10-25T10:00:00Z"_s, u"2026-10-25T11:00:00Z"_s, 12345),
            tripListTrip(u"b"_s, u"2026-10-25T12:00:00Z"_s, u"2026-10-25T13:00:00Z"_s, 5000, u"private"_s),
            tripListTrip(u"c"_s, u"2026-10-25T14:00:00Z"_s, std::nullopt, 7000),
        };
        // With true only finished business trips count: "b" is private and "c" has no end, which
        // leaves the 12345 m of "a".
        const TripList::Total business = TripList::finished(trips, true);
        QCOMPARE(business.meters, 12345);
        QCOMPARE(business.count, 1);
        // With false private trips count too, 12345 + 5000 = 17345 m, while the trip under way
        // stays out.
        const TripList::Total all = TripList::finished(trips, false);
        QCOMPARE(all.meters, 17345);
        QCOMPARE(all.count, 2);

        // Distances are rounded to tenths of a kilometre with halves going up: 49 m gives 0.0,
        // while 50 m already gives 0.1.
        QCOMPARE(TripList::kmText(49, u"en"_s), u"0.0 km"_s);
        QCOMPARE(TripList::kmText(50, u"en"_s), u"0.1 km"_s);
        QCOMPARE(TripList::kmText(149, u"en"_s), u"0.1 km"_s);
        QCOMPARE(TripList::kmText(150, u"en"_s), u"0.2 km"_s);
        // A negative distance is shown as zero, without a minus sign.
        QCOMPARE(TripList::kmText(-20, u"en"_s), u"0.0 km"_s);
        QCOMPARE(TripList::kmText(12345, u"nl"_s), u"12,3 km"_s);
        QCOMPARE(TripList::kmText(1234500, u"en"_s), u"1,234.5 km"_s);
    }

    void dayLabels()
    {
        const QTimeZone amsterdam("Europe/Amsterdam");
        QCOMPARE(TripList::dayLabel(u"2026-10-25"_s, u"nl"_s, amsterdam), u"zondag 25 oktober"_s);
        // A key that is no date comes back unchanged, so the group of an unreadable trip still has
        // a heading.
        QCOMPARE(TripList::dayLabel(u"not a date"_s, u"nl"_s, amsterdam), u"not a date"_s);
        QVERIFY(TripList::dayLabel(u"2026-10-25"_s, u"en"_s, amsterdam).contains(u"Sunday"_s));
    }

    void subtitlesAndProjectFilter()
    {
        Project harbour;
        harbour.id = u"p1"_s;
        // In lower case on purpose: a sort by character code would put "harbour" after "Idle", not
        // between "Atlas" and "Idle".
        harbour.name = u"harbour"_s;
        Project atlas;
        atlas.id = u"p2"_s;
        atlas.name = u"Atlas"_s;
        Project idle;
        idle.id = u"p3"_s;
        idle.name = u"Idle"_s;
        Client acme;
        acme.id = u"c1"_s;
        acme.name = u"Acme"_s;

        Trip both = tripListTrip(u"t"_s, u"2026-10-25T10:00:00Z"_s, std::nullopt, 0);
        both.project_id = u"p1"_s;
        both.client_id = u"c1"_s;
        QCOMPARE(TripList::subtitle(both, {harbour}, {acme}), u"harbour, Acme"_s);
        // An id that matches no known project is left out together with its comma, so only the
        // client remains.
        both.project_id = u"gone"_s;
        QCOMPARE(TripList::subtitle(both, {harbour}, {acme}), u"Acme"_s);
        both.client_id.reset();
        QCOMPARE(TripList::subtitle(both, {harbour}, {acme}), QString());

        Trip onHarbour = both;
        onHarbour.project_id = u"p1"_s;
        Trip onAtlas = both;
        onAtlas.project_id = u"p2"_s;
        const QList<Trip> trips{onHarbour, onAtlas};
        // Only projects with trips, and the filtered one; by name without regard to case.
        QList<Project> offered = TripList::filterProjects(trips, {harbour, atlas, idle}, u"p3"_s);
        // "Idle" has no trips and is offered only because it is the filter in force; without a
        // filter two projects remain.
        QCOMPARE(offered.size(), 3);
        QCOMPARE(offered[0].name, u"Atlas"_s);
        QCOMPARE(offered[1].name, u"harbour"_s);
        QCOMPARE(offered[2].name, u"Idle"_s);
        QCOMPARE(TripList::filterProjects(trips, {harbour, atlas, idle}, std::nullopt).size(), 2);
        QCOMPARE(TripList::shown(trips, u"p2"_s), QList<Trip>{onAtlas});
        QCOMPARE(TripList::shown(trips, std::nullopt), trips);
    }

    void mapLineAndBounds()
    {
        // The ends lie well away from the route, so the results show which of the two was used.
        const GeoPoint start{52.0, 4.0};
        const GeoPoint end{52.1, 4.2};
        const QString route = Geo::encodePolyline({{51.0, 3.0}, {51.5, 3.5}, {51.2, 3.9}});

        // No route: a straight line; a route of one point counts as none.
        QCOMPARE(TripMapGeometry::line(std::nullopt, start, end), (QList<GeoPoint>{start, end}));
        QCOMPARE(TripMapGeometry::line(Geo::encodePolyline({{1, 1}}), start, end),
                 (QList<GeoPoint>{start, end}));
        // One end alone makes no line.
        QVERIFY(TripMapGeometry::line(std::nullopt, start, std::nullopt).isEmpty());
        // A route is followed, whatever the stored ends say.
        const QList<GeoPoint> followed = TripMapGeometry::line(route, start, end);
        // The three points of the route and nothing else: the stored ends are not added to it.
        QCOMPARE(followed.size(), 3);
        const auto box = TripMapGeometry::bounds(followed, start, end);
        QVERIFY(box);
        // The box follows the line with 0.002 degrees to spare on each side. The start at latitude
        // 52.0 does not stretch it, as the upper limit stays at 51.5 + 0.002.
        QCOMPARE(box->minLat, 51.0 - 0.002);
        QCOMPARE(box->maxLat, 51.5 + 0.002);
        QCOMPARE(box->maxLng, 3.9 + 0.002);

        // A trip under way with only its start: a 0.004-degree box around it.
        const auto around = TripMapGeometry::bounds({}, start, std::nullopt);
        QVERIFY(around);
        QVERIFY(std::abs(around->maxLat - around->minLat - 0.004) < 1e-9);
        QVERIFY(std::abs(around->maxLng - around->minLng - 0.004) < 1e-9);
        // Without a line or an end there is nothing to frame, so there is no box.
        QVERIFY(!TripMapGeometry::bounds({}, std::nullopt, std::nullopt));

        // The fit grows the projected box by 12% on every side, about its centre.
        const QRectF fitted = TripMapGeometry::fitRect(*around);
        // The corners are the north-west and the south-east one. Projected y grows towards the
        // south, so south minus north is positive, and 12% on both sides makes 1 + 2 × 0.12 = 1.24
        // times the size.
        const QPointF north = TripMapGeometry::project({around->maxLat, around->minLng});
        const QPointF south = TripMapGeometry::project({around->minLat, around->maxLng});
        QVERIFY(qFuzzyCompare(fitted.width(), (south.x() - north.x()) * 1.24));
        QVERIFY(qFuzzyCompare(fitted.height(), (south.y() - north.y()) * 1.24));
        QVERIFY(qFuzzyCompare(fitted.center().x(), (north.x() + south.x()) / 2));

        // The flat map: the prime meridian in the middle, the north at the top.
        QCOMPARE(TripMapGeometry::project({0, 0}), QPointF(0.5, 0.5));
        QVERIFY(TripMapGeometry::project({60, 0}).y() < 0.5);
    }

    void tileAddresses_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("filled") << u"https://tiles.example/{z}/{x}/{y}.png"_s << 3 << 5
                                << u"https://tiles.example/3/5/2.png"_s;
        // Zoom 1 has two columns, 0 and 1, so column 2 does not exist.
        QTest::newRow("outside the world")
            << u"https://tiles.example/{z}/{x}/{y}.png"_s << 1 << 2 << QString();
        QTest::newRow("tiles off") << QString() << 3 << 5 << QString();
        QTest::newRow("no web address") << u"file:///etc/{z}/{x}/{y}"_s << 3 << 5 << QString();
    }

    void tileAddresses()
    {
        QFETCH(QString, pattern);
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(QString, expected);
        // The remainder keeps the row inside the zoom level: 2 % 8 is 2 at zoom 3 and 2 % 2 is 0
        // at zoom 1. In the row outside the world only the column is wrong.
        const std::optional<QUrl> url = MapTiles::tileUrl(pattern, zoom, x, 2 % (1 << zoom));
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void durations_data()
    {
        // QTest wants values of exactly the column's type, hence the qint64 around each number
        // below.
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << qint64(0) << u"0m"_s;
        QTest::newRow("under an hour") << qint64(59) << u"59m"_s;
        QTest::newRow("an hour") << qint64(60) << u"1h"_s;
        // 61 minutes is one hour and one minute; at 60 and 600 the zero minutes are left out, and
        // a negative duration counts as none.
        QTest::newRow("over") << qint64(61) << u"1h 1m"_s;
        QTest::newRow("ten hours") << qint64(600) << u"10h"_s;
        QTest::newRow("negative") << qint64(-5) << u"0m"_s;
    }

    void durations()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, expected);
        QCOMPARE(TripDates::duration(minutes), expected);
    }
};

VORNELO_TEST_GUILESS_MAIN(TripListTest)
#include "tst_triplist.moc"
