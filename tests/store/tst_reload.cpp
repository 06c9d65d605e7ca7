/*
 * Checks what a full reload leaves in the store: which rows are visible, in what order, and what
 * stays when a read fails or a write comes in between. Rows are inserted on the server directly,
 * refreshAll is awaited and the store's areas are compared with them. A replaced clock makes times
 * exact, so windows and ages can be tested at their edges. Stores built with a small page size
 * force reads over many pages and are compared with the fixture's store or with known rows. The
 * last tests cover task totals that are counted after a reload.
 */
#include "ChangeLog.h"
#include "StoreFixture.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList reloadTitles(const QList<TaskItem>& tasks)
{
    QStringList result;
    for (const TaskItem& task : tasks)
        result.append(task.title);
    return result;
}

QStringList entryIds(const QList<TimeEntry>& entries)
{
    QStringList result;
    for (const TimeEntry& entry : entries)
        result.append(entry.id);
    return result;
}

QStringList names(const QList<Project>& projects)
{
    QStringList result;
    for (const Project& project : projects)
        result.append(project.name);
    return result;
}

// Extra columns for a task insert. An assignee has no column of its own but sits in the
// attachments object under _assignees, which the reload looks at to decide whether a teammate's
// task is shown.
QJsonObject assignedTo(const TestUser& user)
{
    return QJsonObject{{QStringLiteral("attachments"),
                        QJsonObject{{QStringLiteral("_assignees"),
                                     QJsonArray{QJsonObject{{QStringLiteral("user_id"), user.id},
                                                            {QStringLiteral("email"), user.email}}}}}}};
}

} // namespace

class ReloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init();

    void reloadsUserWithTeamAndSharedProject();
    void withoutTokenNothingIsRead();
    void failedCoreReadKeepsEverything();
    void firstFailedCoreReadIsReportedAtOnce();
    void entryWindowStartsThirtyDaysBack();
    void recentEntriesKeepTheNewestFifty();
    void selectionIsRepaired();
    void billedWorkAndClients();
    void everyListIsReadInPages();
    void entriesEndingTogetherArePagedWhole();
    void unbilledEntriesComeFromTheWindowAndBeforeIt();
    void projectWritesDuringAReloadSurviveIt_data();
    void projectWritesDuringAReloadSurviveIt();
    void totalsLeftAtZeroAreCounted_data();
    void totalsLeftAtZeroAreCounted();
    void aViewerLeavesTotalsAsTheyAre();

private:
    AppStore& store() { return m_fx.store(); }
    // Does not check for an error, unlike a plain set-up step would, because several tests expect
    // the reload to fail. Tests that need a good read check lastError themselves.
    void reload() { awaitTask(store().sync().refreshAll(m_fx.auth())); }

    // Valid once init has run, since the clock is empty before that. The time stands still until a
    // test moves it, so two calls give the same value.
    QDateTime now() const { return m_clock->now(); }

    StoreFixture m_fx;
    // Optional because each test gets a new clock. Declared after the fixture, so it is destroyed
    // before it.
    std::optional<TestClock> m_clock;
};

void ReloadTest::init()
{
    m_fx.reset();
    // One minute ahead of real time, so that rows stamped by the real clock during the test do not
    // lie in the future. emplace destroys the previous test's clock before it builds the new one.
    m_clock.emplace(QDateTime::currentDateTimeUtc().addSecs(60));
}

void ReloadTest::reloadsUserWithTeamAndSharedProject()
{
    const TestUser& me = m_fx.me();
    const TestUser mate = StoreFixture::newUser(QStringLiteral("mate"));
    const Team team = StoreFixture::insertTeam(mate, QStringLiteral("Studio"));
    StoreFixture::addMember(mate, team.id, me, QStringLiteral("editor"));

    // Projects are read most recently updated first; the server's clock counts milliseconds.
    const Project own = StoreFixture::insertProject(me, QStringLiteral("Own"));
    QTest::qWait(5);
    const Project empty = StoreFixture::insertProject(me, QStringLiteral("Empty"));
    QTest::qWait(5);
    // Tasks added to Own after Empty was created do not lift Own above it in the project order
    // checked below.
    const TaskItem first = StoreFixture::insertTask(me, own.id, QStringLiteral("first"));
    const TaskItem second = StoreFixture::insertTask(me, own.id, QStringLiteral("second"));
    const Project shared =
        StoreFixture::insertProject(mate, QStringLiteral("Shared"), {{QStringLiteral("team_id"), team.id}});
    // A teammate's task in a shared project, neither created by nor assigned to this user: the
    // task list must leave it out, with its entries.
    const TaskItem hidden = StoreFixture::insertTask(mate, shared.id, QStringLiteral("mate's own"));
    const TaskItem assigned =
        StoreFixture::insertTask(mate, shared.id, QStringLiteral("for me"), assignedTo(me));
    const TaskItem mine = StoreFixture::insertTask(me, shared.id, QStringLiteral("mine there"));
    // In no team, so it must not turn up in the project list at all.
    StoreFixture::insertProject(mate, QStringLiteral("Mate's private"));

    const TimeEntry older = StoreFixture::insertEntry(me, first, now().addDays(-2), 600);
    const TimeEntry newer = StoreFixture::insertEntry(me, first, now().addDays(-1), 300);
    const TimeEntry onShared = StoreFixture::insertEntry(me, mine, now().addSecs(-3600), 60);
    StoreFixture::insertEntry(mate, hidden, now().addSecs(-60), 60);

    // Attached before the reload starts, or the first change of isLoading would be missed.
    QSignalSpy loading(&store().sync(), &SyncArea::isLoadingChanged);
    reload();

    QCOMPARE(store().lastError(), std::nullopt);
    QVERIFY(!store().sync().isLoading());
    // Exact equality works because the clock does not advance during the reload.
    QCOMPARE(store().sync().lastRefreshedAt(), std::optional(now()));
    QCOMPARE(store().sync().currentUserId(), std::optional(me.id));
    QVERIFY(store().profile());
    QCOMPARE(store().profile()->id, me.id);

    QStringList projectNames;
    for (const Project& project : store().account().projects())
        projectNames.append(project.name);
    QCOMPARE(projectNames,
             (QStringList{QStringLiteral("Shared"), QStringLiteral("Empty"), QStringLiteral("Own")}));
    // Nothing was selected before, so the first project of the sorted list is taken.
    QCOMPARE(store().view().selectedProjectId(), std::optional(shared.id));

    const QHash<QString, QList<TaskItem>> tasks = store().tasks().tasksByProject();
    // A project without tasks has no key at all, not a key with an empty list. Code that looks it
    // up must cope with that.
    QCOMPARE(tasks.size(), 2);
    QVERIFY(!tasks.contains(empty.id));
    // Within a project the newest task comes first, the reverse of the order of insertion.
    QCOMPARE(reloadTitles(tasks.value(own.id)),
             (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    QCOMPARE(reloadTitles(tasks.value(shared.id)),
             (QStringList{QStringLiteral("mine there"), QStringLiteral("for me")}));
    Q_UNUSED(second);
    Q_UNUSED(assigned);

    const QHash<QString, QList<TimeEntry>> entries = store().entries().entriesByTask();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entryIds(entries.value(first.id)), (QStringList{newer.id, older.id}));
    QCOMPARE(entryIds(entries.value(mine.id)), QStringList{onShared.id});
    QVERIFY(!entries.contains(hidden.id));
    // Merged over all tasks, latest end first: an hour ago, one day ago, two days ago. The
    // teammate's entry from a minute ago would lead the list if it were let in.
    QCOMPARE(entryIds(store().entries().recentEntries()), (QStringList{onShared.id, newer.id, older.id}));

    QCOMPARE(store().account().teams().size(), 1);
    QCOMPARE(store().account().teams().first().id, team.id);
    // The teammate who made the team counts as a member beside the user added to it.
    QCOMPARE(store().account().membersByTeam().value(team.id).size(), 2);

    QVERIFY(store().billing().priorBillingReady());
    QVERIFY(store().billing().unbilledReady());
    QCOMPARE(store().billing().unbilledEntries().size(),
             4); // the view shows the teammate's entry on the shared project
    QVERIFY(store().trips().tripsReady());
    QVERIFY(store().trips().billedTripsReady());

    // isLoading went up once and came down once.
    QCOMPARE(loading.size(), 2);
}

void ReloadTest::withoutTokenNothingIsRead()
{
    // Gives the server something to return, so that the empty project list at the end means no
    // read took place.
    StoreFixture::insertProject(m_fx.me(), QStringLiteral("Never read"));
    m_fx.auth().endLocalSession();
    // Made after the session has ended, so that it records the changes of the reload and not those
    // of signing out.
    const ChangeLog changes{store()};

    reload();

    QCOMPARE(store().lastError(), std::optional(QStringLiteral("Not signed in")));
    QCOMPARE(changes.names, QStringList{QStringLiteral("lastError")}); // isLoading untouched
    QVERIFY(store().account().projects().isEmpty());
}

void ReloadTest::failedCoreReadKeepsEverything()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Kept"));
    StoreFixture::insertTask(m_fx.me(), project.id, QStringLiteral("kept task"));
    reload();
    const QDateTime refreshed = store().sync().lastRefreshedAt().value();
    // auto drops a reference, so this is a copy that the second reload cannot change.
    const auto tasksBefore = store().tasks().tasksByProject();

    // Another client wrote a task whose attachments this client cannot read.
    StoreFixture::insertProject(m_fx.me(), QStringLiteral("New"));
    // Inserted as AnyRow because a text in _position cannot be read as a TaskItem. It is the
    // newest task and so comes back at index 0, which the error message names.
    StoreFixture::insertRow<AnyRow>(
        m_fx.me(), QStringLiteral("tasks"),
        {{QStringLiteral("project_id"), project.id},
         {QStringLiteral("title"), QStringLiteral("broken")},
         {QStringLiteral("attachments"), QJsonObject{{QStringLiteral("_position"), QStringLiteral("x")}}}});
    // Moves time on, so that a refresh time wrongly set by the failing reload would differ from
    // the first one.
    m_clock->advance(30);
    reload();

    QVERIFY2(
        store().lastError()->startsWith(QStringLiteral("Refresh failed: TaskItem[0].attachments._position")),
        qPrintable(*store().lastError()));
    QVERIFY(!store().sync().isLoading());
    // The new project was readable, yet it is not taken in: projects and tasks are adopted
    // together or not at all, so that the store does not show half of a reload.
    QCOMPARE(store().account().projects().size(), 1);
    QCOMPARE(store().tasks().tasksByProject(), tasksBefore);
    QCOMPARE(store().sync().lastRefreshedAt(), std::optional(refreshed));
}

void ReloadTest::firstFailedCoreReadIsReportedAtOnce()
{
    // With two rows a page, the project read fails only on its 21st page: its
    // unreadable row is the least recently updated. The task read fails on its
    // first page: its unreadable row is the newest.
    const TestUser& me = m_fx.me();
    // Written first and never touched again, so it sorts last. With the 40 below there are 41
    // projects: 20 pages of two are readable, and this row stands alone on page 21.
    StoreFixture::insertRow<AnyRow>(me, QStringLiteral("projects"),
                                    {{QStringLiteral("name"), QStringLiteral("unreadable")},
                                     {QStringLiteral("billing"), QJsonObject{{QStringLiteral("model"), 5}}}});
    QTest::qWait(5);
    QJsonArray projects;
    for (int i = 0; i < 40; ++i)
        projects.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Project %1").arg(i)}});
    // Any of the 40 would do as the home of the tasks.
    const Project project =
        StoreFixture::insertRows<Project>(me, QStringLiteral("projects"), projects).first();
    StoreFixture::insertTask(me, project.id, QStringLiteral("readable"));
    QTest::qWait(5);
    StoreFixture::insertRow<AnyRow>(
        me, QStringLiteral("tasks"),
        {{QStringLiteral("project_id"), project.id},
         {QStringLiteral("title"), QStringLiteral("unreadable")},
         {QStringLiteral("attachments"), QJsonObject{{QStringLiteral("_position"), QStringLiteral("x")}}}});

    // A fresh store with its own state, two rows to a page. It shares the fixture's session but
    // none of its lists.
    AppStore paged(2);
    awaitTask(paged.sync().refreshAll(m_fx.auth()));

    // The message is about a task, not a project: the reload gives up on the first failure it
    // meets instead of waiting for the project pages to run out.
    QVERIFY2(
        paged.lastError()->startsWith(QStringLiteral("Refresh failed: TaskItem[0].attachments._position")),
        qPrintable(*paged.lastError()));
    QVERIFY(!paged.sync().isLoading());
    // A store that has never had a good reload stays empty, with no refresh time to suggest
    // otherwise.
    QVERIFY(paged.account().projects().isEmpty());
    QVERIFY(!paged.sync().lastRefreshedAt());
}

void ReloadTest::entryWindowStartsThirtyDaysBack()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Window"));
    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, QStringLiteral("t"));
    // Drops the seconds and milliseconds: 10:20:37.412 becomes 10:20:00.000. The entry can then be
    // placed exactly on the limit without rounding deciding the outcome.
    m_clock->set(QDateTime(now().date(), QTime(now().time().hour(), now().time().minute(), 0), Qt::UTC));
    // Thirty calendar days in local time, not 30 times 24 hours. If the clocks changed in between,
    // the two differ by an hour: noon at UTC+1 is 11:00 UTC, while noon 30 days earlier at UTC+2
    // was 10:00 UTC.
    const QDateTime cutOff = now().toLocalTime().addDays(-30).toUTC();
    // Ends exactly on the limit and belongs to the window; the next entry ends one second sooner
    // and does not.
    const TimeEntry atCutOff = StoreFixture::insertEntry(m_fx.me(), task, cutOff, 60);
    StoreFixture::insertEntry(m_fx.me(), task, cutOff.addSecs(-1), 60);

    // The limit is inclusive (gte). The id as second sort key gives entries with equal ends a
    // fixed order, which reading in pages depends on.
    QCOMPARE(SyncArea::recentEntriesQuery(QStringLiteral("2026-11-13T10:00:00Z")),
             (QueryItems{{QStringLiteral("select"), QStringLiteral("*")},
                         {QStringLiteral("ended_at"), QStringLiteral("gte.2026-11-13T10:00:00Z")},
                         {QStringLiteral("order"), QStringLiteral("ended_at.desc,id.desc")}}));
    reload();
    QCOMPARE(entryIds(store().entries().entriesByTask().value(task.id)), QStringList{atCutOff.id});
}

void ReloadTest::recentEntriesKeepTheNewestFifty()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Busy"));
    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, QStringLiteral("t"));
    QJsonArray rows;
    // One entry more than the recent list keeps. They end 1 to 51 hours ago, all well inside the
    // 30-day window, so the limit of 50 alone can drop one.
    for (int i = 0; i < 51; ++i) {
        const QDateTime end = now().addSecs(-3600 * (i + 1));
        rows.append(QJsonObject{{QStringLiteral("task_id"), task.id},
                                {QStringLiteral("project_id"), project.id},
                                {QStringLiteral("started_at"), StoreFixture::isoText(end.addSecs(-60))},
                                {QStringLiteral("ended_at"), StoreFixture::isoText(end)},
                                {QStringLiteral("duration_seconds"), 60}});
    }
    const QList<TimeEntry> stored =
        StoreFixture::insertRows<TimeEntry>(m_fx.me(), QStringLiteral("time_entries"), rows);

    reload();

    // The limit applies to the recent list alone; the entries held by task are complete.
    QCOMPARE(store().entries().entriesByTask().value(task.id).size(), 51);
    // The rows were sent newest first and come back in that order, so the first 50 stored are the
    // ones expected.
    QCOMPARE(entryIds(store().entries().recentEntries()), entryIds(stored.mid(0, 50)));
}

void ReloadTest::selectionIsRepaired()
{
    const Project older = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Older"));
    QTest::qWait(5);
    const Project newest = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Newest"));

    reload();
    QCOMPARE(store().view().selectedProjectId(), std::optional(newest.id));

    // Not the first of the list, so it shows that a valid choice is kept and not reset to the
    // newest project.
    store().view().setSelectedProjectId(older.id);
    reload();
    QCOMPARE(store().view().selectedProjectId(), std::optional(older.id));

    // An id that no project has, as after a deletion by another client. The reload replaces it
    // with the first project.
    store().view().setSelectedProjectId(QStringLiteral("deleted elsewhere"));
    reload();
    QCOMPARE(store().view().selectedProjectId(), std::optional(newest.id));

    // The filter on the owner removes all of this user's projects in one request.
    awaitTask(
        Supabase::shared().deleteFrom(QStringLiteral("projects"), m_fx.me().token,
                                      {{QStringLiteral("user_id"), QStringLiteral("eq.") + m_fx.me().id}}));
    reload();
    // No project is left to fall back on, so the selection is cleared.
    QCOMPARE(store().view().selectedProjectId(), std::nullopt);
}

void ReloadTest::billedWorkAndClients()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, QStringLiteral("Billed"));
    const TaskItem pooled = StoreFixture::insertTask(me, project.id, QStringLiteral("pooled"));
    // Has a billing model of its own, unlike the task above, which leaves its billing to the
    // project.
    const TaskItem own = StoreFixture::insertTask(
        me, project.id, QStringLiteral("own model"),
        {{QStringLiteral("billing"), QJsonObject{{QStringLiteral("model"), QStringLiteral("fixed")}}}});
    const TimeEntry billed = StoreFixture::insertEntry(me, pooled, now().addSecs(-600), 60);
    const TimeEntry open = StoreFixture::insertEntry(me, pooled, now().addSecs(-300), 60);

    const auto invoice = [&](const QString& number, const QString& status) {
        return StoreFixture::insertRow<Invoice>(
            me, QStringLiteral("invoices"),
            {{QStringLiteral("number"), number}, {QStringLiteral("status"), status}});
    };
    const Invoice sent = invoice(QStringLiteral("2026-001"), QStringLiteral("sent"));
    const Invoice draft = invoice(QStringLiteral("2026-002"), QStringLiteral("draft"));
    // Ties the time entry to an invoice: the entry counts as billed, and through it the task and
    // the project's pool.
    StoreFixture::insertRow<AnyRow>(
        me, QStringLiteral("invoice_entries"),
        {{QStringLiteral("invoice_id"), sent.id}, {QStringLiteral("time_entry_id"), billed.id}});
    // Bills a task by a line that names it, with no time entry involved. The invoice is still a
    // draft, which does not keep the task out of the prior billing.
    StoreFixture::insertRow<AnyRow>(me, QStringLiteral("invoice_lines"),
                                    {{QStringLiteral("invoice_id"), draft.id},
                                     {QStringLiteral("task_id"), own.id},
                                     {QStringLiteral("title"), QStringLiteral("fixed price")}});
    // Inserted out of alphabetical order and with one archived client, so that both the sorting
    // and the filter have work to do.
    for (const auto& [name, archived] :
         {std::pair{"Bravo", false}, std::pair{"Alpha", true}, std::pair{"Charlie", false}})
        StoreFixture::insertRow<Client>(
            me, QStringLiteral("clients"),
            {{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("archived"), archived}});

    reload();

    QCOMPARE(store().account().invoices().size(), 2);
    QCOMPARE(store().billing().billedEntryIds(), QSet<QString>{billed.id});
    // The first task gets in through its billed entry, the second through the invoice line.
    QCOMPARE(store().billing().priorBilling().tasks, (QSet<QString>{pooled.id, own.id}));
    QCOMPARE(store().billing().priorBilling().poolProjects, QSet<QString>{project.id});
    QVERIFY(store().billing().priorBillingReady());
    QCOMPARE(store().billing().priorBillingError(), std::nullopt);
    QCOMPARE(entryIds(store().billing().unbilledEntries()), QStringList{open.id});

    QStringList all;
    for (const Client& client : store().account().allClients())
        all.append(client.name);
    QCOMPARE(all, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    // Alpha is archived: it stays in allClients and is left out here, which makes Bravo the first.
    QCOMPARE(store().account().clients().size(), 2);
    QCOMPARE(store().account().clients().first().name, QStringLiteral("Bravo"));
}

void ReloadTest::everyListIsReadInPages()
{
    const TestUser& me = m_fx.me();
    // Rows written in one request share their times: only the ids order them.
    QJsonArray projects;
    // Five rows in pages of two make three pages, the last one half full. An odd number checks
    // that a short last page is neither dropped nor taken for an error.
    for (int i = 0; i < 5; ++i)
        projects.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Project %1").arg(i)}});
    const QList<Project> stored = StoreFixture::insertRows<Project>(me, QStringLiteral("projects"), projects);
    QJsonArray tasks;
    for (int i = 0; i < 7; ++i)
        tasks.append(QJsonObject{{QStringLiteral("project_id"), stored.first().id},
                                 {QStringLiteral("title"), QStringLiteral("Task %1").arg(i)}});
    // All seven tasks belong to one project, so four pages have to come together under a single
    // key.
    const QList<TaskItem> storedTasks =
        StoreFixture::insertRows<TaskItem>(me, QStringLiteral("tasks"), tasks);
    for (int i = 0; i < 5; ++i)
        StoreFixture::insertEntry(me, storedTasks.at(i), now().addSecs(-600 * (i + 1)), 60);
    QJsonArray clients;
    QJsonArray templates;
    QJsonArray invoices;
    QJsonArray trips;
    for (int i = 0; i < 3; ++i) {
        // Teams are added one by one, while the other lists are gathered and sent in one request
        // each.
        StoreFixture::insertTeam(me, QStringLiteral("Team %1").arg(i));
        clients.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Client %1").arg(i)}});
        templates.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Template %1").arg(i)}});
        invoices.append(QJsonObject{{QStringLiteral("number"), QStringLiteral("2026-%1").arg(i)}});
        trips.append(QJsonObject{{QStringLiteral("started_at"), StoreFixture::isoText(now().addDays(-i))}});
    }
    StoreFixture::insertRows<AnyRow>(me, QStringLiteral("clients"), clients);
    StoreFixture::insertRows<AnyRow>(me, QStringLiteral("invoice_templates"), templates);
    StoreFixture::insertRows<AnyRow>(me, QStringLiteral("invoices"), invoices);
    StoreFixture::insertRows<AnyRow>(me, QStringLiteral("trips"), trips);

    AppStore paged(2);
    awaitTask(paged.sync().refreshAll(m_fx.auth()));
    // The fixture's store reads the same rows with its default page size and serves as the
    // reference for the comparisons below.
    reload();

    QCOMPARE(paged.lastError(), std::nullopt);
    // The counts come first: a row lost or read twice at a page break shows here before the order
    // is looked at.
    QCOMPARE(paged.account().projects().size(), 5);
    QCOMPARE(paged.tasks().tasksByProject().value(stored.first().id).size(), 7);
    QCOMPARE(paged.entries().recentEntries().size(), 5);
    QCOMPARE(paged.account().teams().size(), 3);
    QCOMPARE(paged.account().membersByTeam().size(), 3);
    QCOMPARE(paged.account().allClients().size(), 3);
    QCOMPARE(paged.account().invoiceTemplates().size(), 3);
    QCOMPARE(paged.account().invoices().size(), 3);
    QCOMPARE(paged.trips().trips().size(), 3);
    QCOMPARE(paged.billing().unbilledEntries().size(), 5);
    // The same rows in the same order as read in one page each.
    QCOMPARE(paged.account().projects(), store().account().projects());
    QCOMPARE(paged.tasks().tasksByProject(), store().tasks().tasksByProject());
    QCOMPARE(paged.entries().recentEntries(), store().entries().recentEntries());
    QCOMPARE(paged.account().teams(), store().account().teams());
    QCOMPARE(paged.account().membersByTeam(), store().account().membersByTeam());
    QCOMPARE(paged.account().allClients(), store().account().allClients());
    QCOMPARE(paged.account().invoiceTemplates(), store().account().invoiceTemplates());
    QCOMPARE(paged.account().invoices(), store().account().invoices());
    QCOMPARE(paged.billing().unbilledEntries(), store().billing().unbilledEntries());
}

void ReloadTest::entriesEndingTogetherArePagedWhole()
{
    // Entries of many tasks end at the same moments, so that pages of two
    // break between equal ends.
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, QStringLiteral("Ties"));
    QList<TaskItem> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.append(StoreFixture::insertTask(me, project.id, QStringLiteral("Task %1").arg(i)));
    // Three ends with four entries each make 12 rows. In pages of two, each group of equal ends
    // spreads over two pages, so without the id as tie-breaker a row could be repeated or skipped
    // at the break.
    for (int end = 0; end < 3; ++end) {
        for (const TaskItem& task : tasks)
            StoreFixture::insertEntry(me, task, now().addSecs(-3600 * (end + 1)), 60);
    }

    AppStore paged(2);
    awaitTask(paged.sync().refreshAll(m_fx.auth()));
    reload();

    QCOMPARE(paged.lastError(), std::nullopt);
    QCOMPARE(paged.entries().recentEntries().size(), 12);
    QCOMPARE(paged.entries().recentEntries(), store().entries().recentEntries());
    // Checks the grouping by task too, since a swapped pair of equal ends would not show in the
    // count.
    QCOMPARE(paged.entries().entriesByTask(), store().entries().entriesByTask());
    QCOMPARE(paged.billing().unbilledEntries().size(), 12);
    QCOMPARE(paged.billing().unbilledEntries(), store().billing().unbilledEntries());
}

void ReloadTest::unbilledEntriesComeFromTheWindowAndBeforeIt()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, QStringLiteral("Unbilled"));
    const TaskItem task = StoreFixture::insertTask(me, project.id, QStringLiteral("Work"));
    // Two entries before the reload's 30-day window and three inside it; one of each is billed.
    QList<TimeEntry> entries;
    // By index: 0 and 1 ended 60 and 45 days ago, before the window; 2, 3 and 4 ended 20, 10 and 1
    // days ago, inside it.
    for (const int daysBack : {60, 45, 20, 10, 1})
        entries.append(StoreFixture::insertEntry(me, task, now().addDays(-daysBack), 60));
    const Invoice invoice = StoreFixture::insertRow<Invoice>(
        me, QStringLiteral("invoices"), {{QStringLiteral("number"), QStringLiteral("U-1")}});
    // Bills index 0 from before the window and index 3 from inside it, which leaves 1, 2 and 4
    // unbilled.
    for (const int billed : {0, 3})
        StoreFixture::insertRow<AnyRow>(me, QStringLiteral("invoice_entries"),
                                        {{QStringLiteral("invoice_id"), invoice.id},
                                         {QStringLiteral("time_entry_id"), entries.at(billed).id}});
    QStringList expected{entries.at(1).id, entries.at(2).id, entries.at(4).id};
    // The unbilled list is ordered by id and not by time, so the expected ids are sorted as text.
    expected.sort();

    AppStore paged(2);
    awaitTask(paged.sync().refreshAll(m_fx.auth()));
    QCOMPARE(paged.lastError(), std::nullopt);
    QCOMPARE(entryIds(paged.billing().unbilledEntries()), expected);
    // Whole rows, from before the window and from inside it.
    QVERIFY(paged.billing().unbilledEntries().contains(entries.at(1)));
    QVERIFY(paged.billing().unbilledEntries().contains(entries.at(4)));

    // Read on their own, the same entries in the same order.
    AppStore alone(2);
    // Called without held entries, so the whole rows cannot come from a reload and have to be read
    // here.
    awaitTask(alone.billing().loadUnbilledEntries(m_fx.auth()));
    QCOMPARE(alone.billing().unbilledEntries(), paged.billing().unbilledEntries());

    // An entry of the window that the reload does not hold is read by its id.
    const QString since = StoreFixture::isoText(now().addDays(-30));
    // Claims the window from 30 days back but hands over just the entry of yesterday. The one from
    // 20 days ago is unbilled and lies in the window too, and must be noticed as absent and
    // fetched.
    const BillingArea::HeldEntries held{since,
                                        std::make_shared<QList<TimeEntry>>(QList<TimeEntry>{entries.at(4)})};
    AppStore partly(2);
    awaitTask(partly.billing().loadUnbilledEntries(m_fx.auth(), held));
    QCOMPARE(partly.billing().unbilledError(), std::nullopt);
    QCOMPARE(partly.billing().unbilledEntries(), paged.billing().unbilledEntries());
}

void ReloadTest::projectWritesDuringAReloadSurviveIt_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("shown");
    // The expected names are complete and in list order, newest change first, so a lost, doubled
    // or moved project fails.
    QTest::newRow("created") << QStringLiteral("create") << QStringList{u"Harbour"_s, u"Shed"_s, u"Site"_s};
    QTest::newRow("renamed") << QStringLiteral("rename") << QStringList{u"Shed North"_s, u"Site"_s};
    QTest::newRow("deleted") << QStringLiteral("delete") << QStringList{u"Site"_s};
}

// A write whose answer comes back while a reload started before it still
// waits for its reads: the reload's projects, read before the write, do not
// undo it.
void ReloadTest::projectWritesDuringAReloadSurviveIt()
{
    QFETCH(QString, write);
    QFETCH(QStringList, shown);
    const TestUser& me = m_fx.me();
    const Project site = StoreFixture::insertProject(me, u"Site"_s);
    const TaskItem survey = StoreFixture::insertTask(me, site.id, u"Survey"_s);
    // Pages of time entries keep the reload reading after its projects came
    // back, in one page.
    QJsonArray entries;
    // Thirty entries in pages of three take at least ten reads one after another, while the two
    // projects fit in one page. This leaves time for the write to finish before the reload does.
    for (int i = 0; i < 30; ++i) {
        const QDateTime ended = now().addSecs(-600 * (i + 1));
        entries.append(QJsonObject{{u"task_id"_s, survey.id},
                                   {u"project_id"_s, site.id},
                                   {u"started_at"_s, StoreFixture::isoText(ended.addSecs(-60))},
                                   {u"ended_at"_s, StoreFixture::isoText(ended)},
                                   {u"duration_seconds"_s, 60}});
    }
    StoreFixture::insertRows<AnyRow>(me, u"time_entries"_s, entries);
    const Project shed = StoreFixture::insertProject(me, u"Shed"_s);

    AppStore paged(3);
    awaitTask(paged.sync().refreshAll(m_fx.auth()));
    QCOMPARE(names(paged.account().projects()), (QStringList{u"Shed"_s, u"Site"_s}));

    // Attached after the first reload, so that it counts the changes of the write and the second
    // reload alone.
    QSignalSpy projectsChanged(&paged.account(), &AccountData::projectsChanged);
    // A QCoro task starts running when it is called, up to its first wait. It is not awaited yet:
    // the event loop that serves the write below also moves this reload along.
    QCoro::Task<void> reloading = paged.sync().refreshAll(m_fx.auth());
    if (write == u"create"_s) {
        AIProjectDraft harbour;
        harbour.name = u"Harbour"_s;
        AIParseResult answer;
        answer.projects = QList<AIProjectDraft>{harbour};
        // Goes through the assistant, a different way into the store than the two other writes,
        // and must survive the reload all the same.
        QCOMPARE(awaitTask(paged.assistant().applyAIResult(answer, m_fx.auth())).projectsCreated, 1);
    } else if (write == u"rename"_s) {
        ProjectPatch patch;
        patch.name = u"Shed North"_s;
        awaitTask(paged.projects().updateProject(shed.id, patch, m_fx.auth()));
    } else {
        awaitTask(paged.projects().deleteProject(shed, m_fx.auth()));
    }
    // Taken when the write has finished, to tell its changes apart from those that follow.
    const qsizetype changesByTheWrite = projectsChanged.size();
    QCOMPARE(names(paged.account().projects()), shown);
    // The task cannot be copied, so it is moved into the call that waits for its end.
    awaitTask(std::move(reloading));
    // Without a change after the write, the reload's list would have gone in earlier and the test
    // would not have covered the case it is about.
    QVERIFY2(projectsChanged.size() > changesByTheWrite, "the reload put its projects in after the write");

    QCOMPARE(paged.lastError(), std::nullopt);
    QCOMPARE(names(paged.account().projects()), shown);
    // The next reload reads the write and shows the same.
    awaitTask(paged.sync().refreshAll(m_fx.auth()));
    QCOMPARE(names(paged.account().projects()), shown);
}

void ReloadTest::totalsLeftAtZeroAreCounted_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("recentEndedMinutesAgo"); // of two hours the reload holds; -1: none
    QTest::addColumn<bool>("longAgo");                 // an hour ended 200 days ago, not billed
    QTest::addColumn<qint64>("counted");
    // Two hours ended three days ago and one hour 200 days ago, 7200 + 3600 = 10800 seconds. The
    // old hour lies outside the window, so the sum must cover more than the recent entries.
    QTest::newRow("a year written through the row interface") << 0LL << 3LL * 24 * 60 << true << 3LL * 3600;
    // No entry in the window: the old one is known to the store because it is still unbilled, and
    // that is enough to start the count.
    QTest::newRow("only time long ago, not billed yet") << 0LL << -1LL << true << 3600LL;
    // The entries add up to 10800, but a total other than 0 is taken as kept by someone and is not
    // corrected.
    QTest::newRow("a total kept by whoever wrote the time stays") << 600LL << 3LL * 24 * 60 << true << 600LL;
    // Logging by hand writes its entry before it adds it to the total.
    QTest::newRow("time logged moments ago is left to its logging") << 0LL << 2LL << false << 0LL;
}

// A task's total is the store's to keep; time that another program wrote
// through the row interface comes without one. A total still at 0 while the
// store holds entries of the task is set to the sum of all its entries.
void ReloadTest::totalsLeftAtZeroAreCounted()
{
    QFETCH(qint64, total);
    QFETCH(qint64, recentEndedMinutesAgo);
    QFETCH(bool, longAgo);
    QFETCH(qint64, counted);
    const Project project = StoreFixture::insertProject(m_fx.me(), QStringLiteral("Ledger"));
    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, QStringLiteral("Books"),
                                                   {{QStringLiteral("time_spent_seconds"), total}});
    if (longAgo)
        StoreFixture::insertEntry(m_fx.me(), task, now().addDays(-200), 3600);
    // The minutes become seconds before now: 3 days are 4320 minutes, or 259200 seconds. A value
    // of -1 adds no entry.
    if (recentEndedMinutesAgo >= 0)
        StoreFixture::insertEntry(m_fx.me(), task, now().addSecs(-60 * recentEndedMinutesAgo), 7200);
    reload();
    // Looks the task up anew on each call, because the count replaces the held row. A value taken
    // once would make the polling below useless.
    const auto storedTotal = [&] {
        return store().tasks().tasksByProject().value(project.id).value(0).time_spent_seconds;
    };
    // Starts the count and returns without anything to wait for, so the result is polled or given
    // a fixed time.
    store().entries().countTotalsLeftAtZero(project.id, now(), m_fx.auth());
    // A case that changes the total can stop as soon as the value is there. One that must not
    // change it has no such moment and has to wait a while for a write that should not come.
    if (counted != total) {
        QTRY_COMPARE(storedTotal(), counted);
    } else {
        // Once more after a reload: still nothing to count.
        reload();
        store().entries().countTotalsLeftAtZero(project.id, now(), m_fx.auth());
        QTest::qWait(200);
        QCOMPARE(storedTotal(), counted);
    }
    // Read from the server as well: a total corrected in the store alone would be lost at the next
    // reload.
    const QList<TaskItem> rows = awaitTask(Supabase::shared().select<TaskItem>(
        QStringLiteral("tasks"), m_fx.me().token, {{QStringLiteral("id"), QStringLiteral("eq.") + task.id}}));
    QCOMPARE(rows.value(0).time_spent_seconds, counted);
    QVERIFY(!store().lastError());
}

// A viewer may not change a team's task: its total stays as the team keeps
// it, with no error said, however often the project is shown.
void ReloadTest::aViewerLeavesTotalsAsTheyAre()
{
    const TestUser mate = StoreFixture::newUser(QStringLiteral("mate"));
    const Team team = StoreFixture::insertTeam(mate, QStringLiteral("Studio"));
    StoreFixture::addMember(mate, team.id, m_fx.me(), QStringLiteral("viewer"));
    const Project project =
        StoreFixture::insertProject(mate, QStringLiteral("Ledger"), {{QStringLiteral("team_id"), team.id}});
    // Assigned to the viewer, so that the task is among those the store shows, although another
    // user created it.
    const TaskItem task =
        StoreFixture::insertTask(mate, project.id, QStringLiteral("Books"), assignedTo(m_fx.me()));
    // Far outside the window, so it can reach the store through the unbilled entries and not
    // through the recent ones.
    const TimeEntry entry = StoreFixture::insertEntry(mate, task, now().addDays(-200), 3600);
    reload();
    const QList<TimeEntry> unbilled = store().billing().unbilledEntries();
    // Makes sure that the store holds an entry of the task. Without one there would be nothing to
    // count, and the test would pass without trying anything.
    QVERIFY(std::any_of(unbilled.cbegin(), unbilled.cend(),
                        [&](const TimeEntry& e) { return e.id == entry.id; }));

    // Two rounds, as if the project were shown twice: the second must not fail or report an error
    // because the first left the total at 0.
    for (int shown = 0; shown < 2; ++shown) {
        store().entries().countTotalsLeftAtZero(project.id, now(), m_fx.auth());
        QTest::qWait(300);
    }
    // Read with the token of the task's owner, so that the answer does not depend on what the
    // viewer may see.
    const QList<TaskItem> rows = awaitTask(Supabase::shared().select<TaskItem>(
        QStringLiteral("tasks"), mate.token, {{QStringLiteral("id"), QStringLiteral("eq.") + task.id}}));
    QCOMPARE(rows.value(0).time_spent_seconds, 0);
    QCOMPARE(store().lastError(), std::nullopt);
}

// The test class with Q_OBJECT is defined in this source file, so the moc output has to be
// included after it, or the linker would not find its meta-object.
VORNELO_TEST_GUILESS_MAIN(ReloadTest)
#include "tst_reload.moc"
