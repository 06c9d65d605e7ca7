/*
 * Tests road routing against a small HTTP server in the same process, and the distance and
 * polyline arithmetic on its own. The service address is read from the user defaults, which are
 * pointed at that server before the first test and cleared after the last. A routing test sets the
 * next answer, awaits the route, and may then inspect the path that was requested. Parsing and
 * geometry are checked directly, without any request.
 */
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "support/TestMain.h"
#include "trips/Geo.h"
#include "trips/RoadRouter.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A routing service on a loopback port that answers every request the same
// way and remembers what it was asked.
class FakeRouter : public QObject
{
public:
    FakeRouter()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString url() const { return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()); }

    // The status and body of the next answers; no status leaves requests unanswered.
    void answer(int status, const QByteArray& body)
    {
        m_status = status;
        m_body = body;
    }

    // Overwritten by each request, so it holds the latest one only.
    QByteArray path;
    QByteArray userAgent;

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Waits for the blank line that ends the head, since it may come in pieces.
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
        path = lines.first().split(' ').value(1);
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgent = line.mid(11).trimmed();
        }
        // Leaves the connection open without a word, so the client meets silence, not a closed
        // socket, and has to give up by its own time limit.
        if (m_status == 0)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                      " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    int m_status = 200;
    QByteArray m_body;
};

const QByteArray okAnswer =
    R"({"code":"Ok","routes":[{"distance":1234.5,"duration":59.4,"geometry":"_p~iF~ps|U_ulLnnqC_mqNvxq`@"}]})";

} // namespace

// Road routes from a service of the OSRM kind, the fallback to the straight
// line, and polylines.
class RoadRouterTest : public QObject
{
    Q_OBJECT

private slots:
    // The slash at the end is deliberate test input: the path expected below starts with a single
    // slash, so joining must not double it.
    void initTestCase() { UserDefaults::open().setValue(u"routing.url"_s, m_router.url() + u"/"_s); }
    // User defaults are stored settings, so the address is removed again when the tests are done.
    void cleanupTestCase() { UserDefaults::open().remove(u"routing.url"_s); }

    void routesThroughTheProfileOfTheMode_data()
    {
        QTest::addColumn<TripMode>("mode");
        QTest::addColumn<QString>("profile");
        QTest::newRow("car") << TripMode::car << u"routed-car"_s;
        QTest::newRow("bike") << TripMode::bike << u"routed-bike"_s;
        QTest::newRow("walk") << TripMode::walk << u"routed-foot"_s;
        // Transit and other have no profile of their own and are routed as a car.
        QTest::newRow("transit") << TripMode::transit << u"routed-car"_s;
        QTest::newRow("other") << TripMode::other << u"routed-car"_s;
    }
    void routesThroughTheProfileOfTheMode()
    {
        QFETCH(TripMode, mode);
        QFETCH(QString, profile);
        m_router.answer(200, okAnswer);
        const std::optional<RoadRouter::Route> route =
            awaitTask(RoadRouter::route({52.37, 4.89}, {51.92, 4.48}, mode));
        // Both figures become whole numbers: 1234.5 goes up to 1235 and 59.4 down to 59.
        QCOMPARE(route, (RoadRouter::Route{1235, 59, u"_p~iF~ps|U_ulLnnqC_mqNvxq`@"_s}));
        // Points are given as latitude, longitude but sent the other way round with six decimals,
        // so {52.37, 4.89} becomes 4.890000,52.370000. The "driving" part stays the same for each
        // mode; the profile in front of it makes the difference.
        QCOMPARE(
            QString::fromLatin1(m_router.path),
            u"/"_s + profile +
                u"/route/v1/driving/4.890000,52.370000;4.480000,51.920000?overview=full&geometries=polyline"_s);
        QVERIFY(m_router.userAgent.startsWith("Vornelo-Mac/"));
    }

    void failuresGiveNoRoute_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no route") << 400 << QByteArray(R"({"code":"NoRoute","message":"Impossible route"})");
        // The body is a perfectly good route, so only the status can cause the refusal.
        QTest::newRow("server error") << 500 << okAnswer;
        QTest::newRow("ok without routes") << 200 << QByteArray(R"({"code":"Ok","routes":[]})");
        QTest::newRow("not json") << 200 << QByteArray("<html>busy</html>");
        QTest::newRow("no answer in time") << 0 << QByteArray();
    }
    void failuresGiveNoRoute()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_router.answer(status, body);
        const GeoPoint from{52.37, 4.89};
        const GeoPoint to{51.92, 4.48};
        // The limit of 300 ms decides the silent row and keeps it short.
        const std::optional<RoadRouter::Route> road =
            awaitTask(RoadRouter::route(from, to, TripMode::car, std::chrono::milliseconds(300)));
        QCOMPARE(road, std::nullopt);
        // Without a route the estimate is the straight line times 1.3, rounded to whole metres
        // with halves going up.
        QCOMPARE(RoadRouter::estimateM(from, to, road),
                 qint64(std::floor(Geo::haversineM(from, to) * 1.3 + 0.5)));
    }

    void unreachableServiceGivesNoRoute()
    {
        // Relies on nothing listening at this loopback port, so the connection itself fails,
        // unlike the rows above where a server takes the request.
        UserDefaults::open().setValue(u"routing.url"_s, u"http://127.0.0.1:9"_s);
        QCOMPARE(awaitTask(RoadRouter::route({52.0, 4.0}, {52.1, 4.1}, TripMode::car)), std::nullopt);
        // The setting is shared by the whole test object, so it is pointed back at the local
        // server for any later request.
        UserDefaults::open().setValue(u"routing.url"_s, m_router.url());
    }

    void answersOfTheService_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<RoadRouter::Route>>("route");
        // A second route in the list is ignored.
        QTest::newRow("first route")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":1234.5,"duration":59.4,)"
                          R"("geometry":"ab"},{"distance":1,"duration":1,"geometry":"c"}]})")
            << std::optional(RoadRouter::Route{1235, 59, u"ab"_s});
        // -0.4 rounds to 0, so the sign is judged after rounding and the route is kept.
        QTest::newRow("a moment below zero is zero")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":-0.4,"duration":-0.4,"geometry":"ab"}]})")
            << std::optional(RoadRouter::Route{0, 0, u"ab"_s});
        // -1200 is still negative after rounding, and one bad figure discards the whole answer.
        QTest::newRow("negative distance")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":-1200,"duration":90,"geometry":"ab"}]})")
            << std::optional<RoadRouter::Route>();
        QTest::newRow("negative duration")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":1200,"duration":-90,"geometry":"ab"}]})")
            << std::optional<RoadRouter::Route>();
        // The code is compared with its exact case.
        QTest::newRow("code in lower case")
            << QByteArray(R"({"code":"ok","routes":[{"distance":1,"duration":1,"geometry":"ab"}]})")
            << std::optional<RoadRouter::Route>();
        QTest::newRow("empty geometry")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":1,"duration":1,"geometry":""}]})")
            << std::optional<RoadRouter::Route>();
        // A number written as a JSON string is not converted.
        QTest::newRow("distance as text")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":"1","duration":1,"geometry":"ab"}]})")
            << std::optional<RoadRouter::Route>();
        // 1e300 is far above the largest 64-bit integer, about 9.2e18. Converting such a double to
        // an integer is undefined in C++, so it has to be refused beforehand.
        QTest::newRow("distance beyond 64 bits")
            << QByteArray(R"({"code":"Ok","routes":[{"distance":1e300,"duration":1,"geometry":"ab"}]})")
            << std::optional<RoadRouter::Route>();
        // Valid JSON, but a list where an object is needed.
        QTest::newRow("top level list") << QByteArray("[]") << std::optional<RoadRouter::Route>();
    }
    void answersOfTheService()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<RoadRouter::Route>, route);
        QCOMPARE(RoadRouter::parse(body), route);
    }

    void requestNeedsAValidAddress()
    {
        // Both points are left at their defaults, so the address alone decides whether there is a
        // URL.
        QCOMPARE(RoadRouter::requestUrl(u"not a url"_s, {}, {}, TripMode::car), std::nullopt);
        QVERIFY(RoadRouter::requestUrl(u"https://routing.example"_s, {}, {}, TripMode::car));
    }

    void greatCircleDistances()
    {
        QCOMPARE(Geo::haversineM({52.37, 4.89}, {52.37, 4.89}), 0.0);
        // One degree along a meridian: with an earth radius of 6371008.8 m, pi / 180 of it is
        // about 111195 m.
        QVERIFY(qAbs(Geo::haversineM({10, 5}, {11, 5}) - 111195) < 1);
        // Opposite points on the equator lie half a circumference apart; 12742017.6 is the
        // diameter for the same radius.
        QVERIFY(qAbs(Geo::haversineM({0, 0}, {0, 180}) - 12742017.6 * 3.141592653589793 / 2) < 1);
    }

    void polylines()
    {
        // The format stores steps from point to point in units of 1e-5 degrees: the first latitude
        // is written as 38.5, the second as the difference 2.2.
        const QList<GeoPoint> example{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
        const QString text = u"_p~iF~ps|U_ulLnnqC_mqNvxq`@"_s;
        QCOMPARE(Geo::encodePolyline(example), text);
        const QList<GeoPoint> decoded = Geo::decodePolyline(text);
        QCOMPARE(decoded.size(), example.size());
        for (qsizetype i = 0; i < example.size(); ++i) {
            // qFuzzyCompare works relative to the size of the values and is unfit for comparing
            // with zero; none of these coordinates is zero.
            QVERIFY(qFuzzyCompare(decoded[i].lat, example[i].lat));
            QVERIFY(qFuzzyCompare(decoded[i].lng, example[i].lng));
        }
        QVERIFY(Geo::decodePolyline(QString()).isEmpty());
        // A text that stops after a latitude keeps the previous longitude.
        const QList<GeoPoint> cut = Geo::decodePolyline(text + u"_p~iF"_s);
        // The three points plus one begun by the extra latitude step, whose longitude step counts
        // as zero.
        QCOMPARE(cut.size(), 4);
        QCOMPARE(cut.last().lng, cut[2].lng);
        // Rounding to 1e-5 and back, across the date line and the poles.
        const QList<GeoPoint> far{{-89.99999, 179.99999}, {89.99999, -179.99999}, {0.000004, -0.000006}};
        // Steps are plain differences with no wrapping: from 179.99999 to -179.99999 is stored as
        // -359.99998, so the sign comes back as it was.
        const QList<GeoPoint> back = Geo::decodePolyline(Geo::encodePolyline(far));
        QCOMPARE(back.size(), far.size());
        for (qsizetype i = 0; i < far.size(); ++i) {
            // Half a unit is the most that rounding may cost: 0.000004 becomes 0 and -0.000006
            // becomes -0.00001, each off by 0.000004.
            QVERIFY(qAbs(back[i].lat - far[i].lat) <= 0.000005);
            QVERIFY(qAbs(back[i].lng - far[i].lng) <= 0.000005);
        }
    }

private:
    // Built together with the test object, so its port is already known when initTestCase() stores
    // the address.
    FakeRouter m_router;
};

VORNELO_TEST_GUILESS_MAIN(RoadRouterTest)
#include "tst_roadrouter.moc"
