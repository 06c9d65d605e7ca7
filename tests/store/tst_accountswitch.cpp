/*
 * Runs AppStore writes against a live test server and signs in a second user before their result
 * is taken. Each test seeds rows as the first user, loads the store with refreshAll, starts a
 * write and keeps its task unawaited, switches the account, and only then awaits the task. Results
 * are checked on both sides: the server is read with a user's own token, and the store must look
 * as it did before the write. The store is not refreshed after the switch, so it still holds the
 * first user's project and task.
 */
#include "StoreFixture.h"
#include "store/AccountData.h"
#include "store/ClientArea.h"
#include "store/EntryArea.h"
#include "store/InvoiceSaver.h"
#include "store/SyncArea.h"
#include "store/TaskArea.h"
#include "store/TaskBodies.h"
#include "store/TeamArea.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;

// Single-request writes whose answer comes back after another account was
// signed in: the write stays in the account it was made for, and nothing of
// it reaches the store that now shows the other account.
class AccountSwitchTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    TestUser m_other;

    AppStore& store() { return m_fx.store(); }

    // Signs in another user the way the account menu does; the write started
    // before is still waiting for its answer.
    void switchAccount()
    {
        // The sign-in is awaited only after the local session has ended, so the event loop run by
        // that wait already finds the first account gone. A failed QCOMPARE here returns from this
        // helper alone; the calling test runs on.
        const TestUser& other = m_other;
        m_fx.auth().rememberCurrentAccount();
        m_fx.auth().endLocalSession();
        awaitTask(m_fx.auth().signIn(other.email, testPassword()));
        QCOMPARE(m_fx.auth().userId(), std::optional(other.id));
    }

    // Reads with the token the fixture kept at sign-up, not through AuthStore, so it still shows
    // the first user's rows after the switch.
    template <typename Row>
    QList<Row> myRows(const QString& table)
    {
        return awaitTask(Supabase::shared().select<Row>(table, m_fx.me().token, {}));
    }

    // A PDF that is ready once `ready` is set; `started` is set when it is asked for.
    static QCoro::Task<QByteArray> pdfWhen(const bool* ready, bool* started)
    {
        *started = true;
        // Sleeping in short steps gives control back to the event loop, which lets the test switch
        // accounts while the render is pending. Both pointers refer to locals of the test, which
        // must outlive this coroutine.
        while (!*ready)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return QByteArray("%PDF-") + QByteArray(2000, ' ');
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    // Runs before each data row too, so every case has two new users and the exact row counts
    // below hold. The second user signs up through the backend client, which leaves the first one
    // signed in.
    void init()
    {
        m_fx.reset();
        m_other = StoreFixture::newUser(u"other"_s);
    }

    void writeFinishingAfterTheSwitch_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("new client") << u"client"_s;
        QTest::newRow("new team") << u"team"_s;
        QTest::newRow("new task") << u"newTask"_s;
        QTest::newRow("logged time") << u"entry"_s;
        QTest::newRow("changed task") << u"task"_s;
    }

    void writeFinishingAfterTheSwitch()
    {
        QFETCH(QString, write);
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), site.id, u"Header"_s);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        // The store must hold the task before the write starts; otherwise the later checks for an
        // unchanged store would prove nothing.
        QCOMPARE(store().tasks().tasksByProject().value(site.id).size(), 1);

        if (write == u"client"_s) {
            ClientInsert insert;
            insert.user_id = m_fx.me().id;
            insert.name = u"Acme"_s;
            // A QCoro task starts running when it is called, so the write is already under way
            // when the account changes.
            QCoro::Task<std::optional<Client>> creating = store().clients().createClient(insert, m_fx.auth());
            switchAccount();
            // The caller gets no client although the server stored one, as the next check shows.
            QCOMPARE(awaitTask(std::move(creating)), std::nullopt);
            QCOMPARE(myRows<Client>(u"clients"_s).size(), 1);
            QVERIFY(store().account().clients().isEmpty());
        } else if (write == u"team"_s) {
            QCoro::Task<std::optional<Team>> creating = store().teams().createTeam(u"Crew"_s, m_fx.auth());
            switchAccount();
            QCOMPARE(awaitTask(std::move(creating)), std::nullopt);
            QCOMPARE(myRows<Team>(u"teams"_s).size(), 1);
            QVERIFY(store().account().teams().isEmpty());
        } else if (write == u"newTask"_s) {
            TaskInsert insert;
            insert.project_id = site.id;
            insert.title = u"Footer"_s;
            QCoro::Task<std::optional<TaskItem>> creating = store().tasks().createTask(insert, m_fx.auth());
            switchAccount();
            QCOMPARE(awaitTask(std::move(creating)), std::nullopt);
            // The server has Header and Footer, while the store still lists Header alone.
            QCOMPARE(myRows<TaskItem>(u"tasks"_s).size(), 2);
            QCOMPARE(store().tasks().tasksByProject().value(site.id).size(), 1);
        } else if (write == u"entry"_s) {
            QCoro::Task<bool> logging = store().entries().logManualMinutes(task, 25, m_fx.auth());
            switchAccount();
            // Unlike the create calls, which give nullopt, this one reports success after the
            // switch.
            QVERIFY(awaitTask(std::move(logging)));
            const QList<TimeEntry> stored = myRows<TimeEntry>(u"time_entries"_s);
            QCOMPARE(stored.size(), 1);
            // 25 minutes are 25 * 60 = 1500 seconds.
            QCOMPARE(stored.first().duration_seconds, 1500);
            QVERIFY(store().entries().entriesByTask().value(task.id).isEmpty());
            QVERIFY(store().entries().recentEntries().isEmpty());
            QCOMPARE(store().tasks().tasksByProject().value(site.id).first().time_spent_seconds,
                     task.time_spent_seconds);
        } else {
            TaskPatch patch;
            patch.title = u"Renamed"_s;
            QCoro::Task<void> saving = store().tasks().updateTaskFields(task, patch, m_fx.auth());
            switchAccount();
            awaitTask(std::move(saving));
            // value(0) yields a default row if the list is empty, so a missing task fails the
            // comparison instead of an index assertion.
            QCOMPARE(myRows<TaskItem>(u"tasks"_s).value(0).title, u"Renamed"_s);
            QCOMPARE(store().tasks().tasksByProject().value(site.id).first().title, u"Header"_s);
        }
        QCOMPARE(store().lastError(), std::nullopt);
    }

    // The composer stays open across a switch: an invoice whose PDF was
    // rendered meanwhile is saved into neither account.
    void invoiceSaveRenderedAcrossTheSwitch()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), site.id, u"Header"_s);
        const TimeEntry entry =
            StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc().addDays(-1), 3600);
        awaitTask(store().sync().refreshAll(m_fx.auth()));

        InvoiceSaveRequest request;
        request.projectId = site.id;
        request.invoiceNumber = u"F-1"_s;
        request.numberSuggested = false;
        request.clientName = u"Acme"_s;
        Earnings::BuiltLine line;
        line.title = task.title;
        line.quantity = 1;
        line.amount = 80;
        line.taskId = task.id;
        request.lines = {line};
        Earnings::ComposerTask billed;
        billed.task = task;
        billed.entryIds = {entry.id};
        request.tasks = {billed};
        bool rendered = false;
        bool renderStarted = false;
        // The lambda is no coroutine itself: it passes the pointers on as arguments, which pdfWhen
        // keeps in its own frame.
        const InvoicePdfRender render = [ready = &rendered, started = &renderStarted](QString) {
            return pdfWhen(ready, started);
        };

        InvoiceSaver saver(store());
        QCoro::Task<InvoiceSaveOutcome> saving = saver.save(request, render, m_fx.auth());
        QVERIFY(saver.saving());
        // Waits until the save has asked for its PDF, so that the switch falls in the middle of
        // the render and not before it.
        QTRY_VERIFY(renderStarted);
        switchAccount();
        // Released only now, so whatever the save does after the render happens under the other
        // account.
        rendered = true;
        const InvoiceSaveOutcome outcome = awaitTask(std::move(saving));
        // The save is dropped quietly, with neither an invoice nor a message to show.
        QVERIFY(!outcome.invoice && !outcome.message);
        QVERIFY(!saver.saving());
        QVERIFY(myRows<Invoice>(u"invoices"_s).isEmpty());
        // Needs the other user's token, since myRows reads as the first user only.
        const QList<Invoice> theirs =
            awaitTask(Supabase::shared().select<Invoice>(u"invoices"_s, m_other.token, {}));
        QVERIFY(theirs.isEmpty());
        QVERIFY(store().account().invoices().isEmpty());
        QCOMPARE(store().lastError(), std::nullopt);
    }
};

VORNELO_TEST_GUILESS_MAIN(AccountSwitchTest)
#include "tst_accountswitch.moc"
