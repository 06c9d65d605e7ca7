// The backend the application starts for itself: when it starts, where its
// data goes, the address it hands to the backend settings, its stop, and why
// it refused to start as the sign-in screen tells it.
#include "EmbeddedServerWait.h"
#include "ShellScript.h"
#include "accounts/AuthService.h"
#include "accounts/AuthStore.h"
#include "accounts/views/DataUpgradeView.h"
#include "accounts/views/SignInScreen.h"
#include "app/BackendProblem.h"
#include "app/EmbeddedServer.h"
#include "app/LocalBackendStart.h"
#include "backend/Supabase.h"
#include "platform/instance/SingleInstance.h"
#include "records/Config.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "support/FakeMapSearch.h"
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "text/Loc.h"
#include "updater/Relaunch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The system completes a connection for any listening socket, so true means that somebody listens
// on the port, not that the server answers requests. A closed port is refused at once; otherwise
// the wait lasts up to three seconds.
bool accepts(const QUrl& url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(3000);
}

void writeBundleSettings(const QString& path, const QString& bundleUrl, const QString& builtinUrl)
{
    // An empty address is written as a key without a value, not left out. A failing QVERIFY
    // returns from this helper alone, so the calling test runs on with the failure recorded.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        u"[bundle]\nSUPABASE_URL=%1\n\n[builtin]\nSUPABASE_URL=%2\n"_s.arg(bundleUrl, builtinUrl).toUtf8());
}

// A data file as the release before schema versions left it, with a user and a project.
void embeddedServerEarlierFile(const QString& path)
{
    // The script sets no user_version, so SQLite leaves it at 0. That is the version
    // waitsForAnUpgradingServer expects the upgrade to start from.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const int written = sqlite3_exec(db, R"sql(
CREATE TABLE auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    encrypted_password TEXT, email_confirmed_at TEXT, confirmation_sent_at TEXT, recovery_sent_at TEXT,
    last_sign_in_at TEXT, raw_app_meta_data TEXT NOT NULL DEFAULT '{}',
    raw_user_meta_data TEXT NOT NULL DEFAULT '{}', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE projects (id uuid NOT NULL PRIMARY KEY,
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE, name text NOT NULL,
    created_at timestamptz NOT NULL, updated_at timestamptz NOT NULL);
INSERT INTO auth_users (id, email, created_at, updated_at)
VALUES ('0c0c0c0c-0000-4000-8000-000000000001', 'earlier@example.com', '2026-01-05T09:00:00Z', '2026-01-05T09:00:00Z');
INSERT INTO projects VALUES ('0c0c0c0c-0000-4000-8000-000000000002', '0c0c0c0c-0000-4000-8000-000000000001',
    'Kept', '2026-01-05T09:01:00.123000+00:00', '2026-01-05T09:01:00.123000+00:00');
)sql",
                                     nullptr, nullptr, nullptr);
    // Closed before the result is checked, because a failing QCOMPARE returns and would leave the
    // database open.
    sqlite3_close(db);
    QCOMPARE(written, SQLITE_OK);
}

// How a test makes the server refuse to start.
enum class EmbeddedServerRefusal {
    newerFile,
    notADatabase,
    folderInPlace,
    // A link that points to itself: following it fails, though an entry of that name exists.
    loopingLink,
    portTaken,
    inUse,
    unknownReason,
    readOnlyFolder,
};

void embeddedServerWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Comparing the sizes catches a write that was cut short as well as one that failed.
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that is missing, can't be opened or is empty gives an empty array. refusalsReachTheSignIn
// relies on that to skip its comparison where there was no file to keep.
QByteArray embeddedServerBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the sign-in screen's error line for a session store that was told `problem`.
QString embeddedServerSignInError(const QString& problem)
{
    Supabase nowhere(BackendAddress{u"http://127.0.0.1:9"_s, u"key"_s, u"http://127.0.0.1:9"_s});
    AuthStore auth(std::make_shared<SupabaseAuthService>(nowhere));
    auth.setBackendUnavailable(problem);
    AppStore store;
    SignInScreen screen(auth, store);
    screen.resize(900, 780);
    screen.show();
    for (QLabel* label : screen.findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label is hidden within the screen, whatever the desktop
        // does with the window. A label that isn't plain text gets a prefix, so the caller's
        // comparison fails even when the characters match: a problem with "<b>" in it has to be
        // shown as written.
        if (label->accessibleName() == u"Error"_s && label->isVisibleTo(&screen))
            return label->textFormat() == Qt::PlainText ? label->text()
                                                        : u"(read as markup) "_s + label->text();
    }
    return QString();
}

// How many of `count` connections opened at once to `port` of 127.0.0.1 the
// system completes within `patience`, while nobody accepts them.
int embeddedServerConnectionsCompleted(quint16 port, int count, std::chrono::milliseconds patience)
{
    QList<int> sockets;
    for (int i = 0; i < count; ++i) {
        // Non-blocking sockets let connect return before the handshake is over, so the connections
        // are under way together instead of one after another.
        const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        sockets.append(descriptor);
    }
    // One deadline covers the whole burst. Once it has passed, poll is called with 0 and counts
    // just the sockets that are already decided, so 300 sockets take no longer than one.
    const QDeadlineTimer deadline(patience);
    int completed = 0;
    for (const int descriptor : std::as_const(sockets)) {
        pollfd waiting{descriptor, POLLOUT, 0};
        int error = -1;
        socklen_t length = sizeof error;
        // A socket also becomes writable when its connection failed, so SO_ERROR has to tell the
        // two apart. The error starts at -1 and counts as success only if getsockopt has set it to
        // 0.
        if (::poll(&waiting, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) == 1 &&
            ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            ++completed;
        ::close(descriptor);
    }
    return completed;
}

// The upgrade's window, when one is shown.
DataUpgradeView* embeddedServerUpgradeShown()
{
    // The list of top-level widgets holds hidden windows too, hence the check for visibility.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* upgrade = qobject_cast<DataUpgradeView*>(window); upgrade && upgrade->isVisible())
            return upgrade;
    }
    return nullptr;
}

} // namespace

// The tests run the real server program, or shell scripts that replace or wrap it. They share one
// temporary home: its data folder is emptied before each test, while scripts and marker files
// beside that folder stay, so a test that waits for a marker has to remove an old one first.
class EmbeddedServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsOnlyWithoutBackend_data();
    void startsOnlyWithoutBackend();
    void startAndStop();
    void waitsForAnUpgradingServer_data();
    void waitsForAnUpgradingServer();
    void aStopLetsTheUpgradeFinish();
    void aClosedUpgradeAnswersALaterLaunch_data();
    void aClosedUpgradeAnswersALaterLaunch();
    void startFailures_data();
    void startFailures();
    void refusalsReachTheSignIn_data();
    void refusalsReachTheSignIn();
    void findsTheServer_data();
    void findsTheServer();
    void aBurstOfConnectionsWaitsInTheQueue_data();
    void aBurstOfConnectionsWaitsInTheQueue();
    void whatItStartsGetsTheUsersEnvironment_data();
    void whatItStartsGetsTheUsersEnvironment();
    void searchesPlacesWhereTheSettingsSay();

private:
    QString m_server;
    QTemporaryDir m_home;
};

void EmbeddedServerTest::initTestCase()
{
    m_server = qEnvironmentVariable("VORNELO_SERVER");
    // A failure here ends the run, as Qt Test runs no test function after a failed initTestCase.
    QVERIFY2(QFileInfo(m_server).isExecutable(), "VORNELO_SERVER names no program");
    QVERIFY(m_home.isValid());
    // Moves the default data file into the temporary home, so the tests don't touch the user's own
    // data. EmbeddedServer::defaultDataFile() then gives data/vornelo/server.db below it.
    qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8());
    Config::setBundleSettingsPath(m_home.filePath(u"vornelo-bundle.ini"_s));
}

void EmbeddedServerTest::init()
{
    // The environment belongs to the process and outlasts a test. An address left by an earlier
    // row would count as a configured backend, and whenNoBackend would give no server.
    qunsetenv("SUPABASE_URL");
    qunsetenv("SUPABASE_ANON_KEY");
    // Every row starts without a data file, so a damaged file, a folder or a looping link from one
    // refusal doesn't meet the next.
    QDir(m_home.filePath(u"data"_s)).removeRecursively();
}

void EmbeddedServerTest::startsOnlyWithoutBackend_data()
{
    QTest::addColumn<QString>("environmentUrl");
    QTest::addColumn<QString>("bundleUrl");
    QTest::addColumn<QString>("builtinUrl");
    QTest::addColumn<bool>("starts");

    // Each of the three places is filled alone once, which shows that any one of them is enough to
    // keep the server from starting.
    const QString hosted = u"https://backend.example.com"_s;
    QTest::newRow("nothing configured") << QString() << QString() << QString() << true;
    QTest::newRow("environment") << hosted << QString() << QString() << false;
    QTest::newRow("bundle settings") << QString() << hosted << QString() << false;
    QTest::newRow("built-in settings") << QString() << QString() << hosted << false;
}

void EmbeddedServerTest::startsOnlyWithoutBackend()
{
    QFETCH(QString, environmentUrl);
    QFETCH(QString, bundleUrl);
    QFETCH(QString, builtinUrl);
    QFETCH(bool, starts);

    // Written for every row, because init() leaves this file alone and the addresses of the row
    // before would still be in it.
    writeBundleSettings(Config::bundleSettingsPath(), bundleUrl, builtinUrl);
    if (!environmentUrl.isEmpty())
        qputenv("SUPABASE_URL", environmentUrl.toUtf8());
    const QString dataFile = m_home.filePath(u"data/vornelo/server.db"_s);
    QCOMPARE(EmbeddedServer::defaultDataFile(), dataFile);

    const std::unique_ptr<EmbeddedServer> server =
        EmbeddedServer::whenNoBackend(QFileInfo(m_server).absolutePath());
    // whenNoBackend returns null when a backend is configured, so the pointer itself is the
    // answer.
    QCOMPARE(bool(server), starts);
    if (!starts) {
        // Deciding against a server must not change the environment. In the two rows that use the
        // settings file the variable is unset, which compares equal to the empty address.
        QCOMPARE(qEnvironmentVariable("SUPABASE_URL"), environmentUrl);
        return;
    }
    // The order matters: the start only begins here, and the address and key are handed to the
    // settings after the wait has shown that the server serves.
    server->startForApplication();
    QVERIFY2(embeddedServerServes(*server), qPrintable(server->errorString()));
    server->pointApplicationHere();
    QVERIFY(QFileInfo::exists(dataFile));
    // What the process's backend settings now resolve to.
    QCOMPARE(Config::supabaseURL(), server->url().toString());
    QCOMPARE(Config::supabaseAnonKey(), server->anonKey());
    QVERIFY(accepts(server->url()));
}

void EmbeddedServerTest::startAndStop()
{
    // None of these folders exists after init(), so the start has to create the whole path.
    const QString dataFile = m_home.filePath(u"data/nested/folder/server.db"_s);
    // Held by a pointer so that stopping the server and destroying the object can be checked
    // apart; the port is given up only by the second.
    auto server = std::make_unique<EmbeddedServer>();
    server->start(m_server, dataFile);
    QVERIFY2(embeddedServerServes(*server), qPrintable(server->errorString()));
    QCOMPARE(server->url().scheme(), u"http"_s);
    QCOMPARE(server->url().host(), u"127.0.0.1"_s);
    QVERIFY(!server->anonKey().isEmpty());
    QVERIFY(QFileInfo::exists(dataFile));
    // Only the user may read the local accounts.
    const QFileDevice::Permissions permissions = QFileInfo(QFileInfo(dataFile).absolutePath()).permissions();
    // Together the two checks ask for mode 0700. With 0750 the first would still pass, and the
    // second would fail on the group's rights.
    QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    QVERIFY(accepts(server->url()));
    // The listening socket goes to the server alone: another program started meanwhile holds none.
    QProcess other;
    // The shell lists its own open descriptors, which are whatever it inherited from this process.
    other.start(u"/bin/sh"_s, {u"-c"_s, u"ls -l /proc/$$/fd"_s});
    QVERIFY(other.waitForFinished(10000));
    const QByteArray descriptors = other.readAllStandardOutput();
    // QProcess connects the standard channels through pipes, so a pipe has to be in the list.
    // Without this check an empty listing would pass the next one.
    QVERIFY(descriptors.contains("pipe:"));
    QVERIFY2(!descriptors.contains("socket:"), descriptors.constData());

    // Copied, because the object is gone by the time the port is tried for the last time.
    const QUrl url = server->url();

    // Stopped, its port stays the application's until the object goes: no other program listens there.
    server->stop();
    QVERIFY(!server->isRunning());
    QTcpServer stranger;
    // Listening has to fail although the server has ended, since the application still holds the
    // port.
    QVERIFY(!stranger.listen(QHostAddress::LocalHost, quint16(url.port())));
    server.reset();
    QVERIFY(!accepts(url));
}

void EmbeddedServerTest::waitsForAnUpgradingServer_data()
{
    QTest::addColumn<bool>("slowerThanTheTimeout");
    // The real server, upgrading a data file of the release before schema versions.
    QTest::newRow("an earlier release's file") << false;
    // The server says it upgrades, and takes longer than a start may take to say anything.
    QTest::newRow("longer than the start may take") << true;
}

void EmbeddedServerTest::waitsForAnUpgradingServer()
{
    QFETCH(bool, slowerThanTheTimeout);
    const QString dataFile = m_home.filePath(u"data/vornelo/server.db"_s);
    // Made here because the earlier data file is written before the server has had a chance to
    // create its folder.
    QVERIFY(QDir().mkpath(QFileInfo(dataFile).absolutePath()));
    QString program = m_server;
    if (slowerThanTheTimeout) {
        program = m_home.filePath(u"slow-upgrade"_s);
        // Each pause of 0.6 s is twice the start timeout of 300 ms set below, so restarting the
        // timeout at every line would not be enough: it has to be lifted while the upgrade runs.
        // At the end exec puts the real server in the script's place, with the same process id,
        // open descriptors and arguments.
        writeShellScript(program, u"echo '{\"upgrading\":{\"from\":4,\"to\":6}}'\nsleep 0.6\n"
                                  u"echo '{\"upgrade_progress\":0.5}'\nsleep 0.6\n"
                                  u"echo '{\"upgrade_progress\":1}'\nexec \"%1\" \"$@\"\n"_s.arg(m_server));
    } else {
        embeddedServerEarlierFile(dataFile);
    }

    EmbeddedServer server;
    server.setStartTimeout(std::chrono::milliseconds(slowerThanTheTimeout ? 300 : 15000));
    QList<EmbeddedServer::Upgrade> told;
    // Set before the start, so that the first message can't be missed.
    server.setUpgradeObserver([&told](const EmbeddedServer::Upgrade& upgrade) { told.append(upgrade); });
    server.start(program, dataFile);
    QVERIFY2(embeddedServerServes(server), qPrintable(server.errorString()));
    QVERIFY(accepts(server.url()));

    // Told at once, before any share is known, and at last that it is done.
    QVERIFY(told.size() >= 2);
    // The script announces version 4, while the real server reads 0 from the earlier file. The
    // target is compared with "at least", since a server may upgrade past 6.
    QCOMPARE(told.first().fromVersion, slowerThanTheTimeout ? 4 : 0);
    QVERIFY(told.first().toVersion >= 6);
    // The share done is optional: it is empty while unknown, which differs from 0, and exactly 1.0
    // in the last message.
    QVERIFY(!told.first().done);
    QCOMPARE(told.last().done, std::optional<double>(1.0));
}

void EmbeddedServerTest::aStopLetsTheUpgradeFinish()
{
    // A server amid its upgrade, which a SIGTERM does not end before the
    // upgrade is done, and which lasts well past the stop's time-out.
    const QString finished = m_home.filePath(u"upgrade-finished"_s);
    QFile::remove(finished);
    const QString program = m_home.filePath(u"long-upgrade"_s);
    // An ignored signal stays ignored in the programs a shell starts, so a SIGTERM doesn't cut the
    // sleep short either. The script gives no address, so the start could not succeed even if it
    // weren't abandoned.
    writeShellScript(program, u"trap '' TERM\necho '{\"upgrading\":{\"from\":0,\"to\":6}}'\n"
                              u"sleep 1\ntouch \"%1\"\n"_s.arg(finished));

    EmbeddedServer server;
    // A quarter of the second that the script takes. A stop that killed the program at its
    // time-out would leave no marker file.
    server.setStopTimeout(std::chrono::milliseconds(250));
    // The user quits while it upgrades.
    server.setUpgradeObserver([&server](const EmbeddedServer::Upgrade&) { server.abandonStart(); });
    server.start(program, m_home.filePath(u"data/server.db"_s));
    QVERIFY(!embeddedServerServes(server));
    QVERIFY(!server.isStarting());
    QVERIFY(server.abandoned());
    // The marker is looked for right after this call without a further wait, so the program must
    // have run to its end by the time stop() returns.
    server.stop();
    // Never ended half-way: it ran to its end.
    QVERIFY(QFileInfo::exists(finished));
}

void EmbeddedServerTest::aClosedUpgradeAnswersALaterLaunch_data()
{
    QTest::addColumn<bool>("launchedAgain");
    QTest::newRow("launched again while it upgrades") << true;
    QTest::newRow("never launched again") << false;
}

// The upgrade's window is closed; the first process waits for the upgrade
// with its events flowing, so a later launch is answered at once and brings
// the upgrade back, and the application follows. Without a later launch it
// ends once the upgrade is done, never half-way.
void EmbeddedServerTest::aClosedUpgradeAnswersALaterLaunch()
{
    QFETCH(bool, launchedAgain);
    // Two marker files link the test and the script: the test creates the first to let the upgrade
    // end, and the script creates the second when it has.
    const QString go = m_home.filePath(u"upgrade-may-finish"_s);
    const QString upgraded = m_home.filePath(u"upgrade-done"_s);
    // Both lie outside the data folder that init() empties, so the markers of the first row would
    // still be there in the second and end its upgrade at once.
    QFile::remove(go);
    QFile::remove(upgraded);
    // The real server, after an upgrade that lasts until the test lets it end (15 s at most).
    const QString program = m_home.filePath(u"held-upgrade"_s);
    // Asked to stop while it upgrades, it ends once the upgrade is done, as the server does.
    writeShellScript(program, u"stop=\ntrap 'stop=1' TERM\necho '{\"upgrading\":{\"from\":4,\"to\":6}}'\n"
                              u"echo '{\"upgrade_progress\":0.4}'\ni=0\n"
                              u"while [ ! -e \"%1\" ] && [ $i -lt 150 ]; do sleep 0.1; i=$((i+1)); done\n"
                              u"touch \"%2\"\n[ -n \"$stop\" ] && exit 0\ntrap - TERM\n"
                              u"exec \"%3\" \"$@\"\n"_s.arg(go, upgraded, m_server));
    const QString dataFile = m_home.filePath(u"data/vornelo/server.db"_s);
    QVERIFY(QDir().mkpath(QFileInfo(dataFile).absolutePath()));

    // The two launches, each with a connection of its own, as two processes have.
    static int round = 0;
    // The process id keeps test runs on the same bus apart, and the round keeps the two rows
    // apart, as in app.vornelo.Test.p4711.r2. The letters are needed because a part of a bus name
    // may not begin with a digit.
    const QString service =
        u"app.vornelo.Test.p%1.r%2"_s.arg(QCoreApplication::applicationPid()).arg(++round);
    // connectToBus gives back the existing connection when the name is already in use, so two
    // launches need two names.
    const QString firstBus = u"first-launch-%1"_s.arg(round);
    const QString laterBus = u"later-launch-%1"_s.arg(round);
    // Declared before the first instance, so it runs after that instance is destroyed and its
    // connection is no longer needed.
    const auto disconnect = qScopeGuard([&] {
        QDBusConnection::disconnectFromBus(firstBus);
        QDBusConnection::disconnectFromBus(laterBus);
    });
    SingleInstance first(QDBusConnection::connectToBus(QDBusConnection::SessionBus, firstBus), service);
    QCOMPARE(first.claim(), SingleInstance::Claim::first);

    std::optional<SingleInstance::Claim> laterClaim;
    bool shownAgain = false;
    bool closedWhileUpgrading = false;
    QTimer steps;
    int step = 0;
    // LocalBackendStart::run below doesn't return until the start is decided, so the test acts
    // from this timer while run lets events through. Step 0 repeats until the window appears and
    // closes it; step 1 follows on a later tick; from step 2 on nothing happens.
    connect(&steps, &QTimer::timeout, this, [&] {
        DataUpgradeView* shown = embeddedServerUpgradeShown();
        if (step == 0 && shown) {
            shown->close();
            ++step;
        } else if (step == 1) {
            // Both halves are needed: the window has gone, and the upgrade has not finished yet.
            // Otherwise a window that closed because the upgrade was done would pass as one closed
            // by the user.
            closedWhileUpgrading = !embeddedServerUpgradeShown() && !QFileInfo::exists(upgraded);
            if (launchedAgain) {
                SingleInstance later(QDBusConnection::connectToBus(QDBusConnection::SessionBus, laterBus),
                                     service);
                laterClaim = later.claim();
                // Read as soon as the claim returns, so the window has to be back by the time the
                // later launch gets its answer.
                shownAgain = embeddedServerUpgradeShown() != nullptr;
            }
            // Opening the file for writing creates it, and the temporary object closes it again.
            // This happens in both rows, or the script would wait out its full time.
            QFile(go).open(QIODevice::WriteOnly);
            ++step;
        }
    });
    steps.start(100);
    // The program of the server stands where the application looks for it.
    writeBundleSettings(Config::bundleSettingsPath(), QString(), QString());
    const QString applicationDir = m_home.filePath(u"held"_s);
    QVERIFY(QDir().mkpath(applicationDir));
    // The link of the row before has to go first, because QFile::link doesn't replace an existing
    // file.
    QFile::remove(applicationDir + u"/vornelo-server"_s);
    QVERIFY(QFile::link(program, applicationDir + u"/vornelo-server"_s));
    const std::unique_ptr<EmbeddedServer> held = EmbeddedServer::whenNoBackend(applicationDir);
    QVERIFY(held);
    const LocalBackendStart::Outcome outcome = LocalBackendStart::run(*held, first);
    steps.stop();

    QVERIFY(closedWhileUpgrading);
    // The upgrade ran to its end either way.
    QVERIFY(QFileInfo::exists(upgraded));
    if (launchedAgain) {
        QCOMPARE(laterClaim, std::optional(SingleInstance::Claim::handedOver));
        QVERIFY(shownAgain);
        QCOMPARE(outcome, LocalBackendStart::Outcome::started);
        QVERIFY(held->isRunning());
        QVERIFY(accepts(held->url()));
    } else {
        // Here the script has been asked to stop and exits after its upgrade without becoming the
        // server, so nothing is left running.
        QCOMPARE(outcome, LocalBackendStart::Outcome::closed);
        QVERIFY(!held->isRunning());
    }
    // Hidden windows count as well, unlike in embeddedServerUpgradeShown: the upgrade's window
    // must have been destroyed, not just closed.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<DataUpgradeView*>(window));
}

void EmbeddedServerTest::startFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");

    // The three rows fail at successive points: the program can't be started, it starts but ends
    // without a word, or it prints a line that holds no address. /bin/echo does the last by
    // repeating the arguments it was given.
    QTest::newRow("no such program") << u"/nonexistent/vornelo-server"_s << u"did not start"_s;
    QTest::newRow("ends without an address") << u"/bin/true"_s << u"ended before it gave its address"_s;
    QTest::newRow("prints no address") << u"/bin/echo"_s << u"gave no usable address"_s;
}

void EmbeddedServerTest::startFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, reason);

    EmbeddedServer server;
    server.start(program, m_home.filePath(u"data/server.db"_s));
    QVERIFY(!embeddedServerServes(server));
    QVERIFY(!server.isStarting());
    QVERIFY2(server.errorString().contains(reason), qPrintable(server.errorString()));
    // A failed start must not leave an address behind that a caller could go on to use.
    QVERIFY(server.url().isEmpty());
}

void EmbeddedServerTest::refusalsReachTheSignIn_data()
{
    // The reason is the code the server gives, and the words are what the user reads. namesTheFile
    // says whether the refusal and the message must hold the path of the data file; the read-only
    // row is false there because its message names the folder, which has a check of its own.
    QTest::addColumn<EmbeddedServerRefusal>("refusal");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("namesTheFile");
    // What the user reads, in English and in Dutch.
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("dutch");

    QTest::newRow("data file of a newer release")
        << EmbeddedServerRefusal::newerFile << u"newer_data_file"_s << true
        << u"was written by a newer version of Vornelo. Update Vornelo to open it."_s
        << u"is geschreven door een nieuwere versie van Vornelo. Werk Vornelo bij"_s;
    QTest::newRow("not a database") << EmbeddedServerRefusal::notADatabase << u"data_file_damaged"_s << true
                                    << u"is damaged or is not a Vornelo data file"_s
                                    << u"is beschadigd of is geen gegevensbestand van Vornelo"_s;
    QTest::newRow("a folder where the file belongs")
        << EmbeddedServerRefusal::folderInPlace << u"data_file_unwritable"_s << true
        << u"Vornelo cannot open or write its data file"_s << u"Vornelo kan zijn gegevensbestand"_s;
    QTest::newRow("a file that cannot be looked at")
        << EmbeddedServerRefusal::loopingLink << u"data_file_not_private"_s << true
        << u"Vornelo could not make"_s << u"Vornelo kon"_s;
    QTest::newRow("port taken") << EmbeddedServerRefusal::portTaken << u"port_unavailable"_s << false
                                << u"Vornelo found no free local network port"_s
                                << u"Vornelo vond geen vrije lokale netwerkpoort"_s;
    QTest::newRow("another server on the file")
        << EmbeddedServerRefusal::inUse << u"data_file_in_use"_s << true
        << u"Another Vornelo data service still uses the data file"_s
        << u"Een andere gegevensdienst van Vornelo gebruikt het gegevensbestand"_s;
    QTest::newRow("a read-only data folder")
        << EmbeddedServerRefusal::readOnlyFolder << u"data_folder_unwritable"_s << false
        << u"Vornelo cannot write to the folder"_s << u"Vornelo kan niet schrijven in de map"_s;
    // A reason of a later server: its own words, as they stand.
    QTest::newRow("a reason this application does not know")
        << EmbeddedServerRefusal::unknownReason << u"disk_on_fire"_s << false
        << u"<b>The disk</b> is on fire"_s << u"<b>The disk</b> is on fire"_s;
}

void EmbeddedServerTest::refusalsReachTheSignIn()
{
    QFETCH(EmbeddedServerRefusal, refusal);
    QFETCH(QString, reason);
    QFETCH(bool, namesTheFile);
    QFETCH(QString, english);
    QFETCH(QString, dutch);

    const QString dataFile = m_home.filePath(u"data/vornelo/server.db"_s);
    const QString folder = QFileInfo(dataFile).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QString program = m_server;
    // The socket, the mount flag and the earlier process are declared outside the switch because
    // the obstacle has to last until the server has met it.
    QTcpServer taken;
    bool mounted = false;
    // A failing check returns from the test early, so the unmounting hangs on the scope. A mount
    // left in place would keep init() from emptying the data folder for later tests.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });
    // A server of an earlier launch, stopped when that launch was killed.
    QProcess earlier;
    const auto ended = qScopeGuard([&earlier] {
        // The id is 0 in the rows that start no earlier server, and kill with 0 would signal the
        // test's whole process group.
        if (earlier.processId() > 0)
            ::kill(pid_t(earlier.processId()), SIGCONT);
        earlier.kill();
        earlier.waitForFinished(10000);
    });
    switch (refusal) {
    case EmbeddedServerRefusal::newerFile: {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(dataFile.toUtf8().constData(), &db), SQLITE_OK);
        // A schema version of 1000 lies far above the server's own, which makes the file look like
        // the work of a later release.
        const int written = sqlite3_exec(db, "CREATE TABLE later (id INTEGER); PRAGMA user_version = 1000;",
                                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(written, SQLITE_OK);
        break;
    }
    case EmbeddedServerRefusal::notADatabase:
        // The text is 23 bytes long, so the file has 4600 bytes and begins with something other
        // than the header SQLite looks for.
        embeddedServerWriteFile(dataFile, QByteArray("Not a database at all. ").repeated(200));
        break;
    case EmbeddedServerRefusal::folderInPlace:
        // Creates a folder under the name of the data file itself. It can't be read as a file, so
        // the comparison of contents below is skipped.
        QVERIFY(QDir().mkpath(dataFile));
        break;
    case EmbeddedServerRefusal::loopingLink:
        QVERIFY(QFile::link(dataFile, dataFile));
        break;
    case EmbeddedServerRefusal::portTaken:
        // Without a port given, the system picks a free one, and the socket holds it until the
        // test ends.
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        // The script takes just its second argument, the path that follows --data, and drops the
        // rest, so the server has to open the taken port itself.
        program = m_home.filePath(u"on-a-taken-port"_s);
        // Its data file, on a port of its own choosing that another program holds.
        writeShellScript(program,
                         u"exec \"%1\" --data \"$2\" --port %2\n"_s.arg(m_server).arg(taken.serverPort()));
        break;
    case EmbeddedServerRefusal::inUse:
        earlier.start(m_server, {u"--data"_s, dataFile, u"--port"_s, u"0"_s});
        QVERIFY(earlier.waitForStarted(10000));
        // Waits for a whole line, and the next check finds the address in it. From then on the
        // earlier server is up and has the data file.
        QVERIFY(QTest::qWaitFor([&earlier] { return earlier.canReadLine(); }, 30000));
        QVERIFY(earlier.readLine().contains("\"url\""));
        // A stopped process keeps its open files and locks but can't react, so it neither gives up
        // the data file nor ends when asked.
        QCOMPARE(::kill(pid_t(earlier.processId()), SIGSTOP), 0);
        // Refused all the same after a shorter wait for the earlier one to end.
        program = m_home.filePath(u"impatient-server"_s);
        writeShellScript(program, u"exec \"%1\" \"$@\" --data-file-wait-seconds 0.5\n"_s.arg(m_server));
        break;
    case EmbeddedServerRefusal::readOnlyFolder:
        // A read-only disk, which stops root as well.
        mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        // Mounting needs rights that an ordinary user lacks. The flag is false then, so the guard
        // above unmounts nothing.
        if (!mounted)
            QSKIP("this case needs the right to mount a tmpfs");
        break;
    case EmbeddedServerRefusal::unknownReason:
        // The line for stderr and the detail differ in wording, so the check on the error text
        // below shows that the detail from the JSON line arrived.
        program = m_home.filePath(u"later-server"_s);
        writeShellScript(program, u"echo 'vornelo-server: the disk is on fire' >&2\n"
                                  u"echo '{\"refused\":{\"reason\":\"disk_on_fire\","
                                  u"\"detail\":\"<b>The disk</b> is on fire\"}}'\nexit 1\n"_s);
        break;
    }
    // Taken after the obstacle is in place and before the server runs, so it is the content that
    // the refused start has to leave alone.
    const QByteArray before = embeddedServerBytes(dataFile);

    EmbeddedServer server;
    server.start(program, dataFile);
    QVERIFY(!embeddedServerServes(server));
    QVERIFY(!server.isStarting());
    // Checked before the refusal is read; a start that failed without giving a reason ends the
    // test here with its error text.
    QVERIFY2(server.refusal(), qPrintable(server.errorString()));
    QCOMPARE(server.refusal()->reason, reason);
    // The server's own words reach the error.
    QVERIFY(!server.refusal()->detail.isEmpty());
    QVERIFY2(server.errorString().contains(server.refusal()->detail), qPrintable(server.errorString()));
    if (namesTheFile)
        QCOMPARE(server.refusal()->path, dataFile);
    // A file that was there stays as it was.
    if (!before.isEmpty())
        QCOMPARE(embeddedServerBytes(dataFile), before);

    // The language is set on the shared Loc as well as passed to the message, because the sign-in
    // screen is built afterwards and takes no language of its own. For the unknown reason both
    // languages expect the same words.
    for (const auto& [lang, words] : {std::pair{u"en"_s, english}, std::pair{u"nl"_s, dutch}}) {
        Loc::shared().setLang(lang);
        const QString problem = BackendProblem::message(server, lang);
        QVERIFY2(problem.contains(words), qPrintable(problem));
        if (namesTheFile)
            QVERIFY2(problem.contains(dataFile), qPrintable(problem));
        if (refusal == EmbeddedServerRefusal::readOnlyFolder)
            QVERIFY2(problem.contains(folder), qPrintable(problem));
        // An exact comparison: the screen has to show the whole message, unshortened and with its
        // markup characters visible.
        QCOMPARE(embeddedServerSignInError(problem), problem);
    }
    // The language is shared by the process, so it is set back for the tests that follow.
    Loc::shared().setLang(u"en"_s);
}

void EmbeddedServerTest::findsTheServer_data()
{
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("applicationDir");
    QTest::addColumn<QString>("found");

    // These paths are relative to a temporary root. In the build tree the application's folder is
    // build/src/app, so its server lies two levels up and then in server.
    const QString installed = u"bin/vornelo-server"_s;
    const QString built = u"build/server/vornelo-server"_s;
    QTest::newRow("installed side by side")
        << QStringList{installed} << QStringList() << u"bin"_s << installed;
    QTest::newRow("build tree") << QStringList{built} << QStringList() << u"build/src/app"_s << built;
    // Both places hold a program here, which settles the order of the search.
    QTest::newRow("beside comes first")
        << QStringList{built, u"build/src/app/vornelo-server"_s} << QStringList() << u"build/src/app"_s
        << u"build/src/app/vornelo-server"_s;
    QTest::newRow("none") << QStringList() << QStringList() << u"bin"_s << QString();
    QTest::newRow("a file that cannot be run")
        << QStringList() << QStringList{installed} << u"bin"_s << QString();
}

void EmbeddedServerTest::findsTheServer()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, applicationDir);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // In the row without files nothing else would create the application's folder.
    QDir(root.path()).mkpath(applicationDir);
    for (const QString& path : executables + plainFiles) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(path).path()));
        QFile file(root.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The files are empty, so the right to execute is the one thing that sets a program apart
        // from a plain file.
        if (executables.contains(path))
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    const QString result = EmbeddedServer::findProgram(root.filePath(applicationDir));
    // The expected path is cleaned, so the result must not keep a detour such as
    // build/src/app/../../server. An empty expectation stays empty instead of turning into the
    // root folder.
    QCOMPARE(result, found.isEmpty() ? QString() : QDir::cleanPath(root.filePath(found)));
}

void EmbeddedServerTest::aBurstOfConnectionsWaitsInTheQueue_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("the application's socket, handed to its server") << true;
    QTest::newRow("the server's own, on --port") << false;
}

// Opened while the server is busy (stopped here), a burst of connections
// waits in the system's queue for it, none dropped to be sent again a
// second later.
void EmbeddedServerTest::aBurstOfConnectionsWaitsInTheQueue()
{
    QFETCH(bool, handedOver);
    // Both are declared and just one is started, because the server has to outlive the branch that
    // starts it.
    EmbeddedServer embedded;
    TestServer own;
    quint16 port = 0;
    qint64 pid = 0;
    if (handedOver) {
        embedded.start(m_server, m_home.filePath(u"data/burst.db"_s));
        QVERIFY2(embeddedServerServes(embedded), qPrintable(embedded.errorString()));
        port = quint16(embedded.url().port());
        pid = embedded.processId();
    } else {
        QVERIFY2(own.start(), qPrintable(own.errorString()));
        port = quint16(own.url().port());
        pid = own.pid();
    }
    // Frozen, the server accepts nothing, so each completed connection is the work of the system's
    // queue alone.
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    // Declared after the servers, so it runs before they are destroyed and they find a process
    // that can react when they stop it.
    const auto resumed = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });

    // Enough to overflow a short queue: with 128 places Linux would complete about 129 of these,
    // and the others would time out.
    constexpr int burst = 300;
    QCOMPARE(embeddedServerConnectionsCompleted(port, burst, std::chrono::seconds(5)), burst);
}

// How a test has the application start a program of its own.
enum class EmbeddedServerChild {
    relaunch,
    openedProgram,
    restartedServer,
};

void EmbeddedServerTest::whatItStartsGetsTheUsersEnvironment_data()
{
    QTest::addColumn<EmbeddedServerChild>("child");
    QTest::newRow("the program relaunched after an update") << EmbeddedServerChild::relaunch;
    QTest::newRow("a program it opens") << EmbeddedServerChild::openedProgram;
    QTest::newRow("its server started again") << EmbeddedServerChild::restartedServer;
}

// The address and key of the application's own server stay in the
// application: a program it starts, the next Vornelo above all, sees the
// environment the user started it with, finds no backend there and starts a
// server of its own rather than sending its sign-ins to a port that may be
// another user's once this application has quit.
void EmbeddedServerTest::whatItStartsGetsTheUsersEnvironment()
{
    QFETCH(EmbeddedServerChild, child);
    writeBundleSettings(Config::bundleSettingsPath(), QString(), QString());
    const std::unique_ptr<EmbeddedServer> server =
        EmbeddedServer::whenNoBackend(QFileInfo(m_server).absolutePath());
    QVERIFY(server);
    server->startForApplication();
    QVERIFY2(embeddedServerServes(*server), qPrintable(server->errorString()));
    // From here on the application's settings give the address and key of its own server, which is
    // what the children below must not see.
    server->pointApplicationHere();

    const QString dumped = m_home.filePath(u"environment"_s);
    QFile::remove(dumped);
    const QString program = m_home.filePath(u"dump-environment"_s);
    // The dump is separated by null bytes, since a value may contain line breaks. It is written
    // under another name and then renamed, so once the file exists it is complete.
    writeShellScript(program, u"env -0 > \"%1.part\" && mv \"%1.part\" \"%1\"\n"_s.arg(dumped));
    QByteArray environment;
    switch (child) {
    case EmbeddedServerChild::relaunch: {
        QString error;
        QVERIFY2(Relaunch::start(program, {}, &error), qPrintable(error));
        // The program runs apart from this process and reports nothing back, so its file is the
        // sign that it has run.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dumped), 10000);
        environment = embeddedServerBytes(dumped);
        break;
    }
    case EmbeddedServerChild::openedProgram:
        QVERIFY(QProcess::startDetached(program, {}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dumped), 10000);
        environment = embeddedServerBytes(dumped);
        break;
    case EmbeddedServerChild::restartedServer: {
        const qint64 first = server->processId();
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        // The id changes once the application has noticed that the process is gone. Only then is
        // the restart asked for, so it doesn't act on a server believed to be running.
        QTRY_VERIFY_WITH_TIMEOUT(server->processId() != first, 10000);
        server->restart();
        QVERIFY2(embeddedServerServes(*server), qPrintable(server->errorString()));
        // The kernel shows here the environment a process was started with, separated by null
        // bytes like the dump of the other two cases.
        environment = embeddedServerBytes(u"/proc/%1/environ"_s.arg(server->processId()));
        break;
    }
    }
    // initTestCase set this variable, so it has to be there. Without this check an empty dump
    // would pass the checks below, which look for things that are absent.
    QVERIFY(environment.contains("XDG_DATA_HOME="));

    QProcessEnvironment seen;
    for (const QByteArray& entry : environment.split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        // Splits at the first equals sign, so "A=b=c" becomes A with the value "b=c". The empty
        // piece after the last null byte has no equals sign and is skipped.
        if (equals > 0)
            seen.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
    }
    QVERIFY2(!seen.contains(u"SUPABASE_URL"_s), qPrintable(seen.value(u"SUPABASE_URL"_s)));
    QVERIFY(!seen.contains(u"SUPABASE_ANON_KEY"_s));
    // Searches the raw bytes, so the key is found under whatever name it might have been passed
    // on.
    QVERIFY(!environment.contains(server->anonKey().toUtf8()));
    // A Vornelo started with it runs a server of its own.
    QVERIFY(Config::readBackend(Config::bundleSettingsPath(), seen).url.isEmpty());
    // Asked in this process, which already points to its own server: that address doesn't count as
    // a backend the user configured.
    QVERIFY(EmbeddedServer::whenNoBackend(QFileInfo(m_server).absolutePath()));
    // This one goes on with its own.
    QCOMPARE(Config::supabaseURL(), server->url().toString());
    QCOMPARE(Config::supabaseAnonKey(), server->anonKey());
}

// The company and address search of the application's own backend asks the
// map search the user's settings name.
void EmbeddedServerTest::searchesPlacesWhereTheSettingsSay()
{
    FakeMapSearch maps;
    maps.places = {FakeMapSearch::place(QString(), u"12, Oudegracht, Utrecht, 3511 AB, Nederland"_s,
                                        u"node"_s, 42, 52.0907, 5.1214, {{u"road"_s, u"Oudegracht"_s}})};
    // The address ends in a slash, and the request must still arrive at /search and not at
    // //search, as the last check shows.
    UserDefaults::open().setValue(u"nominatim.url"_s, maps.url() + u"/"_s);
    // Runs on an early return too, so the setting doesn't reach other tests that start a server.
    const auto forget = qScopeGuard([] { UserDefaults::open().remove(u"nominatim.url"_s); });
    EmbeddedServer server;
    server.start(m_server, m_home.filePath(u"data/places/server.db"_s));
    QVERIFY2(embeddedServerServes(server), qPrintable(server.errorString()));

    HttpTestClient client(server.url(), server.anonKey());
    // The search is called with a user's token, so an account is made on the new server first.
    const TestUser user = client.signUp(u"traveller@example.test"_s);
    const HttpReply found = client.sendJson("POST", "functions/v1/company-search", user.bearer(),
                                            {{u"kind"_s, u"address"_s}, {u"q"_s, u"oudegracht 12"_s}});
    QCOMPARE(found.status, 200);
    QCOMPARE(found.json().value(u"results"_s).toArray().size(), 1);
    // One question leads to exactly one request, and checking the count first means first() has
    // something to read.
    QCOMPARE(maps.requests.size(), 1);
    QCOMPARE(maps.requests.first().path, "/search"_ba);
}

VORNELO_TEST_MAIN(EmbeddedServerTest)
#include "tst_embeddedserver.moc"
