// Stores destroyed while their operations wait for the server: every
// operation that awaits ends without touching the store it started on. The
// sanitizer build runs this to catch any use of a destroyed area.
#include "StoreFixture.h"
#include "records/UserDefaults.h"
#include "store/DoorWrite.h"
#include "store/TimerStore.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// An operation's coroutine whatever it answers.
template <typename T>
QCoro::Task<void> ignoringAnswer(QCoro::Task<T> operation)
{
    // The task is taken by value and so lives in this coroutine's frame until it has finished. A
    // reference parameter could dangle, because the callers pass a temporary. The answer is
    // dropped, which gives operations with different results one common type.
    co_await std::move(operation);
}

// What every operation may work on: a project with an idle and a running
// task, an entry and a trip, all of the signed-in user.
struct Rows
{
    Project project;
    TaskItem idle;
    TaskItem running;
    TimeEntry entry;
    Trip trip;
    QString token; // the signed-in user's, for writes sent through the door
};

using Operation = std::function<QCoro::Task<void>(AppStore&, AuthStore&, const Rows&)>;

// Maps a row name to the call it stands for. The data function lists the keys and the test looks
// the name up again, so adding an entry here is enough to have an operation covered. The lambdas
// are plain functions that hand back a task, not coroutines themselves, so they leave nothing of
// their own behind when they return.
const QHash<QString, Operation>& operations()
{
    static const QHash<QString, Operation> all{
        {u"startTimer"_s, [](AppStore& s, AuthStore& a,
                             const Rows& r) { return ignoringAnswer(s.tasks().startTimer(r.idle, a)); }},
        {u"stopTimer"_s, [](AppStore& s, AuthStore& a,
                            const Rows& r) { return ignoringAnswer(s.tasks().stopTimer(r.running, a)); }},
        {u"setTaskStatus"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             // Takes the running task, so the change starts from a task that is in progress, with
             // a start time.
             return s.tasks().setTaskStatus(r.running, TaskStatus::completed, a);
         }},
        {u"updateTaskCategory"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             return s.tasks().updateTaskCategory(r.idle, TaskCategory::admin, a);
         }},
        {u"deleteTask"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) { return s.tasks().deleteTask(r.idle, a); }},
        {u"reorderTasks"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             return s.tasks().reorderTasks(r.project.id, {r.running.id, r.idle.id}, a);
         }},
        {u"bulkUpdateStatus"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             return s.tasks().bulkUpdateStatus({r.idle.id, r.running.id}, TaskStatus::completed, a);
         }},
        {u"bulkDelete"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             return s.tasks().bulkDelete({r.idle.id, r.running.id}, a);
         }},
        {u"bulkMoveToProject"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             return s.tasks().bulkMoveToProject({r.idle.id}, r.project.id, a);
         }},
        {u"fetchEntries"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) { return s.entries().fetchEntries(r.idle.id, a); }},
        {u"updateEntry"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             // The clock is read once for both ends, which makes the new span exactly 60 seconds.
             // Two readings could differ.
             const QDateTime end = QDateTime::currentDateTimeUtc();
             return s.entries().updateEntry(r.entry, end.addSecs(-60), end, a);
         }},
        {u"deleteEntry"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) { return s.entries().deleteEntry(r.entry, a); }},
        {u"logManualMinutes"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             return ignoringAnswer(s.entries().logManualMinutes(r.idle, 5, a));
         }},
        {u"logCalendarEvent"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             // One reading again, for an event of exactly 10 minutes that has just ended.
             const QDateTime end = QDateTime::currentDateTimeUtc();
             return ignoringAnswer(s.entries().logCalendarEvent(r.idle, end.addSecs(-600), end, a));
         }},
        {u"doorWriteTasks"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             const QJsonObject patch{{u"title"_s, u"renamed"_s}};
             // The token, the filter and the patch are copied into the closure, so the request
             // does not depend on the rows or on the store. The filter reads id=eq. followed by
             // the task's id and limits the update to that one row.
             const auto send = [token = r.token, query = QueryItems{{u"id"_s, u"eq."_s + r.idle.id}}, patch] {
                 return Supabase::shared().update<TaskItem>(u"tasks"_s, token, query, patch);
             };
             return ignoringAnswer(DoorWrite::tasks(s, a, send));
         }},
        {u"doorWriteNewProjects"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             // The insert takes an array, so even a single new project is wrapped in one.
             const QJsonArray rows{QJsonObject{{u"name"_s, u"New"_s}}};
             const auto send = [token = r.token, rows] {
                 return Supabase::shared().insert<Project>(u"projects"_s, token, rows);
             };
             return ignoringAnswer(DoorWrite::newProjects(s, a, send));
         }},
        {u"loadTrips"_s, [](AppStore& s, AuthStore& a, const Rows&) { return s.trips().loadTrips(a); }},
        {u"reloadBilledTrips"_s,
         [](AppStore& s, AuthStore& a, const Rows&) { return s.trips().reloadBilledTrips(a); }},
        {u"refreshTripBilled"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) { return s.trips().refreshTripBilled(r.trip.id, a); }},
        {u"fetchTrip"_s, [](AppStore& s, AuthStore& a,
                            const Rows& r) { return ignoringAnswer(s.trips().fetchTrip(r.trip.id, a)); }},
        {u"createTrips"_s,
         [](AppStore& s, AuthStore& a, const Rows&) {
             // The same insert is passed twice to send a list of two trips in one call.
             TripInsert insert;
             insert.started_at = u"2026-12-01T08:00:00Z"_s;
             insert.distance_m = 500;
             return ignoringAnswer(s.trips().createTrips({insert, insert}, a));
         }},
        {u"updateTrip"_s,
         [](AppStore& s, AuthStore& a, const Rows& r) {
             // Only the fields put into the patch are named in it, so this one touches nothing but
             // the purpose.
             TripPatch patch;
             patch.fields.insert(u"purpose"_s, TripPatch::Value::text(u"visit"_s));
             return ignoringAnswer(s.trips().updateTrip(r.trip.id, patch, a));
         }},
        {u"deleteTrip"_s, [](AppStore& s, AuthStore& a,
                             const Rows& r) { return ignoringAnswer(s.trips().deleteTrip(r.trip.id, a)); }},
        {u"reloadBilledEntrySet"_s,
         [](AppStore& s, AuthStore& a, const Rows&) { return s.billing().reloadBilledEntrySet(a); }},
        {u"loadTeams"_s, [](AppStore& s, AuthStore& a, const Rows&) { return s.account().loadTeams(a); }},
        {u"loadInvoices"_s,
         [](AppStore& s, AuthStore& a, const Rows&) { return s.account().loadInvoices(a); }},
        {u"loadInvoiceTemplates"_s,
         [](AppStore& s, AuthStore& a, const Rows&) { return s.account().loadInvoiceTemplates(a); }},
        {u"loadClients"_s, [](AppStore& s, AuthStore& a, const Rows&) { return s.account().loadClients(a); }},
        {u"refreshAll"_s, [](AppStore& s, AuthStore& a, const Rows&) { return s.sync().refreshAll(a); }},
        {u"startSync"_s, [](AppStore& s, AuthStore& a, const Rows&) { return s.sync().startSync(a); }},
        {u"applyPendingOnboarding"_s,
         [](AppStore& s, AuthStore& a, const Rows&) {
             // The pending answers must be stored before the operation starts, as it takes no
             // answers as an argument. Writing them here, and not in init, keeps them out of the
             // other rows, and cleanup removes the key again afterwards.
             UserDefaults::open().setValue(u"vornelo.pendingOnboarding"_s,
                                           QJsonDocument(QJsonObject{{u"role"_s, u"developer"_s}}).toJson());
             return s.onboarding().applyPendingOnboarding(a);
         }},
        {u"ensureOnboarded"_s,
         [](AppStore& s, AuthStore& a, const Rows&) { return s.onboarding().ensureOnboarded(a); }},
    };
    return all;
}

} // namespace

// One test slot runs once for each entry of operations(). The server is started once for the whole
// class, while the fixture is reset before each row and the stored onboarding answers are removed
// after it, so the rows do not depend on their order.
class StoreLifetimeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    void cleanup() { UserDefaults::open().remove(u"vornelo.pendingOnboarding"_s); }

    void storeGoneWhileOperationWaits_data();
    void storeGoneWhileOperationWaits();

private:
    // A member of the test object, so the user and the AuthStore it provides outlive the store
    // that a row destroys. Only the store may be gone when an operation resumes.
    StoreFixture m_fx;
};

// The names are sorted because the order of a QHash can differ from run to run, and the rows
// should be reported in a fixed order.
void StoreLifetimeTest::storeGoneWhileOperationWaits_data()
{
    QTest::addColumn<QString>("operation");
    QStringList names = operations().keys();
    names.sort();
    for (const QString& name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

// Creates the rows on the server, fills a store with the tasks, starts one operation, destroys the
// store and then waits for the operation to end. There is no comparison: a row passes when the
// operation finishes without a crash or a report of bad memory use.
void StoreLifetimeTest::storeGoneWhileOperationWaits()
{
    QFETCH(QString, operation);
    const TestUser& me = m_fx.me();
    // The rows are local to the test and handed to the operation by reference, so they have to
    // stay in place until the wait below is over.
    Rows rows;
    rows.project = StoreFixture::insertProject(me, u"Work"_s);
    rows.idle = StoreFixture::insertTask(me, rows.project.id, u"idle"_s);
    // The start lies 90 seconds back, so there is already some running time when an operation
    // stops or completes this task.
    rows.running = StoreFixture::insertTask(
        me, rows.project.id, u"running"_s,
        {{u"status"_s, u"in_progress"_s},
         {u"started_at"_s, StoreFixture::isoText(QDateTime::currentDateTimeUtc().addSecs(-90))}});
    rows.entry = StoreFixture::insertEntry(me, rows.idle, QDateTime::currentDateTimeUtc(), 60);
    rows.trip = StoreFixture::insertRow<Trip>(me, u"trips"_s, {{u"started_at"_s, u"2026-12-01T08:00:00Z"_s}});
    rows.token = me.token;

    // Held by pointer so that it can be destroyed in the middle of the test instead of at the end
    // of the scope.
    auto store = std::make_unique<AppStore>();
    // The store gets a plain pointer to this timer. Being declared later, the timer would be
    // destroyed before the store at the end of the scope, but the reset below has ended the store
    // by then.
    TimerStore timer;
    store->tasks().setTimerStore(&timer);
    // The store gets the same tasks as the server, so operations that look a task up in its lists
    // find it and go on to their request.
    store->tasks().replaceAllTasks({{rows.project.id, {rows.running, rows.idle}}});

    // QCoro tasks start at once, so this line runs the operation up to its first wait. The
    // looked-up std::function is a temporary that is gone after this line, which is why an entry
    // must not be a coroutine that relies on its own captures.
    QCoro::Task<void> running = operations().value(operation)(*store, m_fx.auth(), rows);
    // Has to come after the start and before the wait. Earlier there would be no store to call,
    // and later the operation would already have finished with the store still there.
    store.reset();
    // The event loop runs again here, and whatever the operation does after its first wait happens
    // now, with the store gone.
    awaitTask(std::move(running));
    // Children the operation started and no longer waits for end too.
    QTest::qWait(100);
}

VORNELO_TEST_GUILESS_MAIN(StoreLifetimeTest)
#include "tst_storelifetime.moc"
