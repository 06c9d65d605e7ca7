/*
 * Exercises the store's project writes against a running server, checking two copies after each
 * call: the row the server now has and the one the store holds. Most tests insert rows directly,
 * reload the store so that it knows them, call one write and compare. Qt Test runs the slots in
 * the order they are declared, which matters because the last test stops the shared server. The
 * clock is replaced where a test depends on the age of rows or of the session.
 */
#include "StoreFixture.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Project changes, billing, team moves, the archive of idle projects,
// deleting projects and a task's price columns, against vornelo-server.
class ProjectWritesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    AppStore& store() { return m_fx.store(); }

    void reload()
    {
        // A failed QVERIFY here returns from this helper alone. The calling test is marked as
        // failed but runs on, so its later lines may fail as a consequence.
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QVERIFY(!store().lastError());
    }

    Project serverProject(const QString& id, const TestUser& who)
    {
        // The token decides which rows can be seen. A row that is deleted or out of reach gives a
        // default Project with an empty id.
        return awaitTask(Supabase::shared().select<Project>(
                             u"projects"_s, who.token, {{u"select"_s, u"*"_s}, {u"id"_s, u"eq."_s + id}}))
            .value(0);
    }
    Project serverProject(const QString& id) { return serverProject(id, m_fx.me()); }

    const Project* held(const QString& id)
    {
        // Returns a pointer to the store's element, not a copy, and null if the id is not held. A
        // write may replace the element, so look it up again after each one instead of keeping the
        // pointer.
        for (const Project& project : store().account().projects()) {
            if (project.id == id)
                return &project;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void savingBillingClearsTheFixedPrice()
    {
        const Project first = StoreFixture::insertProject(m_fx.me(), u"First"_s);
        // Starts with both old price columns set, 900 fixed and 50 an hour, so that the null
        // checks below prove they were cleared.
        const Project fixed = StoreFixture::insertProject(m_fx.me(), u"Fixed"_s,
                                                          {{u"total_price"_s, 900}, {u"hourly_rate"_s, 50}});
        reload();
        const QList<Project> before = store().account().projects();
        Billing hourly;
        hourly.unit_price = 60;
        hourly.vat_rate = 0.21;

        awaitTask(store().projects().updateProjectBilling(fixed, {hourly, std::nullopt}, m_fx.auth()));

        const Project row = serverProject(fixed.id);
        QCOMPARE(row.billing, std::optional(hourly));
        QVERIFY(!row.hourly_rate);
        QVERIFY(!row.total_price);
        // Gives the index of a project, or the list's size if it is absent. Taking the list by
        // reference matters: both iterators must come from the same list for the subtraction to be
        // valid.
        const auto place = [](const QList<Project>& list, const QString& id) {
            return std::find_if(list.cbegin(), list.cend(), [&](const Project& p) { return p.id == id; }) -
                   list.cbegin();
        };
        QCOMPARE(store().account().projects().size(), before.size()); // replaced in place
        QCOMPARE(place(store().account().projects(), fixed.id), place(before, fixed.id));
        QCOMPARE(*held(fixed.id), row);
        // The neighbour still equals its server row, so the replacement hit one element.
        QCOMPARE(*held(first.id), serverProject(first.id));
    }

    void taskPriceColumnsAreWrittenTogether()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const TaskItem task =
            StoreFixture::insertTask(m_fx.me(), site.id, u"Logo"_s, {{u"hourly_rate"_s, 70}});
        reload();

        // The task had a rate of 70. Passing no rate and a total of 250 must clear the first, set
        // the second and turn the billing model to fixed in a single write.
        awaitTask(store().projects().updateTaskPrice(task, Earnings::taskPriceColumns(std::nullopt, 250),
                                                     m_fx.auth()));

        // Read from the store without another reload, so the write itself must have brought the
        // new row in.
        const TaskItem row = store().tasks().tasksByProject().value(site.id).value(0);
        QCOMPARE(row.id, task.id);
        QCOMPARE(row.total_price, std::optional(250.0));
        QVERIFY(!row.hourly_rate);
        QCOMPARE(row.billing.value().model, BillingModel::fixed);
        QVERIFY(!store().lastError());
    }

    void projectMovesIntoATeamAndBack()
    {
        const Team team = StoreFixture::insertTeam(m_fx.me(), u"Crew"_s);
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        reload();

        awaitTask(store().projects().assignProjectToTeam(site, team.id, m_fx.auth()));
        QCOMPARE(serverProject(site.id).team_id, std::optional(team.id));
        QCOMPARE(held(site.id)->team_id, std::optional(team.id));

        // Passes the row as now held, with its team id, because the local site still dates from
        // before the move. An empty team takes the project out again.
        awaitTask(store().projects().assignProjectToTeam(*held(site.id), std::nullopt, m_fx.auth()));
        QVERIFY(!serverProject(site.id).team_id);
        QVERIFY(!held(site.id)->team_id);
    }

    void aSaveSendsOnlyWhatChanged()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s, {{u"hourly_rate"_s, 60}});
        reload();
        // A copy on purpose: it has to keep the old rate of 60 while the row on the server moves
        // to 99.
        const Project loaded = *held(site.id);
        // Another device raises the rate meanwhile.
        awaitTask(Supabase::shared().update<Project>(u"projects"_s, m_fx.me().token,
                                                     {{u"id"_s, u"eq."_s + site.id}},
                                                     QJsonObject{{u"hourly_rate"_s, 99}}));
        Project edited = loaded;
        edited.name = u"Site renamed"_s;

        // The two versions differ in the name alone, so the rate is left out of the patch. Sending
        // all columns would put 60 back over the 99.
        awaitTask(store().projects().updateProject(site.id, changedColumns(loaded, edited), m_fx.auth()));

        const Project row = serverProject(site.id);
        QCOMPARE(row.name, u"Site renamed"_s);
        QCOMPARE(row.hourly_rate, std::optional(99.0));
        // The store ends up with 99 as well, though it last read 60: it takes over the row the
        // server has, not its own edited version.
        QCOMPARE(*held(site.id), row);
    }

    void idleProjectsAreArchived()
    {
        const Project idle = StoreFixture::insertProject(m_fx.me(), u"Idle"_s, {{u"hourly_rate"_s, 40}});
        const Project archived =
            StoreFixture::insertProject(m_fx.me(), u"Archived"_s, {{u"status"_s, u"archived"_s}});
        const Project completed =
            StoreFixture::insertProject(m_fx.me(), u"Completed"_s, {{u"status"_s, u"completed"_s}});
        const Project gone = StoreFixture::insertProject(m_fx.me(), u"Gone"_s);
        reload();
        // Deleted elsewhere after the store read it: nothing to archive, nothing counted.
        awaitTask(
            Supabase::shared().deleteFrom(u"projects"_s, m_fx.me().token, {{u"id"_s, u"eq."_s + gone.id}}));
        // Backend times carry fractions of a second.
        QVERIFY(held(idle.id)->updated_at.value_or(QString()).contains(u'.'));

        TestClock clock(QDateTime::currentDateTimeUtc().addDays(1));
        // The rows are about one day old by this clock, well under the limit of 90, so nothing is
        // archived.
        QCOMPARE(awaitTask(store().projects().archiveIdleProjects(90, m_fx.auth())), 0);

        clock.advance(99 * 86400);
        // Now 1 + 99 = 100 days have passed. Of the four projects held, idle alone counts: one is
        // already archived, one is completed and one no longer exists on the server.
        QCOMPARE(awaitTask(store().projects().archiveIdleProjects(90, m_fx.auth())), 1);
        QCOMPARE(serverProject(idle.id).status, ProjectStatus::archived);
        QCOMPARE(serverProject(idle.id).hourly_rate, std::optional(40.0));
        QCOMPARE(held(idle.id)->status, ProjectStatus::archived);
        // An unchanged update time shows that the archived project was not written a second time.
        QCOMPARE(serverProject(archived.id).updated_at, held(archived.id)->updated_at);
        QCOMPARE(serverProject(completed.id).status, ProjectStatus::completed);
        // The store keeps its old view of the vanished project, as the archiving neither changes
        // nor drops it.
        QCOMPARE(held(gone.id)->status, ProjectStatus::active);
        QVERIFY(!store().lastError());
    }

    void deletingProjectsMovesTheSelection()
    {
        const Project a = StoreFixture::insertProject(m_fx.me(), u"A"_s);
        const Project b = StoreFixture::insertProject(m_fx.me(), u"B"_s);
        // The timer runs on a task of the project to be deleted, so its deletion has to end the
        // running task too.
        const TaskItem running = StoreFixture::insertTask(m_fx.me(), b.id, u"Running"_s);
        reload();
        awaitTask(store().tasks().startTimer(running, m_fx.auth()));
        QVERIFY(store().tasks().runningTask());
        store().view().setSelectedProjectId(b.id);

        awaitTask(store().projects().deleteProject(b, m_fx.auth()));
        QVERIFY(!held(b.id));
        QVERIFY(!store().tasks().tasksByProject().contains(b.id));
        QVERIFY(!store().tasks().runningTask());
        // The selected project is gone, so the selection passes to the one that is left.
        QCOMPARE(store().view().selectedProjectId(), std::optional(a.id));

        const Project c = StoreFixture::insertProject(m_fx.me(), u"C"_s);
        reload();
        store().view().setSelectedProjectId(a.id);
        awaitTask(store().projects().deleteProject(c, m_fx.auth()));
        QCOMPARE(store().view().selectedProjectId(), std::optional(a.id)); // another selection stays
        awaitTask(store().projects().deleteProject(a, m_fx.auth()));
        // With no project left there is nothing to select, and the selection becomes empty instead
        // of naming a deleted id.
        QVERIFY(!store().view().selectedProjectId());
        QVERIFY(store().account().projects().isEmpty());
        QVERIFY(!store().lastError());
    }

    void changesOfRowsOutOfReachChangeNothing()
    {
        const TestUser other = StoreFixture::newUser(u"other"_s);
        // Owned by another user and in no team, so the reload below does not bring it in.
        const Project foreign = StoreFixture::insertProject(other, u"Foreign"_s);
        reload();
        awaitTask(store().projects().assignProjectToTeam(foreign, std::nullopt, m_fx.auth()));
        awaitTask(
            store().projects().updateProject(foreign.id, changedColumns(foreign, Project{}), m_fx.auth()));
        QVERIFY(store().account().projects().isEmpty()); // not added back
        // Read with the owner's token, since the signed-in user would get a default row and the
        // comparison would say nothing.
        QCOMPARE(serverProject(foreign.id, other), foreign);
    }

    void signedOutSendsNothing()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        reload();
        m_fx.auth().endLocalSession();
        awaitTask(store().projects().deleteProject(site, m_fx.auth()));
        // A limit of 0 days leaves next to no room for the project's age to spare it, so the 0
        // archived comes from the missing session.
        QCOMPARE(awaitTask(store().projects().archiveIdleProjects(0, m_fx.auth())), 0);
        QVERIFY(held(site.id));
        QVERIFY(!store().lastError());
    }

    // Last: the backend goes away for good.
    void failuresWhenTheBackendIsGone()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), site.id, u"Logo"_s);
        reload();
        const QList<Project> before = store().account().projects();
        StoreFixture::server().stop();

        // Takes the last error and clears it, so that each call is judged by its own message. The
        // text must be longer than the prefix: a cause has to follow it.
        const auto failsWith = [&](const QString& prefix) {
            const QString text = store().lastError().value_or(QString());
            store().setLastError(std::nullopt);
            return text.startsWith(prefix) && text.size() > prefix.size();
        };
        awaitTask(store().projects().updateProjectBilling(site, {Billing{}, 10.0}, m_fx.auth()));
        QVERIFY(failsWith(u"Update billing failed: "_s));
        awaitTask(store().projects().updateTaskPrice(task, {}, m_fx.auth()));
        QVERIFY(failsWith(u"Update task price failed: "_s));
        awaitTask(store().projects().assignProjectToTeam(site, std::nullopt, m_fx.auth()));
        QVERIFY(failsWith(u"Assign-to-team failed: "_s));
        awaitTask(store().projects().updateProject(site.id, changedColumns(site, Project{}), m_fx.auth()));
        QVERIFY(failsWith(u"Update project failed: "_s));
        awaitTask(store().projects().deleteProject(site, m_fx.auth()));
        QVERIFY(failsWith(u"Delete project failed: "_s));
        // Two hundred days on, the session's token has expired too: with the
        // backend gone no new one comes, so nothing is written or reported.
        const TestClock clock(QDateTime::currentDateTimeUtc().addDays(200));
        QCOMPARE(awaitTask(store().projects().archiveIdleProjects(90, m_fx.auth())), 0);
        // None of the failed calls changed the held list, not even the deletion: the store changes
        // its copy after the server has agreed.
        QCOMPARE(store().account().projects(), before);
    }
};

VORNELO_TEST_GUILESS_MAIN(ProjectWritesTest)
#include "tst_projectwrites.moc"
