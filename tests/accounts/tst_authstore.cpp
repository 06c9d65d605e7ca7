#include "AccountsFixture.h"
#include "SecretServiceProcess.h"
#include "accounts/AIConsentRecord.h"
#include "accounts/AccountDeletion.h"
#include "accounts/PendingSignOut.h"
#include "accounts/ProfileOnboarding.h"
#include "accounts/UnsavedPassword.h"
#include "backend/SupabaseError.h"
#include "records/Profile.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/types.h>
#include <vector>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AuthStore::RegisterResult::Kind)

namespace {

constexpr double alwaysRefresh = std::numeric_limits<double>::infinity();

// The argument that makes the test program a launch that signs out or in and quits.
constexpr const char* authStoreQuitMode = "--act-then-quit";
// Where that program finds the settings of the test that started it.
constexpr const char* authStoreParentConfig = "VORNELO_AUTHSTORE_PARENT_CONFIG";

// The server stalled (SIGSTOP) and the client's time-outs short, as long as it lives.
class AuthStoreStall
{
public:
    AuthStoreStall(const TestServer& server, Supabase& client)
        : m_pid(pid_t(server.pid())), m_client(client), m_limits(client.sessionLimits())
    {
        using namespace std::chrono_literals;
        const NetworkSession::Limits shortLimits{1500ms, 3s, true};
        m_client.setSessionLimits(Supabase::SessionLimits{shortLimits, shortLimits});
        ::kill(m_pid, SIGSTOP);
    }
    ~AuthStoreStall()
    {
        resume();
        m_client.setSessionLimits(m_limits);
    }
    void resume() { ::kill(m_pid, SIGCONT); }

private:
    pid_t m_pid;
    Supabase& m_client;
    Supabase::SessionLimits m_limits;
};

// Whether the keychain made a call again that the keyring left unanswered;
// set from the keychain's thread through the message handler.
std::atomic<bool> authStoreKeychainAskedAgain = false;
QtMessageHandler authStorePassedHandler = nullptr;

void authStoreNoteKeychainAskedAgain(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message)
{
    if (message.contains(u"Keychain call made again"))
        authStoreKeychainAskedAgain = true;
    if (authStorePassedHandler)
        authStorePassedHandler(type, context, message);
}

// A task run to its end, its answer kept.
template <typename T>
QCoro::Task<void> authStoreKeptAnswer(QCoro::Task<T> task, std::optional<T>& answer)
{
    answer = co_await std::move(task);
}

// Awaits all tasks of a list, in order.
template <typename T>
QCoro::Task<QList<T>> awaitAll(std::vector<QCoro::Task<T>> tasks)
{
    QList<T> results;
    for (QCoro::Task<T>& task : tasks)
        results.append(co_await task);
    co_return results;
}

} // namespace

class AuthStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signUp_data();
    void signUp();
    void signIn_data();
    void signIn();
    void unconfirmedEmail();
    void resendAndRecover();

    void tokenStaysValidUntilTheMargin();
    void tenCallersShareOneRefresh();
    void reusedRefreshTokenEndsTheSession();
    void renewalAcrossAStallKeepsTheSession();
    void failedRefreshKeepsTheSession_data();
    void failedRefreshKeepsTheSession();
    void tokenAfterUnauthorized();

    void restoreAfterRestart();
    void restoreWithoutConnectionKeepsEverything();
    void signInWhileTheSavedSessionIsReadStands_data();
    void signInWhileTheSavedSessionIsReadStands();
    void sessionKeptByTheEarlierRelease_data();
    void sessionKeptByTheEarlierRelease();
    void signOutHoldsThroughAQuit_data();
    void signOutHoldsThroughAQuit();
    void stalledKeyringKeepsTheSessionWhole_data();
    void stalledKeyringKeepsTheSessionWhole();
    void signOutForgetsTheAccount();
    void unrecordedSignOutIsSaid();
    void accountForgottenWhileTheListIsReadStaysForgotten();
    void signOutRefreshesANearlyExpiredToken();
    void rememberMeSetting();

    void switchBetweenRememberedAccounts();
    void refreshDuringSwitchKeepsTheOtherAccountUsable();
    void failedSwitchKeepsTheSession();

    void deleteAccount();
    void deleteAccountOnTheServer();
    void unreachableBackendMeansNoConnection_data();
    void unreachableBackendMeansNoConnection();
    void missingBackendIsNoWrongPassword_data();
    void missingBackendIsNoWrongPassword();

    void onboardingObject();

private:
    StoreUnderTest makeStore(TestServer& server);
    // Signs a fresh account up and in; returns its e-mail.
    QString signedInAccount(AuthStore& store, const QString& stem);
    QString storedRefreshToken() const;

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestServer> m_confirming;
    std::unique_ptr<Supabase> m_client;
    std::unique_ptr<Supabase> m_confirmingClient;
    std::optional<TestClock> m_clock;
};

void AuthStoreTest::initTestCase()
{
    QVERIFY2(QCoro::waitFor(Keychain::set(QStringLiteral("accounts.test.probe"), QStringLiteral("x"))),
             "these tests need a Secret Service: run them under scripts/with-test-session");
    QCoro::waitFor(Keychain::remove(QStringLiteral("accounts.test.probe")));
    UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
    Loc::shared().setLang(QStringLiteral("en"));

    // A used refresh token may come again for a second.
    m_server = std::make_unique<TestServer>(
        QStringList{QStringLiteral("--refresh-token-reuse-seconds"), QStringLiteral("1")});
    m_confirming = std::make_unique<TestServer>(QStringList{QStringLiteral("--confirm-email")});
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    QVERIFY2(m_confirming->start(), qPrintable(m_confirming->errorString()));
    m_client = std::make_unique<Supabase>(addressOf(*m_server));
    m_confirmingClient = std::make_unique<Supabase>(addressOf(*m_confirming));
    // The deletion and onboarding calls find the backend through Config.
    qputenv("SUPABASE_URL", m_server->url().toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", m_server->anonKey().toUtf8());
}

void AuthStoreTest::init()
{
    clearSessionItems();
    m_clock.reset();
    m_clock.emplace(Clock::now());
}

StoreUnderTest AuthStoreTest::makeStore(TestServer& server)
{
    Supabase& client = &server == m_server.get() ? *m_client : *m_confirmingClient;
    StoreUnderTest made;
    made.service = std::make_shared<RecordingAuthService>(client);
    made.store = std::make_unique<AuthStore>(made.service);
    keychainSettled();
    return made;
}

QString AuthStoreTest::signedInAccount(AuthStore& store, const QString& stem)
{
    const QString email = freshEmail(stem);
    const AuthStore::RegisterResult result =
        QCoro::waitFor(store.registerAccount(email, testPassword(), std::nullopt));
    if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
        qFatal("sign-up did not open a session: %s", qPrintable(result.message()));
    return email;
}

QString AuthStoreTest::storedRefreshToken() const
{
    const std::optional<StoredSession> session = storedSession();
    return session ? session->refreshToken.value_or(QString()) : QString();
}

void AuthStoreTest::signUp_data()
{
    QTest::addColumn<bool>("confirming");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("password");
    QTest::addColumn<AuthStore::RegisterResult::Kind>("result");

    using Kind = AuthStore::RegisterResult::Kind;
    QTest::newRow("session") << false << false << testPassword() << Kind::signedIn;
    QTest::newRow("confirmation pending") << true << false << testPassword() << Kind::needsConfirmation;
    QTest::newRow("existing address") << false << true << testPassword() << Kind::emailExists;
    // The service just sent this address a confirmation and will not send another yet.
    QTest::newRow("repeated while unconfirmed") << true << true << testPassword() << Kind::failed;
    QTest::newRow("weak password") << false << false << QStringLiteral("short") << Kind::failed;
}

void AuthStoreTest::signUp()
{
    QFETCH(bool, confirming);
    QFETCH(bool, existing);
    QFETCH(QString, password);
    QFETCH(AuthStore::RegisterResult::Kind, result);

    StoreUnderTest made = makeStore(confirming ? *m_confirming : *m_server);
    AuthStore& store = *made.store;
    const QString email = freshEmail(QStringLiteral("signup"));
    if (existing) {
        StoreUnderTest other = makeStore(confirming ? *m_confirming : *m_server);
        QCoro::waitFor(other.store->registerAccount(email, testPassword(), QStringLiteral("First")));
        clearSessionItems();
    }
    QSignalSpy working(&store, &AuthStore::isWorkingChanged);

    const AuthStore::RegisterResult outcome =
        QCoro::waitFor(store.registerAccount(email, password, QStringLiteral("Ada")));

    QCOMPARE(outcome.kind(), result);
    QVERIFY(!store.isWorking());
    QVERIFY(working.count() >= 2);
    QVERIFY(!store.lastError());
    const bool signedIn = result == AuthStore::RegisterResult::Kind::signedIn;
    QCOMPARE(store.isSignedIn(), signedIn);
    if (signedIn) {
        QCOMPARE(store.email(), email);
        QVERIFY(store.userId());
        QCOMPARE(storedSession(), (StoredSession{storedRefreshToken(), email, store.userId()}));
        QVERIFY(!storedRefreshToken().isEmpty());
        // Sign-up never stores the password, remember me or not.
        QVERIFY(!QCoro::waitFor(Keychain::get(KeychainItems::password())));
        QCOMPARE(store.accounts().size(), 1);
        QCOMPARE(store.accounts().first().email, email);
    } else {
        QVERIFY(!storedSession());
        QVERIFY(store.accounts().isEmpty());
    }
    if (result == AuthStore::RegisterResult::Kind::failed)
        QVERIFY2(outcome.message().startsWith(QStringLiteral("HTTP 4")), qPrintable(outcome.message()));
}

void AuthStoreTest::signIn_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("rememberMe");

    QTest::newRow("right password, remember me") << true << true;
    QTest::newRow("right password, not remembered") << true << false;
    QTest::newRow("wrong password") << false << true;
}

void AuthStoreTest::signIn()
{
    QFETCH(bool, rightPassword);
    QFETCH(bool, rememberMe);

    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    const QString email = signedInAccount(store, QStringLiteral("signin"));
    const QString userId = *store.userId();
    store.endLocalSession();
    QCoro::waitFor(Keychain::set(KeychainItems::password(), QStringLiteral("an older password")));
    store.setRememberMe(rememberMe);

    QCoro::waitFor(store.signIn(email, rightPassword ? testPassword() : QStringLiteral("not the password")));

    QVERIFY(!store.isWorking());
    QCOMPARE(store.isSignedIn(), rightPassword);
    if (!rightPassword) {
        QCOMPARE(store.lastError(), QStringLiteral("Wrong email or password."));
        QVERIFY(!store.unconfirmedEmail());
        QVERIFY(!store.email());
        QCOMPARE(QCoro::waitFor(Keychain::get(KeychainItems::password())),
                 QStringLiteral("an older password"));
        return;
    }
    QVERIFY(!store.lastError());
    QCOMPARE(store.email(), email);
    QCOMPARE(store.userId(), userId);
    QCOMPARE(storedSession(), (StoredSession{storedRefreshToken(), email, userId}));
    QCOMPARE(QCoro::waitFor(AuthStore::rememberedPassword()),
             rememberMe ? std::optional<QString>(testPassword()) : std::nullopt);
    QVERIFY(!store.passwordNotice());
    // The same user again updates the one entry.
    QCOMPARE(store.accounts().size(), 1);
    QCOMPARE(store.accounts().first().refreshToken, storedRefreshToken());
    QVERIFY(QCoro::waitFor(store.validToken(30)));
}

void AuthStoreTest::unconfirmedEmail()
{
    StoreUnderTest made = makeStore(*m_confirming);
    AuthStore& store = *made.store;
    const QString email = freshEmail(QStringLiteral("unconfirmed"));
    QCOMPARE(QCoro::waitFor(store.registerAccount(email, testPassword(), std::nullopt)).kind(),
             AuthStore::RegisterResult::Kind::needsConfirmation);

    QCoro::waitFor(store.signIn(email, testPassword()));
    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.lastError(),
             QStringLiteral("Confirm your email address first. Check your inbox and your spam folder."));
    QCOMPARE(store.unconfirmedEmail(), email);

    // The next attempt starts without the old offer.
    QCoro::waitFor(store.signIn(freshEmail(QStringLiteral("nobody")), testPassword()));
    QVERIFY(!store.unconfirmedEmail());
    QCOMPARE(store.lastError(), QStringLiteral("Wrong email or password."));
}

void AuthStoreTest::resendAndRecover()
{
    StoreUnderTest made = makeStore(*m_confirming);
    AuthStore& store = *made.store;
    const QString email = freshEmail(QStringLiteral("resend"));
    QCoro::waitFor(store.registerAccount(email, testPassword(), std::nullopt));

    // The sign-up mail was just sent: the service asks to wait.
    const AuthStore::ResendOutcome tooSoon = QCoro::waitFor(store.resendConfirmation(email));
    QVERIFY(!tooSoon.isSent());
    QCOMPARE(tooSoon.kind(), AuthErrorKind::emailRateLimit);
    QCOMPARE(tooSoon.message(), QStringLiteral("Too many emails were sent. Wait a minute, then try again."));

    QCOMPARE(QCoro::waitFor(store.recoverPassword(freshEmail(QStringLiteral("anyone")))),
             QStringLiteral("Check your inbox for the reset link."));
    QVERIFY(!store.lastError());
    QVERIFY(!store.isWorking());

    const std::optional<QString> refused =
        QCoro::waitFor(store.recoverPassword(QStringLiteral("not an address")));
    QVERIFY(!refused);
    QVERIFY2(store.lastError() && store.lastError()->startsWith(QStringLiteral("HTTP 4")),
             qPrintable(store.lastError().value_or(QString())));
    QVERIFY(!store.isWorking());
}

void AuthStoreTest::tokenStaysValidUntilTheMargin()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("margin"));
    const std::optional<QString> first = QCoro::waitFor(store.validToken(30));
    QVERIFY(first);

    // The server's tokens live 3600 s: 31 s left is enough for a 30 s margin.
    m_clock->advance(3600 - 31);
    QCOMPARE(QCoro::waitFor(store.validToken(30)), first);
    QCOMPARE(made.service->refreshCount, 0);

    // Exactly 30 s left is not.
    m_clock->advance(1);
    const QString refresh = storedRefreshToken();
    QVERIFY(QCoro::waitFor(store.validToken(30)));
    QCOMPARE(made.service->refreshCount, 1);
    QVERIFY(storedRefreshToken() != refresh);
}

void AuthStoreTest::tenCallersShareOneRefresh()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("ten"));
    const QString oldRefresh = storedRefreshToken();
    m_clock->advance(3590);

    std::vector<QCoro::Task<std::optional<QString>>> callers;
    for (int i = 0; i < 10; ++i)
        callers.push_back(store.validToken(30));
    const QList<std::optional<QString>> tokens = QCoro::waitFor(awaitAll(std::move(callers)));

    QCOMPARE(made.service->refreshCount, 1);
    QVERIFY(tokens.first());
    for (const std::optional<QString>& token : tokens)
        QCOMPARE(token, tokens.first());
    // The rotated refresh token is stored and carried by the remembered entry.
    QVERIFY(storedRefreshToken() != oldRefresh);
    QCOMPARE(store.accounts().first().refreshToken, storedRefreshToken());
    // The job is over: a later caller with the fresh token needs no request.
    QCOMPARE(QCoro::waitFor(store.validToken(30)), tokens.first());
    QCOMPARE(made.service->refreshCount, 1);
    QVERIFY(store.isSignedIn());
}

void AuthStoreTest::reusedRefreshTokenEndsTheSession()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    store.setRememberMe(true);
    const QString email = signedInAccount(store, QStringLiteral("reuse"));
    store.endLocalSession();
    QCoro::waitFor(store.signIn(email, testPassword()));
    const QString userId = *store.userId();
    const QString used = storedRefreshToken();

    const std::optional<QString> access = QCoro::waitFor(store.validToken(30));
    QVERIFY(QCoro::waitFor(store.tokenAfterUnauthorized(*access)));
    QVERIFY(storedRefreshToken() != used);

    // Someone presents the used token again, past the moment when its answer
    // could still be on its way: the server ends the whole session.
    QTest::qWait(1500);
    QVERIFY_THROWS_EXCEPTION(SupabaseError, awaitTask(m_client->refresh(used)));

    QVERIFY(!QCoro::waitFor(store.validToken(alwaysRefresh)));
    QVERIFY(!store.isSignedIn());
    QVERIFY(!store.email());
    // The sign-in screen says why.
    QCOMPARE(store.lastError(), signInMessageText(QStringLiteral("errSessionEnded"), QStringLiteral("en")));
    // What the sign-in screen offers again stays, without the token.
    QCOMPARE(storedSession(), (StoredSession{std::nullopt, email, userId}));
    QCOMPARE(QCoro::waitFor(AuthStore::rememberedEmail()), email);
    QCOMPARE(QCoro::waitFor(AuthStore::rememberedPassword()), testPassword());
    QCOMPARE(store.accounts().size(), 1);
    QVERIFY(!QCoro::waitFor(store.validToken(30)));
}

// The renewal's answer does not come (the server stalls, then carries it out
// when it resumes): it is sent again, and the session goes on with the tokens
// of the renewal that was carried out.
void AuthStoreTest::renewalAcrossAStallKeepsTheSession()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("stall"));
    const QString used = storedRefreshToken();
    std::optional<std::optional<QString>> renewed;
    {
        AuthStoreStall stall(*m_server, *m_client);
        QCoro::Task<void> renewal = authStoreKeptAnswer(store.validToken(alwaysRefresh), renewed);
        // The renewal's first send times out.
        QTest::qWait(2500);
        QVERIFY(!renewed);
        stall.resume();
        QTRY_VERIFY_WITH_TIMEOUT(renewed.has_value(), 15000);
    }
    QVERIFY(renewed->has_value());
    QVERIFY(store.isSignedIn());
    QVERIFY(!store.lastError());
    QVERIFY(storedRefreshToken() != used);
    QCOMPARE(store.accounts().first().refreshToken, storedRefreshToken());
    QVERIFY(made.service->refreshCount >= 2);
    // The renewed tokens are the session's: they are accepted and renew again.
    QCOMPARE(awaitTask(m_client->select<Profile>(QStringLiteral("profiles"), **renewed, {})).size(), 1);
    QVERIFY(QCoro::waitFor(store.validToken(alwaysRefresh)));
    QVERIFY(store.isSignedIn());
}

void AuthStoreTest::failedRefreshKeepsTheSession_data()
{
    QTest::addColumn<int>("status"); // 0: no connection

    QTest::newRow("500") << 500;
    QTest::newRow("403") << 403;
    QTest::newRow("429") << 429;
    QTest::newRow("no connection") << 0;
}

void AuthStoreTest::failedRefreshKeepsTheSession()
{
    QFETCH(int, status);
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("keep"));
    const QString refresh = storedRefreshToken();
    made.service->refreshFailure =
        status == 0 ? std::make_exception_ptr(
                          TransferError(QNetworkReply::HostNotFoundError, QStringLiteral("offline")))
                    : std::make_exception_ptr(SupabaseError::httpStatus(status, QStringLiteral("{}")));

    QVERIFY(!QCoro::waitFor(store.validToken(alwaysRefresh)));
    QVERIFY(store.isSignedIn());
    QCOMPARE(storedRefreshToken(), refresh);

    made.service->refreshFailure = nullptr;
    QVERIFY(QCoro::waitFor(store.validToken(alwaysRefresh)));
    QCOMPARE(made.service->refreshCount, 2);
}

void AuthStoreTest::tokenAfterUnauthorized()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("unauthorized"));
    const std::optional<QString> current = QCoro::waitFor(store.validToken(30));

    // Another token was rejected: the current one is still good.
    QCOMPARE(QCoro::waitFor(store.tokenAfterUnauthorized(QStringLiteral("an older token"))), current);
    QCOMPARE(made.service->refreshCount, 0);

    // The current token itself was rejected: refresh, though its expiry lies far ahead.
    const QString refresh = storedRefreshToken();
    const std::optional<QString> renewed = QCoro::waitFor(store.tokenAfterUnauthorized(*current));
    QVERIFY(renewed);
    QCOMPARE(made.service->refreshCount, 1);
    QVERIFY(storedRefreshToken() != refresh);

    // Signed out there is nothing to refresh.
    store.endLocalSession();
    QVERIFY(!QCoro::waitFor(store.tokenAfterUnauthorized(*renewed)));
    QCOMPARE(made.service->refreshCount, 1);
}

void AuthStoreTest::restoreAfterRestart()
{
    QString email;
    QString userId;
    {
        StoreUnderTest before = makeStore(*m_server);
        email = signedInAccount(*before.store, QStringLiteral("restart"));
        userId = *before.store->userId();
    }
    StoreUnderTest after = makeStore(*m_server);
    AuthStore& store = *after.store;
    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.accounts().size(), 1);

    QCoro::waitFor(store.restore());

    QVERIFY(store.isSignedIn());
    QCOMPARE(store.email(), email);
    QCOMPARE(store.userId(), userId);
    QCOMPARE(after.service->refreshCount, 1);
    QCOMPARE(store.accounts().first().refreshToken, storedRefreshToken());
    QVERIFY(QCoro::waitFor(store.validToken(30)));
    QCOMPARE(after.service->refreshCount, 1);

    // No stored session: no request.
    clearSessionItems();
    StoreUnderTest empty = makeStore(*m_server);
    QCoro::waitFor(empty.store->restore());
    QVERIFY(!empty.store->isSignedIn());
    QCOMPARE(empty.service->refreshCount, 0);
}

void AuthStoreTest::restoreWithoutConnectionKeepsEverything()
{
    {
        StoreUnderTest before = makeStore(*m_server);
        signedInAccount(*before.store, QStringLiteral("offline"));
    }
    const QString refresh = storedRefreshToken();
    StoreUnderTest after = makeStore(*m_server);
    after.service->refreshFailure =
        std::make_exception_ptr(TransferError(QNetworkReply::TimeoutError, QStringLiteral("timed out")));
    QCoro::waitFor(after.store->restore());
    QVERIFY(!after.store->isSignedIn());
    QVERIFY(!after.store->lastError());
    QCOMPARE(storedRefreshToken(), refresh);
    QVERIFY(QCoro::waitFor(AuthStore::rememberedEmail()));

    // A refused token at launch ends the session but keeps the address.
    after.service->refreshFailure = std::make_exception_ptr(
        SupabaseError::httpStatus(400, QStringLiteral(R"({"error_code":"refresh_token_not_found"})")));
    QCoro::waitFor(after.store->restore());
    QVERIFY(storedSession());
    QVERIFY(!storedSession()->refreshToken);
    QVERIFY(QCoro::waitFor(AuthStore::rememberedEmail()));
}

void AuthStoreTest::signInWhileTheSavedSessionIsReadStands_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::newRow("signed in") << false;
    QTest::newRow("signed in and out") << true;
}

// The keyring is slow to give the saved session at launch, and meanwhile
// another account signs in (and out again): that sign-in (or sign-out)
// stands, the saved session is not restored over it, and the saved account
// stays remembered for a switch.
void AuthStoreTest::signInWhileTheSavedSessionIsReadStands()
{
    QFETCH(bool, signOut);
    QString signingIn;
    QString saved;
    {
        StoreUnderTest earlier = makeStore(*m_server);
        signingIn = signedInAccount(*earlier.store, QStringLiteral("meanwhile"));
        earlier.store->endLocalSession();
        saved = signedInAccount(*earlier.store, QStringLiteral("saved"));
        keychainSettled();
    }
    const QString savedToken = storedRefreshToken();

    const pid_t keyring = secretServiceProcess();
    QVERIFY(keyring > 0);
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    store.setRememberMe(false);
    ::kill(keyring, SIGSTOP);
    auto resume = qScopeGuard([keyring] { ::kill(keyring, SIGCONT); });
    bool restored = false;
    [](AuthStore& store, bool& restored) -> QCoro::Task<void> {
        co_await store.restore();
        restored = true;
    }(store, restored);
    QCoro::waitFor(store.signIn(signingIn, testPassword()));
    QVERIFY(store.isSignedIn());
    if (signOut)
        QCoro::waitFor(store.signOut());
    resume.dismiss();
    ::kill(keyring, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(restored, 20000);

    QCOMPARE(store.isSignedIn(), !signOut);
    QCOMPARE(store.email(), signOut ? std::nullopt : std::optional<QString>(signingIn));
    // The saved session was not renewed into this one.
    QCOMPARE(made.service->refreshCount, 0);
    const auto entry = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                    [&](const RememberedAccount& account) { return account.email == saved; });
    QVERIFY(entry != store.accounts().cend());
    QCOMPARE(entry->refreshToken, savedToken);
}

void AuthStoreTest::sessionKeptByTheEarlierRelease_data()
{
    QTest::addColumn<bool>("earlierItems"); // else one session item
    QTest::addColumn<QString>("idKept");    // the token's own user's, another's, or none
    QTest::addColumn<bool>("restored");

    QTest::newRow("earlier items of one account") << true << u"own"_s << true;
    QTest::newRow("earlier items without the id") << true << u"none"_s << true;
    QTest::newRow("earlier items of two accounts") << true << u"other"_s << false;
    QTest::newRow("session item of two accounts") << false << u"other"_s << false;
}

// The keyring holds a session as the earlier release kept it, an item each
// for the refresh token, the e-mail and the user id, or a session item: it is
// restored once, and kept as one item from then on, when its id is the one
// its token was issued to. A token kept beside another account's e-mail and
// id (the earlier release could leave that behind) signs nobody in and is
// forgotten; its account stays ready for a switch.
void AuthStoreTest::sessionKeptByTheEarlierRelease()
{
    QFETCH(bool, earlierItems);
    QFETCH(QString, idKept);
    QFETCH(bool, restored);

    QString tokenEmail;
    QString tokenId;
    QString token;
    QString otherEmail;
    QString otherId;
    {
        StoreUnderTest earlier = makeStore(*m_server);
        AuthStore& store = *earlier.store;
        tokenEmail = signedInAccount(store, u"token"_s);
        tokenId = *store.userId();
        token = storedRefreshToken();
        store.endLocalSession();
        otherEmail = signedInAccount(store, u"other"_s);
        otherId = *store.userId();
        store.endLocalSession();
        keychainSettled();
    }
    const QString keptEmail = idKept == u"other" ? otherEmail : tokenEmail;
    const std::optional<QString> keptId = idKept == u"own"     ? std::optional<QString>(tokenId)
                                          : idKept == u"other" ? std::optional<QString>(otherId)
                                                               : std::nullopt;
    if (earlierItems) {
        QVERIFY(QCoro::waitFor(Keychain::set(KeychainItems::legacyRefreshToken(), token)));
        QVERIFY(QCoro::waitFor(Keychain::set(KeychainItems::legacyEmail(), keptEmail)));
        if (keptId)
            QVERIFY(QCoro::waitFor(Keychain::set(KeychainItems::legacyUserId(), *keptId)));
    } else {
        QVERIFY(QCoro::waitFor(
            Keychain::set(KeychainItems::session(), StoredSession{token, keptEmail, keptId}.encode())));
    }

    StoreUnderTest after = makeStore(*m_server);
    AuthStore& store = *after.store;
    QCoro::waitFor(store.restore());
    keychainSettled();

    for (const QString& item : KeychainItems::legacySession())
        QVERIFY2(!QCoro::waitFor(Keychain::get(item)), qPrintable(item));
    QCOMPARE(store.isSignedIn(), restored);
    if (restored) {
        QCOMPARE(store.email(), tokenEmail);
        QCOMPARE(store.userId(), tokenId);
        QCOMPARE(storedSession(), (StoredSession{storedRefreshToken(), tokenEmail, tokenId}));
        // The next launch finds the session item.
        StoreUnderTest next = makeStore(*m_server);
        QCoro::waitFor(next.store->restore());
        QVERIFY(next.store->isSignedIn());
        QCOMPARE(next.store->userId(), tokenId);
        return;
    }
    QVERIFY(!store.email());
    QVERIFY(!storedSession());
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedEmail()));
    // The renewed token went to the account's remembered entry.
    const auto entry = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                    [&](const RememberedAccount& account) { return account.id == tokenId; });
    QVERIFY(entry != store.accounts().cend());
    QCoro::waitFor(store.switchAccount(*entry));
    QVERIFY(!store.lastError());
    QCOMPARE(store.email(), tokenEmail);
}

void AuthStoreTest::signOutHoldsThroughAQuit_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("sign-out") << u"signOut"_s;
    QTest::newRow("sign-out that does not reach the server") << u"signOutOffline"_s;
    QTest::newRow("sign-in with remember me") << u"signIn"_s;
}

// The keyring holds its answers while the user signs out (or in) and quits at
// once: the program ends before the keyring took the session's items out (or
// the password in). The next launch finishes the sign-out before it restores
// anything, and ends on the server a session the sign-out could not end
// there. A password left on its way is not offered, nor an earlier one in its
// place, and the user is told that it was not kept.
void AuthStoreTest::signOutHoldsThroughAQuit()
{
    QFETCH(QString, action);
    const bool signingIn = action == u"signIn";
    QString email;
    {
        StoreUnderTest earlier = makeStore(*m_server);
        earlier.store->setRememberMe(true);
        email = signedInAccount(*earlier.store, u"quit"_s);
        earlier.store->endLocalSession();
        if (!signingIn)
            QCoro::waitFor(earlier.store->signIn(email, testPassword()));
        keychainSettled();
    }
    if (signingIn)
        QVERIFY(QCoro::waitFor(Keychain::set(KeychainItems::password(), u"an earlier password"_s)));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(authStoreParentConfig), qEnvironmentVariable("XDG_CONFIG_HOME"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {u"AuthStoreTest"_s, QString::fromLatin1(authStoreQuitMode), m_server->url().toString(),
                   m_server->anonKey(), action, email});
    QVERIFY(program.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardOutput()).contains("ready"), 20000);
    QVERIFY2(said.contains(signingIn ? "signed out" : "signed in"), said.constData());

    const pid_t keyring = secretServiceProcess();
    QVERIFY(keyring > 0);
    ::kill(keyring, SIGSTOP);
    auto resume = qScopeGuard([keyring] { ::kill(keyring, SIGCONT); });
    program.write("go\n");
    QVERIFY2(program.waitForFinished(20000), "the program waited for the keyring");
    QCOMPARE(program.exitCode(), 0);
    resume.dismiss();
    ::kill(keyring, SIGCONT);
    // What the quit left in the keyring.
    const QString leftover = storedRefreshToken();
    QVERIFY(signingIn || !leftover.isEmpty());

    StoreUnderTest next = makeStore(*m_server);
    AuthStore& store = *next.store;
    QCoro::waitFor(store.restore());
    keychainSettled();

    QVERIFY(!store.isSignedIn());
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedPassword()));
    QVERIFY(PendingSignOut::stored().isEmpty());
    QVERIFY(!UnsavedPassword::wasLeft());
    if (signingIn) {
        const QString notKept = signInMessageText(u"passwordNotKept"_s, u"en"_s);
        QCOMPARE(store.lastError(), notKept);
        QCOMPARE(store.passwordNotice(), notKept);
        return;
    }
    QVERIFY(!store.lastError());
    QVERIFY(!storedSession());
    QVERIFY(store.accounts().isEmpty());
    const std::optional<QString> list = QCoro::waitFor(Keychain::get(KeychainItems::accounts()));
    QVERIFY(list);
    QCOMPARE(RememberedAccount::decodeList(*list), QList<RememberedAccount>());
    // The session is over on the server: ended by the sign-out, or now.
    if (action == u"signOutOffline")
        QTRY_COMPARE(next.service->signedOutTokens.size(), 1);
    else
        QTRY_COMPARE(next.service->refreshCount, 1);
    QVERIFY_THROWS_EXCEPTION(SupabaseError, awaitTask(m_client->refresh(leftover)));
}

void AuthStoreTest::stalledKeyringKeepsTheSessionWhole_data()
{
    QTest::addColumn<bool>("signOut"); // else a switch to the other account
    QTest::newRow("switch") << false;
    QTest::newRow("sign out") << true;
}

// The keyring holds its answers for longer than the keychain waits for one (a hung
// service) while the user switches to another account or signs out; then it
// answers, and the program starts again. The keyring then holds the session
// switched to, whole, or nothing of the account signed out of.
void AuthStoreTest::stalledKeyringKeepsTheSessionWhole()
{
    QFETCH(bool, signOut);
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    store.setRememberMe(true);
    const QString first = signedInAccount(store, u"wholefirst"_s);
    const QString firstId = *store.userId();
    store.rememberCurrentAccount();
    store.endLocalSession();
    const QString second = signedInAccount(store, u"wholesecond"_s);
    store.endLocalSession();
    QCoro::waitFor(store.signIn(second, testPassword()));
    QCOMPARE(store.accounts().size(), 2);
    QCOMPARE(QCoro::waitFor(AuthStore::rememberedPassword()), testPassword());

    const pid_t keyring = secretServiceProcess();
    QVERIFY(keyring > 0);
    authStoreKeychainAskedAgain = false;
    const QtMessageHandler earlierHandler = qInstallMessageHandler(authStoreNoteKeychainAskedAgain);
    authStorePassedHandler = earlierHandler;
    const auto restoreHandler = qScopeGuard([earlierHandler] { qInstallMessageHandler(earlierHandler); });
    ::kill(keyring, SIGSTOP);
    auto resume = qScopeGuard([keyring] { ::kill(keyring, SIGCONT); });
    if (signOut) {
        QCoro::waitFor(store.signOut());
        QVERIFY(!store.isSignedIn());
    } else {
        QCoro::waitFor(store.switchAccount(store.accounts().at(0)));
        QCOMPARE(store.email(), first);
    }
    // Past the moment when the keychain gave up on the keyring's first answer and asked again.
    QTRY_VERIFY_WITH_TIMEOUT(authStoreKeychainAskedAgain.load(), 20000);
    resume.dismiss();
    ::kill(keyring, SIGCONT);
    keychainSettled();

    StoreUnderTest next = makeStore(*m_server);
    QCoro::waitFor(next.store->restore());
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedPassword()));
    if (signOut) {
        QVERIFY(!next.store->isSignedIn());
        QVERIFY(!storedSession());
        QCOMPARE(next.store->accounts().size(), 1);
        QCOMPARE(next.store->accounts().first().email, first);
        return;
    }
    QVERIFY(next.store->isSignedIn());
    QCOMPARE(next.store->email(), first);
    QCOMPARE(next.store->userId(), firstId);
    // Its token is that account's own: the backend takes the rows it writes as that user's.
    const std::optional<QString> token = QCoro::waitFor(next.store->validToken(30));
    QVERIFY(token);
    QCOMPARE(accessTokenSubject(*token), firstId);
}

void AuthStoreTest::signOutForgetsTheAccount()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    store.setRememberMe(true);
    const QString first = signedInAccount(store, QStringLiteral("keepme"));
    store.rememberCurrentAccount();
    store.endLocalSession();
    const QString second = freshEmail(QStringLiteral("leaving"));
    QCoro::waitFor(store.registerAccount(second, testPassword(), std::nullopt));
    store.endLocalSession();
    QCoro::waitFor(store.signIn(second, testPassword()));
    QCOMPARE(store.accounts().size(), 2);
    const QString refresh = storedRefreshToken();
    const std::optional<QString> access = QCoro::waitFor(store.validToken(30));

    QSignalSpy accountsChanged(&store, &AuthStore::accountsChanged);
    QSignalSpy signedInChanged(&store, &AuthStore::isSignedInChanged);
    QCoro::waitFor(store.signOut());

    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.accounts().size(), 1);
    QCOMPARE(store.accounts().first().email, first);
    QVERIFY(accountsChanged.count() >= 1);
    QCOMPARE(signedInChanged.count(), 1);
    QVERIFY(!storedSession());
    QVERIFY(!QCoro::waitFor(Keychain::get(KeychainItems::password())));
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedEmail()));
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedPassword()));
    // The token was fresh, so the server session ended with it, and the refresh token is dead.
    QCOMPARE(made.service->signedOutTokens, QStringList{*access});
    QCOMPARE(made.service->refreshCount, 0);
    QVERIFY_THROWS_EXCEPTION(SupabaseError, awaitTask(m_client->refresh(refresh)));
}

// The settings cannot be written when the user signs out: until the keyring
// has removed the session, a quit would leave it to be signed in again at the
// next start. The user is told so, with the file that could not be written.
void AuthStoreTest::unrecordedSignOutIsSaid()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, u"unrecorded"_s);

    // A folder where the settings file belongs: nothing can be written there.
    const QString settings = UserDefaults::open().fileName();
    QVERIFY(QFile::remove(settings));
    QVERIFY(QDir().mkdir(settings));
    const auto writable = qScopeGuard([settings] {
        QDir().rmdir(settings);
        UserDefaults::open().setValue(u"ui_language"_s, u"en"_s);
    });
    QCoro::waitFor(store.signOut());
    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.lastError().value_or(QString()),
             TextFill::braces(signInMessageText(u"signOutNotRecorded"_s, u"en"_s), {{u"file"_s, settings}}));
}

void AuthStoreTest::accountForgottenWhileTheListIsReadStaysForgotten()
{
    QString staying;
    QString leaving;
    {
        StoreUnderTest earlier = makeStore(*m_server);
        earlier.store->setRememberMe(true);
        staying = signedInAccount(*earlier.store, QStringLiteral("staying"));
        earlier.store->endLocalSession();
        leaving = signedInAccount(*earlier.store, QStringLiteral("leaving"));
        earlier.store->endLocalSession();
        QCOMPARE(earlier.store->accounts().size(), 2);
        keychainSettled();
    }

    // The next start reads the remembered list while the keyring does not answer; meanwhile
    // an account signs in without being remembered, and out again.
    const pid_t keyring = secretServiceProcess();
    QVERIFY(keyring > 0);
    ::kill(keyring, SIGSTOP);
    auto resume = qScopeGuard([keyring] { ::kill(keyring, SIGCONT); });
    StoreUnderTest made;
    made.service = std::make_shared<RecordingAuthService>(*m_client);
    made.store = std::make_unique<AuthStore>(made.service);
    AuthStore& store = *made.store;
    store.setRememberMe(false);
    QCoro::waitFor(store.signIn(leaving, testPassword()));
    QVERIFY(store.isSignedIn());
    QCoro::waitFor(store.signOut());
    resume.dismiss();
    ::kill(keyring, SIGCONT);
    keychainSettled();

    const auto emails = [](const QList<RememberedAccount>& accounts) {
        QStringList found;
        for (const RememberedAccount& account : accounts)
            found.append(account.email);
        return found;
    };
    QCOMPARE(emails(store.accounts()), QStringList{staying});
    const std::optional<QString> stored = QCoro::waitFor(Keychain::get(KeychainItems::accounts()));
    QVERIFY(stored);
    const std::optional<QList<RememberedAccount>> kept = RememberedAccount::decodeList(*stored);
    QVERIFY(kept);
    QCOMPARE(emails(*kept), QStringList{staying});
}

void AuthStoreTest::signOutRefreshesANearlyExpiredToken()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("late"));
    const QString refresh = storedRefreshToken();
    m_clock->advance(3600 - 20);

    QCoro::waitFor(store.signOut());

    // The session was ended with the token of that refresh, so even the rotated refresh token is dead.
    QCOMPARE(made.service->refreshCount, 1);
    QCOMPARE(made.service->signedOutTokens.size(), 1);
    QVERIFY_THROWS_EXCEPTION(SupabaseError, awaitTask(m_client->refresh(refresh)));
}

void AuthStoreTest::rememberMeSetting()
{
    {
        StoreUnderTest first = makeStore(*m_server);
        QVERIFY(first.store->rememberMe());
        QCOMPARE(UserDefaults::open().value(QStringLiteral("remember_me")), QVariant(true));
        first.store->setRememberMe(false);
    }
    StoreUnderTest second = makeStore(*m_server);
    QVERIFY(!second.store->rememberMe());

    // Turning it off alone does not delete a stored password.
    QCoro::waitFor(Keychain::set(KeychainItems::password(), QStringLiteral("kept")));
    second.store->setRememberMe(true);
    second.store->setRememberMe(false);
    QCOMPARE(QCoro::waitFor(AuthStore::rememberedPassword()), QStringLiteral("kept"));
}

void AuthStoreTest::switchBetweenRememberedAccounts()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    store.setRememberMe(true);
    const QString first = signedInAccount(store, QStringLiteral("first"));
    const QString firstId = *store.userId();
    // The add-account action.
    store.rememberCurrentAccount();
    store.endLocalSession();
    const QString second = signedInAccount(store, QStringLiteral("second"));
    store.endLocalSession();
    QCoro::waitFor(store.signIn(second, testPassword()));
    QVERIFY(QCoro::waitFor(AuthStore::rememberedPassword()));
    QCOMPARE(store.accounts().size(), 2);
    QCOMPARE(store.accounts().at(0).email, first);
    QCOMPARE(store.accounts().at(1).email, second);
    const RememberedAccount secondEntry = store.accounts().at(1);

    QCoro::waitFor(store.switchAccount(store.accounts().at(0)));

    QVERIFY(store.isSignedIn());
    QVERIFY(!store.isWorking());
    QVERIFY(!store.lastError());
    QCOMPARE(store.email(), first);
    QCOMPARE(store.userId(), firstId);
    QCOMPARE(storedSession(), (StoredSession{storedRefreshToken(), first, firstId}));
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedPassword()));
    QCOMPARE(store.accounts().at(0).refreshToken, storedRefreshToken());
    QCOMPARE(store.accounts().at(1), secondEntry);
    QVERIFY(QCoro::waitFor(store.validToken(30)));

    // The other session was not ended: switching back works.
    QCoro::waitFor(store.switchAccount(store.accounts().at(1)));
    QCOMPARE(store.email(), second);
    QVERIFY(!store.lastError());

    // The active account again: nothing happens.
    const int refreshes = made.service->refreshCount;
    QSignalSpy working(&store, &AuthStore::isWorkingChanged);
    QCoro::waitFor(store.switchAccount(store.accounts().at(1)));
    QCOMPARE(made.service->refreshCount, refreshes);
    QCOMPARE(working.count(), 0);
}

void AuthStoreTest::refreshDuringSwitchKeepsTheOtherAccountUsable()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    const QString first = signedInAccount(store, QStringLiteral("leaving"));
    store.endLocalSession();
    signedInAccount(store, QStringLiteral("staying"));
    store.endLocalSession();
    QCoro::waitFor(store.switchAccount(store.accounts().at(0)));
    QCOMPARE(store.email(), first);
    const QString firstToken = storedRefreshToken();

    // A refresh of the first account runs while the user switches away.
    made.service->holdNextRefresh = true;
    QCoro::Task<std::optional<QString>> refreshing = store.validToken(alwaysRefresh);
    QCoro::waitFor(store.switchAccount(store.accounts().at(1)));
    emit made.service->gate.opened();
    QVERIFY(!QCoro::waitFor(std::move(refreshing)));

    QVERIFY(store.email() != first);
    QVERIFY(store.accounts().at(0).refreshToken != firstToken);
    QCoro::waitFor(store.switchAccount(store.accounts().at(0)));
    QVERIFY(!store.lastError());
    QCOMPARE(store.email(), first);
}

void AuthStoreTest::failedSwitchKeepsTheSession()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    const QString email = signedInAccount(store, QStringLiteral("current"));
    const QString refresh = storedRefreshToken();
    const RememberedAccount stale{QStringLiteral("00000000-0000-0000-0000-000000000001"),
                                  QStringLiteral("old@example.com"), QStringLiteral("revoked")};

    QCoro::waitFor(store.switchAccount(stale));

    QCOMPARE(store.lastError(), QStringLiteral("Couldn't switch to old@example.com. That account's session "
                                               "expired - sign in to it again."));
    QVERIFY(!store.isWorking());
    QVERIFY(store.isSignedIn());
    QCOMPARE(store.email(), email);
    QCOMPARE(storedRefreshToken(), refresh);
    QCOMPARE(store.accounts().size(), 1);
}

void AuthStoreTest::deleteAccount()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("keeper"));
    store.endLocalSession();
    signedInAccount(store, QStringLiteral("deleted"));
    const QString userId = *store.userId();
    UserDefaults::open().setValue(AIConsentRecord::settingsKey(userId), QStringLiteral("granted"));

    // The deletion function's answers as the application reads them.
    QString sentToken;
    auto answer = [&sentToken](HttpAnswer canned) {
        return [&sentToken, canned](Supabase::PreparedRequest request) -> QCoro::Task<HttpAnswer> {
            sentToken = QString::fromUtf8(request.request.rawHeader("Authorization"));
            co_return canned;
        };
    };
    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(store, answer(HttpAnswer{401, {}}))),
             AccountDeletion::Outcome::signInAgain);
    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(store, answer(HttpAnswer{500, {}}))),
             AccountDeletion::Outcome::failed);
    QVERIFY(store.isSignedIn());
    QVERIFY(UserDefaults::open().contains(AIConsentRecord::settingsKey(userId)));

    // A token with less than 120 s left is refreshed before the request.
    const int refreshes = made.service->refreshCount;
    m_clock->advance(3600 - 100);
    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(store, answer(HttpAnswer{200, R"({"ok":true})"}))),
             AccountDeletion::Outcome::deleted);
    QCOMPARE(made.service->refreshCount, refreshes + 1);
    QVERIFY(sentToken.startsWith(QStringLiteral("Bearer ey")));

    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.accounts().size(), 1);
    QVERIFY(store.accounts().first().id != userId);
    QVERIFY(!UserDefaults::open().contains(AIConsentRecord::settingsKey(userId)));
    QVERIFY(!storedSession());

    // Signed out now: no token, no request.
    sentToken.clear();
    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(store, answer(HttpAnswer{200, R"({"ok":true})"}))),
             AccountDeletion::Outcome::signInAgain);
    QVERIFY(sentToken.isEmpty());
}

void AuthStoreTest::deleteAccountOnTheServer()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    const QString email = signedInAccount(store, QStringLiteral("gone"));
    const QString refresh = storedRefreshToken();
    // The same account is signed in on another machine too.
    StoreUnderTest other = makeStore(*m_server);
    AuthStore& elsewhere = *other.store;
    QCoro::waitFor(elsewhere.signIn(email, testPassword()));
    QVERIFY(elsewhere.isSignedIn());

    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(store)), AccountDeletion::Outcome::deleted);

    QVERIFY(!store.isSignedIn());
    QVERIFY(store.accounts().isEmpty());
    // The account is gone with its sessions.
    QCoro::waitFor(store.signIn(email, testPassword()));
    QCOMPARE(store.lastError(), QStringLiteral("Wrong email or password."));
    QVERIFY_THROWS_EXCEPTION(SupabaseError, awaitTask(m_client->refresh(refresh)));

    // A second deletion from the other machine: its token still looks fresh
    // there, but the server refuses it, and nothing changes on that machine.
    int sent = 0;
    auto counted = [&sent](Supabase::PreparedRequest request) -> QCoro::Task<HttpAnswer> {
        ++sent;
        co_return co_await AccountDeletion::live(std::move(request));
    };
    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(elsewhere, counted)),
             AccountDeletion::Outcome::signInAgain);
    QCOMPARE(sent, 1);
    QVERIFY(elsewhere.isSignedIn());
    QCOMPARE(elsewhere.email(), email);
    // Once its token needs a refresh, the refused refresh ends the session
    // there, and the deletion asks to sign in again without sending a request.
    m_clock->advance(3600 - 100);
    QCOMPARE(QCoro::waitFor(AccountDeletion::deleteAccount(elsewhere, counted)),
             AccountDeletion::Outcome::signInAgain);
    QCOMPARE(sent, 1);
    QCOMPARE(other.service->refreshCount, 1);
    QVERIFY(!elsewhere.isSignedIn());
}

void AuthStoreTest::unreachableBackendMeansNoConnection_data()
{
    QTest::addColumn<QString>("url");

    // The kernel refuses a TCP connection to a multicast address at once ("network
    // unreachable"): a host without a route to it, and nothing leaves the machine.
    QTest::newRow("no route to the host") << QStringLiteral("http://224.0.0.1:9");
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTest::newRow("nothing listening") << QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void AuthStoreTest::unreachableBackendMeansNoConnection()
{
    QFETCH(QString, url);
    const BackendAddress unreachable{url, m_server->anonKey(), url};

    Supabase client(unreachable);
    AuthStore store(std::make_shared<RecordingAuthService>(client));
    QCoro::waitFor(store.signIn(freshEmail(QStringLiteral("away")), testPassword()));
    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.lastError(), signInMessageText(QStringLiteral("errNetwork"), QStringLiteral("en")));

    bool deleted = false;
    const AccountDeletion::Outcome outcome = QCoro::waitFor(AccountDeletion::perform(
        unreachable, QStringLiteral("a token"), AccountDeletion::live, [&deleted] { deleted = true; }));
    QCOMPARE(outcome, AccountDeletion::Outcome::offline);
    QCOMPARE(AccountDeletion::message(outcome),
             QStringLiteral("No connection. Your account was not deleted. Try again when you are online."));
    QVERIFY(!deleted);
}

void AuthStoreTest::missingBackendIsNoWrongPassword_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no backend address")
        << QString() << signInMessageText(QStringLiteral("errServer"), QStringLiteral("en"));
    const QString notStarted = QStringLiteral("The local backend did not start (it ended while it upgraded)");
    QTest::newRow("the local backend did not start") << notStarted << notStarted;
}

void AuthStoreTest::missingBackendIsNoWrongPassword()
{
    QFETCH(QString, notice);
    QFETCH(QString, shown);
    Supabase client(BackendAddress{QString(), QString(), QString()});
    AuthStore store(std::make_shared<RecordingAuthService>(client));
    if (!notice.isEmpty()) {
        store.setBackendUnavailable(notice);
        // Said before anyone tries.
        QCOMPARE(store.lastError(), notice);
    }

    QCoro::waitFor(store.signIn(freshEmail(QStringLiteral("nobackend")), testPassword()));
    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.lastError(), shown);
}

void AuthStoreTest::onboardingObject()
{
    StoreUnderTest made = makeStore(*m_server);
    AuthStore& store = *made.store;
    signedInAccount(store, QStringLiteral("onboarding"));
    const QString uid = *store.userId();
    const QString token = *QCoro::waitFor(store.validToken(30));
    const BackendAddress backend = addressOf(*m_server);
    using Object = ProfileOnboarding::Object;

    // A fresh profile holds no object yet: empty, not absent.
    QCOMPARE(QCoro::waitFor(ProfileOnboarding::readWithToken(backend, uid, token)), Object{});

    const Object answers{{QStringLiteral("role"), JSONValue(QStringLiteral("freelancer"))},
                         {QStringLiteral("teamSize"), JSONValue(QString())},
                         {QStringLiteral("from_web"), JSONValue(2)}};
    QVERIFY(QCoro::waitFor(ProfileOnboarding::writeWithToken(backend, uid, token, answers)));
    QCOMPARE(QCoro::waitFor(ProfileOnboarding::readWithToken(backend, uid, token)), answers);

    // An object without a JSON form is not sent: the stored one stays.
    const Object unencodable{{QStringLiteral("rate"), JSONValue(std::numeric_limits<double>::quiet_NaN())}};
    QVERIFY(!QCoro::waitFor(ProfileOnboarding::writeWithToken(backend, uid, token, unencodable)));
    QCOMPARE(QCoro::waitFor(ProfileOnboarding::readWithToken(backend, uid, token)), answers);

    // No such row, or a rejected token.
    const QString nobody = QStringLiteral("00000000-0000-0000-0000-0000000000ff");
    QVERIFY(!QCoro::waitFor(ProfileOnboarding::readWithToken(backend, nobody, token)));
    QVERIFY(!QCoro::waitFor(ProfileOnboarding::writeWithToken(backend, nobody, token, answers)));
    QVERIFY(
        !QCoro::waitFor(ProfileOnboarding::readWithToken(backend, uid, QStringLiteral("bad.token.here"))));
    QVERIFY(!QCoro::waitFor(
        ProfileOnboarding::writeWithToken(backend, uid, QStringLiteral("bad.token.here"), answers)));

    // The live pair takes its token from the current store, and does nothing without one.
    const ProfileOnboarding live = ProfileOnboarding::live();
    AuthStore::setCurrent(nullptr);
    QVERIFY(!QCoro::waitFor(live.read(uid)));
    QVERIFY(!QCoro::waitFor(live.write(uid, answers)));
    AuthStore::setCurrent(&store);
    const Object consent = ProfileOnboarding::merged(
        answers, {{QStringLiteral("ai_consent_at"), JSONValue(QStringLiteral("2026-12-13T08:00:00Z"))}});
    QVERIFY(QCoro::waitFor(live.write(uid, consent)));
    QCOMPARE(QCoro::waitFor(live.read(uid)), consent);
    store.endLocalSession();
    QVERIFY(!QCoro::waitFor(live.read(uid)));
    AuthStore::setCurrent(nullptr);
}

namespace {

// A launch that restores the session, waits for a line, then signs out (or
// in, with remember me) and ends at once. Its arguments: the server's
// address and key, what to do ("signOut", "signOutOffline" or "signIn") and
// the account's e-mail.
int authStoreActThenQuit(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The sign-out is recorded in the settings of the test that started this.
    qputenv("XDG_CONFIG_HOME", qgetenv(authStoreParentConfig));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 6)
        return 2;
    const QString& action = arguments.at(4);
    Supabase client(BackendAddress{arguments.at(2), arguments.at(3), arguments.at(2)});
    auto service = std::make_shared<RecordingAuthService>(client);
    if (action == u"signOutOffline")
        service->signOutFailure =
            std::make_exception_ptr(TransferError(QNetworkReply::HostNotFoundError, u"offline"_s));
    AuthStore store(service);
    QCoro::waitFor(store.restore());
    std::puts(store.isSignedIn() ? "ready, signed in" : "ready, signed out");
    std::fflush(stdout);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly) || input.readLine().isEmpty())
        return 3;
    if (action == u"signIn") {
        store.setRememberMe(true);
        QCoro::waitFor(store.signIn(arguments.at(5), testPassword()));
    } else {
        QCoro::waitFor(store.signOut());
    }
    return 0;
}

int authStoreTestMain(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], authStoreQuitMode) == 0)
        return authStoreActThenQuit(argc, argv);
    QCoreApplication app(argc, argv);
    AuthStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(AuthStoreTest, authStoreTestMain)
#include "tst_authstore.moc"
