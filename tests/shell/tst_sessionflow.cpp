// How the shared stores follow the session against vornelo-server: the
// launch without a saved session, a sign-in, adding another account, the
// switch back and the sign-out; with the AI consent bound to the right user
// at every step, a start that the sign-out overtakes, and another account
// signed in while the first one's load still waits for the backend.
#include "accounts/KeychainItems.h"
#include "platform/keychain/Keychain.h"
#include "shell/SessionFlow.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/RequestHold.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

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

private:
    // Between the backend client and the server: holds a user's reads.
    RequestHold m_hold;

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
};

void SessionFlowTest::initTestCase()
{
    using namespace KeychainItems;
    for (const QString& item :
         {refreshToken(), email(), userId(), password(), accounts(), accessToken(), accessExpiresAt()})
        QCoro::waitFor(Keychain::remove(item));
    StoreFixture::startServer();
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

VORNELO_TEST_GUI_MAIN(SessionFlowTest)
#include "tst_sessionflow.moc"
