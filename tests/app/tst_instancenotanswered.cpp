// The vornelo program launched on an X server and a session bus of its own
// while the name of the running Vornelo is held by a process that does not
// answer: the launch says so in a window as well as on standard error, and
// ends once the window is closed.
#include "LaunchWindows.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The launch's shown window (it shows no other).
std::optional<xcb_window_t> notAnsweredShownWindow(xcb_connection_t* connection)
{
    for (const LaunchWindows::Window& window : LaunchWindows::titled(connection, "Vornelo")) {
        if (window.viewable)
            return window.id;
    }
    return std::nullopt;
}

} // namespace

class InstanceNotAnsweredTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void launchSaysSoInAWindow();

private:
    PrivateXServer m_xserver;
    xcb_connection_t* m_x = nullptr;
    QProcess m_bus;
    QString m_busAddress;
    QTemporaryDir m_home;
};

void InstanceNotAnsweredTest::initTestCase()
{
    QVERIFY2(QFileInfo(qEnvironmentVariable("VORNELO_APP")).isExecutable(), "VORNELO_APP names no program");
    QVERIFY(m_home.isValid());
    QVERIFY(m_xserver.start(1280, 720));
    m_x = xcb_connect(m_xserver.display().c_str(), nullptr);
    QVERIFY(m_x && !xcb_connection_has_error(m_x));
    m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(10000));
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_busAddress.isEmpty());
}

void InstanceNotAnsweredTest::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(u"holder"_s);
    if (m_x)
        xcb_disconnect(m_x);
    m_bus.kill();
    m_bus.waitForFinished();
}

void InstanceNotAnsweredTest::launchSaysSoInAWindow()
{
    // The running Vornelo's name, held by a process that takes no request.
    QDBusConnection holder = QDBusConnection::connectToBus(m_busAddress, u"holder"_s);
    QVERIFY(holder.isConnected());
    QVERIFY(holder.registerService(u"app.vornelo.Vornelo"_s));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, QString::fromStdString(m_xserver.display()));
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    environment.insert(u"HOME"_s, m_home.filePath(u"home"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"home/config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"home/data"_s));
    QProcess launch;
    launch.setProcessEnvironment(environment);
    launch.setReadChannel(QProcess::StandardError);
    launch.start(qEnvironmentVariable("VORNELO_APP"), QStringList());
    QVERIFY(launch.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT(notAnsweredShownWindow(m_x) || launch.state() == QProcess::NotRunning, 20000);
    QVERIFY2(notAnsweredShownWindow(m_x), launch.peek(4096).constData());
    QCOMPARE(launch.state(), QProcess::Running);
    LaunchWindows::close(m_x, *notAnsweredShownWindow(m_x));
    QVERIFY(launch.waitForFinished(10000));
    QCOMPARE(launch.exitCode(), 1);
    QVERIFY(launch.readAll().contains("does not answer"));
}

VORNELO_TEST_GUILESS_MAIN(InstanceNotAnsweredTest)
#include "tst_instancenotanswered.moc"
