#include "accounts/AuthStore.h"
#include "earnings/views/PeriodHistory.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "store/StoreFixture.h"
#include "support/Await.h"
#include "support/RequestHold.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The earnings page's read of time older than the store holds, over a relay
// that holds one account's reads as a slow backend would.
class PeriodHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readOfAnEndedSessionStaysOut_data();
    void readOfAnEndedSessionStaysOut();

private:
    RequestHold m_hold;
};

void PeriodHistoryTest::initTestCase()
{
    StoreFixture::startServer();
    QVERIFY(m_hold.start(StoreFixture::server().url()));
    qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
}

void PeriodHistoryTest::readOfAnEndedSessionStaysOut_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("answered") << false;
    QTest::newRow("refused") << true;
}

// The first account's read of an earlier period is answered, or fails, only
// after the next account signed in: neither its entries nor its failure
// reach the next account's page and banner.
void PeriodHistoryTest::readOfAnEndedSessionStaysOut()
{
    QFETCH(bool, refused);
    const TestUser first = StoreFixture::newUser(u"historyfirst"_s);
    const Project project = StoreFixture::insertProject(first, u"First's project"_s);
    const TaskItem task = StoreFixture::insertTask(first, project.id, u"Old work"_s);
    StoreFixture::insertEntry(first, task, Clock::now().addYears(-2), 3600);
    const TestUser next = StoreFixture::newUser(u"historynext"_s);

    AuthStore auth;
    AppStore store;
    PeriodHistory history(store, auth);
    awaitTask(auth.signIn(first.email, testPassword()));
    m_hold.hold(first.id, u"/rest/v1/time_entries?"_s);
    history.need(std::optional<QDateTime>());
    QTRY_VERIFY(m_hold.heldFor(first.id) > 0);

    store.endSession();
    auth.endLocalSession();
    awaitTask(auth.signIn(next.email, testPassword()));
    if (refused)
        m_hold.refuse(first.id);
    else
        m_hold.release(first.id);
    QTRY_COMPARE(m_hold.heldFor(first.id), 0);
    // Whatever the answer still does happens in these turns of the loop.
    QTest::qWait(300);

    QVERIFY(history.entriesByTask().isEmpty());
    QCOMPARE(store.lastError(), std::optional<QString>());
    awaitTask(auth.signOut());
}

VORNELO_TEST_GUI_MAIN(PeriodHistoryTest)
#include "tst_periodhistory.moc"
