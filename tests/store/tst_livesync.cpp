/*
 * Runs a store against a test server and checks that its lists follow changes made by other
 * clients, and that the safety poll beside the change feed reloads and ends when it should. The
 * helpers patch and remove write straight to the server with a user's token, past the store, so
 * the store has to learn of these changes through sync. Tests reset the fixture, seed rows, start
 * sync and then wait, because changes arrive asynchronously. The poll tests stop the real feed and
 * set its status by hand, while the test clock decides how old the last reload looks.
 */
#include "ChangeLog.h"
#include "StoreFixture.h"
#include "StoreSeed.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the order of the list, so comparing titles checks positions as well as content.
QStringList liveSyncTitles(const QList<TaskItem>& tasks)
{
    QStringList result;
    for (const TaskItem& task : tasks)
        result.append(task.title);
    return result;
}

// Builds a PostgREST equality filter: the id "42" becomes id=eq.42, which limits an update or
// delete to that one row.
QueryItems liveSyncById(const QString& id)
{
    return {{QStringLiteral("id"), QStringLiteral("eq.") + id}};
}

// Needs exactly one row back. An update that matches nothing returns an empty list, so the throw
// stops the test here instead of letting a later wait time out, and keeps first() off an empty
// list.
template <typename Row>
Row patch(const TestUser& who, const QString& table, const QString& id, const QJsonObject& body)
{
    const QList<Row> rows =
        awaitTask(Supabase::shared().update<Row>(table, who.token, liveSyncById(id), body));
    if (rows.size() != 1)
        throw std::runtime_error("the row was not changed");
    return rows.first();
}

// Does not check that a row went; the caller's wait on the store's lists shows that.
void remove(const TestUser& who, const QString& table, const QString& id)
{
    awaitTask(Supabase::shared().deleteFrom(table, who.token, liveSyncById(id)));
}

// Compares the id alone, so an outdated copy of the entry counts as held too.
bool holdsEntry(const QList<TimeEntry>& entries, const QString& id)
{
    return std::any_of(entries.cbegin(), entries.cend(), [&](const TimeEntry& e) { return e.id == id; });
}

} // namespace

// QTest runs all slots on one object, so the fixture is shared between tests and init has to reset
// it.
class LiveSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init();
    // QTest calls this after failed tests too, so a poll left running cannot reach into the next
    // test.
    void cleanup() { store().sync().stopSync(); }

    void changesFromOtherClientsArrive();
    void echoOfOwnInsertCausesNoDuplicate();
    void signedOutSessionStopsSync();
    void secondStartKeepsOnePoll();
    void safetyPollThresholds_data();
    void safetyPollThresholds();
    void pollEndsWhenSessionSignsOut();

private:
    AppStore& store() { return m_fx.store(); }
    void startSyncAndWaitForFeed();
    // Starts sync with the feed's status set by the test, not by the server.
    void startSyncWithFeed(bool connected);

    // Needs the clock that init creates; before that the optional is empty.
    QDateTime now() const { return m_clock->now(); }

    StoreFixture m_fx;
    std::optional<TestClock> m_clock;
};

void LiveSyncTest::init()
{
    m_fx.reset();
    m_clock.emplace(QDateTime::currentDateTimeUtc());
}

void LiveSyncTest::startSyncAndWaitForFeed()
{
    awaitTask(store().sync().startSync(m_fx.auth()));
    // The end of startSync does not mean that the feed is up. Tests write rows right after this,
    // and a change made before the connection stands might not be announced.
    QTRY_VERIFY_WITH_TIMEOUT(store().sync().realtimeConnected(), 10000);
}

void LiveSyncTest::startSyncWithFeed(bool connected)
{
    // At 20 ms a test sees many passes in a fraction of a second. Set before the start, so that
    // the poll begins with it.
    store().sync().setSafetyPollInterval(std::chrono::milliseconds(20));
    awaitTask(store().sync().startSync(m_fx.auth()));
    // The real feed stops first, or its own connection events could overwrite the status seeded
    // next.
    store().sync().realtime().stop();
    StoreSeed::realtimeConnected(store(), connected);
}

// One long scenario: each step builds on the lists left by the step before, so moving or removing
// a step changes the titles and counts expected later.
void LiveSyncTest::changesFromOtherClientsArrive()
{
    const TestUser& me = m_fx.me();
    const TestUser mate = StoreFixture::newUser(QStringLiteral("mate"));
    const Team team = StoreFixture::insertTeam(mate, QStringLiteral("Crew"));
    StoreFixture::addMember(mate, team.id, me, QStringLiteral("editor"));
    const Project shared =
        StoreFixture::insertProject(mate, QStringLiteral("Shared"), {{QStringLiteral("team_id"), team.id}});
    const Project own = StoreFixture::insertProject(me, QStringLiteral("Own"));
    const TaskItem old = StoreFixture::insertTask(me, own.id, QStringLiteral("old"));
    // Loads the starting state, two projects and the task "old", before the feed is up.
    awaitTask(store().sync().refreshAll(m_fx.auth()));
    startSyncAndWaitForFeed();

    // A teammate adds a task for me to the shared project: first in its list.
    // (One that is neither mine nor assigned to me stays out, as a reload keeps it out.)
    StoreFixture::insertTask(mate, shared.id, QStringLiteral("not for me"));
    // The assignment travels inside the task's attachments, under _assignees. This is what sets
    // the next task apart from the one above.
    const QJsonObject forMe{
        {QStringLiteral("_assignees"),
         QJsonArray{QJsonObject{{QStringLiteral("user_id"), me.id}, {QStringLiteral("email"), me.email}}}}};
    const TaskItem added = StoreFixture::insertTask(mate, shared.id, QStringLiteral("from mate"),
                                                    {{QStringLiteral("attachments"), forMe}});
    QTRY_COMPARE(liveSyncTitles(store().tasks().tasksByProject().value(shared.id)),
                 QStringList{QStringLiteral("from mate")});

    // Another device of mine moves a task to the shared project.
    patch<TaskItem>(me, QStringLiteral("tasks"), old.id, {{QStringLiteral("project_id"), shared.id}});
    QTRY_COMPARE(liveSyncTitles(store().tasks().tasksByProject().value(shared.id)),
                 (QStringList{QStringLiteral("old"), QStringLiteral("from mate")}));
    // Checked without waiting: once the task shows in its new list, it must already have left the
    // old one.
    QVERIFY(store().tasks().tasksByProject().value(own.id).isEmpty());

    // The teammate renames their task: replaced in place.
    patch<TaskItem>(mate, QStringLiteral("tasks"), added.id,
                    {{QStringLiteral("title"), QStringLiteral("renamed")}});
    QTRY_COMPARE(liveSyncTitles(store().tasks().tasksByProject().value(shared.id)),
                 (QStringList{QStringLiteral("old"), QStringLiteral("renamed")}));

    // Time entries of my other device.
    const TimeEntry entry = StoreFixture::insertEntry(me, old, now(), 90);
    QTRY_VERIFY(holdsEntry(store().entries().entriesByTask().value(old.id), entry.id));
    // No wait here either, as the list by task and the recent list have to change together.
    QVERIFY(holdsEntry(store().entries().recentEntries(), entry.id));
    const TaskItem other = StoreFixture::insertTask(me, shared.id, QStringLiteral("other"));
    patch<TimeEntry>(me, QStringLiteral("time_entries"), entry.id, {{QStringLiteral("task_id"), other.id}});
    QTRY_VERIFY(holdsEntry(store().entries().entriesByTask().value(other.id), entry.id));
    QVERIFY(!holdsEntry(store().entries().entriesByTask().value(old.id), entry.id));
    remove(me, QStringLiteral("time_entries"), entry.id);
    QTRY_VERIFY(!holdsEntry(store().entries().entriesByTask().value(other.id), entry.id));
    QVERIFY(!holdsEntry(store().entries().recentEntries(), entry.id));

    // Trips of my other device (the phone).
    const Trip trip = StoreFixture::insertRow<Trip>(
        me, QStringLiteral("trips"),
        {{QStringLiteral("started_at"), StoreFixture::isoText(now())}, {QStringLiteral("distance_m"), 1200}});
    QTRY_COMPARE(store().trips().trips().size(), 1);
    // Safe to call first() because the size was checked above; a failed check leaves the test.
    QCOMPARE(store().trips().trips().first().id, trip.id);
    remove(me, QStringLiteral("trips"), trip.id);
    QTRY_VERIFY(store().trips().trips().isEmpty());

    // The teammate deletes the selected task.
    store().view().setSelectedTaskId(added.id);
    remove(mate, QStringLiteral("tasks"), added.id);
    // The list was "other", "old", "renamed", since "other" went to the front when it was inserted
    // for the entry move. Only "renamed" goes.
    QTRY_COMPARE(liveSyncTitles(store().tasks().tasksByProject().value(shared.id)),
                 (QStringList{QStringLiteral("other"), QStringLiteral("old")}));
    QCOMPARE(store().view().selectedTaskId(), std::nullopt);

    // A new project arrives at the end; an update replaces it in place.
    const Project fresh = StoreFixture::insertProject(me, QStringLiteral("Fresh"));
    // Own and Shared were loaded at the start, so Fresh makes three.
    QTRY_COMPARE(store().account().projects().size(), 3);
    QCOMPARE(store().account().projects().last().id, fresh.id);
    patch<Project>(me, QStringLiteral("projects"), fresh.id,
                   {{QStringLiteral("name"), QStringLiteral("Renamed")}});
    QTRY_COMPARE(store().account().projects().last().name, QStringLiteral("Renamed"));
    // An update appended as a second copy would pass the name check above but give four projects.
    QCOMPARE(store().account().projects().size(), 3);

    // The teammate deletes the selected shared project: it and its tasks leave.
    store().view().setSelectedProjectId(shared.id);
    remove(mate, QStringLiteral("projects"), shared.id);
    QTRY_COMPARE(store().account().projects().size(), 2);
    // Asks for the key itself, since value() would return an empty list for a key that is still
    // there with no tasks.
    QVERIFY(!store().tasks().tasksByProject().contains(shared.id));
    QCOMPARE(store().view().selectedProjectId(), std::nullopt);
}

// Applies rows locally that the feed announces as well. Whichever comes first, each row must end
// up in the lists once.
void LiveSyncTest::echoOfOwnInsertCausesNoDuplicate()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Echo"));
    awaitTask(store().sync().refreshAll(m_fx.auth()));
    startSyncAndWaitForFeed();

    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, QStringLiteral("mine"));
    store().sync().applyRealtimeChange(
        RealtimeChange::taskUpdated(task)); // as the store's own write does with the returned row
    const TimeEntry entry = StoreFixture::insertEntry(m_fx.me(), task, now(), 30);
    store().entries().appendEntryLocally(entry);
    // Written last and never applied locally, so its arrival is taken as the sign that the earlier
    // echoes have come in too.
    const TaskItem marker = StoreFixture::insertTask(m_fx.me(), project.id, QStringLiteral("marker"));

    QTRY_COMPARE(liveSyncTitles(store().tasks().tasksByProject().value(project.id)),
                 (QStringList{QStringLiteral("marker"), QStringLiteral("mine")}));
    QCOMPARE(store().entries().entriesByTask().value(task.id).size(), 1);
    QCOMPARE(store().entries().recentEntries().size(), 1);
    Q_UNUSED(marker);
}

void LiveSyncTest::signedOutSessionStopsSync()
{
    startSyncWithFeed(true);
    QVERIFY(store().sync().isSafetyPollRunning());
    // Compares addresses: sync must refer to the very session it was given, not to a copy.
    QCOMPARE(store().sync().syncAuth(), &m_fx.auth());

    m_fx.auth().endLocalSession();
    // Starting with an ended session must leave sync stopped and without a session by the time the
    // task finishes, hence no waiting below.
    awaitTask(store().sync().startSync(m_fx.auth()));

    QVERIFY(!store().sync().isSafetyPollRunning());
    QVERIFY(!store().sync().syncAuth());
}

void LiveSyncTest::secondStartKeepsOnePoll()
{
    // The clock moves 30 s on after every reload, so every pass of the poll finds the data old.
    QObject moving;
    // With the feed down, data is old from 20 s on, so a step of 30 s makes the next pass reload.
    // Connected before the start, so that the first reload moves the clock too.
    QObject::connect(&store().sync(), &SyncArea::isLoadingChanged, &moving, [&] {
        if (!store().sync().isLoading())
            m_clock->advance(30);
    });
    startSyncWithFeed(false);
    awaitTask(store().sync().startSync(m_fx.auth()));
    // The second start may bring the feed back, so it is stopped again.
    store().sync().realtime().stop();

    // One poll reloads once per pass, one reload after the other; a second poll would overlap them.
    int starts = 0;
    bool overlapping = false;
    bool loading = false;
    // Declared after the values the lambda changes, so it is destroyed before them and the
    // connection never outlives them.
    QObject watching;
    QObject::connect(&store().sync(), &SyncArea::isLoadingChanged, &watching, [&] {
        if (store().sync().isLoading()) {
            // Start, end, start finds loading false at each start; start, start finds it still
            // true and marks an overlap.
            overlapping = overlapping || loading;
            ++starts;
        }
        loading = store().sync().isLoading();
    });
    QTRY_VERIFY(starts >= 4);
    QVERIFY(!overlapping);
}

void LiveSyncTest::safetyPollThresholds_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("reloads");

    // Each limit is inclusive and has a row on either side: 120 s with the feed up, 20 s with it
    // down. An age of -1 seeds no reload time, and then a reload is due even with the feed up.
    QTest::newRow("feed up, 119 s") << true << 119 << false;
    QTest::newRow("feed up, 120 s") << true << 120 << true;
    QTest::newRow("feed down, 19 s") << false << 19 << false;
    QTest::newRow("feed down, 20 s") << false << 20 << true;
    QTest::newRow("never reloaded") << true << -1 << true;
}

void LiveSyncTest::safetyPollThresholds()
{
    QFETCH(bool, connected);
    QFETCH(int, age);
    QFETCH(bool, reloads);

    // Seeded before the start, so that the first pass already sees it. With the clock at 12:00:00,
    // an age of 119 gives 11:58:01.
    if (age >= 0)
        StoreSeed::lastRefreshedAt(store(), now().addSecs(-age));
    startSyncWithFeed(connected);

    if (reloads) {
        // The reload stamps the test clock's time, which this test does not advance, so the two
        // can be compared exactly.
        QTRY_COMPARE(store().sync().lastRefreshedAt(), std::optional(now()));
        QCOMPARE(store().sync().currentUserId(), std::optional(m_fx.me().id));
    } else {
        // Created after the start, so that only what the poll publishes is recorded.
        const ChangeLog changes{store()};
        QTest::qWait(300); // many passes of the 20 ms poll
        QCOMPARE(changes.names, QStringList{});
    }
    // The poll has to go on both after a reload and after passes that found nothing to do.
    QVERIFY(store().sync().isSafetyPollRunning());
}

void LiveSyncTest::pollEndsWhenSessionSignsOut()
{
    // Fresh data with the feed up means that no reload is due, so the poll has to notice the ended
    // session by itself, and end without reporting an error.
    StoreSeed::lastRefreshedAt(store(), now());
    startSyncWithFeed(true);
    m_fx.auth().endLocalSession();
    QTRY_VERIFY(!store().sync().isSafetyPollRunning());
    QVERIFY(!store().sync().syncAuth());
    QCOMPARE(store().lastError(), std::nullopt);
}

VORNELO_TEST_GUILESS_MAIN(LiveSyncTest)
#include "tst_livesync.moc"
