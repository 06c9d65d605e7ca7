// The gateway of a fresh install: "Automatic" without the `claude` tool on a
// vornelo-server that has no AI upstream. The answer is that AI is not set up
// here and what to do, not an outage to wait out.

#include "AiTestSupport.h"
#include "ConsentFixture.h"
#include "ai/AIProviderStore.h"
#include "ai/AnthropicAPI.h"
#include "ai/ClaudeBridge.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QTest>

using namespace Qt::StringLiterals;

class GatewaySetupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void automaticWithoutToolOrUpstream_data();
    void automaticWithoutToolOrUpstream();

private:
    AiTest::PrivateDefaults m_defaults;
    TestServer m_server;
    std::unique_ptr<AuthStore> m_session;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
};

void GatewaySetupTest::initTestCase()
{
    qunsetenv("CLAUDE_CLI_PATH");
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
    m_session = AiTest::signedInSession(u"setup"_s);
    m_consent = grantedConsentStore(m_profiles, m_question, *m_session->userId());
    QVERIFY(m_consent->isGranted());
    m_providers = std::make_unique<AIProviderStore>();
    QCOMPARE(m_providers->provider(), AIProvider::automatic);
    QCOMPARE(m_providers->effectiveBackend(), AIProviderStore::Backend::cloud);
    m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{30});
}

void GatewaySetupTest::cleanupTestCase()
{
    Loc::shared().setLang(u"en"_s);
    AuthStore::setCurrent(nullptr);
}

void GatewaySetupTest::automaticWithoutToolOrUpstream_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");
    QTest::newRow("en")
        << u"en"_s
        << u"AI is not set up on this computer: its Vornelo server has no AI service. In Settings, "
           u"under \"AI provider\", choose a provider and enter your own API key, or install the "
           u"Claude CLI."_s;
    QTest::newRow("nl")
        << u"nl"_s
        << u"AI is op deze computer niet ingesteld: de Vornelo-server heeft geen AI-dienst. Kies in "
           u"Instellingen, onder \"AI provider\", een aanbieder en vul je eigen API-sleutel in, of "
           u"installeer de Claude CLI."_s;
}

void GatewaySetupTest::automaticWithoutToolOrUpstream()
{
    QFETCH(QString, lang);
    QFETCH(QString, message);
    Loc::shared().setLang(lang);

    const auto intent =
        AiTest::failure<AnthropicAPI::APIError>(m_bridge->parse({u"Website for Ada"_s, {}, u"2026-12-13"_s}));
    QVERIFY(intent);
    QCOMPARE(intent->kind(), AnthropicAPI::APIError::Kind::notConfigured);
    QCOMPARE(intent->description(), message);

    const auto plain = AiTest::failure<AnthropicAPI::APIError>(
        m_bridge->parsePlain(u"x"_s, u"sonnet"_s, 10, u"s"_s, AnthropicAPI::Effort::low));
    QVERIFY(plain);
    QCOMPARE(plain->kind(), AnthropicAPI::APIError::Kind::notConfigured);
}

VORNELO_TEST_GUILESS_MAIN(GatewaySetupTest)
#include "tst_gatewaysetup.moc"
