// The AI consent store: the question, the local record, and the grant on the
// profile that reaches the user's other machines.

#include "AiTestSupport.h"
#include "ConsentFixture.h"
#include "accounts/AccountDeletion.h"
#include "records/UserDefaults.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString ada = u"0b7e4a9c-0000-4000-8000-00000000000a"_s;
const QString bob = u"0b7e4a9c-0000-4000-8000-00000000000b"_s;

QDateTime start()
{
    return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123), Qt::UTC);
}

AIConsentRecord record(AIConsentState state, std::optional<QString> at, bool synced,
                       std::optional<bool> withdrawn = std::nullopt)
{
    return AIConsentRecord{state, std::move(at), synced, withdrawn};
}

} // namespace

class ConsentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void recordText_data();
    void recordText();
    void firstAllowReachesTheProfile();
    void concurrentCallersShareOneQuestion();
    void notNowAsksAgainNextTime();
    void grantFromAnotherMachineIsAdopted();
    void boundDeclineAsksInsteadOfReloading();
    void withdrawalElsewhereStopsAIHere();
    void grantStandsWhileTheProfileIsUnreachable();
    void withdrawOffline();
    void allowAfterAnUnsentWithdrawal();
    void backendConsentValues_data();
    void backendConsentValues();
    void unreadableRecordsCountAsNone_data();
    void unreadableRecordsCountAsNone();
    void signOutAndSwitchUsers();
    void failedWriteWaitsForTheNextLoad();
    void decisionDuringABackendReadWins();
    void withoutUserOrQuestion();
    void forgettingUnbinds();

    void throughTheBackend();

private:
    std::unique_ptr<AIConsentStore> makeStore();

    AiTest::PrivateDefaults m_defaults;
    std::unique_ptr<TestClock> m_clock;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::optional<QString> m_user;
    std::unique_ptr<TestServer> m_server;
};

void ConsentTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    qputenv("SUPABASE_URL", m_server->url().toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", m_server->anonKey().toUtf8());
}

void ConsentTest::init()
{
    UserDefaults::open().clear();
    m_clock.reset(); // before the next one sets the source
    m_clock = std::make_unique<TestClock>(start());
    m_profiles.objects.clear();
    m_profiles.online = true;
    m_profiles.writesSucceed = true;
    m_profiles.reads = 0;
    m_profiles.writes = 0;
    m_profiles.readGate.open();
    m_question.choice = AIConsentChoice::allow;
    m_question.asked = 0;
    m_question.gate.open();
    m_user = ada;
}

void ConsentTest::cleanupTestCase()
{
    AuthStore::setCurrent(nullptr);
}

std::unique_ptr<AIConsentStore> ConsentTest::makeStore()
{
    return std::make_unique<AIConsentStore>(
        m_profiles.onboarding(), [this] { return m_user; }, m_question.presenter());
}

void ConsentTest::recordText_data()
{
    QTest::addColumn<AIConsentRecord>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("pending grant")
        << record(AIConsentState::granted, u"2026-03-05T14:07:09.123Z"_s, false)
        << uR"({"at":"2026-03-05T14:07:09.123Z","state":"granted","synced":false})"_s;
    QTest::newRow("synced withdrawal")
        << record(AIConsentState::declined, u"t"_s, true, true)
        << uR"({"at":"t","state":"declined","synced":true,"withdrawn":true})"_s;
    QTest::newRow("no time") << record(AIConsentState::declined, std::nullopt, true)
                             << uR"({"state":"declined","synced":true})"_s;
}

void ConsentTest::recordText()
{
    QFETCH(AIConsentRecord, value);
    QFETCH(QString, text);
    QCOMPARE(value.toText(), text);
    QCOMPARE(AIConsentRecord::fromText(text), value);
}

void ConsentTest::firstAllowReachesTheProfile()
{
    m_profiles.objects.insert(ada, {{u"role"_s, JSONValue(u"freelancer"_s)}});
    const auto store = makeStore();
    QSignalSpy changes(store.get(), &AIConsentStore::stateChanged);

    QVERIFY(awaitTask(store->ensure(nullptr)));
    QCOMPARE(m_question.asked, 1);
    QCOMPARE(store->state(), AIConsentState::granted);
    QVERIFY(store->isGranted());
    QVERIFY(changes.count() >= 2);

    QTRY_COMPARE(AIConsentRecord::read(ada),
                 record(AIConsentState::granted, u"2026-03-05T14:07:09.123Z"_s, true));
    QCOMPARE(m_profiles.consentAt(ada), u"2026-03-05T14:07:09.123Z"_s);
    QCOMPARE(m_profiles.objects.value(ada).value(u"role"_s), JSONValue(u"freelancer"_s));
    QCOMPARE(m_profiles.writes, 1);

    // Granted now: no more questions.
    QVERIFY(awaitTask(store->ensure(nullptr)));
    QCOMPARE(m_question.asked, 1);
}

void ConsentTest::concurrentCallersShareOneQuestion()
{
    const auto store = makeStore();
    m_question.gate.close();
    QCoro::Task<bool> first = store->ensure(nullptr);
    QCoro::Task<bool> second = store->ensure(nullptr);
    QTRY_COMPARE(m_question.asked, 1);
    m_question.gate.open();
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(awaitTask(std::move(second)));
    QCOMPARE(m_question.asked, 1);
}

void ConsentTest::notNowAsksAgainNextTime()
{
    m_question.choice = AIConsentChoice::notNow;
    const auto store = makeStore();
    QVERIFY(!awaitTask(store->ensure(nullptr)));
    QCOMPARE(store->state(), AIConsentState::declined);
    QCOMPARE(AIConsentRecord::read(ada),
             record(AIConsentState::declined, u"2026-03-05T14:07:09.123Z"_s, true));
    QCOMPARE(m_profiles.writes, 0);
    QVERIFY(!store->isGranted());

    m_clock->advance(60);
    QVERIFY(!awaitTask(store->ensure(nullptr)));
    QCOMPARE(m_question.asked, 2);
    QCOMPARE(AIConsentRecord::read(ada)->at, u"2026-03-05T14:08:09.123Z"_s);
}

void ConsentTest::grantFromAnotherMachineIsAdopted()
{
    AIConsentRecord::write(record(AIConsentState::declined, u"2026-01-01T00:00:00.000Z"_s, true), ada);
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, JSONValue(u"2026-02-02T10:00:00Z"_s)}});
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QCOMPARE(store->state(), AIConsentState::granted);
    QCOMPARE(AIConsentRecord::read(ada), record(AIConsentState::granted, u"2026-02-02T10:00:00Z"_s, true));
    QVERIFY(awaitTask(store->ensure(nullptr)));
    QCOMPARE(m_question.asked, 0);
    QCOMPARE(m_profiles.writes, 0);
}

void ConsentTest::boundDeclineAsksInsteadOfReloading()
{
    AIConsentRecord::write(record(AIConsentState::declined, u"t"_s, true), ada);
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QCOMPARE(store->state(), AIConsentState::declined);
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, JSONValue(u"2026-02-02T10:00:00Z"_s)}});
    const int reads = m_profiles.reads;
    m_question.choice = AIConsentChoice::notNow;
    QVERIFY(!awaitTask(store->ensure(nullptr)));
    QCOMPARE(m_question.asked, 1);
    QCOMPARE(m_profiles.reads, reads);
}

void ConsentTest::withdrawalElsewhereStopsAIHere()
{
    // Granted here and on the profile; another machine then withdrew it.
    AIConsentRecord::write(record(AIConsentState::granted, u"2026-01-01T00:00:00.000Z"_s, true), ada);
    m_profiles.objects.insert(ada, {{u"role"_s, JSONValue(u"studio"_s)}});
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QCOMPARE(store->state(), AIConsentState::declined);
    QVERIFY(!store->isGranted());
    QCOMPARE(AIConsentRecord::read(ada),
             record(AIConsentState::declined, u"2026-03-05T14:07:09.123Z"_s, true, true));
    QCOMPARE(m_profiles.writes, 0);

    // The grant is still on the profile: it stands.
    AIConsentRecord::write(record(AIConsentState::granted, u"2026-01-01T00:00:00.000Z"_s, true), ada);
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, JSONValue(u"2026-01-01T00:00:00.000Z"_s)}});
    const auto again = makeStore();
    awaitTask(again->load(ada));
    QVERIFY(again->isGranted());
}

void ConsentTest::grantStandsWhileTheProfileIsUnreachable()
{
    AIConsentRecord::write(record(AIConsentState::granted, u"2026-01-01T00:00:00.000Z"_s, true), ada);
    m_profiles.online = false;
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QVERIFY(store->isGranted());
    QCOMPARE(AIConsentRecord::read(ada)->state, AIConsentState::granted);
}

void ConsentTest::withdrawOffline()
{
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, JSONValue(u"2026-01-01T00:00:00.000Z"_s)}});
    AIConsentRecord::write(record(AIConsentState::granted, u"2026-01-01T00:00:00.000Z"_s, true), ada);
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QVERIFY(store->isGranted());

    m_profiles.online = false;
    awaitTask(store->withdraw());
    QCOMPARE(store->state(), AIConsentState::declined);
    const AIConsentRecord pending =
        record(AIConsentState::declined, u"2026-03-05T14:07:09.123Z"_s, false, true);
    QTRY_COMPARE(m_profiles.reads, 2);
    QCOMPARE(AIConsentRecord::read(ada), pending);

    // Not now keeps the unsent withdrawal, so that it still reaches the profile.
    m_question.choice = AIConsentChoice::notNow;
    QVERIFY(!awaitTask(store->ensure(nullptr)));
    QCOMPARE(AIConsentRecord::read(ada), pending);

    m_profiles.online = true;
    awaitTask(store->load(std::nullopt));
    awaitTask(store->load(ada));
    QTRY_VERIFY(AIConsentRecord::read(ada)->synced);
    QCOMPARE(AIConsentRecord::read(ada)->withdrawn, true);
    QVERIFY(!m_profiles.objects.value(ada).contains(u"ai_consent_at"_s));
    QCOMPARE(store->state(), AIConsentState::declined);
}

void ConsentTest::allowAfterAnUnsentWithdrawal()
{
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, JSONValue(u"2026-01-01T00:00:00.000Z"_s)}});
    AIConsentRecord::write(record(AIConsentState::declined, u"2026-02-01T00:00:00.000Z"_s, false, true), ada);
    m_profiles.online = false;
    const auto store = makeStore();
    QVERIFY(awaitTask(store->ensure(nullptr)));
    QCOMPARE(AIConsentRecord::read(ada),
             record(AIConsentState::granted, u"2026-03-05T14:07:09.123Z"_s, false));

    m_profiles.online = true;
    awaitTask(store->load(std::nullopt));
    awaitTask(store->load(ada));
    QTRY_VERIFY(AIConsentRecord::read(ada)->synced);
    QCOMPARE(m_profiles.writes, 0);
    QCOMPARE(m_profiles.consentAt(ada), u"2026-01-01T00:00:00.000Z"_s);
    QCOMPARE(AIConsentRecord::read(ada)->at, u"2026-03-05T14:07:09.123Z"_s);
}

void ConsentTest::backendConsentValues_data()
{
    QTest::addColumn<JSONValue>("value");
    QTest::addColumn<bool>("granted");
    QTest::newRow("time text") << JSONValue(u"2026-02-02T10:00:00Z"_s) << true;
    QTest::newRow("empty text") << JSONValue(QString()) << false;
    QTest::newRow("number") << JSONValue(1700000000) << false;
    QTest::newRow("null") << JSONValue(JSONValue::Null{}) << false;
}

void ConsentTest::backendConsentValues()
{
    QFETCH(JSONValue, value);
    QFETCH(bool, granted);
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, value}});
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QCOMPARE(store->isGranted(), granted);
    QCOMPARE(store->state(), granted ? AIConsentState::granted : AIConsentState::unknown);
}

void ConsentTest::unreadableRecordsCountAsNone_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("unknown state") << uR"({"state":"unknown","synced":true})"_s;
    QTest::newRow("not JSON") << u"granted"_s;
    QTest::newRow("without synced") << uR"({"state":"granted","at":"t"})"_s;
    QTest::newRow("other state") << uR"({"state":"maybe","synced":true})"_s;
    QTest::newRow("time of another kind") << uR"({"state":"granted","synced":true,"at":5})"_s;
}

void ConsentTest::unreadableRecordsCountAsNone()
{
    QFETCH(QString, stored);
    UserDefaults::open().setValue(AIConsentRecord::settingsKey(ada), stored);
    QVERIFY(!AIConsentRecord::read(ada));
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QCOMPARE(store->state(), AIConsentState::unknown);
    QVERIFY(!store->isGranted());
}

void ConsentTest::signOutAndSwitchUsers()
{
    AIConsentRecord::write(record(AIConsentState::granted, u"a"_s, false), ada);
    AIConsentRecord::write(record(AIConsentState::declined, u"b"_s, true), bob);
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QVERIFY(store->isGranted());

    awaitTask(store->load(std::nullopt));
    QVERIFY(!store->uid());
    QCOMPARE(store->state(), AIConsentState::unknown);
    QVERIFY(!store->isGranted());

    m_user = bob;
    awaitTask(store->load(bob));
    QCOMPARE(store->uid(), bob);
    QCOMPARE(store->state(), AIConsentState::declined);

    // Bound to one user while another is signed in: no AI.
    awaitTask(store->load(ada));
    QCOMPARE(store->state(), AIConsentState::granted);
    QVERIFY(!store->isGranted());
}

void ConsentTest::failedWriteWaitsForTheNextLoad()
{
    m_profiles.writesSucceed = false;
    const auto store = makeStore();
    QVERIFY(awaitTask(store->ensure(nullptr)));
    QTRY_COMPARE(m_profiles.writes, 1);
    QCOMPARE(AIConsentRecord::read(ada)->synced, false);
    QVERIFY(store->isGranted());

    m_profiles.writesSucceed = true;
    // No retry on its own; nothing marks a retry that never comes: room for one.
    QTest::qWait(50);
    QCOMPARE(m_profiles.writes, 1);

    awaitTask(store->load(std::nullopt));
    awaitTask(store->load(ada));
    QTRY_VERIFY(AIConsentRecord::read(ada)->synced);
    QCOMPARE(m_profiles.consentAt(ada), u"2026-03-05T14:07:09.123Z"_s);
}

void ConsentTest::decisionDuringABackendReadWins()
{
    AIConsentRecord::write(record(AIConsentState::declined, u"old"_s, true), ada);
    m_profiles.objects.insert(ada, {{u"ai_consent_at"_s, JSONValue(u"2026-02-02T10:00:00Z"_s)}});
    const auto store = makeStore();
    m_profiles.readGate.close();
    QCoro::Task<void> loading = store->load(ada);
    QTRY_COMPARE(m_profiles.reads, 1);

    m_clock->advance(5);
    store->decline(ada);
    m_profiles.readGate.open();
    awaitTask(std::move(loading));
    QCOMPARE(store->state(), AIConsentState::declined);
    QCOMPARE(AIConsentRecord::read(ada),
             record(AIConsentState::declined, u"2026-03-05T14:07:14.123Z"_s, true));
}

void ConsentTest::withoutUserOrQuestion()
{
    m_user.reset();
    const auto store = makeStore();
    QVERIFY(!awaitTask(store->ensure(nullptr)));
    awaitTask(store->withdraw());
    QCOMPARE(m_question.asked, 0);
    QVERIFY(!AIConsentRecord::read(ada));

    m_user = ada;
    const AIConsentStore silent(m_profiles.onboarding(), [this] { return m_user; });
    QVERIFY(!awaitTask(const_cast<AIConsentStore&>(silent).ensure(nullptr)));
    QCOMPARE(silent.state(), AIConsentState::unknown);
}

void ConsentTest::forgettingUnbinds()
{
    AIConsentRecord::write(record(AIConsentState::granted, u"a"_s, false), ada);
    AIConsentRecord::write(record(AIConsentState::granted, u"b"_s, false), bob);
    const auto store = makeStore();
    awaitTask(store->load(ada));
    QTRY_VERIFY(AIConsentRecord::read(ada)->synced);
    const int writes = m_profiles.writes;

    // What the account deletion calls for another user leaves this binding alone.
    AIConsentRecord::forget(bob);
    QVERIFY(!AIConsentRecord::read(bob));
    QCOMPARE(store->uid(), ada);

    AIConsentRecord::forget(ada);
    QVERIFY(!AIConsentRecord::read(ada));
    QVERIFY(!store->uid());
    QCOMPARE(store->state(), AIConsentState::unknown);
    QVERIFY(!store->isGranted());
    // The profile is not touched: the account is gone on the backend anyway.
    QCOMPARE(m_profiles.writes, writes);
    QVERIFY(m_profiles.consentAt(ada));
}

void ConsentTest::throughTheBackend()
{
    const std::unique_ptr<AuthStore> session = AiTest::signedInSession(u"consent"_s);
    const QString uid = *session->userId();
    AIConsentStore store(ProfileOnboarding::live(), AIConsentStore::signedInUser, m_question.presenter());
    const BackendAddress backend{m_server->url().toString(), m_server->anonKey(), {}};
    auto profileObject = [&] {
        const QString token = *awaitTask(session->validToken(30));
        return *awaitTask(ProfileOnboarding::readWithToken(backend, uid, token));
    };

    QVERIFY(awaitTask(store.ensure(nullptr)));
    QTRY_VERIFY(AIConsentRecord::read(uid)->synced);
    QCOMPARE(*profileObject().value(u"ai_consent_at"_s).string(), u"2026-03-05T14:07:09.123Z"_s);

    // Another machine withdraws: it removes the key from the profile.
    ProfileOnboarding::Object withdrawn = profileObject();
    withdrawn.remove(u"ai_consent_at"_s);
    QVERIFY(awaitTask(
        ProfileOnboarding::writeWithToken(backend, uid, *awaitTask(session->validToken(30)), withdrawn)));
    QVERIFY(store.isGranted()); // until the next load
    awaitTask(store.load(std::nullopt));
    awaitTask(store.load(uid));
    QVERIFY(!store.isGranted());
    QCOMPARE(store.state(), AIConsentState::declined);

    // Deleting the account forgets the consent and unbinds the store.
    QVERIFY(awaitTask(store.ensure(nullptr)));
    QVERIFY(store.isGranted());
    QCOMPARE(awaitTask(AccountDeletion::deleteAccount(*session)), AccountDeletion::Outcome::deleted);
    QVERIFY(!AIConsentRecord::read(uid));
    QVERIFY(!store.uid());
    QVERIFY(!store.isGranted());
}

VORNELO_TEST_GUILESS_MAIN(ConsentTest)
#include "tst_consent.moc"
