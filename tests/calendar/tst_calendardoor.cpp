// An import run's new task whose insert is answered late, after another
// device deleted the task (seen through the change feed): the task stays out
// of the store. Against vornelo-server, through a relay that holds the
// insert's answer.
#include "../store/StoreFixture.h"
#include "IcsFixture.h"
#include "calendar/CalendarImportSession.h"
#include "calendar/CalendarImporter.h"
#include "support/HttpTestClient.h"
#include "support/RequestHold.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class CalendarDoorTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    RequestHold m_hold;
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void initTestCase()
    {
        CalendarImporter::setReadingProgram(qEnvironmentVariable("VORNELO_BUILD_DIR") +
                                            u"/src/app/vornelo-calendar"_s);
        StoreFixture::startServer();
        QVERIFY(m_hold.start(StoreFixture::server().url()));
        // The relay has an address only once it is started. Requests that take their address from
        // here pass through it, where their answers can be held.
        qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
        m_file = m_dir.filePath(u"work.ics"_s);
        // Closed and flushed when this method returns, before a test reads it.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(IcsFixture::week());
    }

    void init() { m_fx.reset(); }

    void cleanup()
    {
        m_fx.store().sync().stopSync();
        // A failed check returns from the test early, so an answer may still be held here.
        m_hold.release(m_fx.me().id);
    }

    void lateInsertAnswerLeavesATaskDeletedMeanwhileOut()
    {
        const QTimeZone amsterdam("Europe/Amsterdam");
        // At 18:00 the call, 15:00 to 16:00 in Amsterdam, is over.
        const TestClock clock(QDateTime(QDate(2026, 12, 14), QTime(18, 0), amsterdam));
        const Project acme = StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        awaitTask(m_fx.store().sync().startSync(m_fx.auth()));
        // The deletion is to arrive through the change feed, so the feed must be up before it
        // happens.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.store().sync().realtimeConnected(), 10000);
        const QString file = m_file;
        auto* importer = new CalendarImporter(
            [file] {
                return QList<CalendarFolders::CalendarFile>{{file, {}}};
            },
            amsterdam);
        CalendarImportSession session(m_fx.store(), m_fx.auth(), importer);
        session.reload();
        QTRY_VERIFY_WITH_TIMEOUT(!session.importer().loading(), IcsFixture::readingWaitMs);
        // Events that are over start out ticked; without clearing them first, the toggle would
        // untick the call.
        session.selectNone();
        session.toggle(u"call-ny"_s);
        session.setDestination(u"call-ny"_s, CalendarDestination::newTask(acme.id));

        // Set only now, so that the refresh above gets its answers, and before the import sends
        // its insert.
        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/tasks"_s);
        // Kept rather than awaited: the import cannot finish while its answer is held.
        QCoro::Task<void> importing = session.runImport();
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.heldTaskId(u"Call with NY"_s).has_value(), 10000);
        HttpTestClient device(StoreFixture::server());
        // Sent straight to the server, past the relay. The division accepts any 2xx status, such
        // as 204.
        QCOMPARE(device.remove(u"tasks?id=eq."_s + *m_fx.heldTaskId(u"Call with NY"_s), m_fx.me()).status /
                     100,
                 2);
        // The deletion must reach the store before the release, or the answer would not be the
        // late one.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx.heldTaskId(u"Call with NY"_s), 10000);

        m_hold.release(m_fx.me().id);
        // Runs the import to its end, so the last check sees what the late answer did.
        QCoro::waitFor(std::move(importing));
        QVERIFY(!m_fx.heldTaskId(u"Call with NY"_s));
    }
};

VORNELO_TEST_GUILESS_MAIN(CalendarDoorTest)
#include "tst_calendardoor.moc"
