// Reads answered after what came later. A row the store holds never goes back
// to an older version of itself: a read sent before a write and answered
// after it, or a change from the feed that comes after the write's own
// answer, leaves the written row standing; a row added meanwhile stays, one
// deleted meanwhile stays out. A reload that fails after one begun later
// succeeded leaves no failure in the banner. Against vornelo-server, through
// a relay that holds some reads or their answers, and stalled (SIGSTOP)
// while time is logged.
#include "StoreFixture.h"
#include "StoreSeed.h"
#include "records/Invoice.h"
#include "records/Trip.h"
#include "store/FullReload.h"
#include "store/RowVersions.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "store/Timestamps.h"
#include "support/RequestHold.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

template <typename T>
QCoro::Task<void> rowVersionsKeptAnswer(QCoro::Task<T> operation, std::optional<T>& answer)
{
    answer = co_await std::move(operation);
}

QCoro::Task<void> rowVersionsRun(QCoro::Task<void> operation, bool& ended)
{
    co_await std::move(operation);
    ended = true;
}

// The ways a row of each kind re-enters the store.
enum class Arrival {
    taskAnswered,
    taskFromFeed,
    taskReloaded,
    projectAnswered,
    projectFromFeed,
    projectReloaded,
    tripFromFeed,
    invoiceAnswered,
};

} // namespace

Q_DECLARE_METATYPE(Arrival)

class RowVersionsTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    RequestHold m_hold;

    AppStore& store() { return m_fx.store(); }

    template <typename Row>
    Row changed(const QString& table, const QString& id, const QJsonObject& fields)
    {
        const QList<Row> rows = awaitTask(
            Supabase::shared().update<Row>(table, m_fx.me().token, {{u"id"_s, u"eq."_s + id}}, fields));
        if (rows.size() != 1)
            throw std::runtime_error("the server did not change the row in " + table.toStdString());
        return rows.first();
    }

    // The store's copy of a row of `arrival`'s kind, by id: its title, name, purpose or notes.
    QString heldText(Arrival arrival, const QString& id)
    {
        switch (arrival) {
        case Arrival::taskAnswered:
        case Arrival::taskFromFeed:
        case Arrival::taskReloaded:
            for (const QList<TaskItem>& list : store().tasks().tasksByProject()) {
                for (const TaskItem& task : list) {
                    if (task.id == id)
                        return task.title;
                }
            }
            break;
        case Arrival::projectAnswered:
        case Arrival::projectFromFeed:
        case Arrival::projectReloaded:
            for (const Project& project : store().account().projects()) {
                if (project.id == id)
                    return project.name;
            }
            break;
        case Arrival::tripFromFeed:
            for (const Trip& trip : store().trips().trips()) {
                if (trip.id == id)
                    return trip.purpose.value_or(QString());
            }
            break;
        case Arrival::invoiceAnswered:
            for (const Invoice& invoice : store().account().invoices()) {
                if (invoice.id == id)
                    return invoice.notes.value_or(QString());
            }
            break;
        }
        return {};
    }

    // Puts `row` into the store as `arrival` does.
    template <typename Row>
    void arrive(Arrival arrival, const Row& row)
    {
        if constexpr (std::is_same_v<Row, TaskItem>) {
            if (arrival == Arrival::taskAnswered || arrival == Arrival::taskFromFeed)
                store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(row));
            else
                store().tasks().replaceAllTasks({{row.project_id, {row}}});
        } else if constexpr (std::is_same_v<Row, Project>) {
            if (arrival == Arrival::projectAnswered)
                StoreSeed::changedProject(store(), row);
            else if (arrival == Arrival::projectFromFeed)
                store().sync().applyRealtimeChange(RealtimeChange::projectUpserted(row));
            else
                store().account().replaceProjects({row});
        } else if constexpr (std::is_same_v<Row, Trip>) {
            store().trips().upsertTripLocally(row);
        } else {
            store().account().replaceInvoiceIfPresent(row);
        }
    }

    static QStringList taskTitles(const QList<TaskItem>& tasks)
    {
        QStringList titles;
        for (const TaskItem& task : tasks)
            titles.append(task.title);
        return titles;
    }

    static QStringList entryIds(const QList<TimeEntry>& entries)
    {
        QStringList ids;
        for (const TimeEntry& entry : entries)
            ids.append(entry.id);
        return ids;
    }

    static QStringList projectNames(const QList<Project>& projects)
    {
        QStringList names;
        for (const Project& project : projects)
            names.append(project.name);
        names.sort();
        return names;
    }

    static QStringList tripPurposes(const QList<Trip>& trips)
    {
        QStringList purposes;
        for (const Trip& trip : trips)
            purposes.append(trip.purpose.value_or(QString()));
        return purposes;
    }

    static TripInsert tripInsert(const QString& startedAt, const QString& purpose)
    {
        TripInsert insert;
        insert.started_at = startedAt;
        insert.ended_at = startedAt;
        insert.distance_m = 1200;
        insert.mode = u"car"_s;
        insert.source = u"manual"_s;
        insert.kind = u"business"_s;
        insert.purpose = purpose;
        return insert;
    }

    void startSyncAndWaitForFeed()
    {
        awaitTask(store().sync().startSync(m_fx.auth()));
        QTRY_VERIFY_WITH_TIMEOUT(store().sync().realtimeConnected(), 10000);
    }

    // Another device of the same user deletes a row.
    void deletedElsewhere(const QString& table, const QString& id)
    {
        awaitTask(Supabase::shared().deleteFrom(table, m_fx.me().token, {{u"id"_s, u"eq."_s + id}}));
    }

    // The older version held first, then the newer one and the older one
    // again arrive: the newer one replaces the older, and stays.
    template <typename Row>
    void olderThenNewer(Arrival arrival, const Row& older, const Row& newer, const QString& newerText)
    {
        QVERIFY(older.updated_at && newer.updated_at && *older.updated_at != *newer.updated_at);
        arrive(arrival, newer);
        QCOMPARE(heldText(arrival, newer.id), newerText);
        arrive(arrival, older);
        QCOMPARE(heldText(arrival, newer.id), newerText);
    }

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        QVERIFY(m_hold.start(StoreFixture::server().url()));
        qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
    }

    void init() { m_fx.reset(); }

    void cleanup()
    {
        store().sync().stopSync();
        StoreFixture::server().signal(SIGCONT);
        m_hold.release(m_fx.me().id);
        Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
    }

    // Stamps compare as the moments they name, whatever their zone and the
    // digits of their fraction; a missing or unreadable stamp is older than none.
    void stampsCompareAsMoments_data()
    {
        QTest::addColumn<std::optional<QString>>("incoming");
        QTest::addColumn<std::optional<QString>>("held");
        QTest::addColumn<bool>("older");
        const auto stamp = [](const char* text) { return std::optional(QString::fromLatin1(text)); };
        QTest::newRow("a microsecond earlier")
            << stamp("2026-12-16T19:40:48.123456+00:00") << stamp("2026-12-16T19:40:48.123457+00:00") << true;
        QTest::newRow("a microsecond later") << stamp("2026-12-16T19:40:48.123457+00:00")
                                             << stamp("2026-12-16T19:40:48.123456+00:00") << false;
        QTest::newRow("the same") << stamp("2026-12-16T19:40:48.123456+00:00")
                                  << stamp("2026-12-16T19:40:48.123456+00:00") << false;
        QTest::newRow("trailing zeros left out")
            << stamp("2026-12-16T19:40:48.12345+00:00") << stamp("2026-12-16T19:40:48.123449+00:00") << false;
        QTest::newRow("no fraction") << stamp("2026-12-16T19:40:48+00:00")
                                     << stamp("2026-12-16T19:40:48.000001+00:00") << true;
        QTest::newRow("Z and an offset, the same moment")
            << stamp("2026-12-16T19:40:48Z") << stamp("2026-12-16T20:40:48+01:00") << false;
        QTest::newRow("an offset, earlier than it reads")
            << stamp("2026-12-16T20:40:47+01:00") << stamp("2026-12-16T19:40:48Z") << true;
        QTest::newRow("over midnight and a year")
            << stamp("2026-12-31T23:59:59.999999Z") << stamp("2027-01-01T00:00:00Z") << true;
        QTest::newRow("a blank between date and time")
            << stamp("2026-12-16 19:40:47+00") << stamp("2026-12-16T19:40:48+0000") << true;
        QTest::newRow("none coming") << std::optional<QString>() << stamp("2026-12-16T19:40:48Z") << false;
        QTest::newRow("none held") << stamp("2026-12-16T19:40:48Z") << std::optional<QString>() << false;
        QTest::newRow("no zone") << stamp("2026-12-16T19:40:47") << stamp("2026-12-16T19:40:48Z") << false;
        QTest::newRow("no date") << stamp("yesterday") << stamp("2026-12-16T19:40:48Z") << false;
        QTest::newRow("no such day") << stamp("2026-02-30T19:40:47Z") << stamp("2026-12-16T19:40:48Z")
                                     << false;
    }

    void stampsCompareAsMoments()
    {
        QFETCH(std::optional<QString>, incoming);
        QFETCH(std::optional<QString>, held);
        QFETCH(bool, older);
        QCOMPARE(RowVersions::isOlder(incoming, held), older);
    }

    // Each way a row comes back into the store takes a newer version and
    // leaves the held one for an older version.
    void olderVersionLeavesTheHeldRow_data()
    {
        QTest::addColumn<Arrival>("arrival");
        QTest::newRow("task, a write's answer") << Arrival::taskAnswered;
        QTest::newRow("task, the feed") << Arrival::taskFromFeed;
        QTest::newRow("task, a reload") << Arrival::taskReloaded;
        QTest::newRow("project, a write's answer") << Arrival::projectAnswered;
        QTest::newRow("project, the feed") << Arrival::projectFromFeed;
        QTest::newRow("project, a reload") << Arrival::projectReloaded;
        QTest::newRow("trip, the feed") << Arrival::tripFromFeed;
        QTest::newRow("invoice, a write's answer") << Arrival::invoiceAnswered;
    }

    void olderVersionLeavesTheHeldRow()
    {
        QFETCH(Arrival, arrival);
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        switch (arrival) {
        case Arrival::taskAnswered:
        case Arrival::taskFromFeed:
        case Arrival::taskReloaded: {
            const TaskItem older = StoreFixture::insertTask(m_fx.me(), project.id, u"Draft"_s);
            store().tasks().replaceAllTasks({{project.id, {older}}});
            const TaskItem newer = changed<TaskItem>(u"tasks"_s, older.id, {{u"title"_s, u"Final"_s}});
            olderThenNewer(arrival, older, newer, u"Final"_s);
            break;
        }
        case Arrival::projectAnswered:
        case Arrival::projectFromFeed:
        case Arrival::projectReloaded: {
            store().account().replaceProjects({project});
            const Project newer = changed<Project>(u"projects"_s, project.id, {{u"name"_s, u"Shop"_s}});
            olderThenNewer(arrival, project, newer, u"Shop"_s);
            break;
        }
        case Arrival::tripFromFeed: {
            const Trip older = StoreFixture::insertRow<Trip>(
                m_fx.me(), u"trips"_s, tripInsert(u"2026-12-02T08:00:00Z"_s, u"Errand"_s).toJson());
            StoreSeed::trips(store(), {older});
            const Trip newer = changed<Trip>(u"trips"_s, older.id, {{u"purpose"_s, u"Client visit"_s}});
            olderThenNewer(arrival, older, newer, u"Client visit"_s);
            break;
        }
        case Arrival::invoiceAnswered: {
            const Invoice older = StoreFixture::insertRow<Invoice>(m_fx.me(), u"invoices"_s,
                                                                   QJsonObject{{u"number"_s, u"2026-1"_s}});
            QVERIFY(awaitTask(store().account().readInvoices(m_fx.auth())));
            const Invoice newer =
                changed<Invoice>(u"invoices"_s, older.id, {{u"notes"_s, u"Paid in cash"_s}});
            olderThenNewer(arrival, older, newer, u"Paid in cash"_s);
            break;
        }
        }
    }

    // Time logged on a task while the server stalls, while a reload read
    // the task before the time's total was written and puts its rows in
    // only afterwards: the task keeps the total with the logged time.
    void loggedTotalOutlivesAReloadReadBefore()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Design"_s);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(store().tasks().tasksByProject().value(project.id).value(0).id, task.id);

        // The reload reads the tasks, then waits for its read of the teams.
        m_hold.hold(m_fx.me().id, u"/rest/v1/teams"_s);
        bool reloaded = false;
        QCoro::Task<void> reload = rowVersionsRun(store().sync().refreshAll(m_fx.auth()), reloaded);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        // A request that waits 1.5 s for data is taken for unanswered and sent again.
        const NetworkSession::Limits limits{1500ms, 3s, true};
        Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        std::optional<bool> logged;
        QCoro::Task<void> logging =
            rowVersionsKeptAnswer(store().entries().logManualMinutes(task, 30, m_fx.auth()), logged);
        QTRY_COMPARE_WITH_TIMEOUT(store().lastError(),
                                  std::optional(StoreTexts::stillSaving(StoreTexts::logTimeWrite())), 10000);
        // The stalled server is sent the time again.
        QVERIFY(StoreFixture::server().waitForFurtherRequest(20000));
        QVERIFY(!logged);
        QVERIFY(StoreFixture::server().signal(SIGCONT));
        QTRY_VERIFY_WITH_TIMEOUT(logged.has_value(), 20000);
        QVERIFY(*logged);
        QCoro::waitFor(std::move(logging));
        QCOMPARE(store().tasks().tasksByProject().value(project.id).value(0).time_spent_seconds, 1800);
        QVERIFY(!reloaded);

        Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(reload));
        QCOMPARE(store().lastError(), std::nullopt);
        QCOMPARE(store().tasks().tasksByProject().value(project.id).value(0).time_spent_seconds, 1800);
    }

    // An entry logged or deleted here while a reload waits, its read of the
    // time entries already answered: the reload's rows leave the entry as
    // it was written, in the task's list and among the recent entries.
    void entryWrittenWhileAReloadReadIsOut_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("entry logged while a reload's read is out") << false;
        QTest::newRow("entry deleted while a reload's read is out") << true;
    }

    void entryWrittenWhileAReloadReadIsOut()
    {
        QFETCH(bool, deleting);
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Design"_s);
        const TimeEntry earlier =
            StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc().addSecs(-7200), 600);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(store().entries().entriesByTask().value(task.id).size(), 1);

        // The reload reads the entries, then waits for its read of the teams.
        m_hold.hold(m_fx.me().id, u"/rest/v1/teams"_s);
        bool reloaded = false;
        QCoro::Task<void> reload = rowVersionsRun(store().sync().refreshAll(m_fx.auth()), reloaded);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        QStringList expected;
        if (deleting) {
            awaitTask(store().entries().deleteEntry(earlier, m_fx.auth()));
        } else {
            QVERIFY(awaitTask(store().entries().logManualMinutes(task, 30, m_fx.auth())));
            expected.append(store().entries().entriesByTask().value(task.id).value(0).id);
            QVERIFY(expected.first() != earlier.id);
            expected.append(earlier.id);
        }
        const auto ids = [](const QList<TimeEntry>& entries) {
            QStringList listed;
            for (const TimeEntry& entry : entries)
                listed.append(entry.id);
            return listed;
        };
        QCOMPARE(ids(store().entries().entriesByTask().value(task.id)), expected);
        QVERIFY(!reloaded);

        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(reload));
        QCOMPARE(store().lastError(), std::nullopt);
        QCOMPARE(ids(store().entries().entriesByTask().value(task.id)), expected);
        QCOMPARE(ids(store().entries().recentEntries()), expected);
    }

    // A reload whose answer to its read of the tasks is held while a task is
    // added here and another one is deleted on another device: when the
    // answer lands, the added task stays and the deleted one stays out.
    void reloadKeepsTasksChangedWhileItsReadIsOut()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const TaskItem gone = StoreFixture::insertTask(m_fx.me(), project.id, u"Old"_s);
        StoreFixture::insertTask(m_fx.me(), project.id, u"Kept"_s);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        startSyncAndWaitForFeed();
        QCOMPARE(taskTitles(store().tasks().tasksByProject().value(project.id)),
                 (QStringList{u"Kept"_s, u"Old"_s}));

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/tasks?select=*&order=created_at"_s);
        bool reloaded = false;
        QCoro::Task<void> reload = rowVersionsRun(store().sync().refreshAll(m_fx.auth()), reloaded);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        TaskInsert quick;
        quick.project_id = project.id;
        quick.title = u"Quick"_s;
        QVERIFY(awaitTask(store().tasks().createTask(quick, m_fx.auth())));
        deletedElsewhere(u"tasks"_s, gone.id);
        QTRY_COMPARE_WITH_TIMEOUT(taskTitles(store().tasks().tasksByProject().value(project.id)),
                                  (QStringList{u"Quick"_s, u"Kept"_s}), 10000);
        QVERIFY(!reloaded);

        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(reload));
        QCOMPARE(store().lastError(), std::nullopt);
        QCOMPARE(taskTitles(store().tasks().tasksByProject().value(project.id)),
                 (QStringList{u"Quick"_s, u"Kept"_s}));
    }

    // The first reload of a session, its answer to the read of the projects
    // held while another device deletes a project it read and adds one, and
    // a project is made here: when the answer lands, the deleted project
    // stays out and the two others stay.
    void reloadKeepsProjectsChangedWhileItsReadIsOut()
    {
        const Project gone = StoreFixture::insertProject(m_fx.me(), u"Old"_s);
        StoreFixture::insertProject(m_fx.me(), u"Kept"_s);
        startSyncAndWaitForFeed();

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/projects?select=*&order=updated_at"_s);
        bool reloaded = false;
        QCoro::Task<void> reload = rowVersionsRun(store().sync().refreshAll(m_fx.auth()), reloaded);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        deletedElsewhere(u"projects"_s, gone.id);
        // Made here: the row the insert answered goes first, as a new project's form puts it.
        StoreSeed::newProject(store(), StoreFixture::insertProject(m_fx.me(), u"Quick"_s));
        // The feed brings the changes in order: once the added project is in, so is the deletion.
        StoreFixture::insertProject(m_fx.me(), u"Added elsewhere"_s);
        const QStringList expected{u"Added elsewhere"_s, u"Kept"_s, u"Quick"_s};
        QTRY_VERIFY_WITH_TIMEOUT(projectNames(store().account().projects()).contains(u"Added elsewhere"_s),
                                 10000);
        QVERIFY(!reloaded);

        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(reload));
        QCOMPARE(store().lastError(), std::nullopt);
        QCOMPARE(projectNames(store().account().projects()), expected);
    }

    // A read of the trips, by a full reload or by the trips' own load, its
    // answer held while a trip is saved here and another one is deleted on
    // another device: when the answer lands, the saved trip stays and the
    // deleted one stays out.
    void tripsReadKeepsTripsChangedMeanwhile_data()
    {
        QTest::addColumn<bool>("fullReload");
        QTest::newRow("a full reload") << true;
        QTest::newRow("the trips' own load") << false;
    }

    void tripsReadKeepsTripsChangedMeanwhile()
    {
        QFETCH(bool, fullReload);
        const Trip gone = StoreFixture::insertRow<Trip>(
            m_fx.me(), u"trips"_s, tripInsert(u"2026-12-02T08:00:00Z"_s, u"Old"_s).toJson());
        StoreFixture::insertRow<Trip>(m_fx.me(), u"trips"_s,
                                      tripInsert(u"2026-12-03T08:00:00Z"_s, u"Kept"_s).toJson());
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        startSyncAndWaitForFeed();
        QCOMPARE(tripPurposes(store().trips().trips()), (QStringList{u"Kept"_s, u"Old"_s}));

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/trips?select=id"_s);
        bool read = false;
        QCoro::Task<void> reading = rowVersionsRun(fullReload ? store().sync().refreshAll(m_fx.auth())
                                                              : store().trips().loadTrips(m_fx.auth()),
                                                   read);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        QVERIFY(awaitTask(
            store().trips().createTrips({tripInsert(u"2026-12-04T08:00:00Z"_s, u"Quick"_s)}, m_fx.auth())));
        deletedElsewhere(u"trips"_s, gone.id);
        const QStringList expected{u"Quick"_s, u"Kept"_s};
        QTRY_COMPARE_WITH_TIMEOUT(tripPurposes(store().trips().trips()), expected, 10000);
        QVERIFY(!read);

        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(reading));
        QCOMPARE(store().lastError(), std::nullopt);
        QCOMPARE(tripPurposes(store().trips().trips()), expected);
    }

    // A read of the invoices, its answer held while an invoice is deleted
    // here: when the answer lands, the invoice stays out.
    void invoicesReadLeavesAnInvoiceDeletedMeanwhileOut()
    {
        const Invoice gone = StoreFixture::insertRow<Invoice>(m_fx.me(), u"invoices"_s,
                                                              QJsonObject{{u"number"_s, u"2026-1"_s}});
        const Invoice kept = StoreFixture::insertRow<Invoice>(m_fx.me(), u"invoices"_s,
                                                              QJsonObject{{u"number"_s, u"2026-2"_s}});
        QVERIFY(awaitTask(store().account().readInvoices(m_fx.auth())));
        QCOMPARE(store().account().invoices().size(), 2);

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/invoices?select=*&order=issued_at"_s);
        std::optional<bool> read;
        QCoro::Task<void> reading = rowVersionsKeptAnswer(store().account().readInvoices(m_fx.auth()), read);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        awaitTask(store().invoices().deleteInvoice(gone, m_fx.auth()));
        QCOMPARE(store().account().invoices().size(), 1);
        QVERIFY(!read);

        m_hold.release(m_fx.me().id);
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 10000);
        QCoro::waitFor(std::move(reading));
        QVERIFY(*read);
        QCOMPARE(store().account().invoices().size(), 1);
        QCOMPARE(store().account().invoices().first().id, kept.id);
    }

    // A task page's read of its entries, its answer held while time is
    // logged here and an entry is deleted on another device: when the answer
    // lands, the logged entry stays and the deleted one stays out.
    void taskEntriesReadKeepsEntriesChangedMeanwhile()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Design"_s);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const TimeEntry kept = StoreFixture::insertEntry(m_fx.me(), task, now.addSecs(-7200), 600);
        const TimeEntry gone = StoreFixture::insertEntry(m_fx.me(), task, now.addSecs(-3600), 600);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        startSyncAndWaitForFeed();

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/time_entries?select=*&task_id=eq."_s + task.id);
        bool read = false;
        QCoro::Task<void> reading =
            rowVersionsRun(store().entries().fetchEntries(task.id, m_fx.auth()), read);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        QVERIFY(awaitTask(store().entries().logManualMinutes(task, 8, m_fx.auth())));
        const QString logged = store().entries().entriesByTask().value(task.id).value(0).id;
        QVERIFY(logged != gone.id);
        deletedElsewhere(u"time_entries"_s, gone.id);
        const QStringList expected{logged, kept.id};
        QTRY_COMPARE_WITH_TIMEOUT(entryIds(store().entries().entriesByTask().value(task.id)), expected,
                                  10000);
        QVERIFY(!read);

        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(reading));
        QCOMPARE(store().lastError(), std::nullopt);
        QCOMPARE(entryIds(store().entries().entriesByTask().value(task.id)), expected);
    }

    // A task inserted by a device whose clock runs an hour fast, then renamed
    // on another: the next reload shows the new title.
    void reloadTakesTheEditOfARowStampedAhead()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const QString ahead = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs);
        const TaskItem task =
            StoreFixture::insertTask(m_fx.me(), project.id, u"Draft"_s, {{u"updated_at"_s, ahead}});
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(taskTitles(store().tasks().tasksByProject().value(project.id)), QStringList{u"Draft"_s});

        changed<TaskItem>(u"tasks"_s, task.id, {{u"title"_s, u"Final"_s}});
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(taskTitles(store().tasks().tasksByProject().value(project.id)), QStringList{u"Final"_s});
    }

    // The answer to the write of logged time's total is held while another
    // device moves the task to another project, or deletes it: when the
    // answer lands, the task stays where it went, or out.
    void lateWriteAnswerFindsTheTaskWhereItIs_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("moved elsewhere meanwhile") << false;
        QTest::newRow("deleted elsewhere meanwhile") << true;
    }

    void lateWriteAnswerFindsTheTaskWhereItIs()
    {
        QFETCH(bool, deleting);
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const Project other = StoreFixture::insertProject(m_fx.me(), u"Shop"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Design"_s);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        startSyncAndWaitForFeed();

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/tasks?id=eq."_s + task.id + u"&time_spent_seconds"_s);
        std::optional<bool> logged;
        QCoro::Task<void> logging =
            rowVersionsKeptAnswer(store().entries().logManualMinutes(task, 30, m_fx.auth()), logged);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        if (deleting)
            deletedElsewhere(u"tasks"_s, task.id);
        else
            changed<TaskItem>(u"tasks"_s, task.id, {{u"project_id"_s, other.id}});
        const QStringList there = deleting ? QStringList{} : QStringList{u"Design"_s};
        QTRY_VERIFY_WITH_TIMEOUT(store().tasks().tasksByProject().value(project.id).isEmpty(), 10000);
        QCOMPARE(taskTitles(store().tasks().tasksByProject().value(other.id)), there);

        m_hold.release(m_fx.me().id);
        QTRY_VERIFY_WITH_TIMEOUT(logged.has_value(), 10000);
        QCoro::waitFor(std::move(logging));
        QVERIFY(store().tasks().tasksByProject().value(project.id).isEmpty());
        QCOMPARE(taskTitles(store().tasks().tasksByProject().value(other.id)), there);
        if (!deleting)
            QCOMPARE(store().tasks().tasksByProject().value(other.id).first().time_spent_seconds, 1800);
    }

    // A reload whose read of the time entries waits, and then fails:
    // meanwhile a reload begun later succeeds. The first one's failure is out
    // of date and stays out of the banner.
    void outdatedReloadFailureLeavesNoFailure()
    {
        // The two reloads read the entries since different days: only the first one's read waits.
        TestClock clock(QDateTime::currentDateTimeUtc().addDays(-2));
        const QString since = timestampText(FullReload::entryWindowStart(Clock::now()));
        m_hold.hold(m_fx.me().id, u"/rest/v1/time_entries?select=*&ended_at=gte."_s + since);
        bool firstEnded = false;
        QCoro::Task<void> first = rowVersionsRun(store().sync().refreshAll(m_fx.auth()), firstEnded);
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        clock.advance(2 * 24 * 3600);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(store().lastError(), std::nullopt);
        QVERIFY(store().sync().lastRefreshedAt());
        QVERIFY(!firstEnded);

        m_hold.refuse(m_fx.me().id);
        QCoro::waitFor(std::move(first));
        QCOMPARE(store().lastError(), std::nullopt);
    }
};

VORNELO_TEST_GUILESS_MAIN(RowVersionsTest)
#include "tst_rowversions.moc"
