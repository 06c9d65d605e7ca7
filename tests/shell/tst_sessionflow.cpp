// How the shared stores follow the session against vornelo-server: the
// launch without a saved session, a sign-in, adding another account, the
// switch back and the sign-out; with the AI consent bound to the right user
// at every step, a start that the sign-out overtakes, another account
// signed in while the first one's load still waits for the backend, a
// sign-in while the keyring stalls the launch, and every kind of read of an
// ended session answered under the next one.
#include "accounts/KeychainItems.h"
#include "accounts/SecretServiceProcess.h"
#include "platform/keychain/Keychain.h"
#include "shell/SessionFlow.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/RequestHold.h"
#include "support/TestMain.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <stdexcept>

using namespace Qt::StringLiterals;

using SessionFlowOptionalText = std::optional<QString>;

class SessionFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsSignInSwitchAndSignOut();
    void signOutLeavesNothingOfTheAccount();
    void signOutDuringTheStartEndsIt();
    void nextAccountLoadsWhileTheFirstLoadWaits();
    void signInWhileTheKeyringStallsTheLaunchStartsAtOnce();
    void readsOfAnEndedSessionStayOut_data();
    void readsOfAnEndedSessionStayOut();
    void cleanup();

private:
    // The read of the first account that waits for the backend while the
    // next one signs in: the reload its sign-in starts, or one started
    // while its session runs (a screen's Refresh, an area's load).
    enum class HeldRead {
        sessionStart,
        refresh,
        invoices,
        invoiceTemplates,
        clients,
        teams,
        billedWork,
        unbilledWork,
        trips,
        taskEntries
    };

    // An account with a row of every kind the store holds, and one with a project alone.
    struct TwoAccounts
    {
        TestUser secret;
        QString secretTaskId;
        TestUser next;
    };

    // Between the backend client and the server: holds a user's reads.
    RequestHold m_hold;
    std::optional<TwoAccounts> m_twoAccounts;

    static void forgetSavedSessions();
    const TwoAccounts& twoAccounts();
    static QCoro::Task<void> startRead(HeldRead read, AppStore& store, AuthStore& auth, QString taskId);

    // A user who went through the sign-up's questions before: signing in loads their data at once.
    static TestUser onboardedUser(const QString& stem, const QString& projectName)
    {
        const TestUser user = StoreFixture::newUser(stem);
        const QueryItems mine{{u"id"_s, u"eq."_s + user.id}};
        const QJsonObject named{{u"display_name"_s, stem}};
        awaitTask(Supabase::shared().update<AnyRow>(u"profiles"_s, user.token, mine, named));
        StoreFixture::insertProject(user, projectName);
        return user;
    }

    static QStringList projectNames(const AppStore& store)
    {
        QStringList names;
        for (const Project& project : store.account().projects())
            names.append(project.name);
        return names;
    }

    // The kinds of rows and of load failures the store holds.
    static QStringList heldKinds(const AppStore& store)
    {
        const std::pair<bool, const char*> kinds[] = {
            {!store.tasks().tasksByProject().isEmpty(), "tasks"},
            {!store.entries().entriesByTask().isEmpty() || !store.entries().recentEntries().isEmpty(),
             "entries"},
            {!store.account().teams().isEmpty() || !store.account().membersByTeam().isEmpty(), "teams"},
            {!store.account().invoices().isEmpty(), "invoices"},
            {!store.account().invoiceTemplates().isEmpty(), "invoice templates"},
            {!store.account().clients().isEmpty() || !store.account().allClients().isEmpty(), "clients"},
            {!store.billing().billedEntryIds().isEmpty(), "billed entries"},
            {store.billing().priorBilling() != PriorBilling{}, "billed lines"},
            {!store.billing().unbilledEntries().isEmpty(), "unbilled entries"},
            {!store.trips().trips().isEmpty(), "trips"},
            {!store.trips().billedTripIds().isEmpty(), "billed trips"},
            {store.billing().priorBillingError() || store.billing().unbilledError() ||
                 store.trips().tripsError() || store.trips().billedTripsError(),
             "load failures"},
        };
        QStringList held;
        for (const auto& [holds, kind] : kinds) {
            if (holds)
                held.append(QString::fromLatin1(kind));
        }
        return held;
    }
};

void SessionFlowTest::forgetSavedSessions()
{
    using namespace KeychainItems;
    for (const QString& item : QStringList{session(), password(), accounts()} + legacySession())
        QCoro::waitFor(Keychain::remove(item));
}

void SessionFlowTest::initTestCase()
{
    forgetSavedSessions();
    // The cases of readsOfAnEndedSessionStayOut sign the same two accounts in
    // many times a minute, more often than a server allows by default.
    StoreFixture::startServer({u"--password-attempts-per-account-per-minute"_s, u"1000"_s});
    QVERIFY(m_hold.start(StoreFixture::server().url()));
    qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
}

void SessionFlowTest::followsSignInSwitchAndSignOut()
{
    const TestUser first = StoreFixture::newUser(u"flowfirst"_s);
    StoreFixture::insertProject(first, u"First's project"_s);
    const TestUser second = StoreFixture::newUser(u"flowsecond"_s);
    StoreFixture::insertProject(second, u"Second's project"_s);

    AuthStore auth;
    AppStore store;
    TimerStore timer;
    QList<SessionFlowOptionalText> consent;
    SessionFlow flow(auth, store, timer, [&consent](SessionFlowOptionalText uid) { consent.append(uid); });
    QSignalSpy started(&flow, &SessionFlow::started);
    QCOMPARE(store.tasks().timerStore(), &timer);

    // No saved session: the consent is bound to nobody and nothing starts.
    awaitTask(flow.launch());
    QVERIFY(!auth.isSignedIn());
    QCOMPARE(consent, QList<SessionFlowOptionalText>{std::nullopt});
    QVERIFY(!store.sync().syncAuth());
    QVERIFY(started.isEmpty());

    // A sign-in starts the user's session: their data is loaded, then live sync runs.
    awaitTask(auth.signIn(first.email, testPassword()));
    QCOMPARE(consent.last(), SessionFlowOptionalText(first.id));
    QTRY_COMPARE(started.size(), 1);
    QVERIFY(flow.isStarted());
    QCOMPARE(store.sync().syncAuth(), &auth);
    QCOMPARE(projectNames(store), QStringList{u"First's project"_s});

    // Another account: the first's rows leave the store with the session.
    auth.rememberCurrentAccount();
    auth.endLocalSession();
    QCOMPARE(consent.last(), SessionFlowOptionalText());
    QVERIFY(!flow.isStarted());
    QVERIFY(projectNames(store).isEmpty());
    QVERIFY(!store.profile());
    QVERIFY(!store.sync().syncAuth());
    awaitTask(auth.signIn(second.email, testPassword()));
    QCOMPARE(consent.last(), SessionFlowOptionalText(second.id));
    QTRY_COMPARE(started.size(), 2);
    QCOMPARE(projectNames(store), QStringList{u"Second's project"_s});

    // The switch back reloads the store and restarts live sync for the first.
    RememberedAccount back;
    for (const RememberedAccount& account : auth.accounts()) {
        if (account.id == first.id)
            back = account;
    }
    QCOMPARE(back.id, first.id);
    awaitTask(auth.switchAccount(back));
    QCOMPARE(auth.userId(), SessionFlowOptionalText(first.id));
    QCOMPARE(consent.last(), SessionFlowOptionalText(first.id));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 3, 10000);
    QCOMPARE(projectNames(store), QStringList{u"First's project"_s});
    QCOMPARE(store.sync().currentUserId(), SessionFlowOptionalText(first.id));
    QTRY_COMPARE(store.sync().syncAuth(), &auth);
    QVERIFY(store.sync().isSafetyPollRunning());

    // Signing out stops live sync and empties the store.
    awaitTask(auth.signOut());
    QCOMPARE(consent.last(), SessionFlowOptionalText());
    QVERIFY(!flow.isStarted());
    QVERIFY(!store.sync().syncAuth());
    QVERIFY(!store.sync().isSafetyPollRunning());
    QVERIFY(projectNames(store).isEmpty());
}

// Every area is emptied: teams, invoices, clients, trips and the billed sets too.
void SessionFlowTest::signOutLeavesNothingOfTheAccount()
{
    const TestUser owner = StoreFixture::newUser(u"flowareas"_s);
    StoreFixture::insertTeam(owner, u"Crew"_s);
    StoreFixture::insertRow<Client>(owner, u"clients"_s, {{u"name"_s, u"Acme"_s}});
    StoreFixture::insertRow<Invoice>(owner, u"invoices"_s,
                                     {{u"user_id"_s, owner.id},
                                      {u"number"_s, u"F-1"_s},
                                      {u"issued_at"_s, u"2026-12-13"_s},
                                      {u"currency"_s, u"EUR"_s},
                                      {u"subtotal"_s, 100},
                                      {u"vat_amount"_s, 21},
                                      {u"total"_s, 121},
                                      {u"status"_s, u"draft"_s}});
    StoreFixture::insertRow<Trip>(owner, u"trips"_s, {{u"started_at"_s, u"2026-12-01T08:00:00Z"_s}});

    AuthStore auth;
    AppStore store;
    TimerStore timer;
    SessionFlow flow(auth, store, timer, [](SessionFlowOptionalText) {});
    awaitTask(auth.signIn(owner.email, testPassword()));
    awaitTask(store.sync().refreshAll(auth));
    awaitTask(store.trips().loadTrips(auth));
    QVERIFY(!store.account().teams().isEmpty());
    QVERIFY(!store.account().invoices().isEmpty());
    QVERIFY(!store.account().clients().isEmpty());
    QVERIFY(!store.trips().trips().isEmpty());
    QVERIFY(store.billing().unbilledReady());

    auth.endLocalSession();
    QVERIFY(store.account().teams().isEmpty());
    QVERIFY(store.account().membersByTeam().isEmpty());
    QVERIFY(store.account().invoices().isEmpty());
    QVERIFY(store.account().invoiceTemplates().isEmpty());
    QVERIFY(store.account().clients().isEmpty());
    QVERIFY(store.account().allClients().isEmpty());
    QVERIFY(store.trips().trips().isEmpty());
    QVERIFY(!store.trips().tripsReady());
    QVERIFY(!store.billing().unbilledReady());
    QVERIFY(store.billing().billedEntryIds().isEmpty());
}

// A sign-out while the session is still loading ends it: the start stops
// there, and neither live sync nor a started session is left behind.
void SessionFlowTest::signOutDuringTheStartEndsIt()
{
    const TestUser user = StoreFixture::newUser(u"flowoverrun"_s);
    StoreFixture::insertProject(user, u"Half loaded"_s);

    AuthStore auth;
    AppStore store;
    TimerStore timer;
    awaitTask(auth.signIn(user.email, testPassword()));
    SessionFlow flow(auth, store, timer, [](SessionFlowOptionalText) {});
    QSignalSpy started(&flow, &SessionFlow::started);

    QCoro::Task<void> launch = flow.launch();
    auth.endLocalSession();
    awaitTask(std::move(launch));
    QVERIFY(started.isEmpty());
    QVERIFY(!flow.isStarted());
    QVERIFY(!store.sync().syncAuth());
    QVERIFY(!store.sync().isSafetyPollRunning());
    QVERIFY(projectNames(store).isEmpty());
}

// A sign-out while the first account's load still waits for its tasks (a
// large account, a slow backend), then a sign-in of another: the new
// account's load starts at once, the store shows loading until it ends
// (also when the first one's ends before it), and only the new account's
// rows come in.
void SessionFlowTest::nextAccountLoadsWhileTheFirstLoadWaits()
{
    const TestUser first = onboardedUser(u"flowslow"_s, u"Slow project"_s);
    const TestUser second = onboardedUser(u"flownext"_s, u"Next project"_s);
    const QString tasks = u"/rest/v1/tasks"_s;

    AuthStore auth;
    AppStore store;
    TimerStore timer;
    SessionFlow flow(auth, store, timer, [](SessionFlowOptionalText) {});
    QSignalSpy started(&flow, &SessionFlow::started);
    awaitTask(flow.launch());

    m_hold.hold(first.id, tasks);
    awaitTask(auth.signIn(first.email, testPassword()));
    QTRY_COMPARE(m_hold.heldFor(first.id), 1);
    QVERIFY(store.sync().isLoading());
    auth.endLocalSession();

    m_hold.hold(second.id, tasks);
    awaitTask(auth.signIn(second.email, testPassword()));
    // The second account's load is under way beside the first one's.
    QTRY_COMPARE(m_hold.heldFor(second.id), 1);
    QCOMPARE(m_hold.heldFor(first.id), 1);
    QVERIFY(store.sync().isLoading());

    // The first load ends first: its rows stay out, and the store still loads.
    QSignalSpy loading(&store.sync(), &SyncArea::isLoadingChanged);
    m_hold.release(first.id);
    QTRY_VERIFY(!loading.isEmpty());
    QVERIFY(store.sync().isLoading());
    QVERIFY(projectNames(store).isEmpty());
    QVERIFY(started.isEmpty());

    m_hold.release(second.id);
    QTRY_COMPARE(started.size(), 1);
    QCOMPARE(projectNames(store), QStringList{u"Next project"_s});
    QCOMPARE(store.sync().currentUserId(), SessionFlowOptionalText(second.id));
    QVERIFY(!store.sync().isLoading());
    awaitTask(auth.signOut());
}

// The keyring holds its answers from the start (a hung service), and the
// user signs in at once: that account's data loads and live sync starts
// without waiting for the saved session to be read, and the saved session
// read late changes nothing.
void SessionFlowTest::signInWhileTheKeyringStallsTheLaunchStartsAtOnce()
{
    const TestUser user = onboardedUser(u"flowstalled"_s, u"Stalled launch"_s);
    const pid_t keyring = secretServiceProcess();
    QVERIFY(keyring > 0);
    ::kill(keyring, SIGSTOP);
    auto resume = qScopeGuard([keyring] { ::kill(keyring, SIGCONT); });

    AuthStore auth;
    AppStore store;
    TimerStore timer;
    SessionFlow flow(auth, store, timer, [](SessionFlowOptionalText) {});
    QSignalSpy started(&flow, &SessionFlow::started);
    QCoro::Task<void> launch = flow.launch();
    awaitTask(auth.signIn(user.email, testPassword()));
    // Well before the bus gives up on the keyring's first answer (25 s).
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 15000);
    QCOMPARE(projectNames(store), QStringList{u"Stalled launch"_s});

    resume.dismiss();
    ::kill(keyring, SIGCONT);
    awaitTask(std::move(launch));
    QCOMPARE(auth.userId(), SessionFlowOptionalText(user.id));
    QCOMPARE(started.size(), 1);
    awaitTask(auth.signOut());
}

// A case that failed half-way leaves neither a held read nor a saved session to the next one.
void SessionFlowTest::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    if (m_twoAccounts)
        m_hold.release(m_twoAccounts->secret.id);
    forgetSavedSessions();
}

const SessionFlowTest::TwoAccounts& SessionFlowTest::twoAccounts()
{
    if (m_twoAccounts)
        return *m_twoAccounts;
    const TestUser secret = onboardedUser(u"flowsecret"_s, u"Secret project"_s);
    const Project project = StoreFixture::insertProject(secret, u"Geheim"_s);
    const TaskItem task = StoreFixture::insertTask(secret, project.id, u"Geheime taak"_s);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const TimeEntry billed = StoreFixture::insertEntry(secret, task, now.addSecs(-7200), 600);
    StoreFixture::insertEntry(secret, task, now.addSecs(-3600), 600);
    StoreFixture::insertTeam(secret, u"Geheim team"_s);
    StoreFixture::insertRow<Client>(secret, u"clients"_s, {{u"name"_s, u"A Geheime Klant BV"_s}});
    StoreFixture::insertRow<AnyRow>(secret, u"invoice_templates"_s, {{u"name"_s, u"Geheim sjabloon"_s}});
    const Invoice invoice = StoreFixture::insertRow<Invoice>(
        secret, u"invoices"_s,
        {{u"number"_s, u"A-2026-777"_s}, {u"status"_s, u"sent"_s}, {u"total"_s, 4321}});
    StoreFixture::insertRow<AnyRow>(secret, u"invoice_entries"_s,
                                    {{u"invoice_id"_s, invoice.id}, {u"time_entry_id"_s, billed.id}});
    StoreFixture::insertRow<AnyRow>(
        secret, u"invoice_lines"_s,
        {{u"invoice_id"_s, invoice.id}, {u"task_id"_s, task.id}, {u"title"_s, u"Geheim werk"_s}});
    const AnyRow trip = StoreFixture::insertRow<AnyRow>(
        secret, u"trips"_s, {{u"started_at"_s, StoreFixture::isoText(now.addDays(-1))}});
    StoreFixture::insertRow<AnyRow>(
        secret, u"invoice_trips"_s,
        {{u"invoice_id"_s, invoice.id}, {u"trip_id"_s, trip.json[u"id"_s].toString()}});
    m_twoAccounts = TwoAccounts{secret, task.id, onboardedUser(u"flowafter"_s, u"After project"_s)};
    return *m_twoAccounts;
}

QCoro::Task<void> SessionFlowTest::startRead(HeldRead read, AppStore& store, AuthStore& auth, QString taskId)
{
    switch (read) {
    case HeldRead::sessionStart:
        break;
    case HeldRead::refresh:
        return store.sync().refreshAll(auth);
    case HeldRead::invoices:
        return store.account().loadInvoices(auth);
    case HeldRead::invoiceTemplates:
        return store.account().loadInvoiceTemplates(auth);
    case HeldRead::clients:
        return store.account().loadClients(auth);
    case HeldRead::teams:
        return store.account().loadTeams(auth);
    case HeldRead::billedWork:
        return store.billing().reloadBilledEntrySet(auth);
    case HeldRead::unbilledWork:
        return store.billing().loadUnbilledEntries(auth);
    case HeldRead::trips:
        return store.trips().loadTrips(auth);
    case HeldRead::taskEntries:
        return store.entries().fetchEntries(std::move(taskId), auth);
    }
    throw std::logic_error("no read to start");
}

void SessionFlowTest::readsOfAnEndedSessionStayOut_data()
{
    QTest::addColumn<HeldRead>("read");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");

    const std::pair<HeldRead, const char*> reads[] = {
        {HeldRead::sessionStart, "projects"},
        {HeldRead::sessionStart, "tasks"},
        {HeldRead::sessionStart, "time_entries"},
        {HeldRead::sessionStart, "team_members"},
        {HeldRead::sessionStart, "invoices"},
        {HeldRead::sessionStart, "invoice_templates"},
        {HeldRead::sessionStart, "clients"},
        {HeldRead::sessionStart, "invoice_entries"},
        {HeldRead::sessionStart, "unbilled_time_entries"},
        {HeldRead::sessionStart, "trips"},
        {HeldRead::sessionStart, "invoice_trips"},
        {HeldRead::refresh, "clients"},
        {HeldRead::invoices, "invoices"},
        {HeldRead::invoices, "invoice_entries"},
        {HeldRead::invoiceTemplates, "invoice_templates"},
        {HeldRead::clients, "clients"},
        {HeldRead::teams, "team_members"},
        {HeldRead::billedWork, "invoice_lines"},
        {HeldRead::unbilledWork, "unbilled_time_entries"},
        {HeldRead::trips, "trips"},
        {HeldRead::taskEntries, "time_entries"},
    };
    const char* const readNames[] = {"session start", "refresh",     "invoices", "invoice templates",
                                     "clients",       "teams",       "billed",   "unbilled",
                                     "trips",         "task entries"};
    for (const auto& [read, table] : reads) {
        for (const bool refused : {false, true}) {
            const QByteArray name =
                QByteArray(readNames[int(read)]) + ", " + table + (refused ? " refused" : " answered");
            QTest::newRow(name.constData())
                << read << u"/rest/v1/%1?"_s.arg(QLatin1StringView(table)) << refused;
        }
    }
}

// A read of one account that the backend answers, or fails, only after
// that account signed out and the next one signed in: neither its rows nor
// its failure reach the next account's store, and it does not count as the
// next account's last refresh.
void SessionFlowTest::readsOfAnEndedSessionStayOut()
{
    QFETCH(HeldRead, read);
    QFETCH(QString, path);
    QFETCH(bool, refused);
    const TwoAccounts& accounts = twoAccounts();
    // A session's start reads a dozen tables, slowly on a busy machine.
    constexpr int startTimeout = 30000;

    AuthStore auth;
    AppStore store;
    TimerStore timer;
    SessionFlow flow(auth, store, timer, [](SessionFlowOptionalText) {});
    QSignalSpy started(&flow, &SessionFlow::started);
    awaitTask(flow.launch());

    std::optional<QCoro::Task<void>> held;
    if (read == HeldRead::sessionStart)
        m_hold.hold(accounts.secret.id, path);
    awaitTask(auth.signIn(accounts.secret.email, testPassword()));
    if (read != HeldRead::sessionStart) {
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, startTimeout);
        // Every kind of row the checks below look for is there to leak.
        const QStringList everyKind{u"tasks"_s,          u"entries"_s,           u"teams"_s,
                                    u"invoices"_s,       u"invoice templates"_s, u"clients"_s,
                                    u"billed entries"_s, u"billed lines"_s,      u"unbilled entries"_s,
                                    u"trips"_s,          u"billed trips"_s};
        QCOMPARE(heldKinds(store), everyKind);
        m_hold.hold(accounts.secret.id, path);
        held = startRead(read, store, auth, accounts.secretTaskId);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_hold.heldFor(accounts.secret.id) > 0, startTimeout);
    auth.endLocalSession();

    awaitTask(auth.signIn(accounts.next.email, testPassword()));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), read == HeldRead::sessionStart ? 1 : 2, startTimeout);
    QCOMPARE(heldKinds(store), QStringList());
    const std::optional<QDateTime> refreshed = store.sync().lastRefreshedAt();
    QVERIFY(refreshed);

    if (refused)
        m_hold.refuse(accounts.secret.id);
    else
        m_hold.release(accounts.secret.id);
    if (held)
        awaitTask(std::move(*held));
    QTRY_VERIFY_WITH_TIMEOUT(!store.sync().isLoading(), startTimeout);

    QCOMPARE(heldKinds(store), QStringList());
    QCOMPARE(projectNames(store), QStringList{u"After project"_s});
    QCOMPARE(store.lastError(), SessionFlowOptionalText());
    QCOMPARE(store.sync().lastRefreshedAt(), refreshed);
    awaitTask(auth.signOut());
}

VORNELO_TEST_GUI_MAIN(SessionFlowTest)
#include "tst_sessionflow.moc"
