// The vornelo program on an X server and a session bus of its own, with a
// server beside it that upgrades its data file until the test lets it end:
// its upgrade window is closed, and Vornelo is opened again while the upgrade
// runs or after it ended. The later launch never ends with nothing shown.
#include "LaunchWindows.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

void upgradeLaunchScript(const QString& path, const QString& script)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(u"#!/bin/sh\n"_s.toUtf8() + script.toUtf8());
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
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

private:
    QProcess* launch();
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
    // upgraded, it serves at once.
    QVERIFY(QDir().mkpath(m_home.filePath(u"bin"_s)));
    QVERIFY(QFile::copy(program, m_home.filePath(u"bin/vornelo"_s)));
    upgradeLaunchScript(
        m_home.filePath(u"bin/vornelo-server"_s),
        u"done=\"%1\"\ngo=\"%2\"\nif [ ! -e \"$done\" ]; then\n"
        u"  stop=\n  trap 'stop=1' TERM\n  echo '{\"upgrading\":{\"from\":4,\"to\":6}}'\n"
        u"  echo '{\"upgrade_progress\":0.4}'\n  i=0\n"
        u"  while [ ! -e \"$go\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
        u"  touch \"$done\"\n  [ -n \"$stop\" ] && exit 0\n  trap - TERM\nfi\nexec \"%3\" \"$@\"\n"_s.arg(
            m_home.filePath(u"upgraded"_s), m_home.filePath(u"go"_s), server));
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

void UpgradeLaunchTest::aLaterLaunchShowsTheUpgradeOrTheApplication()
{
    QFETCH(bool, whileUpgrading);
    for (const std::shared_ptr<QProcess>& process : std::as_const(m_launches)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            QVERIFY(process->waitForFinished(10000));
        }
    }
    m_launches.clear();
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

VORNELO_TEST_GUILESS_MAIN(UpgradeLaunchTest)
#include "tst_upgradelaunch.moc"
