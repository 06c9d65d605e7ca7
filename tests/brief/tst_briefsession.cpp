#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ConsentFixture.h"
#include "brief/BriefSession.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString threeProjects =
    uR"({"intent":"create_projects","notes":"kept","projects":[)"
    uR"({"name":"Website","hourly_rate":85.9,"tasks":[{"title":"Wireframes","priority":"high","minutes":90.5}]},)"
    uR"({"name":"Logo"},{"name":"Flyer","team_name":"Studio"}]})"_s;

QByteArray briefToolAnswer(const QString& intent)
{
    const QJsonObject envelope{{u"type"_s, u"result"_s},
                               {u"subtype"_s, u"success"_s},
                               {u"is_error"_s, false},
                               {u"result"_s, u"Done."_s},
                               {u"structured_output"_s, QJsonDocument::fromJson(intent.toUtf8()).object()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace

// The store's side of the hand-off, recorded: every answer it was given and
// the outcome it reports.
struct RecordingApply
{
    QList<AIParseResult> received;
    BriefOutcome outcome{u"Created: 3 projects, 1 task."_s, true, false};
    int reloads = 0;

    BriefSession::Apply apply()
    {
        return [this](AIParseResult answer) -> QCoro::Task<BriefOutcome> {
            received.append(std::move(answer));
            co_return outcome;
        };
    }
    BriefSession::Reload reload()
    {
        return [this]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        };
    }
};

class BriefSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("CLAUDE_CLI_PATH");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_session = AiTest::signedInSession(u"brief"_s);
        m_providers = std::make_unique<AIProviderStore>();
        m_providers->setProvider(AIProvider::cliOnly);
        m_providers->setCliPathOverride(AiTest::FakeClaude::path());
    }

    void init()
    {
        m_tool.reset();
        m_question.choice = AIConsentChoice::allow;
        m_profiles.objects.clear();
        m_consent = std::make_unique<AIConsentStore>(m_profiles.onboarding(), AIConsentStore::signedInUser,
                                                     m_question.presenter());
        m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{2});
        m_store = RecordingApply{};
    }

    void cleanupTestCase() { AuthStore::setCurrent(nullptr); }

    void goodAnswerIsHandedOnWholeAndCloses()
    {
        TestClock clock(QDateTime::fromString(u"2026-12-13T09:00:00Z"_s, Qt::ISODate));
        m_tool.answer(briefToolAnswer(threeProjects));
        BriefSession session = makeSession();
        const QString pasted = u"  Call with Ada:\nwebsite, logo and a flyer.  \n"_s;
        session.setTranscript(pasted);
        QVERIFY(session.canDraft());

        awaitTask(session.runParse());
        QVERIFY(!session.lastError());
        QCOMPARE(session.parsed()->projects->size(), 3);
        QVERIFY(session.canCreate());
        QVERIFY(m_tool.input().endsWith(pasted.toUtf8())); // sent as typed, blanks included

        QSignalSpy finished(&session, &BriefSession::finished);
        auto creation = session.materialize();
        QVERIFY(session.working());
        QVERIFY(!session.canDraft() && !session.canCreate());
        QVERIFY(finished.wait(3000));
        awaitTask(std::move(creation));
        QCOMPARE(m_store.received.size(), 1);
        QCOMPARE(m_store.received.first(), *session.parsed());
        QCOMPARE(m_store.received.first().notes, u"kept"_s);
        QCOMPARE(m_store.reloads, 1);
        QCOMPARE(session.outcome()->summary, u"Created: 3 projects, 1 task."_s);
    }

    void failedDraftsShowTheirTextAndCreateNothing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("sleep");
        QTest::addColumn<QString>("start");
        QTest::newRow("refused") << QByteArray() << 1 << QByteArray() << u"Claude exited 1"_s;
        QTest::newRow("timed out") << QByteArray() << 0 << QByteArray("60") << u"Claude exited 124"_s;
        QTest::newRow("malformed") << QByteArray("Sorry, no JSON today") << 0 << QByteArray()
                                   << u"Bad JSON"_s;
    }

    void failedDraftsShowTheirTextAndCreateNothing()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        QFETCH(QByteArray, sleep);
        QFETCH(QString, start);
        m_tool.answer(output, status, "refused by policy");
        if (!sleep.isEmpty())
            qputenv("FAKE_CLAUDE_SLEEP", sleep);
        BriefSession session = makeSession();
        session.setTranscript(u"A brief long enough to send"_s);
        awaitTask(session.runParse());
        QVERIFY2(session.lastError() && session.lastError()->startsWith(start),
                 qPrintable(session.lastError().value_or(u"(none)"_s)));
        QVERIFY(!session.parsed());
        QVERIFY(!session.working());
        QVERIFY(!session.canCreate());
        awaitTask(session.materialize());
        QVERIFY(m_store.received.isEmpty());
        QCOMPARE(session.transcript(), u"A brief long enough to send"_s);
    }

    void withoutConsentNothingChanges()
    {
        m_tool.answer(briefToolAnswer(threeProjects));
        BriefSession session = makeSession();
        session.setTranscript(u"A brief long enough to send"_s);
        awaitTask(session.runParse());
        QVERIFY(session.parsed());

        m_consent->decline(*m_session->userId());
        m_question.choice = AIConsentChoice::notNow;
        m_tool.reset();
        awaitTask(session.runParse());
        QVERIFY(!m_tool.wasCalled());
        QCOMPARE(session.parsed()->projects->size(), 3); // the earlier draft stays
    }

    void nothingCreatedKeepsTheSheetOpen()
    {
        m_tool.answer(briefToolAnswer(threeProjects));
        m_store.outcome = {u"Nothing actionable."_s, false};
        BriefSession session = makeSession();
        session.setTranscript(u"A brief long enough to send"_s);
        awaitTask(session.runParse());
        QSignalSpy finished(&session, &BriefSession::finished);
        awaitTask(session.materialize());
        QVERIFY(!session.working());
        QVERIFY(session.canCreate());
        QCOMPARE(m_store.reloads, 0);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(session.outcome()->summary, u"Nothing actionable."_s);

        // Drafting again starts from a clean slate.
        awaitTask(session.runParse());
        QVERIFY(!session.outcome());
    }

    void emptyProjectListCannotBeCreated()
    {
        m_tool.answer(briefToolAnswer(uR"({"intent":"create_projects","projects":[]})"_s));
        BriefSession session = makeSession();
        session.setTranscript(u"A brief long enough to send"_s);
        awaitTask(session.runParse());
        QVERIFY(session.parsed());
        QVERIFY(!session.canCreate());
    }

private:
    BriefSession makeSession()
    {
        return BriefSession(
            *m_consent, *m_bridge, [] { return QStringList{u"Website"_s}; }, m_store.apply(),
            m_store.reload());
    }

    TestServer m_server;
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    std::unique_ptr<AuthStore> m_session;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
    RecordingApply m_store;
};

VORNELO_TEST_GUILESS_MAIN(BriefSessionTest)
#include "tst_briefsession.moc"
