// Two launches meeting on the session bus, each with a connection of its own
// as two processes would have: the first keeps the name, the second hands
// over to it and the first is asked to reopen.
#include "platform/instance/SingleInstance.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A connection of its own, as a separate process would have.
QDBusConnection launchConnection(const QString& name)
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondLaunchHandsOver();
    void nameIsFreeAgainAfterTheFirstEnds();
    void holderThatDoesNotAnswer();

private:
    QString m_service;
    QStringList m_connections;
    QDBusConnection connection(const QString& name)
    {
        m_connections.append(name);
        return launchConnection(name);
    }
};

void SingleInstanceTest::init()
{
    // A name of this test alone: other tests share the session bus.
    static int round = 0;
    m_service = u"app.vornelo.Test.p%1.r%2"_s.arg(QCoreApplication::applicationPid()).arg(++round);
}

void SingleInstanceTest::cleanup()
{
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
}

void SingleInstanceTest::secondLaunchHandsOver()
{
    SingleInstance first(connection(u"first"_s), m_service);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(m_service));

    SingleInstance second(connection(u"second"_s), m_service);
    QSignalSpy secondReopened(&second, &SingleInstance::reopenRequested);
    QCOMPARE(second.claim(), SingleInstance::Claim::handedOver);
    QCOMPARE(reopened.size(), 1);

    SingleInstance third(connection(u"third"_s), m_service);
    QCOMPARE(third.claim(), SingleInstance::Claim::handedOver);
    QCOMPARE(reopened.size(), 2);
    QCOMPARE(secondReopened.size(), 0);
}

void SingleInstanceTest::nameIsFreeAgainAfterTheFirstEnds()
{
    {
        SingleInstance first(connection(u"first"_s), m_service);
        QCOMPARE(first.claim(), SingleInstance::Claim::first);
    }
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(m_service));
    SingleInstance next(connection(u"next"_s), m_service);
    QCOMPARE(next.claim(), SingleInstance::Claim::first);
}

// Someone else holds the name but offers no reopen: the launch says so
// instead of pretending that a window came forward.
void SingleInstanceTest::holderThatDoesNotAnswer()
{
    QDBusConnection squatter = connection(u"squatter"_s);
    QVERIFY(squatter.registerService(m_service));

    SingleInstance launch(connection(u"launch"_s), m_service);
    QCOMPARE(launch.claim(), SingleInstance::Claim::notAnswered);
    QVERIFY(!launch.errorString().isEmpty());
}

VORNELO_TEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
