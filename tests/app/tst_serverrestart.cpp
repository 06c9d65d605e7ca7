// The application's own backend ended mid-session (SIGKILL): it is started
// again on the same data file, port and key, the main window's notice says so
// while it restarts, what was written meanwhile lands once, a timer stopped
// meanwhile ends when Stop was pressed; a server that cannot start again says
// why; one that keeps ending is not started forever.
#include "EmbeddedServerWait.h"
#include "ShellScript.h"
#include "accounts/AuthStore.h"
#include "app/EmbeddedServer.h"
#include "app/ServerKeeper.h"
#include "backend/LocalBackend.h"
#include "backend/RealtimeClient.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "backend/SystemEvents.h"
#include "records/IsoDate.h"
#include "records/UserDefaults.h"
#include "shell/views/LocalServiceNotice.h"
#include "store/AppStore.h"
#include "store/TaskBodies.h"
#include "support/Await.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/TestUser.h"
#include "text/Loc.h"

#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// What the notice showed at each change of the backend's state.
struct ServerRestartSeen
{
    LocalBackend::State state;
    bool shown;
    QString text;
};

// How a test keeps the server from starting again.
enum class ServerRestartBreak {
    newerFile,
    anotherKey,
};

// The connections that wait to be accepted on the socket listening on
// `port` of 127.0.0.1, as the system counts them; 0 when none listens.
int serverRestartWaitingConnections(quint16 port)
{
    QFile table(u"/proc/net/tcp"_s);
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl, local address, remote address, state (0A: listening), send and receive queues.
        if (fields.size() > 4 && fields[1] == local && fields[3] == "0A")
            return fields[4].split(':').value(1).toInt(nullptr, 16);
    }
    return 0;
}

void serverRestartKill(const EmbeddedServer& server)
{
    QVERIFY(server.processId() > 0);
    QCOMPARE(::kill(pid_t(server.processId()), SIGKILL), 0);
}

} // namespace

class ServerRestartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void restartsAndTheWritesLandOnce();
    void aServerThatCannotStartAgainSaysWhy_data();
    void aServerThatCannotStartAgainSaysWhy();
    void restartsAreBounded();

private:
    QString dataFile(const QString& name) const { return m_home.filePath(u"data/"_s + name); }
    // Records what `notice` shows at each change of the state.
    void watch(const LocalServiceNotice& notice)
    {
        connect(&LocalBackend::shared(), &LocalBackend::stateChanged, &notice, [this, &notice] {
            m_seen.append({LocalBackend::shared().state(), notice.isVisible(), notice.textLabel()->text()});
        });
    }

    QString m_server;
    QTemporaryDir m_home;
    QList<ServerRestartSeen> m_seen;
};

void ServerRestartTest::initTestCase()
{
    m_server = qEnvironmentVariable("VORNELO_SERVER");
    QVERIFY2(QFileInfo(m_server).isExecutable(), "VORNELO_SERVER names no program");
    QVERIFY(m_home.isValid());
    UserDefaults::open().setValue(u"ui_language"_s, u"en"_s);
    Loc::shared().setLang(u"en"_s);
}

void ServerRestartTest::cleanup()
{
    disconnect(&LocalBackend::shared(), nullptr, this, nullptr);
    m_seen.clear();
    Loc::shared().setLang(u"en"_s);
}

void ServerRestartTest::restartsAndTheWritesLandOnce()
{
    EmbeddedServer server;
    server.start(m_server, dataFile(u"session.db"_s));
    QVERIFY2(embeddedServerServes(server), qPrintable(server.errorString()));
    // The process's backend client, as the application points it at its server.
    qputenv("SUPABASE_URL", server.url().toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", server.anonKey().toUtf8());
    QCOMPARE(QUrl(Supabase::shared().address().baseUrl).port(), server.url().port());
    ServerKeeper keeper(server);
    const QUrl address = server.url();

    AuthStore auth;
    const AuthStore::RegisterResult registered =
        awaitTask(auth.registerAccount(u"restart@example.com"_s, testPassword(), u"Me"_s));
    QVERIFY2(registered.kind() == AuthStore::RegisterResult::Kind::signedIn,
             qPrintable(registered.message()));
    const QString token = awaitTask(auth.validToken(30)).value();
    const QString userId = auth.userId().value();
    const QList<Project> projects = awaitTask(
        Supabase::shared().insert<Project>(u"projects"_s, token, QJsonObject{{u"name"_s, u"Kept"_s}}));
    const QList<TaskItem> tasks = awaitTask(Supabase::shared().insert<TaskItem>(
        u"tasks"_s, token, QJsonObject{{u"project_id"_s, projects.first().id}, {u"title"_s, u"Timed"_s}}));

    // Whole seconds, as the store writes times.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    TestClock clock(start);
    AppStore store;
    awaitTask(store.sync().refreshAll(auth));
    QVERIFY(awaitTask(store.tasks().startTimer(tasks.first(), auth)));

    QWidget window;
    auto* notice = new LocalServiceNotice(&window);
    window.resize(900, 120);
    window.show();
    QVERIFY(!notice->isVisible());
    watch(*notice);

    // Stop pressed 100 s after the start while the server starts again, and a task typed; the
    // writes land much later.
    TaskInsert typed;
    typed.user_id = userId;
    typed.project_id = projects.first().id;
    typed.title = u"Typed meanwhile"_s;
    std::optional<QCoro::Task<std::optional<TaskItem>>> stopping;
    std::optional<QCoro::Task<std::optional<TaskItem>>> creating;
    std::optional<LocalBackend::State> stateAtPress;
    connect(&LocalBackend::shared(), &LocalBackend::stateChanged, &window, [&] {
        if (LocalBackend::shared().state() != LocalBackend::State::restarting || stateAtPress)
            return;
        stateAtPress = LocalBackend::shared().state();
        // While the restart is under way.
        QTimer::singleShot(0, &window, [&] {
            stateAtPress = LocalBackend::shared().state();
            clock.advance(100);
            stopping.emplace(store.tasks().stopTimer(tasks.first(), auth));
            creating.emplace(store.tasks().createTask(typed, auth));
            clock.advance(900);
        });
    });
    serverRestartKill(server);
    QTRY_VERIFY(stopping && creating);
    QCOMPARE(stateAtPress, std::optional(LocalBackend::State::restarting));

    const std::optional<TaskItem> stopped = awaitTask(std::move(*stopping));
    const std::optional<TaskItem> created = awaitTask(std::move(*creating));
    QVERIFY2(!store.lastError(), qPrintable(store.lastError().value_or(QString())));
    QVERIFY(stopped && stopped->status == TaskStatus::notStarted);
    QVERIFY(created);

    // Started again on the same address and key, and the session's token still works there.
    QCOMPARE(keeper.restarts(), 1);
    QVERIFY(server.isRunning());
    QCOMPARE(server.url(), address);
    QCOMPARE(LocalBackend::shared().state(), LocalBackend::State::running);
    const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
        u"time_entries"_s, token, QueryItems{{u"task_id"_s, u"eq."_s + tasks.first().id}}));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().duration_seconds, 100);
    QCOMPARE(isoDate(entries.first().ended_at), std::optional(start.addSecs(100)));
    const QList<TaskItem> typedRows = awaitTask(Supabase::shared().select<TaskItem>(
        u"tasks"_s, token, QueryItems{{u"title"_s, u"eq.Typed meanwhile"_s}}));
    QCOMPARE(typedRows.size(), 1);

    // The notice said so while it restarted, and went away.
    QVERIFY(m_seen.size() >= 2);
    QCOMPARE(m_seen.first().state, LocalBackend::State::restarting);
    QVERIFY(m_seen.first().shown);
    QVERIFY2(m_seen.first().text.contains(u"is starting again"_s), qPrintable(m_seen.first().text));
    QCOMPARE(m_seen.last().state, LocalBackend::State::running);
    QVERIFY(!m_seen.last().shown);
    QVERIFY(!notice->isVisible());
}

void ServerRestartTest::aServerThatCannotStartAgainSaysWhy_data()
{
    QTest::addColumn<ServerRestartBreak>("breaking");
    QTest::addColumn<bool>("namesTheFile");
    // What the user reads, in English and in Dutch.
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("dutch");

    QTest::newRow("data file of a newer release")
        << ServerRestartBreak::newerFile << true << u"was written by a newer version of Vornelo"_s
        << u"nieuwere versie van Vornelo"_s;
    QTest::newRow("another key")
        << ServerRestartBreak::anotherKey << false
        << u"It started again differently from before. Quit Vornelo and open it again."_s
        << u"Hij startte anders opnieuw dan voorheen. Sluit Vornelo af en open het opnieuw."_s;
}

// Nothing is sent to its port meanwhile: a request fails at once with the
// reason, the realtime feed waits, and another program that tries to listen
// on the port gets nothing (nor does the port's queue hold anything).
void ServerRestartTest::aServerThatCannotStartAgainSaysWhy()
{
    QFETCH(ServerRestartBreak, breaking);
    QFETCH(bool, namesTheFile);
    QFETCH(QString, english);
    QFETCH(QString, dutch);

    const QString file = dataFile(u"broken-%1.db"_s.arg(int(breaking)));
    // On the second run, a server of another data file, and so of another key.
    const QString program = m_home.filePath(u"another-key-after-restart"_s);
    const QString anotherKey = m_home.filePath(u"another-key"_s);
    QFile::remove(anotherKey);
    writeShellScript(program, u"if [ -e \"%1\" ]; then exec \"%2\" --data \"$2.other\" \"$3\" \"$4\"; fi\n"
                              u"exec \"%2\" \"$@\"\n"_s.arg(anotherKey, m_server));
    EmbeddedServer server;
    server.start(program, file);
    QVERIFY2(embeddedServerServes(server), qPrintable(server.errorString()));
    ServerKeeper keeper(server);
    const QUrl address = server.url();
    const QString anonKey = server.anonKey();
    QWidget window;
    auto* notice = new LocalServiceNotice(&window);
    window.resize(900, 120);
    window.show();
    QVERIFY(!notice->isVisible());

    switch (breaking) {
    case ServerRestartBreak::newerFile: {
        // A newer release took the file over meanwhile.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const int written = sqlite3_exec(db, "PRAGMA user_version = 1000;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(written, SQLITE_OK);
        break;
    }
    case ServerRestartBreak::anotherKey:
        QVERIFY(QFile(anotherKey).open(QIODevice::WriteOnly));
        break;
    }
    serverRestartKill(server);

    QTRY_COMPARE(LocalBackend::shared().state(), LocalBackend::State::stopped);
    QVERIFY(!server.isRunning());
    QVERIFY(notice->isVisible());
    const QString shown = notice->textLabel()->text();
    QVERIFY2(shown.contains(u"could not start again"_s), qPrintable(shown));
    QVERIFY2(shown.contains(english), qPrintable(shown));
    QCOMPARE(shown.contains(file), namesTheFile);
    QVERIFY2(!shown.contains(u"vornelo-server"_s), qPrintable(shown));

    // In the interface language, also after a switch.
    Loc::shared().setLang(u"nl"_s);
    const QString dutchShown = notice->textLabel()->text();
    QVERIFY2(dutchShown.contains(u"kon niet opnieuw starten"_s), qPrintable(dutchShown));
    QVERIFY2(dutchShown.contains(dutch), qPrintable(dutchShown));
    QCOMPARE(dutchShown.contains(file), namesTheFile);

    // Another program tries the port meanwhile.
    QTcpServer stranger;
    stranger.listen(QHostAddress::LocalHost, quint16(address.port()));
    // A request is told at once why it cannot be sent, and the realtime feed waits.
    Supabase elsewhere(BackendAddress{address.toString(), anonKey, address.toString()});
    QString failure;
    try {
        awaitTask(elsewhere.select<Project>(u"projects"_s, anonKey, QueryItems{}));
    } catch (const TransferError& error) {
        failure = error.description();
    }
    QCOMPARE(failure, LocalBackend::shared().problem());
    RealtimeClient realtime(BackendAddress{address.toString(), anonKey, address.toString()},
                            SystemEvents::shared());
    realtime.start(u"0c0c0c0c-0000-4000-8000-000000000001"_s,
                   []() -> QCoro::Task<std::optional<QString>> { co_return u"token"_s; });
    QTest::qWait(1500);
    QVERIFY(!realtime.isConnected());
    QVERIFY2(!stranger.hasPendingConnections(), "a request went to another program");
    QCOMPARE(serverRestartWaitingConnections(quint16(address.port())), 0);
}

void ServerRestartTest::restartsAreBounded()
{
    EmbeddedServer server;
    server.start(m_server, dataFile(u"bounded.db"_s));
    QVERIFY2(embeddedServerServes(server), qPrintable(server.errorString()));
    ServerKeeper keeper(server);

    // It ends as soon as it is back, again and again.
    for (int restart = 1; restart <= ServerKeeper::restartsPerMinute; ++restart) {
        serverRestartKill(server);
        QTRY_COMPARE(keeper.restarts(), restart);
        QTRY_COMPARE(LocalBackend::shared().state(), LocalBackend::State::running);
    }
    serverRestartKill(server);
    QTRY_COMPARE(LocalBackend::shared().state(), LocalBackend::State::stopped);
    QTest::qWait(1500);
    QCOMPARE(keeper.restarts(), ServerKeeper::restartsPerMinute);
    QVERIFY(!server.isRunning());
    const QString problem = LocalBackend::shared().problem();
    QVERIFY2(
        problem.contains(u"It stopped %1 times within a minute"_s.arg(ServerKeeper::restartsPerMinute + 1)),
        qPrintable(problem));
}

VORNELO_TEST_MAIN(ServerRestartTest)
#include "tst_serverrestart.moc"
