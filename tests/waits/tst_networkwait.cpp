// A request that starts without a network waits for one, and goes on when
// the network comes back as the desktop's network manager announces it:
// several changes of state in one turn, or one in the turn of the request's
// time limit. Qt's reachability watch reads NetworkManager on the system bus;
// here a stand-in speaks its interface on a private bus of the test's own.
#include "backend/NetworkSession.h"
#include "backend/Reachability.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString networkWaitService = u"org.freedesktop.NetworkManager"_s;
const QString networkWaitPath = u"/org/freedesktop/NetworkManager"_s;

// NetworkManager's overall states, as it announces them.
enum NetworkWaitState : uint {
    networkDisconnected = 20,
    networkConnecting = 40,
    networkConnectedGlobal = 70,
};

} // namespace

// The manager's object: its properties are read with GetAll, its changes
// announced with PropertiesChanged. It lives on a thread of its own, since the
// reachability watch reads it with a call that blocks the main thread.
class StandInNetworkManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(uint Connectivity READ connectivity)

public:
    explicit StandInNetworkManager(QDBusConnection connection) : m_connection(std::move(connection)) {}

    uint state() const { return m_state.loadAcquire(); }
    // Full connectivity (4) while connected, none (1) otherwise.
    uint connectivity() const { return state() == networkConnectedGlobal ? 4 : 1; }

    // Announces the new states one after the other, as the manager sends them.
    void announce(const QList<uint>& states)
    {
        for (const uint state : states) {
            m_state.storeRelease(state);
            QDBusMessage changed = QDBusMessage::createSignal(
                networkWaitPath, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
            const QVariantMap properties{{u"State"_s, QVariant::fromValue(state)},
                                         {u"Connectivity"_s, QVariant::fromValue(connectivity())}};
            changed << networkWaitService << properties << QStringList();
            m_connection.send(changed);
        }
    }

private:
    QDBusConnection m_connection;
    QAtomicInteger<uint> m_state{networkDisconnected};
};

class NetworkWaitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // The test's own system bus: only the stand-in owns the manager's name on it.
        m_bus.setProgram(u"dbus-daemon"_s);
        m_bus.setArguments({u"--session"_s, u"--nofork"_s, u"--print-address"_s,
                            u"--address=unix:path="_s + m_folder.filePath(u"system_bus_socket"_s)});
        m_bus.start();
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY(m_bus.canReadLine());
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromUtf8(address), u"vornelo-stand-in-manager"_s);
        QVERIFY(connection.isConnected());
        m_managerThread.start();
        m_manager = std::make_unique<StandInNetworkManager>(connection);
        m_manager->moveToThread(&m_managerThread);
        QVERIFY(connection.registerObject(networkWaitPath, m_manager.get(),
                                          QDBusConnection::ExportAllProperties));
        QVERIFY(connection.registerService(networkWaitService));

        QNetworkInformation* info = Reachability::monitor();
        QVERIFY(info);
        QCOMPARE(info->backendName(), u"networkmanager"_s);
        QCOMPARE(info->reachability(), QNetworkInformation::Reachability::Disconnected);

        // A peer that answers every request with 204; its address needs a route.
        QVERIFY(m_peer.listen(QHostAddress::AnyIPv4));
        connect(&m_peer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_peer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write(
                        "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void cleanupTestCase()
    {
        m_managerThread.quit();
        m_managerThread.wait();
        m_manager.reset();
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // The network is gone again before each case.
    void init()
    {
        m_manager->announce({networkDisconnected});
        QTRY_COMPARE(Reachability::monitor()->reachability(),
                     QNetworkInformation::Reachability::Disconnected);
    }

    void requestsWaitForTheNetwork_data()
    {
        QTest::addColumn<QList<uint>>("announced");
        QTest::addColumn<std::chrono::milliseconds>("limit");
        QTest::addColumn<std::chrono::milliseconds>("held"); // the main loop, after the announcements
        QTest::addColumn<bool>("mayTimeOut");
        QTest::newRow("connecting, then connected, in one turn")
            << QList<uint>{networkConnecting, networkConnectedGlobal} << std::chrono::milliseconds(20s)
            << std::chrono::milliseconds(300ms) << false;
        QTest::newRow("connected in the turn of the limit")
            << QList<uint>{networkConnectedGlobal} << std::chrono::milliseconds(200ms)
            << std::chrono::milliseconds(600ms) << true;
        QTest::newRow("connected, apart")
            << QList<uint>{networkConnectedGlobal} << std::chrono::milliseconds(20s)
            << std::chrono::milliseconds(0ms) << false;
    }

    void requestsWaitForTheNetwork()
    {
        QFETCH(QList<uint>, announced);
        QFETCH(std::chrono::milliseconds, limit);
        QFETCH(std::chrono::milliseconds, held);
        QFETCH(bool, mayTimeOut);

        QNetworkAccessManager manager;
        const NetworkSession session(manager, NetworkSession::Limits{limit, limit, true});
        const QUrl url(u"http://0.0.0.0:%1/rest/v1/tasks"_s.arg(m_peer.serverPort()));
        QVERIFY(Reachability::needsRoute(url));
        std::optional<int> status;
        bool timedOut = false;
        bool ended = false;
        session.exchange(QNetworkRequest(url), "GET", QByteArray())
            .then(
                [&](HttpAnswer answer) {
                    status = answer.status;
                    ended = true;
                },
                [&](const std::exception&) {
                    timedOut = true;
                    ended = true;
                });
        QTest::qWait(100);
        QVERIFY(!ended); // no network: the request waits

        m_manager->announce(announced);
        QThread::msleep(quint64(held.count()));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        if (!mayTimeOut || !timedOut)
            QCOMPARE(status, std::optional(204));
        QTest::qWait(100); // whatever is still queued for the ended wait arrives now
    }

private:
    QTemporaryDir m_folder;
    QProcess m_bus;
    QThread m_managerThread;
    std::unique_ptr<StandInNetworkManager> m_manager;
    QTcpServer m_peer;
};

VORNELO_TEST_GUILESS_MAIN(NetworkWaitTest)
#include "tst_networkwait.moc"
