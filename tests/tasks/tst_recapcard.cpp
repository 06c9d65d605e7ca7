// The inspector's weekly recap card over the store's AI gateway, with a local
// stand-in of the Anthropic API and the user's own key: it writes the weekly
// recap of the recap sheet. A good answer is shown; a refusal, a time-out, an
// unreadable or empty answer, or one that names what the facts do not hold
// leaves the recap written from the facts; no tracked time asks nothing;
// consent withheld shows the AI-off notice, whose Allow writes the recap; AI
// not set up here says so above the recap from the facts.
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeGateway.h"
#include "ai/ConsentFixture.h"
#include "ai/FakeProvider.h"
#include "ai/ProviderExchange.h"
#include "records/Clock.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "summaries/ReportWriter.h"
#include "support/TestMain.h"
#include "tasks/views/AIRecapCard.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

class RecapCardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void answers_data();
    void answers();
    void nothingTrackedAsksNothing();
    void consentWithheldShowsTheNotice();
    void aiNotSetUpIsSaid();

private:
    // The card over the gateway, with one hour tracked an hour ago on "Work" unless `tracked` is false.
    std::unique_ptr<AIRecapCard> makeCard(bool tracked = true);
    QString factsRecap();

    AiTest::PrivateDefaults m_defaults;
    FakeProvider m_fake;
    StoreFixture m_fx;
    TimerStore m_timer;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
};

void RecapCardTest::initTestCase()
{
    ProviderHosts::current() = {m_fake.url(), m_fake.url(), m_fake.url()};
    StoreFixture::startServer();
    m_providers = std::make_unique<AIProviderStore>();
    m_providers->setProvider(AIProvider::anthropicCustom);
}

void RecapCardTest::init()
{
    m_fake.reset();
    m_fake.answerText = u"A focused week: you tracked 1 h, all of it on \"Work\"."_s;
    m_providers->setAnthropicKey(m_fake.anthropicKey);
    m_fx.reset();
    const QString uid = *m_fx.auth().userId();
    m_profiles.objects.clear();
    m_question.asked = 0;
    m_question.choice = AIConsentChoice::allow;
    AuthStore* session = &m_fx.auth();
    m_consent = std::make_unique<AIConsentStore>(
        m_profiles.onboarding(), [session] { return session->userId(); }, m_question.presenter());
    awaitTask(m_consent->load(uid));
    m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers);
    m_fx.store().assistant().setGateway(std::make_shared<ClaudeBridgeGateway>(*m_bridge, *m_consent));
}

void RecapCardTest::cleanupTestCase()
{
    m_providers->setAnthropicKey({});
}

std::unique_ptr<AIRecapCard> RecapCardTest::makeCard(bool tracked)
{
    if (tracked) {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Work"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Design"_s);
        StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc().addSecs(-3600), 3600);
    }
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    for (const auto& [projectId, tasks] : m_fx.store().tasks().tasksByProject().asKeyValueRange()) {
        for (const TaskItem& task : tasks)
            awaitTask(m_fx.store().entries().fetchEntries(task.id, m_fx.auth()));
    }
    auto card = std::make_unique<AIRecapCard>(InspectorContext{m_fx.store(), m_fx.auth(), m_timer});
    card->useConsent(*m_consent, 1);
    card->resize(480, 260);
    card->show();
    return card;
}

QString RecapCardTest::factsRecap()
{
    const WorkSummary::RecapFacts facts =
        WorkSummary::weeklyRecapFacts(m_fx.store().assistant(), m_fx.auth().userId(), Clock::now());
    return WorkSummary::renderRecap(facts, u"en"_s);
}

void RecapCardTest::answers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<FakeProvider::Answer>>("answer");
    QTest::addColumn<bool>("fromModel");

    using Answer = std::optional<FakeProvider::Answer>;
    QTest::newRow("good answer") << u"sk-ant-test"_s << Answer() << true;
    QTest::newRow("refused key") << u"sk-ant-revoked"_s << Answer() << false;
    QTest::newRow("timed out") << u"sk-ant-test"_s << Answer(FakeProvider::Answer{200, {}, {}, true})
                               << false;
    QTest::newRow("unreadable") << u"sk-ant-test"_s
                                << Answer(FakeProvider::Answer{
                                       200, QByteArray("<html>proxy error</html>"), {}, false})
                                << false;
    QTest::newRow("a name not among the facts")
        << u"sk-ant-test"_s
        << Answer(FakeProvider::Answer{
               200, FakeProvider::messagesAnswer(u"Most went to \"Launch\"."_s), {}, false})
        << false;
    QTest::newRow("a client the facts do not hold")
        << u"sk-ant-test"_s
        << Answer(FakeProvider::Answer{
               200, FakeProvider::messagesAnswer(u"You tracked 1 h for Acme on \"Work\"."_s), {}, false})
        << false;
    QTest::newRow("nothing but blanks")
        << u"sk-ant-test"_s
        << Answer(FakeProvider::Answer{200, FakeProvider::messagesAnswer(u"  \n "_s), {}, false}) << false;
}

void RecapCardTest::answers()
{
    QFETCH(QString, key);
    QFETCH(std::optional<FakeProvider::Answer>, answer);
    QFETCH(bool, fromModel);
    awaitTask(m_consent->ensure(nullptr));
    QVERIFY(m_consent->isGranted());
    m_providers->setAnthropicKey(key);
    if (answer)
        m_fake.queue(*answer);
    const std::unique_ptr<AIRecapCard> card = makeCard();
    QVERIFY(card->emptyNote()->isVisible());

    QTest::mouseClick(card->generateButton(), Qt::LeftButton);
    QVERIFY(card->isRunning());
    QVERIFY(!card->generateButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!card->isRunning(), 10'000);
    QVERIFY(card->generateButton()->isEnabled());
    QCOMPARE(m_fake.requests().size(), 1);
    const QString sent = QString::fromUtf8(m_fake.requests().first().body);
    QVERIFY2(sent.contains(u"FACTS:"_s) && sent.contains(u"- \\\"Work\\\": 1 h"_s), qPrintable(sent));
    QVERIFY(card->recapLabel()->isVisible());
    QVERIFY(!card->emptyNote()->isVisible());
    QCOMPARE(card->recapLabel()->text(), fromModel ? m_fake.answerText : factsRecap());
    QVERIFY(!card->notSetUpNote()->isVisible());
}

void RecapCardTest::nothingTrackedAsksNothing()
{
    awaitTask(m_consent->ensure(nullptr));
    const std::unique_ptr<AIRecapCard> card = makeCard(false);
    QTest::mouseClick(card->generateButton(), Qt::LeftButton);
    QTRY_VERIFY(!card->isRunning());
    QCOMPARE(card->recapLabel()->text(), factsRecap());
    QVERIFY(m_fake.requests().isEmpty());
}

void RecapCardTest::consentWithheldShowsTheNotice()
{
    m_question.choice = AIConsentChoice::notNow;
    const std::unique_ptr<AIRecapCard> card = makeCard();
    QVERIFY(!card->offNotice()->isVisible());

    // The question is asked once; "Not now" leaves the notice in place of the empty text and asks no model.
    QTest::mouseClick(card->generateButton(), Qt::LeftButton);
    QTRY_VERIFY(!card->isRunning());
    QCOMPARE(m_question.asked, 1);
    QVERIFY(card->offNotice()->isVisible());
    QVERIFY(!card->emptyNote()->isVisible());
    QVERIFY(!card->recapLabel()->isVisible());
    QVERIFY(card->generateButton()->isEnabled());
    QVERIFY(m_fake.requests().isEmpty());

    // Allowing AI from the notice writes the recap without another press of Generate.
    m_question.choice = AIConsentChoice::allow;
    QTest::mouseClick(card->offNotice()->allowButton(), Qt::LeftButton);
    QTRY_COMPARE(card->recapLabel()->text(), m_fake.answerText);
    QVERIFY(!card->offNotice()->isVisible());
    QCOMPARE(m_fake.requests().size(), 1);

    // Declined again while a recap is on show: the recap stays.
    m_consent->decline(*m_fx.auth().userId());
    QVERIFY(card->recapLabel()->isVisible());
    QVERIFY(!card->offNotice()->isVisible());
}

// An own key chosen but not entered, on a server without an AI service: the
// card says that AI is not set up and what to do, above the recap of the facts.
void RecapCardTest::aiNotSetUpIsSaid()
{
    awaitTask(m_consent->ensure(nullptr));
    m_providers->setAnthropicKey({});
    QCOMPARE(m_providers->effectiveBackend(), AIProviderStore::Backend::cloud);
    AuthStore::setCurrent(&m_fx.auth());
    const auto noSession = qScopeGuard([] { AuthStore::setCurrent(nullptr); });
    const std::unique_ptr<AIRecapCard> card = makeCard();

    QTest::mouseClick(card->generateButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!card->isRunning(), 10'000);
    QCOMPARE(card->recapLabel()->text(), factsRecap());
    QVERIFY(card->notSetUpNote()->isVisible());
    QCOMPARE(card->notSetUpNote()->text(), Loc::text(u"ai.err.notConfigured"_s, Loc::currentCode()));
    QVERIFY(m_fake.requests().isEmpty());
}

VORNELO_TEST_MAIN(RecapCardTest)
#include "tst_recapcard.moc"
