// The project header over projects written on vornelo-server: its money
// against figures worked out by hand, its counts and week figures, its texts
// and menu, and the expanded form kept for every project.
#include "platform/appearance/Appearance.h"
#include "projects/ProjectHeroFigures.h"
#include "projects/views/ProjectHero.h"
#include "records/Clock.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "text/Formats.h"
#include "ui/Tag.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fields for a task row on the server. Title, status and seconds replace the same keys in
// `fields`, which is for extras such as a price of the task's own.
QJsonObject projectHeroTask(const QString& title, const QString& status, qint64 seconds,
                            QJsonObject fields = {})
{
    fields.insert(u"title"_s, title);
    fields.insert(u"status"_s, status);
    fields.insert(u"time_spent_seconds"_s, seconds);
    return fields;
}

// Puts the model beside the caller's amounts, in the shape stored under "billing".
QJsonObject billing(const QString& model, QJsonObject fields)
{
    fields.insert(u"model"_s, model);
    return fields;
}

// The expected texts go through formatMoney, so the tables hold plain amounts and do not fix how a
// sum in euros is written.
QString euros(double amount)
{
    return formatMoney(amount, u"EUR"_s);
}

// The titles in menu order without the separators. A submenu counts by its own title; its entries
// are not listed.
QStringList actionTitles(const QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            titles.append(action->text());
    }
    return titles;
}

// Follows a path such as "Export > CSV (time entries)." from menu to submenu and returns the
// action at its end, or null when a step is not there.
QAction* actionTitled(const QMenu* menu, const QString& path)
{
    const QStringList steps = path.split(u" > "_s);
    const QMenu* current = menu;
    QAction* found = nullptr;
    for (const QString& step : steps) {
        // Cleared at each step, so that the match from the level above cannot pass for one on this
        // level.
        found = nullptr;
        for (QAction* action : current->actions()) {
            if (action->text() == step)
                found = action;
        }
        if (!found)
            return nullptr;
        // Null for an action without a submenu. That is fine at the end of a path, but no path may
        // go on below such an action.
        current = found->menu();
    }
    return found;
}

// What happens to the tasks under a header that keeps its money between changes.
enum class TaskChange { complete, reopen, moreTime, ownPrice, leave, arrive };

// Amounts whose sum depends on the order of adding, so that a sum kept by
// taking one task's old amount off and adding its new one shows.
TaskItem pricedTask(const QString& id, const QString& projectId, qint64 seconds, bool completed)
{
    // Inside this function the local hides the helper function of the same name. The tests below
    // that use this name for a variable do the same.
    TaskItem projectHeroTask;
    projectHeroTask.id = id;
    projectHeroTask.user_id = u"me"_s;
    projectHeroTask.project_id = projectId;
    projectHeroTask.title = id;
    projectHeroTask.time_spent_seconds = seconds;
    projectHeroTask.status = completed ? TaskStatus::completed : TaskStatus::notStarted;
    return projectHeroTask;
}

// How many follow the switch between the light and the dark look.
int lookFollowers()
{
    // QObject::receivers() is protected. A derived class may name it through itself, and the
    // pointer it gets that way can be called on a plain QObject, so Peek is never created.
    struct Peek : QObject
    {
        static int receiversOf(const QObject& object, const char* signal)
        {
            return (object.*(&Peek::receivers))(signal);
        }
    };
    // SIGNAL() compares by text, so the signature has to match the declared signal; otherwise the
    // count would be 0.
    return Peek::receiversOf(Appearance::shared(), SIGNAL(schemeChanged(ColorScheme)));
}

} // namespace

// Lets the enum travel through a column of the test table.
Q_DECLARE_METATYPE(TaskChange)

class ProjectHeroTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void money_data();
    void money();
    void moneyAsBilledAndStillToBill();
    void weekAndDueFigures();
    void keptMoneyMatchesAWholeCount_data();
    void keptMoneyMatchesAWholeCount();
    void changesAddNoLookFollowers();
    void initials_data();
    void initials();
    void identityAndMenu();
    void teamMenuShowsAnAmpersand();
    void expandedForEveryProject();

private:
    // The project and its tasks written on the server, the store loaded.
    Project load(const QJsonObject& projectFields, const QJsonArray& tasks);

    // Declared before the fixture, so it is set up first and goes away last. The header keeps its
    // expanded form in the user defaults.
    UiTest::PrivateUserDefaults m_userDefaults;
    StoreFixture m_fx;
};

void ProjectHeroTest::initTestCase()
{
    StoreFixture::startServer();
}

void ProjectHeroTest::init()
{
    // init() runs before each test and before each row of a table, so no row sees the projects of
    // another.
    m_fx.reset();
    // One test toggles the expanded form, which outlives the header. Without this, a test that
    // expects a collapsed header would depend on what ran before it.
    UserDefaults::open().remove(QLatin1String(ProjectHero::expandedKey));
}

Project ProjectHeroTest::load(const QJsonObject& projectFields, const QJsonArray& tasks)
{
    // The name is the same for every project made here; `projectFields` carries the billing or
    // rate.
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Bakery site"_s, projectFields);
    for (const QJsonValue& fields : tasks) {
        const QJsonObject row = fields.toObject();
        StoreFixture::insertTask(m_fx.me(), project.id, row.value(u"title"_s).toString(), row);
    }
    // The rows are only on the server until now. The header reads from the store, so the refresh
    // has to come before a header is given the project.
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    return project;
}

void ProjectHeroTest::money_data()
{
    QTest::addColumn<QJsonObject>("project");
    QTest::addColumn<QJsonArray>("tasks");
    // Money of completed tasks only; what open tasks would add goes into the next column.
    QTest::addColumn<double>("earned");
    QTest::addColumn<double>("pending"); // 0: no pending line
    QTest::addColumn<QString>("billingText");
    QTest::addColumn<QString>("progress");
    // Cut to whole percent, not rounded: 2 of 3 is 66%.
    QTest::addColumn<QString>("percent");
    // Counts the time of open tasks too and drops the seconds: 3600 + 5400 + 1800 make 3h 0m, and
    // 10000 seconds make 2h 46m.
    QTest::addColumn<QString>("tracked");

    // 1 h and 1.5 h done at 80 an hour; 0.5 h open.
    QTest::newRow("hourly project") << QJsonObject{{u"billing"_s,
                                                    billing(u"hourly"_s, {{u"unit_price"_s, 80}})}}
                                    << QJsonArray{projectHeroTask(u"Wireframes"_s, u"completed"_s, 3600),
                                                  projectHeroTask(u"Design"_s, u"completed"_s, 5400),
                                                  projectHeroTask(u"Copy"_s, u"not_started"_s, 1800)}
                                    << 200.0 << 40.0 << euros(80) + u"/h"_s << u"2 of 3 tasks done"_s
                                    << u"66%"_s << u"3h 0m"_s;

    // The fixed price is earned once any task of the pool is done; the open
    // task adds nothing to it.
    QTest::newRow("fixed price pool")
        << QJsonObject{{u"billing"_s, billing(u"fixed"_s, {{u"amount"_s, 1500}})}}
        << QJsonArray{projectHeroTask(u"Build"_s, u"completed"_s, 7200),
                      projectHeroTask(u"Launch"_s, u"in_progress"_s, 3600)}
        << 1500.0 << 0.0 << u"Fixed "_s + euros(1500) << u"1 of 2 tasks done"_s << u"50%"_s << u"3h 0m"_s;

    // The minimum charge of 500 counts once for the whole pool: 1 h done is
    // 100 → 500; with the open 2 h it is 300 → still 500, nothing pending.
    QTest::newRow("pooled minimum charge")
        << QJsonObject{{u"billing"_s, billing(u"hourly"_s, {{u"unit_price"_s, 100}, {u"min_charge"_s, 500}})}}
        << QJsonArray{projectHeroTask(u"Audit"_s, u"completed"_s, 3600),
                      projectHeroTask(u"Fixes"_s, u"not_started"_s, 7200)}
        << 500.0 << 0.0 << euros(100) + u"/h"_s << u"1 of 2 tasks done"_s << u"50%"_s << u"3h 0m"_s;

    // No project billing: a task's own fixed 250, a task at the project's
    // legacy 50 an hour for half an hour (25), and an open own hourly 90 for 1 h.
    QTest::newRow("own prices and legacy rate")
        << QJsonObject{{u"hourly_rate"_s, 50}}
        << QJsonArray{projectHeroTask(u"Logo"_s, u"completed"_s, 3600,
                                      {{u"billing"_s, billing(u"fixed"_s, {{u"amount"_s, 250}})}}),
                      projectHeroTask(u"Call"_s, u"completed"_s, 1800),
                      projectHeroTask(u"Photos"_s, u"not_started"_s, 3600,
                                      {{u"billing"_s, billing(u"hourly"_s, {{u"unit_price"_s, 90}})}})}
        << 275.0 << 90.0 << euros(50) + u"/h"_s << u"2 of 3 tasks done"_s << u"66%"_s << u"2h 30m"_s;

    // Half a cent more in the open task is no pending line.
    QTest::newRow("under a cent pending")
        << QJsonObject{{u"hourly_rate"_s, 36}}
        << QJsonArray{projectHeroTask(u"Done"_s, u"completed"_s, 10000),
                      projectHeroTask(u"Tiny"_s, u"not_started"_s, 0,
                                      {{u"billing"_s, billing(u"fixed"_s, {{u"amount"_s, 0.004}})}})}
        << 100.0 << 0.0 << euros(36) + u"/h"_s << u"1 of 2 tasks done"_s << u"50%"_s << u"2h 46m"_s;

    // One hour at the project's 60. The progress text keeps its plural for a single task.
    QTest::newRow("every task done") << QJsonObject{{u"hourly_rate"_s, 60}}
                                     << QJsonArray{projectHeroTask(u"Only"_s, u"completed"_s, 3600)} << 60.0
                                     << 0.0 << euros(60) + u"/h"_s << u"1 of 1 tasks done"_s << u"100%"_s
                                     << u"1h 0m"_s;

    // Without a rate of its own the project is described at the profile's
    // default, here none: 0 in euros.
    QTest::newRow("no tasks") << QJsonObject{{u"hourly_rate"_s, 0}} << QJsonArray{} << 0.0 << 0.0
                              << euros(0) + u"/h"_s << u"0 of 0 tasks done"_s << u"0%"_s << u"0m"_s;
}

void ProjectHeroTest::money()
{
    QFETCH(QJsonObject, project);
    QFETCH(QJsonArray, tasks);
    QFETCH(double, earned);
    QFETCH(double, pending);
    QFETCH(QString, billingText);
    QFETCH(QString, progress);
    QFETCH(QString, percent);
    QFETCH(QString, tracked);

    const Project loaded = load(project, tasks);
    ProjectHero hero(m_fx.store());
    hero.setProject(loaded);

    // QCOMPARE allows doubles a tiny relative difference, so sums of fractions need not match to
    // the last bit.
    QCOMPARE(hero.figures().earned, earned);
    QCOMPARE(hero.earnedText(), euros(earned));
    // Asks isHidden() and not isVisible(), because this header is never shown and all its children
    // would count as not visible.
    QCOMPARE(!hero.pendingLabel()->isHidden(), pending > 0);
    // A hidden label's text is of no interest, so the text is compared only in rows that expect a
    // pending line.
    if (pending > 0)
        QCOMPARE(hero.pendingLabel()->text(), u"+ "_s + euros(pending) + u" pending (not completed yet)"_s);
    QCOMPARE(hero.billingLabel()->text(), billingText);
    QCOMPARE(hero.progressLabel()->text(), progress);
    QCOMPARE(hero.percentLabel()->text(), percent);
    QCOMPARE(hero.trackedLabel()->text(), tracked);
}

// After a change of rate the header prices each hour as it was billed or as
// it would be billed now, and says which is which. By hand: 70 an hour now;
// Beams, done: 4 h on an invoice at the earlier 60 = 240, 2 h not billed = 140;
// Paint, open: 1 h not billed = 70. Earned 380, pending 70; 240 on invoices,
// 210 still to bill (at today's rate alone it would be 420 earned).
void ProjectHeroTest::moneyAsBilledAndStillToBill()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(
        me, u"Bakery site"_s, {{u"billing"_s, billing(u"hourly"_s, {{u"unit_price"_s, 70}})}});
    // The six hours are the two entries of 4 and 2 hours added below; task and entries have to
    // agree for the split to add up.
    const TaskItem beams = StoreFixture::insertTask(me, project.id, u"Beams"_s,
                                                    projectHeroTask(u"Beams"_s, u"completed"_s, 6 * 3600));
    const TaskItem paint = StoreFixture::insertTask(me, project.id, u"Paint"_s,
                                                    projectHeroTask(u"Paint"_s, u"in_progress"_s, 3600));
    const QDateTime now = Clock::now();
    // Kept in a variable because the invoice has to point to this very entry.
    const TimeEntry spring = StoreFixture::insertEntry(me, beams, now.addDays(-200), 4 * 3600);
    StoreFixture::insertEntry(me, beams, now.addDays(-3), 2 * 3600);
    StoreFixture::insertEntry(me, paint, now.addDays(-2), 3600);
    const AnyRow invoice = StoreFixture::insertRow<AnyRow>(
        me, u"invoices"_s,
        {{u"number"_s, u"2026-0004"_s}, {u"status"_s, u"sent"_s}, {u"currency"_s, u"EUR"_s}});
    const QString invoiceId = invoice.json[u"id"_s].toString();
    // The line bills 4 hours at the earlier 60, which is 240, although the project now asks 70.
    StoreFixture::insertRow<AnyRow>(me, u"invoice_lines"_s,
                                    {{u"invoice_id"_s, invoiceId},
                                     {u"task_id"_s, beams.id},
                                     {u"pool_project_id"_s, project.id},
                                     {u"title"_s, u"Beams"_s},
                                     {u"quantity"_s, 4},
                                     {u"unit"_s, u"h"_s},
                                     {u"unit_price"_s, 60},
                                     {u"amount"_s, 240},
                                     {u"one_offs"_s, true}});
    // Ties the spring entry to the invoice. This tells its 4 billed hours from the 2 that are
    // still open for billing.
    StoreFixture::insertRow<AnyRow>(me, u"invoice_entries"_s,
                                    {{u"invoice_id"_s, invoiceId}, {u"time_entry_id"_s, spring.id}});
    // Only now does the store learn of the project, the entries and the invoice together.
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));

    ProjectHero hero(m_fx.store());
    hero.setProject(m_fx.store().account().projects().first());
    QCOMPARE(hero.figures().earned, 380.0);
    QCOMPARE(hero.earnedText(), euros(380));
    QCOMPARE(hero.pendingLabel()->text(), u"+ "_s + euros(70) + u" pending (not completed yet)"_s);
    QVERIFY(!hero.onInvoicesLabel()->isHidden());
    // Still to bill are the 140 of the completed task plus the 70 of the open one. The pending
    // amount is therefore part of the 210.
    QCOMPARE(hero.onInvoicesLabel()->text(),
             euros(240) + u" on invoices · "_s + euros(210) + u" still to bill"_s);
    // 4 + 2 + 1 hours, billed or not, completed or not.
    QCOMPARE(hero.trackedLabel()->text(), u"7h 0m"_s);
}

void ProjectHeroTest::weekAndDueFigures()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Due dates are whole days, so they are counted from the local day, whereas the entries below
    // use moments in UTC.
    const auto dueIn = [&](int days) { return now.toLocalTime().date().addDays(days).toString(Qt::ISODate); };
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Week"_s);
    // An empty `due` leaves the field out, so the undated task has no date at all.
    const auto add = [&](const QString& title, const QString& status, const QString& due) {
        QJsonObject fields{{u"status"_s, status}};
        if (!due.isEmpty())
            fields.insert(u"due_date"_s, due);
        return StoreFixture::insertTask(m_fx.me(), project.id, title, fields);
    };
    // The only task kept in a variable, since all three entries belong to it.
    const TaskItem overdue = add(u"Overdue"_s, u"not_started"_s, dueIn(-1));
    add(u"Done tomorrow"_s, u"completed"_s, dueIn(1));
    add(u"In a week"_s, u"not_started"_s, dueIn(7));
    add(u"Later"_s, u"not_started"_s, dueIn(8));
    add(u"Undated"_s, u"in_progress"_s, QString());
    // Started eight days ago, ended six days ago: counts whole.
    StoreFixture::insertEntry(m_fx.me(), overdue, now.addDays(-6), 2 * 86400);
    // Ended eight days ago: does not count.
    StoreFixture::insertEntry(m_fx.me(), overdue, now.addDays(-8), 3600);
    // Five minutes that ended ten minutes ago, well inside the week.
    StoreFixture::insertEntry(m_fx.me(), overdue, now.addSecs(-600), 300);
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));

    ProjectHero hero(m_fx.store());
    hero.setProject(project);
    // Two whole days plus 300 seconds: 173100. If the first entry were cut at seven days, only
    // about one day of it would remain.
    QCOMPARE(hero.figures().weekSeconds, 2 * 86400 + 300);
    QCOMPARE(hero.metricValue(0), formatHM(2 * 86400 + 300));
    // Four of the five tasks are not completed.
    QCOMPARE(hero.metricValue(1), u"4"_s);
    // Overdue and in seven days; not the completed one, not the eighth day.
    QCOMPARE(hero.metricValue(2), u"2"_s);
    QCOMPARE(hero.metricValue(3), u"3"_s);
}

void ProjectHeroTest::keptMoneyMatchesAWholeCount_data()
{
    QTest::addColumn<bool>("sharedPrice");
    QTest::addColumn<TaskChange>("change");

    // Every change runs under both ways of pricing: with only the project's legacy rate, or with
    // billing that its tasks share. That makes twelve rows.
    for (const bool shared : {false, true}) {
        const char* kind = shared ? "shared price, " : "own rate, ";
        QTest::addRow("%sdone toggled", kind) << shared << TaskChange::complete;
        QTest::addRow("%sreopened", kind) << shared << TaskChange::reopen;
        QTest::addRow("%smore time", kind) << shared << TaskChange::moreTime;
        QTest::addRow("%sown price", kind) << shared << TaskChange::ownPrice;
        QTest::addRow("%smoved away", kind) << shared << TaskChange::leave;
        QTest::addRow("%smoved in", kind) << shared << TaskChange::arrive;
    }
}

void ProjectHeroTest::keptMoneyMatchesAWholeCount()
{
    QFETCH(bool, sharedPrice);
    QFETCH(TaskChange, change);

    // Everything here is built in memory, without the server, and the changes go in as realtime
    // messages would.
    AppStore store;
    Profile profile;
    profile.id = u"me"_s;
    // Three different rates, so a price taken from the wrong place gives a wrong sum. Like the odd
    // seconds below, they give amounts that binary fractions cannot hold exactly, which makes the
    // order of adding matter.
    profile.default_hourly_rate = 41.7;
    store.setProfile(profile);
    Project project;
    project.id = u"p"_s;
    project.name = u"Rates"_s;
    project.hourly_rate = 33.3;
    if (sharedPrice) {
        project.billing = Billing{};
        project.billing->model = BillingModel::hourly;
        project.billing->unit_price = 77.7;
    }
    // A second project for tasks to leave to and arrive from. It gets no shared billing, so in
    // those rows a task is priced differently once it has moved.
    Project other = project;
    other.id = u"q"_s;
    other.billing.reset();
    store.account().replaceProjects({project, other});
    QList<TaskItem> tasks;
    const qint64 seconds[] = {1234, 4321, 777, 9999, 3333, 61};
    // The tasks with even numbers, t0, t2 and t4, start completed and the others open.
    for (int i = 0; i < 6; ++i)
        tasks.append(pricedTask(u"t%1"_s.arg(i), project.id, seconds[i], i % 2 == 0));
    // The other project holds one completed task, the one that will arrive.
    store.tasks().replaceAllTasks(
        {{project.id, tasks}, {other.id, {pricedTask(u"o"_s, other.id, 2468, true)}}});

    // The header gets its project before the changes and is not given it again. It has to notice
    // each change through the store.
    ProjectHero hero(store);
    hero.setProject(project);
    // Two changes in a row: the second works on the sums the first left.
    for (int step = 0; step < 2; ++step) {
        // Taken fresh from the store at each step, so the change builds on what the step before
        // left there.
        TaskItem projectHeroTask = store.tasks().tasksByProject().value(project.id).at(1 + step);
        switch (change) {
        case TaskChange::complete:
            projectHeroTask.status = TaskStatus::completed;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
            break;
        case TaskChange::reopen:
            // Positions 0 and 2 are completed in the starting list, so both steps have a task to
            // reopen.
            projectHeroTask = store.tasks().tasksByProject().value(project.id).at(2 * step);
            projectHeroTask.status = TaskStatus::notStarted;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
            break;
        case TaskChange::moreTime:
            projectHeroTask.time_spent_seconds += 1237;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
            break;
        case TaskChange::ownPrice:
            // From here on the task's own price counts in place of the rate it had from the
            // project.
            projectHeroTask.billing = Billing{};
            projectHeroTask.billing->model = BillingModel::hourly;
            projectHeroTask.billing->unit_price = 12.34;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
            break;
        case TaskChange::leave:
            // The header's project loses one task per step, so both its count and its sums have to
            // shrink.
            projectHeroTask.project_id = other.id;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
            break;
        case TaskChange::arrive: {
            // The first step takes the other project's only task. In the second step that list is
            // empty, so the fallback, a task the project already has, is sent unchanged.
            TaskItem arriving = store.tasks().tasksByProject().value(other.id).value(0, projectHeroTask);
            arriving.project_id = project.id;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(arriving));
            // Then a change in place of a task of the longer list.
            projectHeroTask.time_spent_seconds += 59;
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
            break;
        }
        }
        // The yardstick: all figures counted anew from the store, with nothing kept from earlier
        // steps.
        const ProjectHeroFigures whole = ProjectHeroFigures::of(store, project, Clock::now());
        // Exactly equal: the kept sums add the same amounts in the same order.
        QVERIFY2(hero.figures().earned == whole.earned, qPrintable(QString::number(step)));
        // Compared with == on purpose, as QCOMPARE would let two doubles pass that are only nearly
        // equal.
        QVERIFY2(hero.figures().allTasks == whole.allTasks, qPrintable(QString::number(step)));
        QCOMPARE(hero.figures().pending, whole.pending);
        QCOMPARE(hero.figures().doneCount, whole.doneCount);
        QCOMPARE(hero.figures().taskCount, whole.taskCount);
        QCOMPARE(hero.earnedText(), formatMoney(whole.earned, whole.currency));
    }
}

void ProjectHeroTest::changesAddNoLookFollowers()
{
    AppStore store;
    Project project;
    project.id = u"p"_s;
    project.name = u"Busy"_s;
    store.account().replaceProjects({project});
    // Starts open, so the first change below completes it.
    TaskItem projectHeroTask = pricedTask(u"t"_s, project.id, 60, false);
    store.tasks().replaceAllTasks({{project.id, {projectHeroTask}}});
    ProjectHero hero(store);
    hero.setProject(project);
    // Counted after the header has its project, so the connections it needs are already included.
    const int followers = lookFollowers();
    // Guards the comparison at the end: if the counting found nothing, 0 would equal 0 and prove
    // nothing.
    QVERIFY(followers > 0);
    // The figures and the percent's colour change, done and open again.
    for (int i = 0; i < 6; ++i) {
        projectHeroTask.time_spent_seconds += 60;
        // Six changes alternate between completed and open. The last has i = 5 and leaves the task
        // open, hence the 0% below.
        projectHeroTask.status = i % 2 == 0 ? TaskStatus::completed : TaskStatus::notStarted;
        store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(projectHeroTask));
    }
    QCOMPARE(hero.percentLabel()->text(), u"0%"_s);
    // A connection made at every change would show as up to six more here.
    QCOMPARE(lookFollowers(), followers);
}

void ProjectHeroTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // Only the first two words count, and a double blank does not make an empty word between them.
    QTest::newRow("double blanks, third word") << u"acme  web  shop"_s << u"AW"_s;
    QTest::newRow("accented first letter") << u"élan vital"_s << u"ÉV"_s;
    QTest::newRow("one word") << u"solo"_s << u"S"_s;
    // No word means no initials, an empty text.
    QTest::newRow("only blanks") << u"   "_s << QString();
    // The letter and its accent are two characters in the string. Taking just the first would lose
    // the accent.
    QTest::newRow("combining accent stays whole") << u"e\u0301cole"_s << u"E\u0301"_s;
}

void ProjectHeroTest::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    // The function is checked alone first, then through the header, so a failure tells which of
    // the two is wrong.
    QCOMPARE(projectInitials(name), initials);
    const Project project = StoreFixture::insertProject(m_fx.me(), name);
    ProjectHero hero(m_fx.store());
    hero.setProject(project);
    QCOMPARE(hero.initialsText(), initials);
}

void ProjectHeroTest::identityAndMenu()
{
    // The team is on the server only; the store does not know it until the refresh further down.
    const Team team = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
    const Project archived = StoreFixture::insertProject(
        m_fx.me(), u"Old site"_s, {{u"status"_s, u"archived"_s}, {u"team_id"_s, team.id}});
    ProjectHero hero(m_fx.store());
    hero.resize(900, 260);
    hero.show();
    // The mouse clicks at the end need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&hero));

    // Before the teams are loaded: the team's share label, no team name, no team menu.
    Project withUnknownTeam = archived;
    // The project carries a team id that the store cannot resolve yet. The id alone decides the
    // label of the share button.
    hero.setProject(withUnknownTeam);
    QCOMPARE(hero.shareButton()->text(), u"Team"_s);
    QVERIFY(hero.teamLabel()->isHidden());
    QVERIFY(!actionTitles(hero.moreMenu()).contains(u"Assign to team"_s));

    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    // Set again, so that the name and the menu are made with the teams now in the store.
    hero.setProject(archived);
    QVERIFY(!hero.archivedTag()->isHidden());
    QCOMPARE(hero.archivedTag()->label(), u"ARCHIVED"_s);
    QCOMPARE(hero.teamLabel()->text(), u"Studio"_s);
    // For an archived project the toggle reads "Unarchive". Submenus appear here by title only.
    QCOMPARE(actionTitles(hero.moreMenu()), (QStringList{u"Edit project."_s, u"Unarchive"_s, u"Export"_s,
                                                         u"Assign to team"_s, u"Delete project"_s}));
    QCOMPARE(actionTitles(actionTitled(hero.moreMenu(), u"Assign to team"_s)->menu()),
             (QStringList{u"Personal"_s, u"Studio"_s}));

    // Each entry reaches its own signal.
    QSignalSpy edit(&hero, &ProjectHero::editRequested);
    QSignalSpy archive(&hero, &ProjectHero::archiveToggleRequested);
    QSignalSpy csv(&hero, &ProjectHero::exportCsvRequested);
    QSignalSpy json(&hero, &ProjectHero::exportJsonRequested);
    QSignalSpy assign(&hero, &ProjectHero::assignTeamRequested);
    QSignalSpy remove(&hero, &ProjectHero::deleteRequested);
    // Studio is chosen before Personal, and the checks of the assign signal below rely on that
    // order.
    for (const QString& path : {u"Edit project."_s, u"Unarchive"_s, u"Export > CSV (time entries)."_s,
                                u"Export > JSON (full project)."_s, u"Assign to team > Studio"_s,
                                u"Assign to team > Personal"_s, u"Delete project"_s})
        actionTitled(hero.moreMenu(), path)->trigger();
    QCOMPARE(edit.size(), 1);
    QCOMPARE(archive.size(), 1);
    QCOMPARE(csv.size(), 1);
    QCOMPARE(json.size(), 1);
    QCOMPARE(remove.size(), 1);
    QCOMPARE(assign.size(), 2);
    // Choosing a team sends its id; "Personal" sends an empty optional, which stands for no team.
    QCOMPARE(assign.at(0).first().value<std::optional<QString>>(), std::optional<QString>(team.id));
    QCOMPARE(assign.at(1).first().value<std::optional<QString>>(), std::optional<QString>());

    // A personal, active project: "Share" and "Archive".
    const Project personal = StoreFixture::insertProject(m_fx.me(), u"Own"_s);
    hero.setProject(personal);
    QCOMPARE(hero.shareButton()->text(), u"Share"_s);
    QVERIFY(hero.archivedTag()->isHidden());
    QVERIFY(actionTitles(hero.moreMenu()).contains(u"Archive"_s));
    // Both buttons stay hidden until they are offered, though the label of the share button can
    // already be read.
    QVERIFY(hero.shareButton()->isHidden() && hero.captureButton()->isHidden());
    // Offered before the clicks, as a hidden button would not take them.
    hero.setShareOffered(true);
    hero.setCaptureOffered(true);
    QSignalSpy share(&hero, &ProjectHero::shareRequested);
    QSignalSpy capture(&hero, &ProjectHero::captureRequested);
    QTest::mouseClick(hero.shareButton(), Qt::LeftButton);
    QTest::mouseClick(hero.captureButton(), Qt::LeftButton);
    QCOMPARE(share.size(), 1);
    QCOMPARE(capture.size(), 1);
}

void ProjectHeroTest::teamMenuShowsAnAmpersand()
{
    // In the text of an action a single & marks the shortcut letter and is not drawn, so an
    // unescaped "R&D" would appear as "RD".
    StoreFixture::insertTeam(m_fx.me(), u"R&D"_s);
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Lab"_s);
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    ProjectHero hero(m_fx.store());
    hero.setProject(project);
    QAction* assign = actionTitled(hero.moreMenu(), u"Assign to team"_s);
    QVERIFY(assign);
    QStringList shown;
    // Compares what the menu shows, not the raw text, in which the ampersand has to be escaped.
    for (QAction* action : assign->menu()->actions())
        shown.append(UiTest::shownMenuText(action->text()));
    QCOMPARE(shown, (QStringList{u"Personal"_s, u"R&D"_s}));
}

void ProjectHeroTest::expandedForEveryProject()
{
    const Project described =
        StoreFixture::insertProject(m_fx.me(), u"Described"_s, {{u"description"_s, u"Shop and blog"_s}});
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    ProjectHero first(m_fx.store());
    first.setProject(described);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    // Collapsed is what a header starts with when nothing is stored; init() has removed the key.
    QVERIFY(!first.isExpanded());
    QVERIFY(first.metricsStrip()->isHidden());
    // Hidden although the project has a description: collapsed, the header does not show it.
    QVERIFY(first.descriptionLabel()->isHidden());

    QTest::mouseClick(first.expandToggle(), Qt::LeftButton);
    QVERIFY(first.isExpanded());
    QVERIFY(!first.metricsStrip()->isHidden());
    QCOMPARE(first.descriptionLabel()->text(), u"Shop and blog"_s);
    QVERIFY(!first.descriptionLabel()->isHidden());

    // A header made later, for any project, starts expanded; collapsing it is kept too.
    ProjectHero second(m_fx.store());
    // A different project from the first header's, so the expanded form cannot have been kept per
    // project.
    second.setProject(StoreFixture::insertProject(m_fx.me(), u"Other"_s));
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QVERIFY(second.isExpanded());
    // The toggle has to work from the keyboard as well as by mouse.
    QTest::keyClick(second.expandToggle(), Qt::Key_Space);
    QVERIFY(!second.isExpanded());
    // A third header, made on the spot, starts collapsed. The choice was stored outside the second
    // one, which still exists.
    QVERIFY(!ProjectHero(m_fx.store()).isExpanded());
}

VORNELO_TEST_MAIN(ProjectHeroTest)
#include "tst_projecthero.moc"
