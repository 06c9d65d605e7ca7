/*
 * Runs RealtimeClient against a live TestServer and checks which status, resync and change
 * callbacks it fires, and in what order. The server tests share one path: build a client on a
 * server address, shorten its timing, attach a Reports, start it with a token provider, then wait
 * until the status list reads {true} before disturbing anything. What varies is the provider (a
 * fixed token, a counting one, or one that refreshes) and the disturbance (stop, restart, network
 * or wake). One server and one account are shared, so rows written by one test remain for the
 * next. Tests that need short-lived tokens or a restart start servers of their own.
 */
#include "backend/RealtimeClient.h"
#include "backend/Supabase.h"
#include "backend/SystemEvents.h"
#include "records/Project.h"
#include "support/Await.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "support/TestUser.h"

#include <QCoro/QCoroTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

// What a sign-up leaves for the tests: the id goes to start(), the access token to fixedToken(),
// and the refresh token seeds a RefreshingSession.
struct Account
{
    QString userId;
    QString accessToken;
    QString refreshToken;
};

// Signs a new account up on `server`.
Account signUp(const TestServer& server)
{
    // Static, so a second sign-up on the same server gets a new address: the first call uses
    // live1, the next live2. The shared server sees at least two, the main account and the
    // stranger.
    static int counter = 0;
    Supabase client(BackendAddress{server.url().toString(), server.anonKey(), {}});
    const Supabase::SignUpOutcome outcome = awaitTask(client.signUp(
        QStringLiteral("live%1@example.com").arg(++counter), testPassword(), std::nullopt, QString()));
    // Needs a sign-up that signs the user in at once, with both the tokens and the user present in
    // the outcome.
    const AuthTokens tokens = outcome.tokens().value();
    return Account{tokens.user->id, tokens.access_token, tokens.refresh_token};
}

// The token is held in the closure, not in the coroutine's own frame. That is enough here because
// the body never awaits; a provider that suspends should take its state as a parameter instead, as
// refreshedToken() does.
RealtimeClient::TokenProvider fixedToken(std::optional<QString> token)
{
    return [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
}

// A provider that asks the server for a fresh access token at every call, one
// refresh at a time as the session store does: a call that comes while one
// runs gets that one's token. (The server takes a refresh token that is used
// twice for a stolen one and ends its session.)
struct RefreshingSession
{
    std::unique_ptr<Supabase> client;
    QString refreshToken;
    // Empty until the first refresh succeeds and again after one fails, so callers that waited for
    // a failed refresh get no token.
    std::optional<QString> accessToken;
    // A plain bool is enough as a lock: the coroutines share one thread and can only interleave at
    // a co_await.
    bool refreshing = false;
    // Counts requests for a token, not refreshes: a call that waits for a running refresh is
    // counted too.
    int calls = 0;
};

// Takes the shared_ptr by value so that the coroutine frame owns a share: the session stays alive
// across each co_await even if the provider lambda is gone by then.
QCoro::Task<std::optional<QString>> refreshedToken(std::shared_ptr<RefreshingSession> session)
{
    ++session->calls;
    if (session->refreshing) {
        // Looks again every 5 ms. If another caller starts a new refresh before this one wakes,
        // the loop waits for that one as well, and so never reads a token in mid-refresh.
        while (session->refreshing)
            co_await QCoro::sleepFor(5ms);
        // After a failed refresh this is empty: the waiting caller gets no token, while the caller
        // that ran the refresh gets the exception.
        const std::optional<QString> token = session->accessToken;
        co_return token;
    }
    // Set with no co_await since the check above, so two callers cannot both find it false and
    // send the same refresh token.
    session->refreshing = true;
    try {
        const RefreshResponse response = co_await session->client->refresh(session->refreshToken);
        // The replacement must be stored before the flag is cleared, or the next caller would send
        // the used token again.
        session->refreshToken = response.refresh_token;
        session->accessToken = response.access_token;
    } catch (...) {
        // Cleared before the flag drops, so that waiting callers do not pick up the token from an
        // earlier refresh.
        session->accessToken.reset();
        session->refreshing = false;
        throw;
    }
    session->refreshing = false;
    const std::optional<QString> token = session->accessToken;
    co_return token;
}

// What the client reported through its callbacks.
struct Reports
{
    // The whole history rather than the last value: {true} means the feed never dropped, whereas
    // {true, false, true} also ends live but shows a break between.
    QList<bool> statuses;
    int resyncs = 0;

    // Call it before start(), so that no report is missed. The callbacks write through this
    // object's address, so a copy of the Reports would not be updated.
    void attach(RealtimeClient& client)
    {
        client.onStatus = [this](bool live) { statuses.append(live); };
        client.onResync = [this] { ++resyncs; };
    }
};

// Quick token checks and retries. A heartbeat that is not answered before the
// next one ends the connection, so only the test about heartbeats sends them
// often: elsewhere a busy machine that answers one late would end a live feed.
RealtimeClient::Timing quickTiming()
{
    RealtimeClient::Timing timing;
    // Longer than the longest wait in these tests, 20 s.
    timing.heartbeat = 1min;
    // Sets the pace of the tests that count provider calls: a few seconds of waiting cover many
    // checks.
    timing.tokenCheck = 300ms;
    // The three waits add up to 350 ms, so a test that needs several attempts still fits within
    // the default QTRY timeout of 5 s.
    timing.backoff = {50ms, 100ms, 200ms};
    return timing;
}

// Counts logind's PrepareForSleep signals as they reach this process. The bus
// hands a signal to its receivers in the order they connected, so once it is
// counted here, SystemEvents, made earlier, has had it too.
class SleepSignals : public QObject
{
    Q_OBJECT

public:
    int seen = 0;

    // The empty service name accepts the signal from whichever connection sends it, which matters
    // because the test itself sends it. Returns false if the bus refuses the subscription.
    bool listen(QDBusConnection bus)
    {
        return bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(count(bool)));
    }

private slots:
    // Counts both values of the argument, going to sleep and waking, so a test has to know which
    // signal it sent last.
    void count(bool) { ++seen; }
};

} // namespace

class RealtimeClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void socketURL_data();
    void socketURL();
    void joinMessages();

    void goesLiveAndStaysLive();
    void changesFromAnotherClientArriveTyped();
    void stopReportsOnlyALiveFeed();
    void startForRunningUserKeepsConnection();
    void retriesUntilTokenIsAccepted();
    void tokenRenewal_data();
    void tokenRenewal();
    void reconnectsAfterServerRestart();
    void reconnectsWhenNetworkComesBack();
    void reconnectsAfterWakeSignal();

private:
    BackendAddress addressOf(const TestServer& server) const;

    TestServer m_server;
    Account m_account;
    // No connection named "none" is ever opened, so no bus signal arrives through this object: the
    // network test emits its signals by hand and nothing else disturbs the feeds.
    SystemEvents m_events{QDBusConnection(QStringLiteral("none"))};
};

void RealtimeClientTest::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so they may take a running server
    // and a valid account for granted.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_account = signUp(m_server);
}

// Callers ask for this after start() has succeeded, since the result is a copy that does not
// follow later changes of the server.
BackendAddress RealtimeClientTest::addressOf(const TestServer& server) const
{
    return BackendAddress{server.url().toString(), server.anonKey(), {}};
}

void RealtimeClientTest::socketURL_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("expected"); // empty: none

    // The key is "k+y" in each row. Its plus sign must appear as %2B, because many servers read a
    // bare + in a query as a space. The scheme goes from https to wss.
    QTest::newRow("hosted") << QStringLiteral("https://api.example.com")
                            << QStringLiteral(
                                   "wss://api.example.com/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0");
    // http becomes ws, and the port is kept.
    QTest::newRow("local with port")
        << QStringLiteral("http://127.0.0.1:5432")
        << QStringLiteral("ws://127.0.0.1:5432/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0");
    // Only the scheme, host and port of the base address count: /base/ is dropped, not put in
    // front of the socket path.
    QTest::newRow("path ignored")
        << QStringLiteral("https://api.example.com/base/")
        << QStringLiteral("wss://api.example.com/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0");
    QTest::newRow("no host") << QStringLiteral("not a url") << QString();
}

void RealtimeClientTest::socketURL()
{
    QFETCH(QString, baseUrl);
    QFETCH(QString, expected);
    const std::optional<QUrl> url =
        RealtimeClient::socketURL(BackendAddress{baseUrl, QStringLiteral("k+y"), {}});
    // A missing URL is compared as an empty string, which is how the "no host" row expects it. The
    // encoded form is compared so that %2B is checked as it goes over the wire.
    QCOMPARE(url ? QString::fromLatin1(url->toEncoded()) : QString(), expected);
}

// Needs no connection: it checks the JSON built for each topic, then the table and filter pairs
// together, so that a topic that gains or loses its filter stands out.
void RealtimeClientTest::joinMessages()
{
    const QList<RealtimeClient::Topic>& topics = RealtimeClient::topics();
    QCOMPARE(topics.size(), 4);
    QStringList filters;
    for (const RealtimeClient::Topic& topic : topics) {
        const QJsonObject join = RealtimeClient::joinMessage(topic, QStringLiteral("u1"),
                                                             QStringLiteral("tok"), QStringLiteral("7"));
        QCOMPARE(join.value(QLatin1String("topic")).toString(), topic.topic);
        QCOMPARE(join.value(QLatin1String("event")).toString(), QStringLiteral("phx_join"));
        QCOMPARE(join.value(QLatin1String("ref")).toString(), QStringLiteral("7"));
        // The message carries its reference under "ref" alone; an added join_ref would fail here.
        QVERIFY(!join.contains(QLatin1String("join_ref")));
        const QJsonObject payload = join.value(QLatin1String("payload")).toObject();
        QCOMPARE(payload.value(QLatin1String("access_token")).toString(), QStringLiteral("tok"));
        const QJsonArray changes = payload.value(QLatin1String("config"))
                                       .toObject()
                                       .value(QLatin1String("postgres_changes"))
                                       .toArray();
        QCOMPARE(changes.size(), 1);
        const QJsonObject subscription = changes.first().toObject();
        QCOMPARE(subscription.value(QLatin1String("event")).toString(), QStringLiteral("*"));
        QCOMPARE(subscription.value(QLatin1String("schema")).toString(), QStringLiteral("public"));
        QCOMPARE(subscription.value(QLatin1String("table")).toString(), topic.table);
        // A dash marks a missing filter: tasks gives "tasks=-", while time_entries gives
        // "time_entries=user_id=eq.u1".
        filters.append(topic.table + u'=' +
                       subscription.value(QLatin1String("filter")).toString(QStringLiteral("-")));
    }
    // Order counts: it is that of topics(). Only time_entries and trips are narrowed to the user
    // in the message itself. The extra parentheses keep the macro from splitting its arguments at
    // the commas inside the braces.
    QCOMPARE(filters, (QStringList{QStringLiteral("tasks=-"), QStringLiteral("time_entries=user_id=eq.u1"),
                                   QStringLiteral("projects=-"), QStringLiteral("trips=user_id=eq.u1")}));
}

void RealtimeClientTest::goesLiveAndStaysLive()
{
    RealtimeClient client(addressOf(m_server), m_events);
    RealtimeClient::Timing timing = quickTiming();
    timing.heartbeat = 1s; // room for a late answer on a busy machine
    client.setTiming(timing);
    Reports reports;
    reports.attach(client);

    client.start(m_account.userId, fixedToken(m_account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});
    QVERIFY(client.isConnected());
    // Several heartbeats later the feed is still live and asked for no reload.
    QTest::qWait(3500);
    // The 3.5 s wait spans three heartbeats and about eleven token checks that return the same
    // token. A drop followed by a reconnect would have made the list longer.
    QCOMPARE(reports.statuses, QList<bool>{true});
    QCOMPARE(reports.resyncs, 0);
}

void RealtimeClientTest::changesFromAnotherClientArriveTyped()
{
    RealtimeClient client(addressOf(m_server), m_events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);
    QList<RealtimeClient::Change> changes;
    // Set before start(), so the list holds the changes from the very beginning of the feed.
    client.onChange = [&changes](const RealtimeClient::Change& change) { changes.append(change); };
    client.start(m_account.userId, fixedToken(m_account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});

    // The same user at another device.
    Supabase other(addressOf(m_server));
    // Keeps the row as the server returned it, with its generated values, since the change on the
    // feed must equal the whole record.
    const Project project =
        awaitTask(other.insert<Project>(QStringLiteral("projects"), m_account.accessToken,
                                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Shared")}}))
            .first();
    const TaskItem task =
        awaitTask(other.insert<TaskItem>(QStringLiteral("tasks"), m_account.accessToken,
                                         QJsonObject{{QStringLiteral("project_id"), project.id},
                                                     {QStringLiteral("title"), QStringLiteral("Live")}}))
            .first();
    // Becomes the filter id=eq.<task id>, used for the update and the delete alike, so both touch
    // just this task.
    const QueryItems byId{{QStringLiteral("id"), QStringLiteral("eq.") + task.id}};
    const TaskItem renamed =
        awaitTask(other.update<TaskItem>(QStringLiteral("tasks"), m_account.accessToken, byId,
                                         QJsonObject{{QStringLiteral("title"), QStringLiteral("Renamed")}}))
            .first();
    awaitTask(other.deleteFrom(QStringLiteral("tasks"), m_account.accessToken, byId));

    // The changes must come in the order of the writes. An inserted project is expected as an
    // upsert, whereas tasks tell insert from update, and a deletion carries only the id.
    const QList<RealtimeClient::Change> expected{
        RealtimeClient::Change::projectUpserted(project), RealtimeClient::Change::taskInserted(task),
        RealtimeClient::Change::taskUpdated(renamed), RealtimeClient::Change::taskDeleted(task.id)};
    QTRY_COMPARE(changes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(changes.at(i) == expected.at(i), qPrintable(QStringLiteral("change %1").arg(i)));

    // Another user's rows do not reach this feed: the user's own row written after them
    // arrives next.
    const Account stranger = signUp(m_server);
    awaitTask(other.insert<Project>(QStringLiteral("projects"), stranger.accessToken,
                                    QJsonObject{{QStringLiteral("name"), QStringLiteral("Theirs")}}));
    const Project later =
        awaitTask(other.insert<Project>(QStringLiteral("projects"), m_account.accessToken,
                                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Later")}}))
            .first();
    // Waits for any further change, not for the right one: if the stranger's project came through,
    // it would end the wait and fail the comparison below.
    QTRY_VERIFY(changes.size() > expected.size());
    QVERIFY(changes.at(expected.size()) == RealtimeClient::Change::projectUpserted(later));
    QCOMPARE(changes.size(), expected.size() + 1);
}

void RealtimeClientTest::stopReportsOnlyALiveFeed()
{
    RealtimeClient client(addressOf(m_server), m_events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);

    client.start(m_account.userId, fixedToken(m_account.accessToken));
    // Called before control returns to the event loop, so the server's answer to the join cannot
    // have been handled yet.
    client.stop(); // before the feed went live
    // Nothing marks a report that never comes: room for one.
    QTest::qWait(300);
    QCOMPARE(reports.statuses, QList<bool>{});

    // The same client is started again, which also shows that an early stop() leaves it usable.
    client.start(m_account.userId, fixedToken(m_account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});
    client.stop();
    // Compared without waiting: stop() must report the end of a live feed before it returns.
    QCOMPARE(reports.statuses, (QList<bool>{true, false}));
    QVERIFY(!client.isConnected());
    // Longer than the 350 ms of retry waits together, so a reconnect scheduled in spite of stop()
    // would have begun.
    QTest::qWait(400); // nothing marks a report that never comes: room for one
    QCOMPARE(reports.statuses, (QList<bool>{true, false}));
    QCOMPARE(reports.resyncs, 0);
}

void RealtimeClientTest::startForRunningUserKeepsConnection()
{
    RealtimeClient client(addressOf(m_server), m_events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);

    client.start(m_account.userId, fixedToken(m_account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});

    int calls = 0;
    const QString token = m_account.accessToken;
    // Only the second provider counts its calls. Waiting for two means that a single call made by
    // start() itself would not be enough: the periodic checks must have moved to the new provider.
    client.start(m_account.userId, [&calls, token]() -> QCoro::Task<std::optional<QString>> {
        ++calls;
        co_return token;
    });
    // The new provider serves the token checks; the connection stays.
    QTRY_VERIFY(calls >= 2);
    QCOMPARE(reports.statuses, QList<bool>{true});
}

void RealtimeClientTest::retriesUntilTokenIsAccepted()
{
    RealtimeClient client(addressOf(m_server), m_events);
    RealtimeClient::Timing timing = quickTiming();
    timing.tokenCheck = 1min; // only the retries ask for a token here
    client.setTiming(timing);
    Reports reports;
    reports.attach(client);

    // No token, then one the server refuses, then a good one.
    int calls = 0;
    const QString token = m_account.accessToken;
    // Must be registered before the warning is printed. It also acts as a check, since Qt Test
    // fails the function if the message never comes.
    QTest::ignoreMessage(QtWarningMsg, "no access token; retrying later");
    client.start(m_account.userId, [&calls, token]() -> QCoro::Task<std::optional<QString>> {
        ++calls;
        if (calls == 1)
            co_return std::nullopt;
        if (calls == 2)
            co_return QStringLiteral("not-a-token");
        co_return token;
    });
    // The two failed attempts must leave no trace here: a feed that was never live has no end to
    // report.
    QTRY_COMPARE(reports.statuses, QList<bool>{true});
    // Exactly one token per attempt: none at the first, a refused one at the second, the good one
    // at the third.
    QCOMPARE(calls, 3);
    // The first time a feed goes live is no resync, however many attempts came before.
    QCOMPARE(reports.resyncs, 0);
}

// The two rows are opposites: with renewal the feed must outlive its first token, without it the
// feed must end.
void RealtimeClientTest::tokenRenewal_data()
{
    QTest::addColumn<bool>("renews");
    QTest::newRow("fresh token at every check") << true;
    QTest::newRow("the same token throughout") << false;
}

void RealtimeClientTest::tokenRenewal()
{
    QFETCH(bool, renews);

    // Access tokens that live five seconds: the server closes channels whose token ran out.
    // Long enough for the first join on a busy machine, short enough to run out in the test.
    TestServer server{{QStringLiteral("--access-token-seconds"), QStringLiteral("5")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Account account = signUp(server);
    // Shared between the test, which reads the call count, and the provider, whose coroutines may
    // still be suspended.
    auto session = std::make_shared<RefreshingSession>();
    session->client = std::make_unique<Supabase>(addressOf(server));
    // Starts the chain of refreshes; each one then replaces it with the token it received.
    session->refreshToken = account.refreshToken;

    RealtimeClient client(addressOf(server), m_events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);
    if (renews)
        client.start(account.userId, [session] { return refreshedToken(session); });
    else
        client.start(account.userId, fixedToken(account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});

    if (renews) {
        // Well past the first token's end, after several renewals.
        const QDeadlineTimer pastFirstToken(6500);
        // Both conditions are needed: 6.5 s is past the five-second life of the first token, and
        // more than five calls show that the checks kept asking. The 20 s limit leaves room for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(pastFirstToken.hasExpired() && session->calls > 5, 20000);
        QCOMPARE(reports.statuses, QList<bool>{true});
        QVERIFY(session->calls > 5);
    } else {
        // Looks only for a false somewhere in the list, because the client goes on retrying and
        // may add further reports.
        QTRY_VERIFY_WITH_TIMEOUT(reports.statuses.contains(false), 20000);
    }
}

void RealtimeClientTest::reconnectsAfterServerRestart()
{
    auto first = std::make_unique<TestServer>();
    QVERIFY2(first->start(), qPrintable(first->errorString()));
    const Account account = signUp(*first);
    // The client keeps this one address throughout, which is why the second server has to take
    // over the same port.
    const BackendAddress address = addressOf(*first);

    RealtimeClient client(address, m_events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);
    client.start(account.userId, fixedToken(account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});

    // The server goes away; a new one serves the same data on the same port.
    first->stop();
    QTRY_COMPARE(reports.statuses, (QList<bool>{true, false}));
    QTest::qWait(300); // a few failed attempts
    // The data file and port are read from the first server after its stop(), so that object has
    // to stay alive until here.
    TestServer second{{QStringLiteral("--data"), first->dataFile(), QStringLiteral("--port"),
                       QString::number(first->url().port())}};
    QVERIFY2(second.start(), qPrintable(second.errorString()));

    // The provider still hands out the token issued by the first server, so this also needs the
    // second one to accept it.
    QTRY_COMPARE(reports.statuses, (QList<bool>{true, false, true}));
    // Only the return counts: the first time live asks for no reload, the second does, because
    // changes may have been missed between.
    QCOMPARE(reports.resyncs, 1);
}

void RealtimeClientTest::reconnectsWhenNetworkComesBack()
{
    RealtimeClient client(addressOf(m_server), m_events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);
    client.start(m_account.userId, fixedToken(m_account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});

    // Losing the network alone changes nothing while the socket lives.
    emit m_events.networkUsableChanged(false);
    QTest::qWait(200); // nothing marks a reconnect that never starts: room for one
    QCOMPARE(reports.statuses, QList<bool>{true});

    emit m_events.networkUsableChanged(true);
    // No waiting here: the client must drop the old connection while the signal is being
    // delivered, even though its socket still looks alive.
    QCOMPARE(reports.statuses, (QList<bool>{true, false}));
    QTRY_COMPARE(reports.statuses, (QList<bool>{true, false, true}));
    QCOMPARE(reports.resyncs, 1);

    // A network that was never lost does not reconnect.
    emit m_events.networkUsableChanged(true);
    // Can be checked at once because, as shown above, a reconnect would report false during the
    // emit and make the list longer.
    QCOMPARE(reports.statuses.size(), 3);
}

void RealtimeClientTest::reconnectsAfterWakeSignal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("no D-Bus session bus to stand in for the system bus");
    // Fails if another process on the session bus already owns the name.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));
    // A separate instance on the real bus, since m_events has no connection. It must be made
    // before SleepSignals, whose count relies on being served last.
    SystemEvents events(bus);

    RealtimeClient client(addressOf(m_server), events);
    client.setTiming(quickTiming());
    Reports reports;
    reports.attach(client);
    client.start(m_account.userId, fixedToken(m_account.accessToken));
    QTRY_COMPARE(reports.statuses, QList<bool>{true});

    // A failed QVERIFY in here leaves only the lambda; the failure is recorded, but the calling
    // test runs on.
    const auto prepareForSleep = [&bus](bool goingToSleep) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << goingToSleep;
        QVERIFY(bus.send(signal));
    };
    SleepSignals sleepSignals;
    QVERIFY(sleepSignals.listen(bus));
    prepareForSleep(true);
    QTRY_COMPARE(sleepSignals.seen, 1);
    // The signal has been counted, so the client had its chance to react: going to sleep must
    // leave the feed alone.
    QCOMPARE(reports.statuses, QList<bool>{true});

    // False announces the wake-up, which must replace the connection even though the socket never
    // failed.
    prepareForSleep(false);
    QTRY_COMPARE(reports.statuses, (QList<bool>{true, false, true}));
    QCOMPARE(reports.resyncs, 1);
    bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
}

// The Q_OBJECT classes are defined in this .cpp, so their generated moc code has to be included
// after them.
VORNELO_TEST_GUILESS_MAIN(RealtimeClientTest)
#include "tst_realtimeclient.moc"
