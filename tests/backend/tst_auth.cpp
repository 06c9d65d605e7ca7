/*
 * Drives sign-up, sign-in, refresh, sign-out, code exchange and password recovery through the
 * client against two test servers, and checks the token records' JSON decoding without a server.
 * initTestCase() starts both servers and builds the shared client, so the other tests depend on
 * it. The tests share the servers' accounts, and stay apart because each takes new addresses from
 * freshEmail(). The client's calls are coroutines: awaitTask() runs one to its end, and
 * authHttpFailure() turns an expected refusal into an error object that the test can examine.
 */
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "support/Await.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "support/TestUser.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

namespace {

// Set during static initialization, before main() runs, and shared by the password sign-ups and
// sign-ins below.
const QString password = testPassword();

QString freshEmail()
{
    static int counter = 0;
    return QStringLiteral("user%1@example.com").arg(++counter);
}

// Called only after the server's start() has succeeded, since the client's base URL and key are
// read from the server here.
BackendAddress addressOf(const TestServer& server)
{
    return BackendAddress{server.url().toString(), server.anonKey(), {}};
}

// The error's HTTP status and body, failing the test when `call` succeeds or
// throws anything else.
template <typename T>
SupabaseError authHttpFailure(QCoro::Task<T> call)
{
    // Only SupabaseError is caught; an exception of another type passes through to the test
    // unchanged.
    try {
        awaitTask(std::move(call));
    } catch (const SupabaseError& error) {
        // Returned by value, because the caught object does not outlive its handler.
        return error;
    }
    // Reached only when the call succeeded; its result has been dropped.
    throw std::runtime_error("the call did not fail with SupabaseError");
}

// Signs `email` in through the browser page of "authorize" and returns the
// authorization code that the redirect carries.
QString browserSignInCode(const TestServer& server, const QString& email, const QString& verifier)
{
    // The PKCE challenge is the unpadded base64url form of the verifier's SHA-256: 32 bytes give
    // 43 characters, where padding would make 44. The verifier itself is not sent here, only later
    // to exchangeCodeForSession(), where the server can hash it and compare.
    const QByteArray challenge =
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
    // The code arrives as a query item of this address. No page needs to exist there, as the
    // redirect is never followed.
    form.addQueryItem(QStringLiteral("redirect_to"),
                      server.url().toString() + QStringLiteral("/auth/confirmed"));
    form.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    form.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    form.addQueryItem(QStringLiteral("email"), email);

    // Declared before the reply, so the reply is destroyed first and the manager, its parent, does
    // not delete it a second time.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(server.url().toString() + QStringLiteral("/auth/v1/authorize")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // Qt 6 follows redirects by default, which would use up the Location header read below. With
    // the manual policy the request ends at the redirect answer itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    QCoro::waitFor(qCoro(reply.get()).waitForFinished());
    // If the answer has no Location header, the URL is empty and so is the returned code, which is
    // why callers test the code with isEmpty().
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    return QUrlQuery(location).queryItemValue(QStringLiteral("code"));
}

} // namespace

class AuthTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void records_data();
    void records();

    void signUpOpensSession();
    void signUpWithTakenEmail();
    void signInPassword();
    void refreshRotatesTokens();
    void signOutEndsSession();
    void exchangeCodeForSession();
    void confirmationFlow();
    void recoverPassword();

private:
    TestServer m_server{{QStringLiteral("--test-sign-in")}};
    // Differs from m_server by --confirm-email: here a sign-up ends in needsConfirmation, while on
    // m_server it opens a session at once.
    TestServer m_confirmingServer{{QStringLiteral("--confirm-email"), QStringLiteral("--test-sign-in")}};
    // Talks to m_server only; confirmationFlow() builds its own client for the other server. Being
    // the last member, it is destroyed before the servers.
    std::unique_ptr<Supabase> m_client;
};

// Qt Test calls this slot by its name before the others, and runs none of them if it fails.
void AuthTest::initTestCase()
{
    // QVERIFY2 returns from the function on failure, so the client is built only once both servers
    // have started.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_confirmingServer.start(), qPrintable(m_confirmingServer.errorString()));
    m_client = std::make_unique<Supabase>(addressOf(m_server));
}

// `record` chooses the type that records() decodes into, and `decodes` says whether its fromJson()
// has to accept the text.
void AuthTest::records_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("decodes");

    QTest::newRow("refresh") << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":3600})")
                             << QStringLiteral("RefreshResponse") << true;
    QTest::newRow("refresh without refresh token") << QByteArray(R"({"access_token":"a","expires_in":3600})")
                                                   << QStringLiteral("RefreshResponse") << false;
    // A number written as text is refused, not converted.
    QTest::newRow("refresh with lifetime as text")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":"3600"})")
        << QStringLiteral("RefreshResponse") << false;
    QTest::newRow("tokens without user")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":1})")
        << QStringLiteral("AuthTokens") << true;
    // A null e-mail counts as absent, and the unknown metadata key "other" does not make decoding
    // fail.
    QTest::newRow("tokens with user, e-mail null")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":1,
                          "user":{"id":"u","email":null,"user_metadata":{"name":"Ann","other":1}}})")
        << QStringLiteral("AuthTokens") << true;
    // The user as a whole may be missing, as two rows above, but one that is present must have an
    // id.
    QTest::newRow("tokens with user lacking id")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":1,"user":{"email":"a@b.c"}})")
        << QStringLiteral("AuthTokens") << false;
    // Null is accepted for the optional e-mail but not for a required field such as this one.
    QTest::newRow("tokens with null access token")
        << QByteArray(R"({"access_token":null,"refresh_token":"r","expires_in":1})")
        << QStringLiteral("AuthTokens") << false;
}

// Decodes each row's text, then encodes and decodes it again, so that a field lost on the way in
// or out shows as a difference.
void AuthTest::records()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, record);
    QFETCH(bool, decodes);

    const QJsonValue value = QJsonDocument::fromJson(json).object();
    try {
        if (record == QLatin1String("RefreshResponse")) {
            const RefreshResponse response = RefreshResponse::fromJson(value);
            QCOMPARE(RefreshResponse::fromJson(response.toJson()).refresh_token, response.refresh_token);
        } else {
            const AuthTokens tokens = AuthTokens::fromJson(value);
            QCOMPARE(AuthTokens::fromJson(tokens.toJson()).toJson(), tokens.toJson());
            // Only the "e-mail null" row gets here with a user, and the values below are that
            // row's. Another accepted row with a user would have to match them too.
            if (tokens.user) {
                QVERIFY(!tokens.user->email);
                QCOMPARE(tokens.user->user_metadata->name, QStringLiteral("Ann"));
                // An absent e-mail is left out of the encoded object, not written as null.
                QVERIFY(!tokens.user->toJson().contains(QLatin1String("email")));
            }
        }
        // Reached only when nothing was thrown. A refused row goes to the handler instead, so each
        // row meets exactly one of the two checks on `decodes`.
        QVERIFY(decodes);
    } catch (const Json::DecodeError& error) {
        QVERIFY2(!decodes, error.what());
    }
}

void AuthTest::signUpOpensSession()
{
    const QString email = freshEmail();
    const Supabase::SignUpOutcome named =
        awaitTask(m_client->signUp(email, password, QStringLiteral("Ann Example"),
                                   m_server.url().toString() + QStringLiteral("/auth/confirmed")));
    QCOMPARE(named.kind(), Supabase::SignUpOutcome::Kind::session);
    QVERIFY(!named.tokens()->access_token.isEmpty());
    QCOMPARE(named.tokens()->user->email, email);
    // The name passed to signUp() comes back in the user's metadata as display_name.
    QCOMPARE(named.tokens()->user->user_metadata->display_name, QStringLiteral("Ann Example"));

    const Supabase::SignUpOutcome unnamed = awaitTask(m_client->signUp(
        freshEmail(), password, std::nullopt, m_server.url().toString() + QStringLiteral("/auth/confirmed")));
    QCOMPARE(unnamed.kind(), Supabase::SignUpOutcome::Kind::session);
    // Without a name, the service may leave out the metadata altogether or only the display_name
    // in it. The order of the tests keeps absent metadata from being dereferenced.
    QVERIFY(!unnamed.tokens()->user->user_metadata || !unnamed.tokens()->user->user_metadata->display_name);
}

void AuthTest::signUpWithTakenEmail()
{
    const QString email = freshEmail();
    const QString confirmed = m_server.url().toString() + QStringLiteral("/auth/confirmed");
    awaitTask(m_client->signUp(email, password, std::nullopt, confirmed));
    // A taken address is an ordinary outcome of signUp(), not an exception, so awaitTask() returns
    // here.
    QCOMPARE(awaitTask(m_client->signUp(email, password, std::nullopt, confirmed)).kind(),
             Supabase::SignUpOutcome::Kind::emailExists);

    // Any other refusal is passed on with the service's text.
    const SupabaseError weak =
        authHttpFailure(m_client->signUp(freshEmail(), QStringLiteral("1"), std::nullopt, confirmed));
    // Any 4xx status will do; the exact one is left open.
    QVERIFY(weak.status() >= 400 && weak.status() < 500);
    QVERIFY(!weak.body().isEmpty());
}

void AuthTest::signInPassword()
{
    const QString email = freshEmail();
    awaitTask(m_client->signUp(email, password, std::nullopt, QString()));

    const AuthTokens tokens = awaitTask(m_client->signInPassword(email, password));
    QVERIFY(!tokens.access_token.isEmpty());
    QVERIFY(!tokens.refresh_token.isEmpty());
    QVERIFY(tokens.expires_in > 0);
    QCOMPARE(tokens.user->email, email);

    const SupabaseError wrong =
        authHttpFailure(m_client->signInPassword(email, QStringLiteral("not the password")));
    // The status alone would not tell a wrong password from another bad request, so the body's
    // error code is checked as well.
    QCOMPARE(wrong.status(), 400);
    QVERIFY2(wrong.body().contains(QLatin1String("invalid_credentials")), qPrintable(wrong.body()));
}

// Follows one chain of refresh tokens: the first gives a second, repeating the first gives the
// second again, and using the second makes the first invalid. The order of the calls is what is
// being tested.
void AuthTest::refreshRotatesTokens()
{
    const QString email = freshEmail();
    awaitTask(m_client->signUp(email, password, std::nullopt, QString()));
    const AuthTokens first = awaitTask(m_client->signInPassword(email, password));

    const RefreshResponse renewed = awaitTask(m_client->refresh(first.refresh_token));
    QVERIFY(!renewed.access_token.isEmpty());
    QVERIFY(renewed.refresh_token != first.refresh_token);
    QVERIFY(renewed.expires_in > 0);

    // Sent again at once, as after an answer that was lost, it gives the same successor.
    const RefreshResponse again = awaitTask(m_client->refresh(first.refresh_token));
    // Only the refresh tokens have to match; the access token may be a new one, so it is just
    // checked for being there.
    QCOMPARE(again.refresh_token, renewed.refresh_token);
    QVERIFY(!again.access_token.isEmpty());

    // Once its successor is used in turn, it is refused.
    awaitTask(m_client->refresh(renewed.refresh_token));
    // This is the third use of the first token. The second one worked, so the refusal comes from
    // the successor's use just above.
    const SupabaseError reused = authHttpFailure(m_client->refresh(first.refresh_token));
    QCOMPARE(reused.status(), 400);
    QVERIFY2(reused.body().contains(QLatin1String("refresh_token")), qPrintable(reused.body()));
    QCOMPARE(authHttpFailure(m_client->refresh(QStringLiteral("made-up"))).status(), 400);
}

void AuthTest::signOutEndsSession()
{
    const QString email = freshEmail();
    awaitTask(m_client->signUp(email, password, std::nullopt, QString()));
    const AuthTokens tokens = awaitTask(m_client->signInPassword(email, password));

    awaitTask(m_client->signOut(tokens.access_token));
    // Sign-out is given the access token, yet it has to end the refresh token of the same session
    // too.
    QCOMPARE(authHttpFailure(m_client->refresh(tokens.refresh_token)).status(), 400);
    QVERIFY(authHttpFailure(m_client->signOut(QStringLiteral("not-a-token"))).status() >= 400);
}

void AuthTest::exchangeCodeForSession()
{
    // This address is never signed up: the browser sign-in alone has to produce an account whose
    // e-mail matches at the end.
    const QString email = freshEmail();
    // Six times nine characters make 54, within the 43 to 128 that PKCE allows.
    const QString verifier = QStringLiteral("verifier-").repeated(6);
    const QString code = browserSignInCode(m_server, email, verifier);
    QVERIFY(!code.isEmpty());

    // The wrong verifier has 48 characters, also a valid length, so it is refused for not matching
    // the challenge and not for its size.
    const SupabaseError wrongVerifier =
        authHttpFailure(m_client->exchangeCodeForSession(code, QStringLiteral("other-").repeated(8)));
    QVERIFY(wrongVerifier.status() >= 400 && wrongVerifier.status() < 500);

    // A new code is fetched because the first was already spent on a failed exchange, and the test
    // does not rely on it still being good.
    const QString secondCode = browserSignInCode(m_server, email, verifier);
    const AuthTokens tokens = awaitTask(m_client->exchangeCodeForSession(secondCode, verifier));
    QVERIFY(!tokens.access_token.isEmpty());
    QCOMPARE(tokens.user->email, email);
}

void AuthTest::confirmationFlow()
{
    // m_client belongs to the server that opens sessions at once, so this test needs a client of
    // its own.
    Supabase client(addressOf(m_confirmingServer));
    const QString email = freshEmail();
    const QString confirmed = m_confirmingServer.url().toString() + QStringLiteral("/auth/confirmed");

    QCOMPARE(awaitTask(client.signUp(email, password, std::nullopt, confirmed)).kind(),
             Supabase::SignUpOutcome::Kind::needsConfirmation);
    const SupabaseError unconfirmed = authHttpFailure(client.signInPassword(email, password));
    QCOMPARE(unconfirmed.status(), 400);
    QVERIFY2(unconfirmed.body().contains(QLatin1String("email_not_confirmed")),
             qPrintable(unconfirmed.body()));

    // resendRequest() only builds the request, so its parts can be checked without sending a mail.
    const Supabase::PreparedRequest resend = client.resendRequest(email);
    QCOMPARE(resend.method, QByteArray("POST"));
    // Only the e-mail was passed in, yet the link has to lead to /auth/confirmed under the
    // client's base URL. FullyDecoded removes all percent-encoding, so the nested address compares
    // as plain text.
    QCOMPARE(
        QUrlQuery(resend.request.url()).queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
        confirmed);
    QVERIFY(!resend.request.hasRawHeader("Authorization"));
    // The service sends one mail a minute per address, and the sign-up's mail just went out.
    QCOMPARE(authHttpFailure(client.resendSignupConfirmation(email)).status(), 429);
    // An address that never signed up gets no error, and the limit on the first address does not
    // affect it.
    awaitTask(client.resendSignupConfirmation(freshEmail()));

    // A browser sign-in confirms the address; signing up again finds it taken.
    QVERIFY(!browserSignInCode(m_confirmingServer, email, QStringLiteral("verifier-").repeated(6)).isEmpty());
    QCOMPARE(awaitTask(client.signUp(email, password, std::nullopt, confirmed)).kind(),
             Supabase::SignUpOutcome::Kind::emailExists);
}

void AuthTest::recoverPassword()
{
    const QString email = freshEmail();
    awaitTask(m_client->signUp(email, password, std::nullopt, QString()));
    // Returns nothing to compare: the step passes if no exception comes out of awaitTask().
    awaitTask(m_client->recoverPassword(email));

    // Built but not sent, so the token can be made up.
    const Supabase::PreparedRequest logout = m_client->logoutRequest(QStringLiteral("tok"));
    QCOMPARE(logout.request.rawHeader("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(logout.body.isEmpty());
    // The local scope ends only the session that the token belongs to, not the user's sessions
    // elsewhere.
    QCOMPARE(QUrlQuery(logout.request.url()).queryItemValue(QStringLiteral("scope")),
             QStringLiteral("local"));
}

// The .moc file is included below because AuthTest is declared in this .cpp, and moc's code must
// be compiled where the class is visible.
VORNELO_TEST_GUILESS_MAIN(AuthTest)
#include "tst_auth.moc"
