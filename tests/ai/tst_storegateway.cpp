// The central store asking the AI gateway through its adapter: report
// wording and the diagnostics test request, on the fake claude tool and on
// Vornelo AI through vornelo-server's relay to a local stand-in provider.

#include "AiTestSupport.h"
#include "ConsentFixture.h"
#include "FakeProvider.h"
#include "ProviderMetaType.h"
#include "ai/AIProviderStore.h"
#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeGateway.h"
#include "store/AppStore.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fields are inserted after the defaults, and QJsonObject::insert replaces the value of a key
// that is already there, so a caller can override a default as well as add to it. With {"result":
// wording} the envelope has four keys; with {"is_error": true} it would still have three.
QByteArray storeGatewayToolEnvelope(const QJsonObject& fields)
{
    QJsonObject envelope{{u"type"_s, u"result"_s}, {u"subtype"_s, u"success"_s}, {u"is_error"_s, false}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        envelope.insert(it.key(), it.value());
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

const QString facts = u"minutes: 90\nproject: Website"_s;
const QString systemPrompt = u"Write the stand-up in three lines."_s;
const QString wording = u"Yesterday: 90 minutes on Website."_s;

} // namespace

class StoreGatewayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A path inherited from the shell that runs the tests must not choose the tool; init()
        // names the fake one instead.
        qunsetenv("CLAUDE_CLI_PATH");
        // Requests made straight to a provider host end at m_fake, while the relay has m_upstream
        // behind it, so the two routes stay apart and neither leaves the machine.
        ProviderHosts::current() = {m_fake.url(), m_fake.url(), m_fake.url()};
        m_server =
            std::make_unique<TestServer>(QStringList{u"--ai-upstream"_s, m_upstream.url() + u"/v1/messages"_s,
                                                     u"--ai-key"_s, m_upstream.anthropicKey});
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        // The address and key are read from the server once it has started, and they are in the
        // environment before the session signs in.
        qputenv("SUPABASE_URL", m_server->url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server->anonKey().toUtf8());
        m_session = AiTest::signedInSession(u"storegateway"_s);

        const QString uid = *m_session->userId();
        // Consent is a timestamp in the user's profile row. m_noConsent gets no such row; its
        // store reaches the declined state through decline() instead.
        m_profiles.objects.insert(uid, {{u"ai_consent_at"_s, JSONValue(u"2026-12-01T09:00:00.000Z"_s)}});
        m_granted = std::make_unique<AIConsentStore>(m_profiles.onboarding(), AIConsentStore::signedInUser);
        awaitTask(m_granted->load(uid));
        QVERIFY(m_granted->isGranted());
        m_declined = std::make_unique<AIConsentStore>(m_noConsent.onboarding(), AIConsentStore::signedInUser);
        m_declined->decline(uid);
        awaitTask(m_declined->load(uid));
        QCOMPARE(m_declined->state(), AIConsentState::declined);

        m_providers = std::make_unique<AIProviderStore>();
        // Both bridges share one provider store, so setProvider() in a test counts for either of
        // them, and they differ only in the consent store they are built on.
        m_bridge = std::make_unique<ClaudeBridge>(*m_granted, *m_providers, ClaudeBridge::Limits{30});
        m_refusingBridge =
            std::make_unique<ClaudeBridge>(*m_declined, *m_providers, ClaudeBridge::Limits{30});
    }

    void init()
    {
        // Recorded calls, prepared answers and queued replies would otherwise carry over into the
        // next data row, where the checks that nothing was called would fail.
        m_tool.reset();
        m_fake.reset();
        m_upstream.reset();
        m_providers->setCliPathOverride(AiTest::FakeClaude::path());
    }

    // The current store is static and the members are destroyed only after this call, so it is
    // cleared while m_session still exists.
    void cleanupTestCase() { AuthStore::setCurrent(nullptr); }

    void consentIsTheConsentStores()
    {
        QVERIFY(ClaudeBridgeGateway(*m_bridge, *m_granted).consentGranted());
        QVERIFY(!ClaudeBridgeGateway(*m_refusingBridge, *m_declined).consentGranted());
    }

    void reportWording_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::newRow("claude tool") << AIProvider::cliOnly;
        QTest::newRow("Vornelo AI") << AIProvider::vorneloAIOnly;
    }

    // The facts go out once under the report's system prompt, on the
    // "sonnet" model with low effort, and the model's text comes back.
    void reportWording()
    {
        QFETCH(AIProvider, provider);
        m_providers->setProvider(provider);
        // Both routes are given the same wording, so the text that comes back doesn't show which
        // one was used. The checks below that the other route stayed untouched do.
        m_tool.answer(storeGatewayToolEnvelope({{u"result"_s, wording}}));
        m_upstream.answerText = wording;
        AppStore store;
        store.assistant().setGateway(std::make_shared<ClaudeBridgeGateway>(*m_bridge, *m_granted));

        QCOMPARE(awaitTask(store.assistant().askForWording(facts, systemPrompt)), std::optional(wording));
        if (provider == AIProvider::cliOnly) {
            const QStringList arguments = m_tool.arguments();
            // indexOf gives -1 for a missing option, so at() would then read argument 0, and the
            // comparison fails on that instead of reading out of range.
            QCOMPARE(arguments.at(arguments.indexOf(u"--model"_s) + 1), u"sonnet"_s);
            QCOMPARE(arguments.at(arguments.indexOf(u"--system-prompt"_s) + 1), systemPrompt);
            QCOMPARE(QString::fromUtf8(m_tool.input()), u"FACTS:\n"_s + facts);
            QVERIFY(m_upstream.requests().isEmpty());
            return;
        }
        // QCOMPARE leaves the function on a mismatch, so first() below is not reached with an
        // empty list.
        QCOMPARE(m_upstream.requests().size(), 1);
        const QJsonObject body = m_upstream.requests().first().json();
        QCOMPARE(body.value(u"system"_s), QJsonValue(systemPrompt));
        // The whole object is compared, so a further key beside the effort fails the test too.
        QCOMPARE(body.value(u"output_config"_s).toObject(), (QJsonObject{{u"effort"_s, u"low"_s}}));
        // The content of a message may be a plain string or a list of blocks with a text in each;
        // both forms are accepted, and of a list the first block is read.
        const QJsonValue content = body.value(u"messages"_s).toArray().first().toObject().value(u"content"_s);
        const QString sent = content.isString()
                                 ? content.toString()
                                 : content.toArray().first().toObject().value(u"text"_s).toString();
        QCOMPARE(sent, u"FACTS:\n"_s + facts);
        QVERIFY(!m_tool.wasCalled());
    }

    void failedWordingGivesNothing_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<bool>("consented");
        QTest::addColumn<int>("toolStatus");
        QTest::addColumn<int>("relayStatus");
        // A status that a row isn't about keeps its working value, 0 for the tool and 200 for the
        // relay, so a row has a single cause for giving nothing.
        QTest::newRow("tool fails") << AIProvider::cliOnly << true << 1 << 200;
        QTest::newRow("provider refuses") << AIProvider::vorneloAIOnly << true << 0 << 529;
        QTest::newRow("consent withheld, tool") << AIProvider::cliOnly << false << 0 << 200;
        QTest::newRow("consent withheld, Vornelo AI") << AIProvider::vorneloAIOnly << false << 0 << 200;
    }

    void failedWordingGivesNothing()
    {
        QFETCH(AIProvider, provider);
        QFETCH(bool, consented);
        QFETCH(int, toolStatus);
        QFETCH(int, relayStatus);
        m_providers->setProvider(provider);
        // The tool prints a complete, successful envelope even in the row where it exits with 1.
        // Getting nothing there shows that the exit status outweighs what was printed.
        m_tool.answer(storeGatewayToolEnvelope({{u"result"_s, wording}}), toolStatus,
                      "API Error: 529 overloaded");
        if (relayStatus != 200)
            m_upstream.queue(
                {relayStatus, R"({"type":"error","error":{"type":"overloaded_error"}})", {}, false});
        AppStore store;
        store.assistant().setGateway(
            consented ? std::make_shared<ClaudeBridgeGateway>(*m_bridge, *m_granted)
                      : std::make_shared<ClaudeBridgeGateway>(*m_refusingBridge, *m_declined));

        QCOMPARE(awaitTask(store.assistant().askForWording(facts, systemPrompt)), std::nullopt);
        // A wording that fails is told by the empty result alone; the store's general error stays
        // unset.
        QVERIFY(!store.lastError());
        // Withheld consent has to stop the request before it leaves, so an empty result is not
        // enough here: neither route may have been touched.
        if (!consented) {
            QVERIFY(!m_tool.wasCalled());
            QVERIFY(m_upstream.requests().isEmpty());
        }
    }

    void diagnosticsTestRequest_data()
    {
        QTest::addColumn<bool>("consented");
        QTest::newRow("consent granted") << true;
        QTest::newRow("consent withheld") << false;
    }

    void diagnosticsTestRequest()
    {
        QFETCH(bool, consented);
        m_providers->setProvider(AIProvider::cliOnly);
        // Only two fields are given, which is why the summary expected below says nil for
        // task_title and minutes.
        const QJsonObject intent{{u"intent"_s, u"create_project"_s},
                                 {u"project_name"_s, u"Diagnostic Test"_s}};
        m_tool.answer(
            storeGatewayToolEnvelope({{u"result"_s, u"Done."_s}, {u"structured_output"_s, intent}}));
        AppStore store;
        store.assistant().setGateway(
            consented ? std::make_shared<ClaudeBridgeGateway>(*m_bridge, *m_granted)
                      : std::make_shared<ClaudeBridgeGateway>(*m_refusingBridge, *m_declined));

        const AssistantArea::Diagnostics run = awaitTask(store.assistant().runDiagnostics(*m_session));
        // Looking up the tool needs no consent, so the path and its existence are reported in both
        // rows; just the test request depends on consent.
        QCOMPARE(run.claudeCLIPath, AiTest::FakeClaude::path());
        QVERIFY(run.claudeBinaryExists);
        QCOMPARE(run.aiSmokeSkipped, !consented);
        QCOMPARE(m_tool.wasCalled(), consented);
        // value_or makes a missing result equal to an empty one, so the withheld row expects an
        // empty string here and no error below.
        QCOMPARE(run.aiSmokeResult.value_or(QString()),
                 consented
                     ? u"intent=create_project, project_name=Diagnostic Test, task_title=nil, minutes=nil"_s
                     : QString());
        QVERIFY(!run.aiSmokeError);
    }

private:
    // Members are destroyed in reverse order, so the private defaults, declared first, outlast the
    // stores and bridges below.
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    FakeProvider m_fake;
    FakeProvider m_upstream;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<AuthStore> m_session;
    FakeProfiles m_profiles;
    FakeProfiles m_noConsent;
    std::unique_ptr<AIConsentStore> m_granted;
    std::unique_ptr<AIConsentStore> m_declined;
    std::unique_ptr<AIProviderStore> m_providers;
    // The bridges stand after the consent and provider stores they are built from, and so are
    // destroyed before them.
    std::unique_ptr<ClaudeBridge> m_bridge;
    std::unique_ptr<ClaudeBridge> m_refusingBridge;
};

VORNELO_TEST_GUILESS_MAIN(StoreGatewayTest)
#include "tst_storegateway.moc"
