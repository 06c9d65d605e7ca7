#include "store/AppStore.h"
#include "store/AssistantArea.h"
#include "store/AssistantGateway.h"
#include "store/EntryArea.h"
#include "store/TaskArea.h"
#include "summaries/ReportWriter.h"
#include "support/Await.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using WorkSummary::DailyStandup;
using WorkSummary::generateDailyStandup;
using WorkSummary::generateWeeklyRecap;
using WorkSummary::WeeklyRecap;

namespace {

// The AI as the store sees it, answering what the test says.
class GatewayStandIn : public AssistantGateway
{
public:
    QString answer;
    bool fails = false;
    bool notSetUp = false;
    int calls = 0;

    bool consentGranted() const override { return true; }
    QCoro::Task<AIParseResult> parse(QString, QStringList, QString) override
    {
        throw std::runtime_error("not used here");
        co_return AIParseResult();
    }
    QCoro::Task<QString> parsePlain(QString, QString, double, QString, Effort) override
    {
        ++calls;
        if (notSetUp)
            throw NotSetUp(u"AI is not set up on this computer."_s);
        if (fails)
            throw std::runtime_error("provider error");
        co_return answer;
    }
};

// Yesterday 1 h 30 min on "Header", of the signed-in user "me".
void seedYesterday(AppStore& store)
{
    TaskItem header;
    header.id = u"t-header"_s;
    header.user_id = u"me"_s;
    header.project_id = u"p-site"_s;
    header.title = u"Header"_s;
    header.status = TaskStatus::completed;
    store.tasks().replaceAllTasks({{u"p-site"_s, {header}}});
    TimeEntry entry;
    entry.id = u"e1"_s;
    entry.user_id = u"me"_s;
    entry.task_id = header.id;
    entry.ended_at = u"2026-03-29T10:00:00.000001+00:00"_s;
    entry.duration_seconds = 5400;
    store.entries().replaceAllEntries({{header.id, {entry}}}, {entry});
}

} // namespace

class TestReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void standupUsesOnlyACheckedAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("fromModel");

        QTest::newRow("answer from the facts")
            << u"**Yesterday:** 1 h 30 min on \"Header\".\nToday: nothing yet.\nBlockers: No blockers."_s
            << false << true;
        QTest::newRow("invented task")
            << u"Yesterday: \"Login\".\nToday: nothing yet.\nBlockers: none."_s << false << false;
        QTest::newRow("invented number")
            << u"Yesterday: 7 h on \"Header\".\nToday: nothing.\nBlockers: none."_s << false << false;
        QTest::newRow("the AI fails") << QString() << true << false;
    }

    void standupUsesOnlyACheckedAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, fails);
        QFETCH(bool, fromModel);
        TestClock clock(QDateTime::fromString(u"2026-03-30T12:00:00Z"_s, Qt::ISODate));
        AppStore store;
        seedYesterday(store);
        auto gateway = std::make_shared<GatewayStandIn>();
        gateway->answer = answer;
        gateway->fails = fails;
        store.assistant().setGateway(gateway);

        const DailyStandup standup = awaitTask(generateDailyStandup(store.assistant(), u"me"_s, u"en"_s));
        QCOMPARE(gateway->calls, 1);
        QCOMPARE(standup.fromModel, fromModel);
        QCOMPARE(standup.yesterday, u"1 h 30 min tracked, on \"Header\" (1 h 30 min)"_s);
        if (!fromModel)
            QCOMPARE(standup.fullMarkdown,
                     u"Yesterday: 1 h 30 min tracked, on \"Header\" (1 h 30 min).\n"
                     u"Today: nothing tracked or planned yet.\nBlockers: No blockers."_s);
        else
            QVERIFY(standup.fullMarkdown.startsWith(u"Yesterday: 1 h 30 min"_s));
    }

    void othersWorkAndAnEmptyWeekAskNoAI()
    {
        TestClock clock(QDateTime::fromString(u"2026-03-30T12:00:00Z"_s, Qt::ISODate));
        AppStore store;
        seedYesterday(store);
        auto gateway = std::make_shared<GatewayStandIn>();
        store.assistant().setGateway(gateway);

        const DailyStandup standup =
            awaitTask(generateDailyStandup(store.assistant(), u"someone"_s, u"de"_s));
        QCOMPARE(standup.fullMarkdown,
                 u"Gestern: keine erfasste Zeit.\nHeute: noch nichts erfasst oder geplant.\n"
                 u"Blocker: Keine Blocker."_s);
        QCOMPARE(awaitTask(generateWeeklyRecap(store.assistant(), u"someone"_s, u"en"_s)).text,
                 u"No time was tracked this week."_s);
        QCOMPARE(gateway->calls, 0);
    }

    void recapFallsBackOnAnInventedProject()
    {
        TestClock clock(QDateTime::fromString(u"2026-03-30T12:00:00Z"_s, Qt::ISODate));
        AppStore store;
        seedYesterday(store);
        auto gateway = std::make_shared<GatewayStandIn>();
        gateway->answer = u"This week you tracked 1 h 30 min. Most time went to \"Intranet\"."_s;
        store.assistant().setGateway(gateway);

        const QString fixed =
            u"This week you tracked 1 h 30 min, nothing the previous week. You worked on 1 day. "
            u"You completed \"Header\"."_s;
        QCOMPARE(awaitTask(generateWeeklyRecap(store.assistant(), u"me"_s, u"en"_s)),
                 (WeeklyRecap{fixed, std::nullopt}));
        const QString checked = u"This week you tracked 1 h 30 min on \"Header\"."_s;
        gateway->answer = checked;
        QCOMPARE(awaitTask(generateWeeklyRecap(store.assistant(), u"me"_s, u"en"_s)),
                 (WeeklyRecap{checked, std::nullopt}));
        QCOMPARE(gateway->calls, 2);
    }

    // AI that is not set up here gives the fixed texts and says why; another
    // failure gives them without a word.
    void reportsSayWhenAIIsNotSetUp_data()
    {
        QTest::addColumn<bool>("notSetUp");
        QTest::addColumn<QString>("said");
        QTest::newRow("not set up") << true << u"AI is not set up on this computer."_s;
        QTest::newRow("a failed request") << false << QString();
    }

    void reportsSayWhenAIIsNotSetUp()
    {
        QFETCH(bool, notSetUp);
        QFETCH(QString, said);
        const std::optional<QString> notice = said.isEmpty() ? std::nullopt : std::optional(said);
        TestClock clock(QDateTime::fromString(u"2026-03-30T12:00:00Z"_s, Qt::ISODate));
        AppStore store;
        seedYesterday(store);
        auto gateway = std::make_shared<GatewayStandIn>();
        gateway->notSetUp = notSetUp;
        gateway->fails = true;
        store.assistant().setGateway(gateway);

        const DailyStandup standup = awaitTask(generateDailyStandup(store.assistant(), u"me"_s, u"en"_s));
        QVERIFY(!standup.fromModel);
        QVERIFY(standup.fullMarkdown.startsWith(u"Yesterday: 1 h 30 min tracked"_s));
        QCOMPARE(standup.aiNotSetUp, notice);
        const WeeklyRecap recap = awaitTask(generateWeeklyRecap(store.assistant(), u"me"_s, u"en"_s));
        QVERIFY(recap.text.startsWith(u"This week you tracked 1 h 30 min"_s));
        QCOMPARE(recap.aiNotSetUp, notice);
        QCOMPARE(gateway->calls, 2);
        QVERIFY(!store.lastError());
    }
};

VORNELO_TEST_GUILESS_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
