/*
 * Checks how a store merges local changes to time entries and trips into its published lists:
 * where a row lands, when it replaces an earlier copy, what goes with a removed row and which
 * change names are published. Most tests put a starting state into the store, make one change and
 * compare the lists by id or by whole row. The reload test also opens passes, which let the store
 * tell changes made before a reload began from those made while it was under way. Tests with
 * several cases take them from the slot of the same name ending in _data. The last test covers who
 * counts as administrator of a project.
 */
#include "ChangeLog.h"
#include "StoreSeed.h"
#include "store/AppStore.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The store's local lists of time entries and trips, and the project
// administrator rule, without a server.
class LocalEntriesTest : public QObject
{
    Q_OBJECT

private:
    // Fields not set here keep their defaults, so two calls with the same arguments give equal
    // rows. Tests that compare whole entries rely on this.
    static TimeEntry entry(const QString& id, const QString& taskId, const QString& endedAt = {})
    {
        TimeEntry e;
        e.id = id;
        e.task_id = taskId;
        e.project_id = u"p1"_s;
        e.ended_at = endedAt;
        return e;
    }

    static QStringList ids(const QList<TimeEntry>& entries)
    {
        QStringList out;
        for (const TimeEntry& e : entries)
            out << e.id;
        return out;
    }

    static QStringList ids(const QList<Trip>& trips)
    {
        QStringList out;
        for (const Trip& t : trips)
            out << t.id;
        return out;
    }

    // Without a route argument the trip has no route at all, which is what makes the store drop a
    // cached one.
    static Trip trip(const QString& id, const QString& startedAt, std::optional<QString> route = std::nullopt)
    {
        Trip t;
        t.id = id;
        t.started_at = startedAt;
        t.route = std::move(route);
        return t;
    }

private slots:
    void newEntryGoesFirstEvenWhenOlder()
    {
        AppStore store;
        // The lists by task and the recent list are passed separately, so a test has to fill both
        // to start from a matching state.
        store.entries().replaceAllEntries({{u"t1"_s, {entry(u"a"_s, u"t1"_s)}}}, {entry(u"a"_s, u"t1"_s)});

        // An id the store does not know goes to the front of both lists. Its end in 2020 plays no
        // part, as a local append does not sort by time.
        store.entries().appendEntryLocally(entry(u"old"_s, u"t1"_s, u"2020-01-01T00:00:00Z"_s));

        QCOMPARE(ids(store.entries().entriesByTask().value(u"t1"_s)), (QStringList{u"old"_s, u"a"_s}));
        QCOMPARE(ids(store.entries().recentEntries()), (QStringList{u"old"_s, u"a"_s}));
    }

    void echoReplacesInPlaceWithoutDuplicates()
    {
        AppStore store;
        const QList<TimeEntry> list{entry(u"a"_s, u"t1"_s), entry(u"b"_s, u"t1"_s)};
        store.entries().replaceAllEntries({{u"t1"_s, list}}, list);

        TimeEntry changed = entry(u"b"_s, u"t1"_s);
        changed.duration_seconds = 99;
        store.entries().appendEntryLocally(changed);

        // Compares whole rows, because the ids would match even if the old copy without the 99
        // seconds had stayed. The entry was second and stays second.
        QCOMPARE(store.entries().entriesByTask().value(u"t1"_s), (QList<TimeEntry>{list[0], changed}));
        QCOMPARE(store.entries().recentEntries(), (QList<TimeEntry>{list[0], changed}));
    }

    void entryMovedToAnotherTaskLeavesItsOldList()
    {
        AppStore store;
        // "b" is left out of the recent list on purpose, and "a" stands second there, so that
        // keeping its place differs from moving to the front.
        store.entries().replaceAllEntries(
            {
                {u"t1"_s, {entry(u"a"_s, u"t1"_s), entry(u"b"_s, u"t1"_s)}},
                {u"t2"_s, {entry(u"c"_s, u"t2"_s)}},
            },
            {entry(u"c"_s, u"t2"_s), entry(u"a"_s, u"t1"_s)});

        // The row names only its new task, so the store has to find the old copy under "t1" by its
        // id.
        const TimeEntry moved = entry(u"a"_s, u"t2"_s);
        store.entries().appendEntryLocally(moved);

        QCOMPARE(ids(store.entries().entriesByTask().value(u"t1"_s)), QStringList{u"b"_s});
        // In the list of its new task the entry counts as new and goes to the front, before "c".
        QCOMPARE(ids(store.entries().entriesByTask().value(u"t2"_s)), (QStringList{u"a"_s, u"c"_s}));
        // Already among the recent entries: it keeps its place there.
        QCOMPARE(store.entries().recentEntries(), (QList<TimeEntry>{entry(u"c"_s, u"t2"_s), moved}));
    }

    void entryOfUnloadedTaskCreatesItsList()
    {
        AppStore store;
        store.entries().appendEntryLocally(entry(u"a"_s, u"t9"_s));
        QCOMPARE(ids(store.entries().entriesByTask().value(u"t9"_s)), QStringList{u"a"_s});
        // Exactly one list exists: none is made for other tasks.
        QCOMPARE(store.entries().entriesByTask().size(), 1);
    }

    void recentEntriesStayAtFifty()
    {
        AppStore store;
        QList<TimeEntry> recent;
        // Ids run from "0" to "49", which fills the list to its limit.
        for (int i = 0; i < 50; ++i)
            recent << entry(QString::number(i), u"t1"_s);
        store.entries().replaceAllEntries({}, recent);

        store.entries().appendEntryLocally(entry(u"new"_s, u"t1"_s));

        QCOMPARE(store.entries().recentEntries().size(), 50);
        QCOMPARE(store.entries().recentEntries().first().id, u"new"_s);
        // The new entry makes 51, so the last one, "49", falls off and "48" becomes the last.
        QCOMPARE(store.entries().recentEntries().last().id, u"48"_s);
    }

    void appendNotifiesEachListOnce()
    {
        AppStore store;
        const ChangeLog log{store};
        store.entries().appendEntryLocally(entry(u"a"_s, u"t1"_s));
        // Compares the whole list of names, so both a second notice for one list and a changed
        // order would fail.
        QCOMPARE(log.names, (QStringList{u"entriesByTask"_s, u"recentEntries"_s}));
    }

    // Where a trip lands in a list ordered newest start first, then larger id first.
    // A full reload's entries with the entries changed here since it began
    // laid over them, in the order of the reads (newest end first).
    void reloadKeepsEntriesChangedSinceItBegan_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        // The duration tells two copies of "a" apart: the read carries 0 seconds and the local
        // edit 60.
        QTest::addColumn<qint64>("firstSeconds");
        QTest::newRow("written since, missing from the read")
            << u"write"_s << QStringList{u"a"_s, u"b"_s} << 0LL;
        QTest::newRow("edited since, older in the read") << u"edit"_s << QStringList{u"a"_s} << 60LL;
        QTest::newRow("deleted since") << u"delete"_s << QStringList{} << 0LL;
        QTest::newRow("written before it began") << u"write before"_s << QStringList{u"a"_s} << 0LL;
        QTest::newRow("written since, of a task it does not show")
            << u"write hidden"_s << QStringList{u"a"_s} << 0LL;
        QTest::newRow("written since, a reload begun later landing first")
            << u"write, later reload first"_s << QStringList{u"a"_s, u"b"_s} << 0LL;
    }

    // A pass marks the moment a reload begins. Changes made between openPass and
    // applyReloadedEntries are newer than the read, so they must survive it; changes made before
    // the pass must give way to it.
    void reloadKeepsEntriesChangedSinceItBegan()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(qint64, firstSeconds);
        AppStore store;
        EntryArea& entries = store.entries();
        const TimeEntry read = entry(u"a"_s, u"t1"_s, u"2026-12-16T10:00:00Z"_s);
        // Ends an hour before "a". A local append puts it first, giving b, a, and the landing
        // reload then sorts by end to a, b.
        const TimeEntry written = entry(u"b"_s, u"t1"_s, u"2026-12-16T09:00:00Z"_s);
        entries.replaceAllEntries({{u"t1"_s, {read}}}, {read});
        // Made before the pass opens, so the read counts as newer. It lacks "b", and the entry has
        // to go.
        if (change == u"write before")
            entries.appendEntryLocally(written);

        const RowDoor::Pass reload = entries.openPass();
        if (change == u"write" || change == u"write, later reload first") {
            entries.appendEntryLocally(written);
        } else if (change == u"edit") {
            TimeEntry edited = read;
            edited.duration_seconds = 60;
            entries.appendEntryLocally(edited);
        } else if (change == u"delete") {
            entries.removeEntryLocally(read.id);
        } else if (change == u"write hidden") {
            // Task "t9" is not in the set of shown tasks handed over with the reload. The entry
            // ends at 11:00, so if it were kept it would stand first among the recent entries.
            entries.appendEntryLocally(entry(u"c"_s, u"t9"_s, u"2026-12-16T11:00:00Z"_s));
        }
        if (change == u"write, later reload first") {
            // This pass begins after the write and its read already holds "b". Landing it must not
            // make the store forget the write, because the older pass still lands afterwards with
            // a read that lacks "b".
            const RowDoor::Pass later = entries.openPass();
            entries.applyReloadedEntries({{u"t1"_s, {read, written}}}, {read, written}, {u"t1"_s}, later);
        }
        // The read holds just "a", as it was when the pass opened. In the delete case the store
        // must not bring "a" back from it.
        entries.applyReloadedEntries({{u"t1"_s, {read}}}, {read}, {u"t1"_s}, reload);

        QCOMPARE(ids(entries.entriesByTask().value(u"t1"_s)), expected);
        QCOMPARE(ids(entries.recentEntries()), expected);
        QVERIFY(entries.entriesByTask().value(u"t9"_s).isEmpty());
        // The delete case expects empty lists, where first() must not be called.
        if (!expected.isEmpty())
            QCOMPARE(entries.entriesByTask().value(u"t1"_s).first().duration_seconds, firstSeconds);

        // A reload begun after the change takes its read as it stands.
        const RowDoor::Pass next = entries.openPass();
        // An overlay holds only against passes opened before the change. Here the deleted "a"
        // returns, "b" goes and the edited 60 seconds fall back to 0.
        entries.applyReloadedEntries({{u"t1"_s, {read}}}, {read}, {u"t1"_s}, next);
        QCOMPARE(ids(entries.entriesByTask().value(u"t1"_s)), QStringList{u"a"_s});
        QCOMPARE(entries.entriesByTask().value(u"t1"_s).first().duration_seconds, 0);
    }

    void tripOrder_data()
    {
        QTest::addColumn<QList<Trip>>("before");
        QTest::addColumn<Trip>("upserted");
        QTest::addColumn<QStringList>("after");

        // Starts lie a day apart, newest first, so the place of each added trip follows from its
        // date alone.
        const QList<Trip> list{trip(u"c"_s, u"2026-12-10T10:00:00Z"_s),
                               trip(u"b"_s, u"2026-12-09T10:00:00Z"_s),
                               trip(u"a"_s, u"2026-12-08T10:00:00Z"_s)};
        QTest::newRow("new, in the middle")
            << list << trip(u"x"_s, u"2026-12-09T12:00:00Z"_s) << QStringList{u"c"_s, u"x"_s, u"b"_s, u"a"_s};
        QTest::newRow("new, newest") << list << trip(u"x"_s, u"2026-12-11T00:00:00Z"_s)
                                     << QStringList{u"x"_s, u"c"_s, u"b"_s, u"a"_s};
        QTest::newRow("new, oldest goes last")
            << list << trip(u"x"_s, u"2026-01-01T00:00:00Z"_s) << QStringList{u"c"_s, u"b"_s, u"a"_s, u"x"_s};
        // The start text equals the stored one, so the trip is replaced where it stands and not
        // sorted again.
        QTest::newRow("same start text keeps its place, even out of order")
            << list << trip(u"a"_s, u"2026-12-08T10:00:00Z"_s) << QStringList{u"c"_s, u"b"_s, u"a"_s};
        QTest::newRow("new start moves it")
            << list << trip(u"a"_s, u"2026-12-12T10:00:00Z"_s) << QStringList{u"a"_s, u"c"_s, u"b"_s};
        // 11:00 at +01:00 is 10:00 UTC, the same moment, but the texts differ. The trip is
        // therefore placed anew and, still the newest, comes first again.
        QTest::newRow("same moment written differently counts as a new start")
            << list << trip(u"c"_s, u"2026-12-10T11:00:00+01:00"_s) << QStringList{u"c"_s, u"b"_s, u"a"_s};
        // The text is no date, so the trip goes behind even the oldest readable start.
        QTest::newRow("unreadable start goes among the oldest")
            << list << trip(u"x"_s, u"yesterday"_s) << QStringList{u"c"_s, u"b"_s, u"a"_s, u"x"_s};

        // Both trips start at the same moment, so only the id decides, the larger one first: "m2"
        // goes between "m3" and "m1", and "m9" before both.
        const QList<Trip> tie{trip(u"m3"_s, u"2026-12-10T10:00:00Z"_s),
                              trip(u"m1"_s, u"2026-12-10T10:00:00Z"_s)};
        QTest::newRow("same start, id between")
            << tie << trip(u"m2"_s, u"2026-12-10T10:00:00Z"_s) << QStringList{u"m3"_s, u"m2"_s, u"m1"_s};
        QTest::newRow("same start, larger id first")
            << tie << trip(u"m9"_s, u"2026-12-10T10:00:00Z"_s) << QStringList{u"m9"_s, u"m3"_s, u"m1"_s};
        QTest::newRow("into an empty list")
            << QList<Trip>{} << trip(u"x"_s, u"2026-12-10T10:00:00Z"_s) << QStringList{u"x"_s};
    }

    void tripOrder()
    {
        QFETCH(QList<Trip>, before);
        QFETCH(Trip, upserted);
        QFETCH(QStringList, after);

        AppStore store;
        StoreSeed::trips(store, before);
        // Created after the seeding, so that it records the upsert alone.
        const ChangeLog log{store};
        store.trips().upsertTripLocally(upserted);

        QCOMPARE(ids(store.trips().trips()), after);
        // Compares the whole trip, so an old copy with the same id would not pass.
        QVERIFY(store.trips().trips().contains(upserted));
        // The routes are published before the trips, and also when the trip has no route, as in
        // all these cases.
        QCOMPARE(log.names, (QStringList{u"tripRoutes"_s, u"trips"_s})); // once each
    }

    void tripRouteIsCachedAndDropped()
    {
        AppStore store;
        store.trips().upsertTripLocally(trip(u"t"_s, u"2026-12-10T10:00:00Z"_s, u"_p~iF~ps|U"_s));
        QCOMPARE(store.trips().tripRoutes().value(u"t"_s), u"_p~iF~ps|U"_s);

        // Same id and start, but no route: the new row wins as a whole, so the cached route goes
        // and does not linger from the earlier version. The trip itself is replaced, not added.
        store.trips().upsertTripLocally(trip(u"t"_s, u"2026-12-10T10:00:00Z"_s));
        QVERIFY(!store.trips().tripRoutes().contains(u"t"_s));
        QCOMPARE(store.trips().trips().size(), 1);
    }

    void removingATripDropsRouteAndBilledMark()
    {
        AppStore store;
        // Seeds trips, routes and billed marks one by one, so that "a" is present in all three and
        // the removal has to clear each of them.
        StoreSeed::trips(store,
                         {trip(u"a"_s, u"2026-12-10T10:00:00Z"_s), trip(u"b"_s, u"2026-12-09T10:00:00Z"_s)});
        StoreSeed::tripRoutes(store, {{u"a"_s, u"route"_s}});
        StoreSeed::billedTripIds(store, {u"a"_s, u"b"_s});
        ChangeLog log{store};

        store.trips().removeTripLocally(u"a"_s);

        QCOMPARE(ids(store.trips().trips()), QStringList{u"b"_s});
        QVERIFY(store.trips().tripRoutes().isEmpty());
        // Only the mark of the removed trip goes; "b" stays billed.
        QCOMPARE(store.trips().billedTripIds(), QSet<QString>{u"b"_s});

        // Forgets the names published by the first removal, so that the next check sees the second
        // one alone.
        log.names.clear();
        store.trips().removeTripLocally(u"unknown"_s);
        // published even when nothing held the id
        QCOMPARE(log.names, (QStringList{u"trips"_s, u"tripRoutes"_s, u"billedTripIds"_s}));
    }

    void projectAdmin_data()
    {
        QTest::addColumn<std::optional<QString>>("me");
        QTest::addColumn<QString>("projectOwner");
        QTest::addColumn<std::optional<QString>>("teamId");
        QTest::addColumn<QList<Team>>("teams");
        QTest::addColumn<QList<TeamMember>>("members");
        QTest::addColumn<bool>("admin");

        const std::optional<QString> me = u"me"_s;
        const std::optional<QString> team = u"team"_s;
        // The team has the same id in all cases and only its owner differs, which separates owning
        // the team from having a role in it.
        const Team ownedByMe{u"team"_s, u"me"_s, u"T"_s, std::nullopt};
        const Team ownedByBoss{u"team"_s, u"boss"_s, u"T"_s, std::nullopt};
        auto member = [](const QString& user, TeamRole role) {
            TeamMember m;
            m.team_id = u"team"_s;
            m.user_id = user;
            m.role = role;
            return m;
        };

        QTest::newRow("nobody signed in") << std::optional<QString>() << u"me"_s << std::optional<QString>()
                                          << QList<Team>{} << QList<TeamMember>{} << false;
        // Owning the project is enough: neither the team nor its members are loaded here.
        QTest::newRow("own project in a team")
            << me << u"me"_s << team << QList<Team>{} << QList<TeamMember>{} << true;
        // Without a team, whoever is signed in counts as administrator, even though the project
        // belongs to "boss".
        QTest::newRow("someone's personal project")
            << me << u"boss"_s << std::optional<QString>() << QList<Team>{} << QList<TeamMember>{} << true;
        QTest::newRow("owner of the team")
            << me << u"boss"_s << team << QList<Team>{ownedByMe} << QList<TeamMember>{} << true;
        // Neither ownership nor a role can be found without the team's data, so the answer is no
        // until it is loaded.
        QTest::newRow("team data not loaded")
            << me << u"boss"_s << team << QList<Team>{} << QList<TeamMember>{} << false;
        QTest::newRow("member with the owner role")
            << me << u"boss"_s << team << QList<Team>{ownedByBoss}
            << QList<TeamMember>{member(u"me"_s, TeamRole::owner)} << true;
        QTest::newRow("editor") << me << u"boss"_s << team << QList<Team>{ownedByBoss}
                                << QList<TeamMember>{member(u"me"_s, TeamRole::editor)} << false;
        // The owner row of "other" is skipped, then the viewer row of "me" settles it. The later
        // owner row of "me" is not looked at, so the answer is no.
        QTest::newRow("first own member row decides")
            << me << u"boss"_s << team << QList<Team>{ownedByBoss}
            << QList<TeamMember>{member(u"other"_s, TeamRole::owner), member(u"me"_s, TeamRole::viewer),
                                 member(u"me"_s, TeamRole::owner)}
            << false;
    }

    void projectAdmin()
    {
        QFETCH(std::optional<QString>, me);
        QFETCH(QString, projectOwner);
        QFETCH(std::optional<QString>, teamId);
        QFETCH(QList<Team>, teams);
        QFETCH(QList<TeamMember>, members);
        QFETCH(bool, admin);

        AppStore store;
        StoreSeed::currentUserId(store, me);
        StoreSeed::teams(store, teams);
        // With no members nothing is seeded, so these cases run without any entry for the team,
        // not with an empty one.
        if (!members.isEmpty())
            StoreSeed::membersByTeam(store, {{u"team"_s, members}});
        // Only the owner and the team differ between cases; the project is passed in directly and
        // does not have to be in the store's list.
        Project project;
        project.id = u"p"_s;
        project.user_id = projectOwner;
        project.team_id = teamId;
        QCOMPARE(store.account().isProjectAdmin(project), admin);
    }
};

VORNELO_TEST_GUILESS_MAIN(LocalEntriesTest)
#include "tst_localentries.moc"
