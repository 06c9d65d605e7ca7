// The vornelo program on an X server and a session bus of its own, with a
// server beside it that upgrades its data file until the test lets it end:
// its upgrade window is closed, and Vornelo is opened again while the upgrade
// runs or after it ended. The later launch never ends with nothing shown.
// A SIGTERM, as a logout sends it, ends it as a quit does.
// Its server, once it serves, is killed: another program that tries to
// listen on its port meanwhile never gets it, and a quit while it starts
// again ends the program and the server. Launched again and again on a busy
// machine, it shows its window each time.
#include "LaunchWindows.h"
#include "ShellScript.h"
#include "platform/hotkey/X11KeyGrab.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

namespace {

// The upgrade's window is the small one; the main window is at least 1080 wide.
std::optional<LaunchWindows::Window> upgradeLaunchShown(xcb_connection_t* connection, bool upgrade)
{
    for (const LaunchWindows::Window& window : LaunchWindows::titled(connection, "Vornelo")) {
        if (window.viewable && (window.width < 1000) == upgrade)
            return window;
    }
    return std::nullopt;
}

// When the quit comes.
enum class UpgradeLaunchQuitMoment {
    afterTheEnd,
    // The next server has been started.
    asTheNextStarts,
    duringASlowStart,
};

// Gives `window` the keyboard's focus.
void upgradeLaunchFocus(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
    QTest::qWait(300);
}

// Types Ctrl+Q into the window that has the focus.
void upgradeLaunchTypeQuit(xcb_connection_t* connection)
{
    constexpr xcb_keysym_t controlLeft = 0xffe3;
    constexpr xcb_keysym_t letterQ = 0x0071;
    const xcb_keycode_t control = X11KeyGrab::keycodeOf(connection, controlLeft).value_or(0);
    const xcb_keycode_t q = X11KeyGrab::keycodeOf(connection, letterQ).value_or(0);
    QVERIFY(control && q);
    for (const auto& [key, type] : {std::pair{control, XCB_KEY_PRESS}, std::pair{q, XCB_KEY_PRESS},
                                    std::pair{q, XCB_KEY_RELEASE}, std::pair{control, XCB_KEY_RELEASE}})
        xcb_test_fake_input(connection, uint8_t(type), key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

// The port of 127.0.0.1 that a socket of process `pid` listens on; 0 when none.
quint16 upgradeLaunchListeningPort(qint64 pid)
{
    QSet<QByteArray> sockets;
    const QDir descriptors(u"/proc/%1/fd"_s.arg(pid));
    for (const QString& name :
         descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[64] = {};
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(name)).constData(), target, sizeof target - 1);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            sockets.insert(link.mid(8).chopped(1));
    }
    QFile table(u"/proc/net/tcp"_s);
    if (sockets.isEmpty() || !table.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        // sl, local address, remote address, state (0A: listening), queues, timer, retransmits, uid, timeout,
        // inode.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 9 && fields[3] == "0A" && fields[1].startsWith("0100007F:") &&
            sockets.contains(fields[9]))
            return quint16(fields[1].mid(9).toUInt(nullptr, 16));
    }
    return 0;
}

// Whether process `pid` runs (a process that ended and waits to be reaped does not).
bool upgradeLaunchRuns(qint64 pid)
{
    QFile status(u"/proc/%1/stat"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = status.readAll();
    const qsizetype state = stat.lastIndexOf(')') + 2;
    return state > 1 && state < stat.size() && stat[state] != 'Z';
}

// The parent of process `pid`; 0 when it cannot be read.
qint64 upgradeLaunchParent(qint64 pid)
{
    QFile status(u"/proc/%1/stat"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = status.readAll();
    // After the name: the state, then the parent.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Whether an HTTP server answers on `port` of 127.0.0.1 (a server that has
// just started may take a while).
bool upgradeLaunchAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("GET /rest/v1/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    const QDeadlineTimer deadline(20000);
    while (!answer.contains("\r\n") && !deadline.hasExpired() &&
           (socket.bytesAvailable() || socket.state() == QAbstractSocket::ConnectedState)) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer.startsWith("HTTP/1.1 ");
}

// Another program of the machine that tries to listen on `port` of
// 127.0.0.1 as often as it can, until it does or is told to stop.
class UpgradeLaunchStranger
{
public:
    explicit UpgradeLaunchStranger(quint16 port)
        : m_thread([this, port] {
            const QDeadlineTimer deadline(20000);
            while (!m_stop && !deadline.hasExpired()) {
                const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
                const int reuse = 1;
                ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(port);
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                const bool listening =
                    ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(descriptor, 1) == 0;
                ::close(descriptor);
                if (listening) {
                    m_gotThePort = true;
                    return;
                }
            }
        })
    {}
    ~UpgradeLaunchStranger() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool gotThePort() const { return m_gotThePort; }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_gotThePort = false;
    std::thread m_thread;
};

// A busy machine: a thread that spins on every core, while it lives.
class UpgradeLaunchLoad
{
public:
    UpgradeLaunchLoad()
    {
        for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~UpgradeLaunchLoad()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    UpgradeLaunchLoad(const UpgradeLaunchLoad&) = delete;
    UpgradeLaunchLoad& operator=(const UpgradeLaunchLoad&) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

// Where each thread of process `pid` stands, as gdb reads it.
QString upgradeLaunchStacks(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(u"gdb"_s);
    if (gdb.isEmpty())
        return u"(no gdb here to read them)"_s;
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(gdb, {u"-batch"_s, u"-p"_s, QString::number(pid), u"-ex"_s, u"thread apply all bt"_s});
    reader.waitForFinished(60000);
    return QString::fromLocal8Bit(reader.readAll());
}

} // namespace

class UpgradeLaunchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aLaterLaunchShowsTheUpgradeOrTheApplication_data();
    void aLaterLaunchShowsTheUpgradeOrTheApplication();
    void anotherProgramNeverGetsThePort();
    void theServerStartedAgainKeepsNoAddress();
    void aQuitWhileTheServerStartsAgainEnds_data();
    void aQuitWhileTheServerStartsAgainEnds();
    void aLogoutEndsItAsAQuitDoes_data();
    void aLogoutEndsItAsAQuitDoes();
    void everyLaunchShowsAWindowOnABusyMachine();
    void openedAgainAfterARefusalItStartsTheServer();

private:
    QProcess* launch();
    // Ends the launches of earlier tests, and starts afresh.
    void endLaunches();
    // Launches the program on an upgraded data file; its server's process id
    // once the main window shows.
    qint64 launchServing();
    // The process ids of the servers started, the first first.
    QList<qint64> serverPids() const;
    QProcessEnvironment upgradeLaunchEnvironment() const;

    PrivateXServer m_xserver;
    xcb_connection_t* m_x = nullptr;
    QProcess m_bus;
    QString m_busAddress;
    QTemporaryDir m_home;
    QList<std::shared_ptr<QProcess>> m_launches;
};

void UpgradeLaunchTest::initTestCase()
{
    const QString program = qEnvironmentVariable("VORNELO_APP");
    const QString server = qEnvironmentVariable("VORNELO_SERVER");
    QVERIFY2(QFileInfo(program).isExecutable(), "VORNELO_APP names no program");
    QVERIFY2(QFileInfo(server).isExecutable(), "VORNELO_SERVER names no program");
    QVERIFY(m_home.isValid());
    QVERIFY(m_xserver.start(1600, 1000));
    QVERIFY(QDir().mkpath(m_home.filePath(u"runtime"_s)));
    QFile::setPermissions(m_home.filePath(u"runtime"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_x = xcb_connect(m_xserver.display().c_str(), nullptr);
    QVERIFY(m_x && !xcb_connection_has_error(m_x));

    // A session bus of this test alone: the program takes its well-known name there.
    m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(10000));
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_busAddress.isEmpty());
    // With a keyring on it, which the program asks for the saved session.
    QProcess keyring;
    keyring.setProcessEnvironment(upgradeLaunchEnvironment());
    keyring.start(u"gnome-keyring-daemon"_s, {u"--unlock"_s, u"--components=secrets"_s});
    QVERIFY(keyring.waitForStarted());
    keyring.write("vornelo-test");
    keyring.closeWriteChannel();
    QVERIFY(keyring.waitForFinished(10000));

    // The program, with a server beside it that upgrades until "go" exists; once
    // upgraded, it serves at once. It notes its process id, and starts slowly
    // (10 s) while "slow" exists.
    QVERIFY(QDir().mkpath(m_home.filePath(u"bin"_s)));
    QVERIFY(QFile::copy(program, m_home.filePath(u"bin/vornelo"_s)));
    writeShellScript(
        m_home.filePath(u"bin/vornelo-server"_s),
        u"echo $$ >> \"%4\"\nif [ -e \"%5\" ]; then\n"
        u"  i=0\n  while [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\nfi\n"
        u"done=\"%1\"\ngo=\"%2\"\nif [ ! -e \"$done\" ]; then\n"
        u"  stop=\n  trap 'stop=1' TERM\n  echo '{\"upgrading\":{\"from\":4,\"to\":6}}'\n"
        u"  echo '{\"upgrade_progress\":0.4}'\n  i=0\n"
        u"  while [ ! -e \"$go\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
        u"  touch \"$done\"\n  [ -n \"$stop\" ] && exit 0\n  trap - TERM\nfi\nexec \"%3\" \"$@\"\n"_s.arg(
            m_home.filePath(u"upgraded"_s), m_home.filePath(u"go"_s), server, m_home.filePath(u"pids"_s),
            m_home.filePath(u"slow"_s)));
}

void UpgradeLaunchTest::cleanupTestCase()
{
    // Their servers end with them.
    for (const std::shared_ptr<QProcess>& process : std::as_const(m_launches)) {
        process->kill();
        process->waitForFinished(5000);
    }
    if (m_x)
        xcb_disconnect(m_x);
    m_bus.kill();
    m_bus.waitForFinished();
}

QProcessEnvironment UpgradeLaunchTest::upgradeLaunchEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"SUPABASE_URL"_s, u"SUPABASE_ANON_KEY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    environment.insert(u"DISPLAY"_s, QString::fromStdString(m_xserver.display()));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    environment.insert(u"HOME"_s, m_home.filePath(u"home"_s));
    environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"home/data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"home/config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"home/cache"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"runtime"_s));
    return environment;
}

QProcess* UpgradeLaunchTest::launch()
{
    auto process = std::make_shared<QProcess>();
    process->setProcessEnvironment(upgradeLaunchEnvironment());
    process->setProgram(m_home.filePath(u"bin/vornelo"_s));
    process->start();
    m_launches.append(process);
    return process.get();
}

void UpgradeLaunchTest::aLaterLaunchShowsTheUpgradeOrTheApplication_data()
{
    QTest::addColumn<bool>("whileUpgrading");
    QTest::newRow("opened again while it upgrades") << true;
    QTest::newRow("opened again after the upgrade ended") << false;
}

void UpgradeLaunchTest::endLaunches()
{
    for (const std::shared_ptr<QProcess>& process : std::as_const(m_launches)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            QVERIFY(process->waitForFinished(10000));
        }
    }
    m_launches.clear();
    // Their servers end after them: one still running when the next test clears the data folder
    // would hold a lock file of its own beside that of the next launch's server.
    for (const qint64 pid : serverPids())
        QTRY_VERIFY_WITH_TIMEOUT(!upgradeLaunchRuns(pid), 10000);
    QFile::remove(m_home.filePath(u"pids"_s));
    QFile::remove(m_home.filePath(u"slow"_s));
}

QList<qint64> UpgradeLaunchTest::serverPids() const
{
    QFile file(m_home.filePath(u"pids"_s));
    QList<qint64> pids;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                pids.append(line.toLongLong());
        }
    }
    return pids;
}

qint64 UpgradeLaunchTest::launchServing()
{
    endLaunches();
    QDir(m_home.filePath(u"home/data"_s)).removeRecursively();
    QFile(m_home.filePath(u"upgraded"_s)).open(QIODevice::WriteOnly);
    launch();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(upgradeLaunchShown(m_x, false), 30000); }();
    if (QTest::currentTestFailed())
        return 0;
    const QList<qint64> pids = serverPids();
    return pids.size() == 1 ? pids.first() : 0;
}

void UpgradeLaunchTest::aLaterLaunchShowsTheUpgradeOrTheApplication()
{
    QFETCH(bool, whileUpgrading);
    endLaunches();
    QFile::remove(m_home.filePath(u"go"_s));
    QFile::remove(m_home.filePath(u"upgraded"_s));
    QDir(m_home.filePath(u"home/data"_s)).removeRecursively();

    QProcess* first = launch();
    QTRY_VERIFY_WITH_TIMEOUT(upgradeLaunchShown(m_x, true), 20000);
    LaunchWindows::close(m_x, upgradeLaunchShown(m_x, true)->id);
    QTRY_VERIFY(!upgradeLaunchShown(m_x, true));
    QTest::qWait(300);
    // Still upgrading: the first launch keeps running, nothing shown.
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(m_home.filePath(u"upgraded"_s)));

    if (!whileUpgrading) {
        // The upgrade ends; the first launch ends with it, the upgrade done.
        QFile(m_home.filePath(u"go"_s)).open(QIODevice::WriteOnly);
        QVERIFY(first->waitForFinished(20000));
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(QFileInfo::exists(m_home.filePath(u"upgraded"_s)));
    }

    QProcess* later = launch();
    if (whileUpgrading) {
        // Answered at once: the upgrade shows again, and the later launch leaves.
        QVERIFY(later->waitForFinished(4000));
        const QByteArray said = later->readAllStandardError();
        QVERIFY2(!said.contains("does not answer"), said.constData());
        QCOMPARE(later->exitCode(), 0);
        QTRY_VERIFY(upgradeLaunchShown(m_x, true));
        QFile(m_home.filePath(u"go"_s)).open(QIODevice::WriteOnly);
    }
    // The application's main window follows.
    QTRY_VERIFY_WITH_TIMEOUT(upgradeLaunchShown(m_x, false), 30000);
    QVERIFY(!upgradeLaunchShown(m_x, true));
}

// The server is killed while another program tries to listen on its port
// again and again: the port stays the application's, and the server started
// again answers on it.
void UpgradeLaunchTest::anotherProgramNeverGetsThePort()
{
    const qint64 first = launchServing();
    QVERIFY(first > 0);
    const quint16 port = upgradeLaunchListeningPort(first);
    QVERIFY(port > 0);

    UpgradeLaunchStranger stranger(port);
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    const auto listensAgain = [this] {
        return serverPids().size() == 2 && upgradeLaunchListeningPort(serverPids().last()) > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listensAgain() || stranger.gotThePort(), 20000);
    stranger.stop();
    QVERIFY2(!stranger.gotThePort(), "another program listened on the port of the application's server");
    QCOMPARE(upgradeLaunchListeningPort(serverPids().last()), port);
    QVERIFY(upgradeLaunchAnswers(port));
}

// The application's server address and key stay in the application: a
// server it starts again inherits the environment it was started with.
void UpgradeLaunchTest::theServerStartedAgainKeepsNoAddress()
{
    const qint64 first = launchServing();
    QVERIFY(first > 0);
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(serverPids().size() == 2 && upgradeLaunchListeningPort(serverPids().last()) > 0,
                             20000);
    QFile environment(u"/proc/%1/environ"_s.arg(serverPids().last()));
    QVERIFY(environment.open(QIODevice::ReadOnly));
    const QList<QByteArray> entries = environment.readAll().split('\0');
    QVERIFY(entries.contains("XDG_DATA_HOME=" + m_home.filePath(u"home/data"_s).toUtf8()));
    for (const QByteArray& entry : entries)
        QVERIFY2(!entry.startsWith("SUPABASE_"), entry.constData());
}

void UpgradeLaunchTest::aQuitWhileTheServerStartsAgainEnds_data()
{
    QTest::addColumn<UpgradeLaunchQuitMoment>("moment");
    QTest::newRow("right after the server ended") << UpgradeLaunchQuitMoment::afterTheEnd;
    QTest::newRow("as the next server starts") << UpgradeLaunchQuitMoment::asTheNextStarts;
    QTest::newRow("while a slow start is under way") << UpgradeLaunchQuitMoment::duringASlowStart;
}

// Ctrl+Q in the main window at each moment of a restart ends the program and
// every server it started, within seconds.
void UpgradeLaunchTest::aQuitWhileTheServerStartsAgainEnds()
{
    QFETCH(UpgradeLaunchQuitMoment, moment);
    const qint64 first = launchServing();
    QVERIFY(first > 0);
    QProcess* program = m_launches.last().get();
    const std::optional<LaunchWindows::Window> window = upgradeLaunchShown(m_x, false);
    QVERIFY(window);
    upgradeLaunchFocus(m_x, window->id);
    // The next server takes 10 s to start.
    if (moment == UpgradeLaunchQuitMoment::duringASlowStart)
        QFile(m_home.filePath(u"slow"_s)).open(QIODevice::WriteOnly);

    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    if (moment != UpgradeLaunchQuitMoment::afterTheEnd)
        QTRY_COMPARE_WITH_TIMEOUT(serverPids().size(), 2, 20000);
    upgradeLaunchTypeQuit(m_x);

    QVERIFY2(program->waitForFinished(10000), "the program did not end");
    for (const qint64 pid : serverPids())
        QTRY_VERIFY2(!upgradeLaunchRuns(pid), qPrintable(u"server %1 still runs"_s.arg(pid)));
}

void UpgradeLaunchTest::aLogoutEndsItAsAQuitDoes_data()
{
    QTest::addColumn<bool>("whileUpgrading");
    QTest::newRow("while its data file upgrades") << true;
    QTest::newRow("while it runs") << false;
}

// The SIGTERM of a logout or a shutdown ends the program as Ctrl+Q does: the
// upgrade of its data file, a write under way, is finished first, and the
// program ends normally, its server with it.
void UpgradeLaunchTest::aLogoutEndsItAsAQuitDoes()
{
    QFETCH(bool, whileUpgrading);
    QProcess* program = nullptr;
    if (whileUpgrading) {
        endLaunches();
        QFile::remove(m_home.filePath(u"go"_s));
        QFile::remove(m_home.filePath(u"upgraded"_s));
        QDir(m_home.filePath(u"home/data"_s)).removeRecursively();
        program = launch();
        QTRY_VERIFY_WITH_TIMEOUT(upgradeLaunchShown(m_x, true), 20000);
    } else {
        QVERIFY(launchServing() > 0);
        program = m_launches.last().get();
    }

    QCOMPARE(::kill(pid_t(program->processId()), SIGTERM), 0);
    if (whileUpgrading) {
        // It waits for the upgrade.
        QVERIFY(!program->waitForFinished(1000));
        QVERIFY(!QFileInfo::exists(m_home.filePath(u"upgraded"_s)));
        QFile(m_home.filePath(u"go"_s)).open(QIODevice::WriteOnly);
    }
    QVERIFY2(program->waitForFinished(20000), "the program did not end");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // Its server had ended when it did: the program stopped it.
    for (const qint64 pid : serverPids())
        QVERIFY2(!upgradeLaunchRuns(pid), qPrintable(u"server %1 still runs"_s.arg(pid)));
    QVERIFY(QFileInfo::exists(m_home.filePath(u"upgraded"_s)));
}

// Launched again and again while every core is busy, the program shows its
// window each time within seconds; the stacks of a launch that does not are
// in the failure.
void UpgradeLaunchTest::everyLaunchShowsAWindowOnABusyMachine()
{
    constexpr int launches = 30;
    endLaunches();
    QFile(m_home.filePath(u"upgraded"_s)).open(QIODevice::WriteOnly);
    const UpgradeLaunchLoad load;
    for (int turn = 1; turn <= launches; ++turn) {
        endLaunches();
        QTRY_VERIFY_WITH_TIMEOUT(!upgradeLaunchShown(m_x, false), 10000);
        const QProcess* program = launch();
        const QDeadlineTimer patience(30000);
        while (!upgradeLaunchShown(m_x, false) && !patience.hasExpired())
            QTest::qWait(50);
        if (!upgradeLaunchShown(m_x, false))
            QFAIL(qPrintable(
                u"launch %1 of %2 showed no window in 30 s; its threads:\n%3"_s.arg(turn).arg(launches).arg(
                    upgradeLaunchStacks(program->processId()))));
    }
    endLaunches();
}

// Refused because another data service holds the data file, the program
// says to end that one and open Vornelo again: doing so starts its server.
void UpgradeLaunchTest::openedAgainAfterARefusalItStartsTheServer()
{
    endLaunches();
    QDir(m_home.filePath(u"home/data"_s)).removeRecursively();
    QFile(m_home.filePath(u"upgraded"_s)).open(QIODevice::WriteOnly);
    const QString dataFile = m_home.filePath(u"home/data/vornelo/server.db"_s);
    QVERIFY(QDir().mkpath(QFileInfo(dataFile).absolutePath()));
    QProcess holder;
    holder.start(qEnvironmentVariable("VORNELO_SERVER"), {u"--data"_s, dataFile, u"--port"_s, u"0"_s});
    // Once it has ended its process id is 0, and kill(0) would wake every stopped process of
    // this one's group: under a parallel ctest run, another test's stalled keyring or server.
    const auto ended = qScopeGuard([&holder] {
        if (holder.processId() > 0)
            ::kill(pid_t(holder.processId()), SIGCONT);
        holder.kill();
        holder.waitForFinished(10000);
    });
    QVERIFY(holder.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 30000);
    QVERIFY(holder.readLine().contains("\"url\""));
    QCOMPARE(::kill(pid_t(holder.processId()), SIGSTOP), 0);

    launch();
    QTRY_VERIFY_WITH_TIMEOUT(upgradeLaunchShown(m_x, false), 60000);
    const auto notedServers = [this] {
        QStringList noted;
        for (const qint64 pid : serverPids())
            noted.append(u"%1 (%2)"_s.arg(pid).arg(upgradeLaunchRuns(pid) ? u"running"_s : u"ended"_s));
        return u"servers noted: "_s + noted.join(u", "_s);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(serverPids().size() == 1 && !upgradeLaunchRuns(serverPids().first()),
                              qPrintable(notedServers()), 30000);

    ::kill(pid_t(holder.processId()), SIGCONT);
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QProcess* again = launch();
    QVERIFY(again->waitForFinished(10000));
    QCOMPARE(again->exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(serverPids().size() == 2 && upgradeLaunchListeningPort(serverPids().last()) > 0,
                             60000);
    QVERIFY(upgradeLaunchAnswers(upgradeLaunchListeningPort(serverPids().last())));
    // The program that serves now took the refused one's place; it ends here, its server with it.
    const qint64 serving = upgradeLaunchParent(serverPids().last());
    QVERIFY(serving > 0);
    QCOMPARE(::kill(pid_t(serving), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!upgradeLaunchRuns(serverPids().last()), 10000);
}

VORNELO_TEST_GUILESS_MAIN(UpgradeLaunchTest)
#include "tst_upgradelaunch.moc"
