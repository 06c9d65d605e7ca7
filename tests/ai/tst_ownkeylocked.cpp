// The user's own key in a keyring whose unlock the user declines: requests
// stop with the reason and go nowhere else, neither to the chosen provider
// nor to Vornelo AI. Runs itself in a keyring of its own, which it locks.

#include "AiTestSupport.h"
#include "ConsentFixture.h"
#include "FakeProvider.h"
#include "ai/AIProviderError.h"
#include "ai/ClaudeBridge.h"
#include "platform/keychain/DecliningKeyring.h"
#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QTest>

using namespace Qt::StringLiterals;

class OwnKeyLockedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DecliningKeyring::installPrompter(m_prompter));
        ProviderHosts::current() = {m_provider.url(), m_provider.url(), m_provider.url()};
        m_server = std::make_unique<TestServer>(QStringList{
            u"--ai-upstream"_s, m_service.url() + u"/v1/messages"_s, u"--ai-key"_s, m_service.anthropicKey});
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        qputenv("SUPABASE_URL", m_server->url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server->anonKey().toUtf8());
        m_session = AiTest::signedInSession(u"ownkeylocked"_s);
        m_consent = grantedConsentStore(m_profiles, m_question, *m_session->userId());
        QVERIFY(m_consent->isGranted());

        // The keys were stored in an earlier run; the keyring is locked since.
        for (const QString& item : {AIProviderStore::anthropicKeyItem(), AIProviderStore::openAIKeyItem(),
                                    AIProviderStore::geminiKeyItem()})
            QVERIFY2(QCoro::waitFor(Keychain::set(item, u"sk-stored"_s)),
                     "no Secret Service: run under scripts/with-test-session");
        QVERIFY(DecliningKeyring::lockDefault());
    }

    void cleanupTestCase() { AuthStore::setCurrent(nullptr); }

    void nothingIsSentWithoutTheKey_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<QString>("name");
        QTest::newRow("Anthropic") << AIProvider::anthropicCustom << u"Anthropic"_s;
        QTest::newRow("OpenAI") << AIProvider::openAICustom << u"OpenAI"_s;
        QTest::newRow("Gemini") << AIProvider::geminiCustom << u"Gemini"_s;
    }

    void nothingIsSentWithoutTheKey()
    {
        QFETCH(AIProvider, provider);
        QFETCH(QString, name);
        AIProviderStore providers;
        providers.setProvider(provider);
        const ClaudeBridge bridge(*m_consent, providers, ClaudeBridge::Limits{30});

        const auto intent = AiTest::failure<AIProviderError>(
            bridge.parse({u"Call with Ada: a website"_s, {}, u"2026-12-13"_s}));
        QVERIFY(intent);
        QCOMPARE(intent->kind(), AIProviderError::Kind::keyUnreadable);
        QCOMPARE(intent->description(),
                 u"Your "_s + name +
                     u" API key could not be read from the keyring, so nothing was sent. Unlock the keyring, "
                     u"or enter the key again in Settings."_s);
        const auto plain = AiTest::failure<AIProviderError>(
            bridge.parsePlain(u"Stand-up"_s, u"sonnet"_s, 30, u"Be brief."_s, AnthropicAPI::Effort::low));
        QVERIFY(plain);
        QCOMPARE(plain->kind(), AIProviderError::Kind::keyUnreadable);

        QVERIFY(m_provider.requests().isEmpty());
        QVERIFY(m_service.requests().isEmpty());
        // The settings say where requests would go: the chosen provider, not the cloud.
        QCOMPARE(providers.chosenKeyState(), AIProviderStore::KeyState::unreadable);
        QVERIFY(providers.effectiveBackend() != AIProviderStore::Backend::cloud);
        // The unlock was asked once in the run, and not again for each request.
        QCOMPARE(m_prompter.prompts, 1);
    }

    // A key typed again is used, and stored where the keyring allows it.
    void aKeyTypedAgainIsUsed()
    {
        AIProviderStore providers;
        providers.setProvider(AIProvider::anthropicCustom);
        providers.setAnthropicKey(m_provider.anthropicKey);
        const ClaudeBridge bridge(*m_consent, providers, ClaudeBridge::Limits{30});
        m_provider.answerText = u"Fine"_s;
        QCOMPARE(awaitTask(bridge.parsePlain(u"x"_s, u"sonnet"_s, 30, u"s"_s, AnthropicAPI::Effort::low)),
                 u"Fine"_s);
        QCOMPARE(m_provider.requests().size(), 1);
        QVERIFY(m_service.requests().isEmpty());
    }

private:
    AiTest::PrivateDefaults m_defaults;
    DecliningKeyring::Prompter m_prompter;
    FakeProvider m_provider;
    FakeProvider m_service;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<AuthStore> m_session;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
};

namespace {

int ownKeyLockedMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!DecliningKeyring::inKeyringOfItsOwn())
        return DecliningKeyring::runInKeyringOfItsOwn(u"OwnKeyLockedTest"_s);
    OwnKeyLockedTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(OwnKeyLockedTest, ownKeyLockedMain)
#include "tst_ownkeylocked.moc"
