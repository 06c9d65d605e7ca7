/*
 * Exercises creating, changing, deleting, loading and rechecking trips, and compares what the
 * store holds with what the server keeps. The store's side is its trip list, a map of routes by
 * trip id, a set of billed trip ids and the last error, and a write has to keep these in step.
 * Many tests change the server behind the store's back, through the fixture or direct requests,
 * and then call the store to see it catch up. Each test starts from a reset fixture, while the
 * server runs on.
 */
#include "StoreFixture.h"
#include "StoreSeed.h"
#include "records/IsoDate.h"
#include "store/StoreTexts.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// The store's trips and billed-trip set against vornelo-server.
class TripWritesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    AppStore& store() { return m_fx.store(); }

    // Builds a valid trip that ends when it starts. It has a route, so a test can tell a kept
    // route from a dropped one.
    static TripInsert insert(const QString& startedAt, qint64 distance = 1200)
    {
        TripInsert trip;
        trip.started_at = startedAt;
        trip.ended_at = startedAt;
        trip.distance_m = distance;
        trip.mode = u"car"_s;
        trip.source = u"manual"_s;
        trip.kind = u"business"_s;
        trip.route = u"_p~iF~ps|U_ulLnnqC"_s;
        return trip;
    }

    // A trip that the server refuses: a negative distance.
    static TripInsert refused() { return insert(u"2026-12-01T08:00:00Z"_s, -1); }

    QList<Trip> serverTrips()
    {
        // Reads with the user's token and no owner filter, so it returns whatever the row rules
        // let the user see, teammates' trips included.
        return awaitTask(
            Supabase::shared().select<Trip>(u"trips"_s, m_fx.me().token, {{u"select"_s, u"*"_s}}));
    }

    // Puts the trip on a new invoice of the signed-in user.
    void bill(const Trip& trip)
    {
        // The invoice has to exist first, since the linking row needs its id. None of this goes
        // through the store, whose billed set is stale until it is reloaded or rechecked.
        const AnyRow invoice = StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoices"_s, QJsonObject{{u"number"_s, u"2026-%1"_s.arg(++m_invoices)}});
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_trips"_s,
            QJsonObject{{u"invoice_id"_s, invoice.json[u"id"_s]}, {u"trip_id"_s, trip.id}});
    }
    // Not reset between tests, so each invoice gets a number of its own: 2026-1, 2026-2 and so on.
    int m_invoices = 0;

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void createdTripsJoinTheListInOrderWithTheirRoutes()
    {
        const std::optional<QList<Trip>> created = awaitTask(store().trips().createTrips(
            {insert(u"2026-12-01T08:00:00Z"_s), insert(u"2026-12-03T08:00:00Z"_s)}, m_fx.auth()));

        QVERIFY(created);
        QCOMPARE(created->size(), 2);
        QCOMPARE(store().trips().trips().size(), 2);
        // The result keeps the order of the input, the list sorts by start: the trip of 3 December
        // is at(1) in the one and [0] in the other.
        QCOMPARE(store().trips().trips()[0].id, created->at(1).id); // newest start first
        QCOMPARE(store().trips().tripRoutes().value(created->at(0).id), u"_p~iF~ps|U_ulLnnqC"_s);
        QVERIFY(!store().lastError());
    }

    void aSetIsSavedWholeOrNotAtAll()
    {
        // A way there with a refused way back: neither is stored.
        QVERIFY(!awaitTask(
            store().trips().createTrips({insert(u"2026-12-01T08:00:00Z"_s), refused()}, m_fx.auth())));
        // The prefix stops after the 4, so any 4xx status passes.
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Save trip failed: HTTP 4"_s));
        QVERIFY(store().trips().trips().isEmpty());
        // The valid first trip must be missing too, which shows that the set is not stored row by
        // row.
        QVERIFY(serverTrips().isEmpty());

        // Saving again after the failure stores the pair once.
        const std::optional<QList<Trip>> pair = awaitTask(store().trips().createTrips(
            {insert(u"2026-12-01T08:00:00Z"_s), insert(u"2026-12-01T09:00:00Z"_s)}, m_fx.auth()));
        QCOMPARE(pair.value().size(), 2);
        // The first 19 characters are the date and time to the second, so the server's spelling of
        // fraction and offset does not matter.
        QCOMPARE(pair->at(0).started_at.left(19), u"2026-12-01T08:00:00"_s); // in the given order
        QCOMPARE(serverTrips().size(), 2);
    }

    void createWithNothingSendsNothing()
    {
        QVERIFY(!awaitTask(store().trips().createTrips({}, m_fx.auth())));
        // An empty result without an error marks a call that had nothing to do, as opposed to a
        // failed one.
        QVERIFY(!store().lastError());
    }

    void updateAppliesTheReturnedRow()
    {
        const Trip trip =
            awaitTask(store().trips().createTrips({insert(u"2026-12-01T08:00:00Z"_s)}, m_fx.auth()))->first();
        TripPatch patch;
        patch.fields.insert(u"purpose"_s, TripPatch::Value::text(u"Client visit"_s));
        // A field that is present without a value clears the column; a field missing from the
        // patch stays as it is.
        patch.fields.insert(u"route"_s, TripPatch::Value::text(std::nullopt)); // sent as null

        const std::optional<Trip> changed =
            awaitTask(store().trips().updateTrip(trip.id, patch, m_fx.auth()));

        QCOMPARE(changed.value().purpose, u"Client visit"_s);
        QVERIFY(!changed->route);
        // The row in the list is replaced by the one the server returned, not added beside it.
        QCOMPARE(store().trips().trips(), QList<Trip>{*changed});
        QVERIFY(!store().trips().tripRoutes().contains(trip.id));
    }

    void updateRefusalsAndFailures()
    {
        const Trip trip =
            awaitTask(store().trips().createTrips({insert(u"2026-12-01T08:00:00Z"_s)}, m_fx.auth()))->first();

        // An empty patch is turned down without an error, like an empty set of new trips.
        QVERIFY(!awaitTask(store().trips().updateTrip(trip.id, TripPatch{}, m_fx.auth())));
        QVERIFY(!store().lastError());

        TripPatch negative;
        negative.fields.insert(u"distance_m"_s, TripPatch::Value::integer(-5));
        QVERIFY(!awaitTask(store().trips().updateTrip(trip.id, negative, m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Save trip failed: HTTP 4"_s));
        // The list still holds the old row, so a change must not show before the server has
        // accepted it.
        QCOMPARE(store().trips().trips(), QList<Trip>{trip});

        // Someone else's trip: no row changes, and the store says so.
        store().setLastError(std::nullopt);
        const TestUser other = StoreFixture::newUser(u"other"_s);
        const Trip theirs =
            StoreFixture::insertRow<Trip>(other, u"trips"_s, insert(u"2026-12-02T08:00:00Z"_s).toJson());
        TripPatch purpose;
        purpose.fields.insert(u"purpose"_s, TripPatch::Value::text(u"mine now"_s));
        QVERIFY(!awaitTask(store().trips().updateTrip(theirs.id, purpose, m_fx.auth())));
        // An update that matches no row is no HTTP error, so the store has to notice the empty
        // answer and set a text of its own.
        QCOMPARE(store().lastError(), StoreTexts::tripNotChanged());
        QCOMPARE(store().trips().trips(), QList<Trip>{trip});
    }

    // A teammate's trip on a team project, which the row rules let the user
    // read: not in the user's list, not opened, not changed.
    void teammatesTripsAreNotTheUsers()
    {
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        StoreFixture::addMember(owner, team.id, m_fx.me(), u"editor"_s);
        const Project shared = StoreFixture::insertProject(owner, u"Shared"_s, {{u"team_id"_s, team.id}});
        TripInsert theirTrip = insert(u"2026-12-02T08:00:00Z"_s, 42000);
        theirTrip.project_id = shared.id;
        const Trip theirs = StoreFixture::insertRow<Trip>(owner, u"trips"_s, theirTrip.toJson());
        TripInsert myTrip = insert(u"2026-12-01T08:00:00Z"_s);
        myTrip.project_id = shared.id;
        const Trip mine = StoreFixture::insertRow<Trip>(m_fx.me(), u"trips"_s, myTrip.toJson());
        // Without this check the test could pass merely because the server hid the other trip.
        // Both are readable, so leaving one out is the store's doing.
        QCOMPARE(serverTrips().size(), 2); // the row rules show both

        awaitTask(store().trips().loadTrips(m_fx.auth()));
        QCOMPARE(store().trips().trips().size(), 1);
        QCOMPARE(store().trips().trips().first().id, mine.id);

        // Knowing the id is not enough: the fetch gives nothing and must not slip the trip into
        // the list either.
        QVERIFY(!awaitTask(store().trips().fetchTrip(theirs.id, m_fx.auth())));
        QCOMPARE(store().trips().trips().size(), 1);
        QVERIFY(awaitTask(store().trips().fetchTrip(mine.id, m_fx.auth())));
        QVERIFY(!store().lastError());
    }

    void aBilledTripKeepsItsBillingAndStays()
    {
        const Trip trip =
            awaitTask(store().trips().createTrips({insert(u"2026-12-01T08:00:00Z"_s)}, m_fx.auth()))->first();
        bill(trip);
        // The bill was made outside the store, so the set has to be read again before it knows the
        // trip.
        awaitTask(store().trips().reloadBilledTrips(m_fx.auth()));
        QCOMPARE(store().trips().billedTripIds(), QSet<QString>{trip.id});

        TripPatch distance;
        distance.fields.insert(u"distance_m"_s, TripPatch::Value::integer(9000));
        // The distance of a billed trip is fixed, while the purpose below may still change.
        QVERIFY(!awaitTask(store().trips().updateTrip(trip.id, distance, m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Save trip failed: HTTP 400"_s));

        TripPatch purpose;
        purpose.fields.insert(u"purpose"_s, TripPatch::Value::text(u"Site visit"_s));
        // The returned row still has 1200 m, so nothing of the refused 9000 was kept.
        QCOMPARE(awaitTask(store().trips().updateTrip(trip.id, purpose, m_fx.auth())).value().distance_m,
                 1200);

        QVERIFY(!awaitTask(store().trips().deleteTrip(trip.id, m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Delete trip failed"_s));
        QCOMPARE(serverTrips().size(), 1);
        // A refused delete must leave the billed mark in place, as the trip still exists.
        QCOMPARE(store().trips().billedTripIds(), QSet<QString>{trip.id});
    }

    void deletingATripDropsItsRoute()
    {
        const Trip trip =
            awaitTask(store().trips().createTrips({insert(u"2026-12-01T08:00:00Z"_s)}, m_fx.auth()))->first();

        // An id the server can't read makes the delete fail, and the trip must then stay in the
        // list.
        QVERIFY(!awaitTask(store().trips().deleteTrip(u"not-a-uuid"_s, m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Delete trip failed: HTTP 4"_s));
        QCOMPARE(store().trips().trips(), QList<Trip>{trip});

        QVERIFY(awaitTask(store().trips().deleteTrip(trip.id, m_fx.auth())));
        QVERIFY(store().trips().trips().isEmpty());
        QVERIFY(store().trips().tripRoutes().isEmpty());
        QVERIFY(serverTrips().isEmpty());
    }

    void loadReadsEveryTripWithoutRoutes()
    {
        QJsonArray rows;
        // Starts lie one minute apart, so no two are equal and the order is definite. With 1005
        // rows, a load that stopped at a thousand would fail the size check.
        for (int i = 0; i < 1005; ++i)
            rows.append(
                insert(
                    QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODate))
                    .toJson());
        StoreFixture::insertRows<AnyRow>(m_fx.me(), u"trips"_s, rows);

        awaitTask(store().trips().loadTrips(m_fx.auth()));

        QCOMPARE(store().trips().trips().size(), 1005);
        QVERIFY(store().trips().tripsReady());
        QVERIFY(!store().trips().tripsError());
        // The starts are compared as parsed times, since texts with different offsets or fractions
        // need not sort by time.
        QVERIFY(isoDate(store().trips().trips().first().started_at) >
                isoDate(store().trips().trips().last().started_at));
        // Every inserted row had a route, so its absence here shows that the load leaves routes
        // out.
        QVERIFY(std::none_of(store().trips().trips().cbegin(), store().trips().trips().cend(),
                             [](const Trip& t) { return t.route; }));
    }

    void recheckOfOneTrip()
    {
        const QList<Trip> trips = *awaitTask(store().trips().createTrips(
            {insert(u"2026-12-01T08:00:00Z"_s), insert(u"2026-12-02T08:00:00Z"_s)}, m_fx.auth()));
        bill(trips[0]);
        // Seeds the set the wrong way round: the server has billed the first trip, the store
        // believes it was the second. One recheck has to add an id and the other to remove one.
        StoreSeed::billedTripIds(store(), {trips[1].id});

        awaitTask(store().trips().refreshTripBilled(trips[0].id, m_fx.auth()));
        awaitTask(store().trips().refreshTripBilled(trips[1].id, m_fx.auth()));

        QCOMPARE(store().trips().billedTripIds(), QSet<QString>{trips[0].id});
    }

    void fetchOfADeletedTripRemovesIt()
    {
        const Trip trip =
            awaitTask(store().trips().createTrips({insert(u"2026-12-01T08:00:00Z"_s)}, m_fx.auth()))->first();
        // Marked as billed so that the trip sits in the list, the routes and the billed set; the
        // fetch has to clear all three.
        StoreSeed::billedTripIds(store(), {trip.id});
        awaitTask(
            Supabase::shared().deleteFrom(u"trips"_s, m_fx.me().token, {{u"id"_s, u"eq."_s + trip.id}}));

        // Finding no row counts as news that the trip is gone, so the fetch also cleans up what
        // the store still held.
        QVERIFY(!awaitTask(store().trips().fetchTrip(trip.id, m_fx.auth())));

        QVERIFY(store().trips().trips().isEmpty());
        QVERIFY(store().trips().tripRoutes().isEmpty());
        QVERIFY(store().trips().billedTripIds().isEmpty());
    }
};

VORNELO_TEST_GUILESS_MAIN(TripWritesTest)
#include "tst_tripwrites.moc"
