#include "AuthTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString uniqueEmail(const QString& stem)
{
    static int counter = 0;
    return u"%1.%2@example.test"_s.arg(stem).arg(++counter);
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

struct Pkce
{
    QString verifier;
    QString challenge;
};

Pkce makePkce()
{
    QByteArray random(64, Qt::Uninitialized);
    for (char& byte : random) {
        byte = char(QRandomGenerator::global()->bounded(256));
    }
    Pkce pkce;
    pkce.verifier = base64Url(random);
    pkce.challenge =
        base64Url(QCryptographicHash::hash(pkce.verifier.toLatin1(), QCryptographicHash::Sha256));
    return pkce;
}

QUrlQuery fragmentOf(const QUrl& url)
{
    return QUrlQuery(url.fragment(QUrl::FullyEncoded));
}

} // namespace

class TestAuth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void signUpWithoutConfirmationOpensSession();
    void signUpWithConfirmationWaitsForTheMailLink();
    void signUpWithTakenEmail();
    void mailLinkIsSingleUseAndStaysOnTheSite();
    void passwordSignInRefusals_data();
    void passwordSignInRefusals();
    void refreshTokensRotateAndReuseEndsTheSession();
    void logoutEndsOnlyTheCallersSession();
    void browserSignInWithPkce();
    void browserSignInRefusesBadRequests_data();
    void browserSignInRefusesBadRequests();
    void recoveryMailLeadsToResetPage();
    void mailRateLimit();
    void mailRateLimitTellsNothingOfAccounts_data();
    void mailRateLimitTellsNothingOfAccounts();
    void failedSignInRateLimit();
    void passwordWorkIsLimitedPerClient();
    void failedPasswordsOfAnAccountAreBudgeted();
    void signInsOfAnAccountAreSlowedFromAnyAddress();
    void passwordChangesAreBudgeted();
    void browserSignInWithoutTheTestPageFails();
    void badRequestsChangeNothing_data();
    void badRequestsChangeNothing();
    void userEndpointRefusesExpiredTokens();
    void userUpdateChangesPasswordAndMetadata();
    void userMetadataStaysSmall();

private:
    QString confirmedUrl(const TestServer& server) const;
    HttpReply signInThroughProvider(const QString& provider, const QString& email, const Pkce& pkce,
                                    const QString& name = {});

    std::unique_ptr<TestServer> m_server;      // sign-up opens a session at once; --test-sign-in
    std::unique_ptr<TestServer> m_confirming;  // --confirm-email, no test sign-in page
    std::unique_ptr<TestServer> m_shortTokens; // --access-token-seconds 1
    std::unique_ptr<AuthTestClient> m_client;
    std::unique_ptr<AuthTestClient> m_confirmingClient;
};

void TestAuth::initTestCase()
{
    // Many sign-ins of one account follow each other here; their own budget is tested on its own.
    m_server = std::make_unique<TestServer>(
        QStringList{u"--test-sign-in"_s, u"--password-attempts-per-account-per-minute"_s, u"1000"_s});
    m_confirming = std::make_unique<TestServer>(QStringList{u"--confirm-email"_s});
    m_shortTokens = std::make_unique<TestServer>(QStringList{u"--access-token-seconds"_s, u"1"_s});
    for (TestServer* server : {m_server.get(), m_confirming.get(), m_shortTokens.get()}) {
        QVERIFY2(server->start(), qPrintable(server->errorString()));
    }
    m_client = std::make_unique<AuthTestClient>(*m_server);
    m_confirmingClient = std::make_unique<AuthTestClient>(*m_confirming);
}

QString TestAuth::confirmedUrl(const TestServer& server) const
{
    return server.url().toString() + u"/auth/confirmed"_s;
}

HttpReply TestAuth::signInThroughProvider(const QString& provider, const QString& email, const Pkce& pkce,
                                          const QString& name)
{
    return m_client->submitForm(u"/auth/v1/authorize"_s,
                                QUrlQuery{{u"provider"_s, provider},
                                          {u"redirect_to"_s, u"vornelo://auth-callback"_s},
                                          {u"code_challenge"_s, pkce.challenge},
                                          {u"code_challenge_method"_s, u"s256"_s},
                                          {u"email"_s, email},
                                          {u"name"_s, name}});
}

void TestAuth::signUpWithoutConfirmationOpensSession()
{
    const QString email = uniqueEmail(u"Direct"_s);
    const QJsonObject data{{u"display_name"_s, u"Ada Lovelace"_s}, {u"timezone"_s, u"Europe/Amsterdam"_s}};
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const HttpReply reply = m_client->signUp(email, u"correct horse"_s, data);
    QCOMPARE(reply.status, 200);

    const QJsonObject user = reply.json().value(u"user"_s).toObject();
    QCOMPARE(reply.json().value(u"token_type"_s).toString(), u"bearer"_s);
    QCOMPARE(reply.json().value(u"expires_in"_s).toInt(), 3600);
    QVERIFY(qAbs(reply.json().value(u"expires_at"_s).toInteger() - (before + 3600)) <= 2);
    QVERIFY(!reply.json().value(u"refresh_token"_s).toString().isEmpty());
    QCOMPARE(user.value(u"email"_s).toString(), email.toLower());
    QCOMPARE(user.value(u"identities"_s).toArray().size(), 1);
    QCOMPARE(user.value(u"user_metadata"_s).toObject().value(u"display_name"_s).toString(),
             u"Ada Lovelace"_s);
    QCOMPARE(user.value(u"user_metadata"_s).toObject().value(u"timezone"_s).toString(),
             u"Europe/Amsterdam"_s);
    QCOMPARE(AuthData::profileEmail(*m_server, user.value(u"id"_s).toString()), email.toLower());

    const QString accessToken = reply.json().value(u"access_token"_s).toString();
    const QJsonObject claims = tokenClaims(accessToken);
    QCOMPARE(claims.value(u"sub"_s).toString(), user.value(u"id"_s).toString());
    QCOMPARE(claims.value(u"role"_s).toString(), u"authenticated"_s);
    QCOMPARE(claims.value(u"aud"_s).toString(), u"authenticated"_s);
    QCOMPARE(claims.value(u"email"_s).toString(), email.toLower());
    QVERIFY(!claims.value(u"session_id"_s).toString().isEmpty());
    QCOMPARE(claims.value(u"exp"_s).toInteger() - claims.value(u"iat"_s).toInteger(), 3600);

    const HttpReply me = m_client->get(u"user"_s, accessToken.toLatin1());
    QCOMPARE(me.status, 200);
    QCOMPARE(me.json().value(u"id"_s), user.value(u"id"_s));

    const HttpReply signIn = m_client->signIn(email, u"correct horse"_s);
    QCOMPARE(signIn.status, 200);
    QCOMPARE(signIn.json().value(u"user"_s).toObject().value(u"id"_s), user.value(u"id"_s));
    QVERIFY(signIn.json().value(u"refresh_token"_s) != reply.json().value(u"refresh_token"_s));
    QCOMPARE(AuthData::mailCount(*m_server, email.toLower()), 0);
}

void TestAuth::signUpWithConfirmationWaitsForTheMailLink()
{
    const QString email = uniqueEmail(u"confirm"_s);
    const HttpReply reply =
        m_confirmingClient->postJson(u"signup"_s, {{u"email"_s, email}, {u"password"_s, u"s3cret-pass"_s}},
                                     QUrlQuery{{u"redirect_to"_s, confirmedUrl(*m_confirming)}});
    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.json().contains(u"access_token"_s));
    QCOMPARE(reply.json().value(u"email"_s).toString(), email);
    QCOMPARE(reply.json().value(u"identities"_s).toArray().size(), 1);
    QVERIFY(!reply.json().contains(u"email_confirmed_at"_s));
    QCOMPARE(AuthData::profileEmail(*m_confirming, reply.json().value(u"id"_s).toString()), email);

    const HttpReply early = m_confirmingClient->signIn(email, u"s3cret-pass"_s);
    QCOMPARE(early.status, 400);
    QCOMPARE(early.errorCode(), u"email_not_confirmed"_s);

    const std::optional<AuthData::Mail> mail = AuthData::lastMail(*m_confirming, email);
    QVERIFY(mail);
    QCOMPARE(mail->kind, u"signup"_s);
    const HttpReply confirmation = m_confirmingClient->browse(mail->link);
    QCOMPARE(confirmation.status, 303);
    QCOMPARE(confirmation.location().toString(QUrl::RemoveFragment), confirmedUrl(*m_confirming));
    QVERIFY(!confirmation.location().hasFragment());

    const HttpReply page = m_confirmingClient->browse(confirmation.location());
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("confirmed"));

    const HttpReply signIn = m_confirmingClient->signIn(email, u"s3cret-pass"_s);
    QCOMPARE(signIn.status, 200);
    QVERIFY(signIn.json().value(u"user"_s).toObject().contains(u"email_confirmed_at"_s));
}

void TestAuth::signUpWithTakenEmail()
{
    // Confirmation off: the address is refused outright.
    const QString email = uniqueEmail(u"taken"_s);
    QCOMPARE(m_client->signUp(email, u"first-pass"_s).status, 200);
    const HttpReply again = m_client->signUp(email.toUpper(), u"other-pass"_s);
    QCOMPARE(again.status, 422);
    QCOMPARE(again.errorCode(), u"user_already_exists"_s);
    QVERIFY(again.json().value(u"msg"_s).toString().contains(u"already registered"_s));
    QCOMPARE(m_client->signIn(email, u"first-pass"_s).status, 200);

    // Confirmation on, address confirmed: a made-up user without identities.
    const QString confirmed = uniqueEmail(u"taken-confirmed"_s);
    const HttpReply first = m_confirmingClient->signUp(confirmed, u"first-pass"_s);
    QCOMPARE(first.status, 200);
    QCOMPARE(m_confirmingClient->browse(AuthData::lastMail(*m_confirming, confirmed)->link).status, 303);
    const HttpReply existing = m_confirmingClient->signUp(confirmed, u"other-pass"_s);
    QCOMPARE(existing.status, 200);
    QVERIFY(existing.json().value(u"identities"_s).isArray());
    QVERIFY(existing.json().value(u"identities"_s).toArray().isEmpty());
    QVERIFY(existing.json().value(u"id"_s) != first.json().value(u"id"_s));
    QVERIFY(!existing.json().contains(u"access_token"_s));
    QCOMPARE(AuthData::mailCount(*m_confirming, confirmed), 1);
    QCOMPARE(m_confirmingClient->signIn(confirmed, u"other-pass"_s).errorCode(), u"invalid_credentials"_s);
    QCOMPARE(m_confirmingClient->signIn(confirmed, u"first-pass"_s).status, 200);
}

void TestAuth::mailLinkIsSingleUseAndStaysOnTheSite()
{
    const QString email = uniqueEmail(u"link"_s);
    const HttpReply reply =
        m_confirmingClient->postJson(u"signup"_s, {{u"email"_s, email}, {u"password"_s, u"s3cret-pass"_s}},
                                     QUrlQuery{{u"redirect_to"_s, u"https://elsewhere.example/steal"_s}});
    QCOMPARE(reply.status, 200);
    const QUrl link = AuthData::lastMail(*m_confirming, email)->link;

    const HttpReply first = m_confirmingClient->browse(link);
    QCOMPARE(first.status, 303);
    QCOMPARE(first.location().toString(QUrl::RemoveFragment), confirmedUrl(*m_confirming));

    const HttpReply second = m_confirmingClient->browse(link);
    QCOMPARE(second.status, 303);
    QCOMPARE(fragmentOf(second.location()).queryItemValue(u"error_code"_s), u"otp_expired"_s);

    QUrl forged = link;
    QUrlQuery query(forged);
    query.removeQueryItem(u"token"_s);
    query.addQueryItem(u"token"_s, u"not-a-token"_s);
    forged.setQuery(query);
    QCOMPARE(fragmentOf(m_confirmingClient->browse(forged).location()).queryItemValue(u"error"_s),
             u"access_denied"_s);
}

void TestAuth::passwordSignInRefusals_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");

    QTest::newRow("wrong password") << u"refusal@example.test"_s << u"wrong-pass"_s;
    QTest::newRow("unknown address") << u"nobody@example.test"_s << u"right-pass"_s;
}

void TestAuth::passwordSignInRefusals()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    static const bool registered = m_client->signUp(u"refusal@example.test"_s, u"right-pass"_s).status == 200;
    QVERIFY(registered);

    const HttpReply reply = m_client->signIn(email, password);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), u"invalid_credentials"_s);
    QCOMPARE(reply.json().value(u"error"_s).toString(), u"invalid_grant"_s);
    QCOMPARE(reply.json().value(u"error_description"_s).toString(), u"Invalid login credentials"_s);
}

void TestAuth::refreshTokensRotateAndReuseEndsTheSession()
{
    const QString email = uniqueEmail(u"rotate"_s);
    const HttpReply signUp = m_client->signUp(email, u"rotate-pass"_s);
    const QString first = signUp.json().value(u"refresh_token"_s).toString();
    const QString sessionId =
        tokenClaims(signUp.json().value(u"access_token"_s).toString()).value(u"session_id"_s).toString();

    const HttpReply rotated = m_client->refresh(first);
    QCOMPARE(rotated.status, 200);
    const QString second = rotated.json().value(u"refresh_token"_s).toString();
    QVERIFY(!second.isEmpty() && second != first);
    QCOMPARE(rotated.json().value(u"expires_in"_s).toInt(), 3600);
    QCOMPARE(
        tokenClaims(rotated.json().value(u"access_token"_s).toString()).value(u"session_id"_s).toString(),
        sessionId);

    const HttpReply rotatedAgain = m_client->refresh(second);
    QCOMPARE(rotatedAgain.status, 200);
    const QString third = rotatedAgain.json().value(u"refresh_token"_s).toString();

    const HttpReply reused = m_client->refresh(first);
    QCOMPARE(reused.status, 400);
    QCOMPARE(reused.errorCode(), u"refresh_token_already_used"_s);
    QCOMPARE(reused.json().value(u"error"_s).toString(), u"invalid_grant"_s);

    // The reuse ended the whole session: the newest token and the access token are dead too.
    QCOMPARE(m_client->refresh(third).errorCode(), u"refresh_token_not_found"_s);
    const HttpReply me =
        m_client->get(u"user"_s, rotatedAgain.json().value(u"access_token"_s).toString().toLatin1());
    QCOMPARE(me.status, 403);
    QCOMPARE(me.errorCode(), u"session_not_found"_s);

    const HttpReply unknown = m_client->refresh(u"never-issued"_s);
    QCOMPARE(unknown.status, 400);
    QCOMPARE(unknown.errorCode(), u"refresh_token_not_found"_s);
}

void TestAuth::logoutEndsOnlyTheCallersSession()
{
    const QString email = uniqueEmail(u"logout"_s);
    const HttpReply laptop = m_client->signUp(email, u"logout-pass"_s);
    const HttpReply desktop = m_client->signIn(email, u"logout-pass"_s);
    const QByteArray laptopAccess = laptop.json().value(u"access_token"_s).toString().toLatin1();

    const HttpReply logout =
        m_client->post(u"logout"_s, QByteArray(), QUrlQuery{{u"scope"_s, u"local"_s}}, laptopAccess);
    QCOMPARE(logout.status, 204);
    QVERIFY(logout.body.isEmpty());

    QCOMPARE(m_client->refresh(laptop.json().value(u"refresh_token"_s).toString()).errorCode(),
             u"refresh_token_not_found"_s);
    QCOMPARE(m_client->refresh(desktop.json().value(u"refresh_token"_s).toString()).status, 200);

    const HttpReply again =
        m_client->post(u"logout"_s, QByteArray(), QUrlQuery{{u"scope"_s, u"local"_s}}, laptopAccess);
    QCOMPARE(again.status, 403);
    QCOMPARE(again.errorCode(), u"session_not_found"_s);
    const HttpReply anonymous =
        m_client->post(u"logout"_s, QByteArray(), QUrlQuery{{u"scope"_s, u"local"_s}});
    QCOMPARE(anonymous.status, 401);
    QCOMPARE(anonymous.errorCode(), u"no_authorization"_s);
}

void TestAuth::browserSignInWithPkce()
{
    const QString email = uniqueEmail(u"browser"_s);
    const Pkce pkce = makePkce();

    QUrl authorize = m_client->url(u"/auth/v1/authorize"_s);
    authorize.setQuery(QUrlQuery{{u"provider"_s, u"google"_s},
                                 {u"redirect_to"_s, u"vornelo://auth-callback"_s},
                                 {u"code_challenge"_s, pkce.challenge},
                                 {u"code_challenge_method"_s, u"s256"_s}});
    const HttpReply page = m_client->browse(authorize);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("name=\"email\""));
    QVERIFY(page.body.contains(pkce.challenge.toLatin1()));

    const HttpReply submitted = signInThroughProvider(u"google"_s, email, pkce, u"Grace Hopper"_s);
    QCOMPARE(submitted.status, 303);
    QCOMPARE(submitted.location().scheme(), u"vornelo"_s);
    QCOMPARE(submitted.location().host(), u"auth-callback"_s);
    const QString code = QUrlQuery(submitted.location()).queryItemValue(u"code"_s);
    QVERIFY(!code.isEmpty());

    const QUrlQuery pkceGrant{{u"grant_type"_s, u"pkce"_s}};
    const HttpReply wrongVerifier = m_client->postJson(
        u"token"_s, {{u"auth_code"_s, code}, {u"code_verifier"_s, makePkce().verifier}}, pkceGrant);
    QCOMPARE(wrongVerifier.status, 400);
    QCOMPARE(wrongVerifier.errorCode(), u"bad_code_verifier"_s);

    const HttpReply session = m_client->postJson(
        u"token"_s, {{u"auth_code"_s, code}, {u"code_verifier"_s, pkce.verifier}}, pkceGrant);
    QCOMPARE(session.status, 200);
    QVERIFY(!session.json().value(u"access_token"_s).toString().isEmpty());
    QVERIFY(!session.json().value(u"refresh_token"_s).toString().isEmpty());
    const QJsonObject user = session.json().value(u"user"_s).toObject();
    QCOMPARE(user.value(u"email"_s).toString(), email);
    QCOMPARE(user.value(u"user_metadata"_s).toObject().value(u"full_name"_s).toString(), u"Grace Hopper"_s);
    QCOMPARE(user.value(u"identities"_s).toArray().first().toObject().value(u"provider"_s).toString(),
             u"google"_s);
    QCOMPARE(AuthData::profileEmail(*m_server, user.value(u"id"_s).toString()), email);

    const HttpReply reused = m_client->postJson(
        u"token"_s, {{u"auth_code"_s, code}, {u"code_verifier"_s, pkce.verifier}}, pkceGrant);
    QCOMPARE(reused.status, 404);
    QCOMPARE(reused.errorCode(), u"flow_state_not_found"_s);

    // The same address through Apple is the same account, now with two identities.
    const Pkce applePkce = makePkce();
    const QString appleCode =
        QUrlQuery(signInThroughProvider(u"apple"_s, email, applePkce).location()).queryItemValue(u"code"_s);
    const HttpReply apple = m_client->postJson(
        u"token"_s, {{u"auth_code"_s, appleCode}, {u"code_verifier"_s, applePkce.verifier}}, pkceGrant);
    QCOMPARE(apple.status, 200);
    const QJsonObject appleUser = apple.json().value(u"user"_s).toObject();
    QCOMPARE(appleUser.value(u"id"_s), user.value(u"id"_s));
    QCOMPARE(appleUser.value(u"identities"_s).toArray().size(), 2);

    // An account made in the browser has no password to sign in with.
    QCOMPARE(m_client->signIn(email, u"any-password"_s).errorCode(), u"invalid_credentials"_s);
}

void TestAuth::browserSignInRefusesBadRequests_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("challenge");
    QTest::addColumn<QString>("method");

    const QString challenge = makePkce().challenge;
    QTest::newRow("unknown provider") << u"github"_s << challenge << u"s256"_s;
    QTest::newRow("plain method") << u"google"_s << challenge << u"plain"_s;
    QTest::newRow("no challenge") << u"google"_s << QString() << u"s256"_s;
    QTest::newRow("short challenge") << u"apple"_s << u"abc"_s << u"S256"_s;
}

void TestAuth::browserSignInRefusesBadRequests()
{
    QFETCH(QString, provider);
    QFETCH(QString, challenge);
    QFETCH(QString, method);

    QUrl authorize = m_client->url(u"/auth/v1/authorize"_s);
    authorize.setQuery(QUrlQuery{{u"provider"_s, provider},
                                 {u"redirect_to"_s, u"vornelo://auth-callback"_s},
                                 {u"code_challenge"_s, challenge},
                                 {u"code_challenge_method"_s, method}});
    const HttpReply page = m_client->browse(authorize);
    QCOMPARE(page.status, 400);
    QCOMPARE(page.errorCode(), u"validation_failed"_s);

    const int usersBefore = AuthData::userCount(*m_server);
    const HttpReply submitted = m_client->submitForm(
        u"/auth/v1/authorize"_s, QUrlQuery{{u"provider"_s, provider},
                                           {u"redirect_to"_s, u"vornelo://auth-callback"_s},
                                           {u"code_challenge"_s, challenge},
                                           {u"code_challenge_method"_s, method},
                                           {u"email"_s, uniqueEmail(u"refused"_s)}});
    QCOMPARE(submitted.status, 400);
    QCOMPARE(AuthData::userCount(*m_server), usersBefore);
}

void TestAuth::recoveryMailLeadsToResetPage()
{
    const QString email = uniqueEmail(u"reset"_s);
    const HttpReply signUp = m_client->signUp(email, u"old-password"_s);
    const QString resetUrl = m_server->url().toString() + u"/auth/reset"_s;

    const HttpReply unknown = m_client->postJson(u"recover"_s, {{u"email"_s, uniqueEmail(u"unknown"_s)}});
    QCOMPARE(unknown.status, 200);

    const HttpReply recover =
        m_client->postJson(u"recover"_s, {{u"email"_s, email}, {u"redirect_to"_s, resetUrl}});
    QCOMPARE(recover.status, 200);
    const std::optional<AuthData::Mail> mail = AuthData::lastMail(*m_server, email);
    QVERIFY(mail);
    QCOMPARE(mail->kind, u"recovery"_s);

    const HttpReply link = m_client->browse(mail->link);
    QCOMPARE(link.status, 303);
    QCOMPARE(link.location().toString(QUrl::RemoveFragment), resetUrl);
    const QUrlQuery fragment = fragmentOf(link.location());
    QCOMPARE(fragment.queryItemValue(u"type"_s), u"recovery"_s);
    const QString recoveryAccess = fragment.queryItemValue(u"access_token"_s);
    QVERIFY(!recoveryAccess.isEmpty());
    QVERIFY(!fragment.queryItemValue(u"refresh_token"_s).isEmpty());

    const HttpReply page = m_client->browse(QUrl(resetUrl));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("name=\"password\""));

    const auto submit = [&](const QString& password, const QString& repeated) {
        return m_client->submitForm(u"/auth/reset"_s, QUrlQuery{{u"access_token"_s, recoveryAccess},
                                                                {u"password"_s, password},
                                                                {u"password_confirm"_s, repeated}});
    };
    QCOMPARE(submit(u"new-password"_s, u"other-password"_s).status, 400);
    QCOMPARE(submit(u"short"_s, u"short"_s).status, 422);
    const HttpReply forged =
        m_client->submitForm(u"/auth/reset"_s, QUrlQuery{{u"access_token"_s, u"forged"_s},
                                                         {u"password"_s, u"new-password"_s},
                                                         {u"password_confirm"_s, u"new-password"_s}});
    QCOMPARE(forged.status, 400);
    QCOMPARE(m_client->signIn(email, u"old-password"_s).status, 200);

    QCOMPARE(submit(u"new-password"_s, u"new-password"_s).status, 200);
    QCOMPARE(m_client->signIn(email, u"old-password"_s).errorCode(), u"invalid_credentials"_s);
    QCOMPARE(m_client->signIn(email, u"new-password"_s).status, 200);
    // Sessions from before the reset are over.
    QCOMPARE(m_client->refresh(signUp.json().value(u"refresh_token"_s).toString()).errorCode(),
             u"refresh_token_not_found"_s);
}

void TestAuth::mailRateLimit()
{
    const QString email = uniqueEmail(u"resend"_s);
    QCOMPARE(m_confirmingClient->signUp(email, u"resend-pass"_s).status, 200);

    const QJsonObject resendBody{{u"type"_s, u"signup"_s}, {u"email"_s, email}};
    const HttpReply resend = m_confirmingClient->postJson(u"resend"_s, resendBody);
    QCOMPARE(resend.status, 429);
    QCOMPARE(resend.errorCode(), u"over_email_send_rate_limit"_s);
    QVERIFY(resend.json().value(u"msg"_s).toString().contains(u"only request this after"_s));
    const HttpReply signUpAgain = m_confirmingClient->signUp(email, u"resend-pass"_s);
    QCOMPARE(signUpAgain.status, 429);
    QCOMPARE(AuthData::mailCount(*m_confirming, email), 1);

    // Recovery mails are counted on their own.
    QCOMPARE(m_confirmingClient->postJson(u"recover"_s, {{u"email"_s, email}}).status, 200);
    const HttpReply recoverAgain = m_confirmingClient->postJson(u"recover"_s, {{u"email"_s, email}});
    QCOMPARE(recoverAgain.status, 429);
    QCOMPARE(recoverAgain.errorCode(), u"over_email_send_rate_limit"_s);
    QCOMPARE(AuthData::mailCount(*m_confirming, email), 2);
}

void TestAuth::mailRateLimitTellsNothingOfAccounts_data()
{
    QTest::addColumn<bool>("hasAccount");
    QTest::newRow("confirmed account") << true;
    QTest::newRow("no account") << false;
}

void TestAuth::mailRateLimitTellsNothingOfAccounts()
{
    QFETCH(bool, hasAccount);
    const QString email = uniqueEmail(u"asked"_s);
    if (hasAccount) {
        QCOMPARE(m_client->signUp(email, u"secret-pass"_s).status, 200);
    }
    const QJsonObject resendBody{{u"type"_s, u"signup"_s}, {u"email"_s, email}};
    for (const auto& [endpoint, body] :
         {std::pair{u"recover"_s, QJsonObject{{u"email"_s, email}}}, std::pair{u"resend"_s, resendBody}}) {
        const HttpReply first = m_client->postJson(endpoint, body);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body, QByteArray("{}"));
        const HttpReply again = m_client->postJson(endpoint, body);
        QCOMPARE(again.status, 429);
        QCOMPARE(again.errorCode(), u"over_email_send_rate_limit"_s);
    }
    QCOMPARE(AuthData::mailCount(*m_server, email), hasAccount ? 1 : 0);
}

void TestAuth::failedSignInRateLimit()
{
    const QString email = uniqueEmail(u"guessed"_s);
    const QString neighbour = uniqueEmail(u"neighbour"_s);
    QCOMPARE(m_client->signUp(email, u"the-right-one"_s).status, 200);
    QCOMPARE(m_client->signUp(neighbour, u"neighbour-pass"_s).status, 200);
    for (int attempt = 0; attempt < 10; ++attempt) {
        QCOMPARE(m_client->signIn(email, u"guess-%1"_s.arg(attempt)).errorCode(), u"invalid_credentials"_s);
    }
    const HttpReply blocked = m_client->signIn(email, u"guess-10"_s);
    QCOMPARE(blocked.status, 429);
    QCOMPARE(blocked.errorCode(), u"over_request_rate_limit"_s);
    // A stranger's wrong guesses do not lock the owner out: the right password still gets in.
    QCOMPARE(m_client->signIn(email, u"the-right-one"_s).status, 200);
    // Other addresses are not affected.
    QCOMPARE(m_client->signIn(neighbour, u"neighbour-pass"_s).status, 200);
}

void TestAuth::passwordWorkIsLimitedPerClient()
{
    // Five password checks a minute for each client address.
    TestServer server({u"--password-attempts-per-minute"_s, u"5"_s});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    AuthTestClient client(server);
    QCOMPARE(client.signUp(uniqueEmail(u"first"_s), u"secret-pass"_s).status, 200);
    // Fresh addresses every time, as a flood of guesses would send them.
    for (int attempt = 0; attempt < 4; ++attempt) {
        QCOMPARE(client.signIn(uniqueEmail(u"random"_s), u"secret-pass"_s).errorCode(),
                 u"invalid_credentials"_s);
    }
    const HttpReply signIn = client.signIn(uniqueEmail(u"random"_s), u"secret-pass"_s);
    QCOMPARE(signIn.status, 429);
    QCOMPARE(signIn.errorCode(), u"over_request_rate_limit"_s);
    const int usersBefore = AuthData::userCount(server);
    const HttpReply signUp = client.signUp(uniqueEmail(u"second"_s), u"secret-pass"_s);
    QCOMPARE(signUp.status, 429);
    QCOMPARE(signUp.errorCode(), u"over_request_rate_limit"_s);
    QCOMPARE(AuthData::userCount(server), usersBefore);
}

void TestAuth::failedPasswordsOfAnAccountAreBudgeted()
{
    TestServer server({u"--failed-passwords-per-hour"_s, u"12"_s});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    AuthTestClient client(server);
    const QString email = uniqueEmail(u"guessed"_s);
    const QString neighbour = uniqueEmail(u"neighbour"_s);
    QCOMPARE(client.signUp(email, u"the-right-one"_s).status, 200);
    QCOMPARE(client.signUp(neighbour, u"neighbour-pass"_s).status, 200);
    // Refused wrong guesses count too: the budget holds however the guesses are spread.
    for (int attempt = 0; attempt < 12; ++attempt) {
        QVERIFY(client.signIn(email, u"guess-%1"_s.arg(attempt)).status != 200);
    }
    const HttpReply spent = client.signIn(email, u"the-right-one"_s);
    QCOMPARE(spent.status, 429);
    QCOMPARE(spent.errorCode(), u"over_request_rate_limit"_s);
    QCOMPARE(client.signIn(neighbour, u"neighbour-pass"_s).status, 200);
}

void TestAuth::signInsOfAnAccountAreSlowedFromAnyAddress()
{
    TestServer server({u"--password-attempts-per-account-per-minute"_s, u"3"_s});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    AuthTestClient client(server);
    const QString email = uniqueEmail(u"guessed"_s);
    const QString neighbour = uniqueEmail(u"neighbour"_s);
    QCOMPARE(client.signUp(email, u"the-right-one"_s).status, 200);
    QCOMPARE(client.signUp(neighbour, u"neighbour-pass"_s).status, 200);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QCOMPARE(client.signIn(email, u"guess-%1"_s.arg(attempt)).errorCode(), u"invalid_credentials"_s);
    }
    // The account's bucket is empty: nothing is checked until it fills again, a few seconds on.
    const HttpReply slowed = client.signIn(email, u"the-right-one"_s);
    QCOMPARE(slowed.status, 429);
    QCOMPARE(slowed.errorCode(), u"over_request_rate_limit"_s);
    QCOMPARE(client.signIn(neighbour, u"neighbour-pass"_s).status, 200);
}

void TestAuth::passwordChangesAreBudgeted()
{
    const QString email = uniqueEmail(u"changer"_s);
    const HttpReply signUp = m_client->signUp(email, u"password-0"_s);
    const QByteArray access = signUp.json().value(u"access_token"_s).toString().toLatin1();
    // Five changes a minute for an account; each checks the old password and hashes the new one.
    for (int change = 1; change <= 5; ++change) {
        QCOMPARE(m_client->put(u"user"_s, {{u"password"_s, u"password-%1"_s.arg(change)}}, access).status,
                 200);
    }
    const HttpReply refused = m_client->put(u"user"_s, {{u"password"_s, u"password-0"_s}}, access);
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.errorCode(), u"over_request_rate_limit"_s);
    QCOMPARE(m_client->signIn(email, u"password-5"_s).status, 200);
}

void TestAuth::browserSignInWithoutTheTestPageFails()
{
    // This server was started without --test-sign-in: it knows no provider.
    const Pkce pkce = makePkce();
    const QUrlQuery request{{u"provider"_s, u"google"_s},
                            {u"redirect_to"_s, u"vornelo://auth-callback"_s},
                            {u"code_challenge"_s, pkce.challenge},
                            {u"code_challenge_method"_s, u"s256"_s}};
    QUrl authorize = m_confirmingClient->url(u"/auth/v1/authorize"_s);
    authorize.setQuery(request);
    const int usersBefore = AuthData::userCount(*m_confirming);
    QUrlQuery form = request;
    form.addQueryItem(u"email"_s, uniqueEmail(u"anyone"_s));
    for (const HttpReply& reply : {m_confirmingClient->browse(authorize),
                                   m_confirmingClient->submitForm(u"/auth/v1/authorize"_s, form)}) {
        // Back to the application with the provider's refusal, which it shows as a failed sign-in.
        QCOMPARE(reply.status, 303);
        QCOMPARE(reply.location().scheme(), u"vornelo"_s);
        const QUrlQuery answer(reply.location());
        QVERIFY(!answer.hasQueryItem(u"code"_s));
        QCOMPARE(answer.queryItemValue(u"error_code"_s), u"provider_disabled"_s);
        QVERIFY(!reply.body.contains("name=\"email\""));
    }
    QCOMPARE(AuthData::userCount(*m_confirming), usersBefore);

    // A target the server does not lead to gets the refusal as a page.
    QUrlQuery elsewhere = request;
    elsewhere.removeAllQueryItems(u"redirect_to"_s);
    elsewhere.addQueryItem(u"redirect_to"_s, u"https://attacker.example/"_s);
    authorize.setQuery(elsewhere);
    const HttpReply page = m_confirmingClient->browse(authorize);
    QCOMPARE(page.status, 400);
    QVERIFY(page.location().isEmpty());
}

void TestAuth::badRequestsChangeNothing_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("grantType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");

    QTest::newRow("signup: not JSON")
        << u"signup"_s << QString() << QByteArray("{email:") << 400 << u"bad_json"_s;
    QTest::newRow("signup: array") << u"signup"_s << QString() << QByteArray("[]") << 400 << u"bad_json"_s;
    QTest::newRow("signup: number as email")
        << u"signup"_s << QString() << QByteArray(R"({"email":5,"password":"secret-pass"})") << 400
        << u"bad_json"_s;
    QTest::newRow("signup: data not an object")
        << u"signup"_s << QString()
        << QByteArray(R"({"email":"d@example.test","password":"secret-pass","data":"x"})") << 400
        << u"bad_json"_s;
    QTest::newRow("signup: no email")
        << u"signup"_s << QString() << QByteArray(R"({"password":"secret-pass"})") << 400
        << u"validation_failed"_s;
    QTest::newRow("signup: malformed email")
        << u"signup"_s << QString() << QByteArray(R"({"email":"no-at-sign","password":"secret-pass"})") << 400
        << u"validation_failed"_s;
    QTest::newRow("signup: NUL in the email")
        << u"signup"_s << QString()
        << QByteArray(R"({"email":"nul\u0000@example.test","password":"secret-pass"})") << 400
        << u"validation_failed"_s;
    QTest::newRow("signup: direction override in the email")
        << u"signup"_s << QString()
        << QByteArray(R"({"email":"evil\u202ecom.test@example.test","password":"secret-pass"})") << 400
        << u"validation_failed"_s;
    QTest::newRow("signup: zero-width space in the email")
        << u"signup"_s << QString()
        << QByteArray(R"({"email":"ad\u200bmin@example.test","password":"secret-pass"})") << 400
        << u"validation_failed"_s;
    QTest::newRow("signup: no password")
        << u"signup"_s << QString() << QByteArray(R"({"email":"p@example.test"})") << 422
        << u"validation_failed"_s;
    QTest::newRow("signup: short password")
        << u"signup"_s << QString() << QByteArray(R"({"email":"p@example.test","password":"12345"})") << 422
        << u"weak_password"_s;
    QTest::newRow("token: no grant type")
        << u"token"_s << QString() << QByteArray("{}") << 400 << u"validation_failed"_s;
    QTest::newRow("token: unknown grant type")
        << u"token"_s << u"magic"_s << QByteArray("{}") << 400 << u"validation_failed"_s;
    QTest::newRow("token: password without email")
        << u"token"_s << u"password"_s << QByteArray(R"({"password":"x"})") << 400 << u"validation_failed"_s;
    QTest::newRow("token: password with an address of half a megabyte")
        << u"token"_s << u"password"_s
        << QByteArray(R"({"email":")" + QByteArray(512 * 1024, 'a') + R"(@example.test","password":"x"})")
        << 400 << u"validation_failed"_s;
    QTest::newRow("token: refresh without token")
        << u"token"_s << u"refresh_token"_s << QByteArray("{}") << 400 << u"validation_failed"_s;
    QTest::newRow("token: pkce without verifier")
        << u"token"_s << u"pkce"_s << QByteArray(R"({"auth_code":"abc"})") << 400 << u"validation_failed"_s;
    QTest::newRow("token: pkce with unknown code")
        << u"token"_s << u"pkce"_s
        << QByteArray(R"({"auth_code":"abc","code_verifier":")" + QByteArray(43, 'v') + "\"}") << 404
        << u"flow_state_not_found"_s;
    QTest::newRow("recover: no email")
        << u"recover"_s << QString() << QByteArray("{}") << 400 << u"validation_failed"_s;
    QTest::newRow("resend: wrong type")
        << u"resend"_s << QString() << QByteArray(R"({"type":"recovery","email":"r@example.test"})") << 400
        << u"validation_failed"_s;
    QTest::newRow("unknown endpoint")
        << u"invite"_s << QString() << QByteArray("{}") << 404 << u"not_found"_s;
}

void TestAuth::badRequestsChangeNothing()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, grantType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, errorCode);

    const int usersBefore = AuthData::userCount(*m_server);
    QUrlQuery query;
    if (!grantType.isEmpty()) {
        query.addQueryItem(u"grant_type"_s, grantType);
    }
    const HttpReply reply = m_client->post(endpoint, body, query);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.errorCode(), errorCode);
    const QString text =
        reply.json().value(endpoint == u"token"_s ? u"error_description"_s : u"msg"_s).toString();
    QVERIFY2(!text.isEmpty(), reply.body.constData());
    QCOMPARE(AuthData::userCount(*m_server), usersBefore);
}

void TestAuth::userEndpointRefusesExpiredTokens()
{
    // Tokens of this server live one second: only their expiry can be tested reliably.
    AuthTestClient client(*m_shortTokens);
    QCOMPARE(client.withoutApiKey(u"signup"_s, {}).status, 401);

    const QString email = uniqueEmail(u"expiring"_s);
    const HttpReply signUp = client.signUp(email, u"first-password"_s);
    QCOMPARE(signUp.json().value(u"expires_in"_s).toInt(), 1);
    const QByteArray access = signUp.json().value(u"access_token"_s).toString().toLatin1();

    QThread::msleep(2100);
    const HttpReply expiredGet = client.get(u"user"_s, access);
    QCOMPARE(expiredGet.status, 403);
    QCOMPARE(expiredGet.errorCode(), u"bad_jwt"_s);
    const HttpReply expiredPut = client.put(u"user"_s, {{u"password"_s, u"second-password"_s}}, access);
    QCOMPARE(expiredPut.status, 403);
    QCOMPARE(expiredPut.errorCode(), u"bad_jwt"_s);
    QCOMPARE(client.signIn(email, u"first-password"_s).status, 200);

    const HttpReply renewed = client.refresh(signUp.json().value(u"refresh_token"_s).toString());
    QCOMPARE(renewed.status, 200);
    QCOMPARE(renewed.json().value(u"expires_in"_s).toInt(), 1);
}

void TestAuth::userUpdateChangesPasswordAndMetadata()
{
    const QString email = uniqueEmail(u"update"_s);
    const HttpReply signUp = m_client->signUp(email, u"first-password"_s);
    const HttpReply otherDevice = m_client->signIn(email, u"first-password"_s);
    const QByteArray access = signUp.json().value(u"access_token"_s).toString().toLatin1();
    QCOMPARE(m_client->get(u"user"_s, QByteArray()).errorCode(), u"no_authorization"_s);

    const HttpReply same = m_client->put(u"user"_s, {{u"password"_s, u"first-password"_s}}, access);
    QCOMPARE(same.status, 422);
    QCOMPARE(same.errorCode(), u"same_password"_s);
    const HttpReply weak = m_client->put(u"user"_s, {{u"password"_s, u"123"_s}}, access);
    QCOMPARE(weak.status, 422);
    QCOMPARE(weak.errorCode(), u"weak_password"_s);

    const HttpReply changed = m_client->put(
        u"user"_s,
        {{u"password"_s, u"second-password"_s}, {u"data"_s, QJsonObject{{u"display_name"_s, u"Eve"_s}}}},
        access);
    QCOMPARE(changed.status, 200);
    QCOMPARE(changed.json().value(u"user_metadata"_s).toObject().value(u"display_name"_s).toString(),
             u"Eve"_s);
    QCOMPARE(m_client->signIn(email, u"first-password"_s).errorCode(), u"invalid_credentials"_s);
    QCOMPARE(m_client->signIn(email, u"second-password"_s).status, 200);
    // The password change ends the other sessions and keeps the caller's.
    QCOMPARE(m_client->refresh(otherDevice.json().value(u"refresh_token"_s).toString()).errorCode(),
             u"refresh_token_not_found"_s);
    QCOMPARE(m_client->refresh(signUp.json().value(u"refresh_token"_s).toString()).status, 200);
}

void TestAuth::userMetadataStaysSmall()
{
    // Every access token carries the metadata; the server keeps 8 KB at most.
    const auto filler = [](qsizetype bytes) { return QString(bytes, u'm'); };
    const int usersBefore = AuthData::userCount(*m_server);
    const HttpReply tooLarge =
        m_client->signUp(uniqueEmail(u"large"_s), u"secret-pass"_s, {{u"bio"_s, filler(9000)}});
    QCOMPARE(tooLarge.status, 422);
    QCOMPARE(tooLarge.errorCode(), u"validation_failed"_s);
    QCOMPARE(AuthData::userCount(*m_server), usersBefore);

    const HttpReply signUp =
        m_client->signUp(uniqueEmail(u"growing"_s), u"secret-pass"_s, {{u"bio"_s, filler(3000)}});
    QCOMPARE(signUp.status, 200);
    const QByteArray access = signUp.json().value(u"access_token"_s).toString().toLatin1();
    // Small changes one after another do not add up beyond the bound.
    QCOMPARE(m_client->put(u"user"_s, {{u"data"_s, QJsonObject{{u"notes"_s, filler(3000)}}}}, access).status,
             200);
    const HttpReply grown =
        m_client->put(u"user"_s, {{u"data"_s, QJsonObject{{u"more"_s, filler(3000)}}}}, access);
    QCOMPARE(grown.status, 422);
    QCOMPARE(grown.errorCode(), u"validation_failed"_s);
    const QJsonObject kept = m_client->get(u"user"_s, access).json().value(u"user_metadata"_s).toObject();
    QVERIFY(kept.contains(u"notes"_s));
    QVERIFY(!kept.contains(u"more"_s));
    // Making it smaller always passes.
    QCOMPARE(
        m_client->put(u"user"_s, {{u"data"_s, QJsonObject{{u"notes"_s, QJsonValue::Null}}}}, access).status,
        200);
    QCOMPARE(m_client->put(u"user"_s, {{u"data"_s, QJsonObject{{u"more"_s, filler(3000)}}}}, access).status,
             200);
}

VORNELO_TEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
