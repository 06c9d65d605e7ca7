// The watcher's task of a settled burst whose insert is answered late, after
// another device deleted the task (seen through the change feed): the task
// stays out of the store. Against vornelo-server, through a relay that holds
// the insert's answer.
#include "SessionLogFixture.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/TrackingSettings.h"
#include "store/StoreFixture.h"
#include "support/HttpTestClient.h"
#include "support/RequestHold.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class SessionDoorTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    RequestHold m_hold;

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        QVERIFY(m_hold.start(StoreFixture::server().url()));
        qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
    }

    void init()
    {
        m_fx.reset();
        TrackingSettings::setProcessedKeys({});
        TrackingSettings::setLoggedSpans({});
        TrackingSettings::setAwaitedSessions({});
        TrackingSettings::setPathMappings({});
        TrackingSettings::setIdleGap(0);
        TrackingSettings::setEnabled(false);
    }

    void cleanup()
    {
        m_fx.store().sync().stopSync();
        m_hold.release(m_fx.me().id);
    }

    void lateInsertAnswerLeavesATaskDeletedMeanwhileOut()
    {
        const QDateTime start = SessionLogFixture::at(u"2026-12-10T09:00:00Z"_s);
        const TestClock clock(start.addSecs(3 * 3600));
        QTemporaryDir home;
        const QString projects = home.filePath(u"projects"_s);
        SessionLogFixture::write(projects, u"-work-shop"_s, u"s-one"_s,
                                 SessionLogFixture::prompt(start, u"build the cart"_s) +
                                     SessionLogFixture::work(start.addSecs(300)),
                                 start.addSecs(300));
        const Project shop = StoreFixture::insertProject(m_fx.me(), u"Shop"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        awaitTask(m_fx.store().sync().startSync(m_fx.auth()));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.store().sync().realtimeConnected(), 10000);
        ClaudeWatcher watcher(projects);
        watcher.mapPath(u"/work/shop"_s, shop.id);

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/tasks"_s);
        QCoro::Task<void> scanning = watcher.scan(m_fx.store(), m_fx.auth());
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.heldTaskId(u"[AI] build the cart"_s).has_value(), 10000);
        const QString taskId = *m_fx.heldTaskId(u"[AI] build the cart"_s);
        HttpTestClient device(StoreFixture::server());
        QCOMPARE(device.remove(u"tasks?id=eq."_s + taskId, m_fx.me()).status / 100, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx.heldTaskId(u"[AI] build the cart"_s), 10000);

        m_hold.release(m_fx.me().id);
        QCoro::waitFor(std::move(scanning));
        QVERIFY(!m_fx.heldTaskId(u"[AI] build the cart"_s));
    }
};

VORNELO_TEST_GUILESS_MAIN(SessionDoorTest)
#include "tst_sessiondoor.moc"
