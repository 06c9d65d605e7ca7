/*
 * Checks the decisions of the account code against fixed inputs: how failures are sorted into
 * kinds, how sign-in addresses and callbacks are built and read, and how account deletion,
 * remembered accounts and onboarding data are handled. Most checks are tables: a `_data` slot
 * fills the rows and the slot of the same name runs once for each. Where a flow needs a browser, a
 * token or a server's answer, the test hands in an object or lambda of its own and drives the
 * coroutine from the test's thread. The interface language in the user defaults is shared by the
 * slots; it is set to English once at the start, and the slot that changes it sets it back.
 */
#include "accounts/AccountDeletion.h"
#include "accounts/AuthErrors.h"
#include "accounts/OAuthSignIn.h"
#include "accounts/ProfileOnboarding.h"
#include "accounts/RememberedAccount.h"
#include "backend/SupabaseError.h"
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUrlQuery>

#include <limits>

// Lets the two enums travel in a QVariant, which is how Qt Test carries table columns from
// `addColumn` to `QFETCH`.
Q_DECLARE_METATYPE(AuthErrorKind)
Q_DECLARE_METATYPE(AccountDeletion::Outcome)

using Outcome = AccountDeletion::Outcome;

// Qt Test runs the private slots in the order they are declared, `initTestCase` before the others.
// A new table needs its `_data` slot declared here under the exact name of its test, or `QFETCH`
// finds no columns.
class AccountLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void classifiesAnswers_data();
    void classifiesAnswers();
    void classifiesTransfers_data();
    void classifiesTransfers();
    void classifiesOtherErrors();
    void messages();

    void verifierAndChallenge();
    void authorizeAddress();
    void callbackCode_data();
    void callbackCode();
    void authorizeWithBrowser();

    void deletionAnswers_data();
    void deletionAnswers();
    void deletionErrors_data();
    void deletionErrors();
    void deletionRequest();
    void deletionSharesOneRequest();
    void deletionWithoutToken_data();
    void deletionWithoutToken();

    void rememberedAccounts_data();
    void rememberedAccounts();

    void onboardingMerge();
    void onboardingRequests();
};

void AccountLogicTest::initTestCase()
{
    // The language goes both into the stored setting and into the shared `Loc`. `messages` later
    // switches to Dutch through the setting alone, so the stored value is the one that error texts
    // follow.
    UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
    Loc::shared().setLang(QStringLiteral("en"));
}

void AccountLogicTest::classifiesAnswers_data()
{
    // Each row must stream its values in this order and with these types. The bodies are plain
    // literals, which Qt Test turns into QString to fit the second column.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<AuthErrorKind>("kind");

    using K = AuthErrorKind;
    // The code and the text disagree on purpose: the text alone would mean an unconfirmed email,
    // so the expected kind shows that the code is read first.
    QTest::newRow("code decides over text")
        << 400 << R"({"error_code":"invalid_credentials","msg":"email not confirmed"})"
        << K::invalidCredentials;
    QTest::newRow("code under code") << 400 << R"({"code":"over_request_rate_limit"})" << K::rateLimit;
    // `error_code` holds the number 400 here, not a text, so the search goes on to `code` instead
    // of stopping without a match.
    QTest::newRow("numeric error_code skipped")
        << 400 << R"({"error_code":400,"code":"email_not_confirmed"})" << K::emailNotConfirmed;
    QTest::newRow("email send limit code")
        << 429 << R"({"error_code":"over_email_send_rate_limit"})" << K::emailRateLimit;
    QTest::newRow("text in any case")
        << 400 << R"({"error":"invalid_grant","error_description":"Invalid LOGIN credentials"})"
        << K::invalidCredentials;
    // Neither value holds "email not confirmed" by itself; `message` followed by `error` gives the
    // phrase.
    QTest::newRow("texts joined across keys")
        << 400 << R"({"message":"email","error":"not confirmed"})" << K::emailNotConfirmed;
    // Status 429 by itself gives `rateLimit`, as a later row shows, so the text has to be looked
    // at before the status.
    QTest::newRow("request after seconds")
        << 429 << R"({"msg":"For security purposes, you can only request this after 40 seconds."})"
        << K::emailRateLimit;
    // This text contains "rate limit" as well, so the narrower email phrase has to be tried before
    // the general one.
    QTest::newRow("email rate limit before rate limit")
        << 400 << R"({"msg":"Email rate limit exceeded"})" << K::emailRateLimit;
    QTest::newRow("too many requests") << 400 << R"({"msg":"Too Many Requests"})" << K::rateLimit;
    // With no known code or phrase the status decides, and 429 still means a rate limit.
    QTest::newRow("429 matching nothing") << 429 << R"({"msg":"slow down"})" << K::rateLimit;
    QTest::newRow("502 html page") << 502 << "<html><body>Bad gateway</body></html>" << K::server;
    // The next three rows differ only in the body of a 404: an HTML page or an empty body counts
    // as the server's failure, while a short plain text stays unknown.
    QTest::newRow("404 doctype page") << 404 << "<!DOCTYPE html><p>gone</p>" << K::server;
    QTest::newRow("404 short text") << 404 << "not here" << K::unknown;
    QTest::newRow("404 empty body") << 404 << "" << K::server;
    // This row and the next have the same body, so only the status can tell them apart: 500 is the
    // server's failure, 403 is unknown.
    QTest::newRow("500 json matching nothing") << 500 << R"({"msg":"boom"})" << K::server;
    QTest::newRow("403 json matching nothing") << 403 << R"({"msg":"boom"})" << K::unknown;
    // The phrase inside the array would match if the raw text were searched. Only the values of a
    // JSON object count.
    QTest::newRow("json array is no body object") << 400 << R"(["invalid login credentials"])" << K::unknown;
    QTest::newRow("no HTTP answer") << 0 << "no-response" << K::unknown;
}

void AccountLogicTest::classifiesAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(AuthErrorKind, kind);
    // `make_exception_ptr` wraps the error without a throw in the test; `kind` gets it in the form
    // that a `catch` block would take from `std::current_exception`.
    QCOMPARE(AuthErrors::kind(std::make_exception_ptr(SupabaseError::httpStatus(status, body))), kind);
}

void AccountLogicTest::classifiesTransfers_data()
{
    QTest::addColumn<QNetworkReply::NetworkError>("code");
    QTest::addColumn<AuthErrorKind>("kind");

    // Timeouts, failed TLS handshakes and proxy errors all count as network trouble here. Account
    // deletion sorts some of the same codes differently, see `deletionErrors_data`.
    QTest::newRow("timed out") << QNetworkReply::TimeoutError << AuthErrorKind::network;
    QTest::newRow("host not found") << QNetworkReply::HostNotFoundError << AuthErrorKind::network;
    QTest::newRow("connection refused") << QNetworkReply::ConnectionRefusedError << AuthErrorKind::network;
    QTest::newRow("connection lost") << QNetworkReply::RemoteHostClosedError << AuthErrorKind::network;
    QTest::newRow("secure connection failed")
        << QNetworkReply::SslHandshakeFailedError << AuthErrorKind::network;
    QTest::newRow("no route to the host") << QNetworkReply::UnknownNetworkError << AuthErrorKind::network;
    QTest::newRow("network gone") << QNetworkReply::TemporaryNetworkFailureError << AuthErrorKind::network;
    QTest::newRow("proxy refused") << QNetworkReply::ProxyConnectionRefusedError << AuthErrorKind::network;
    QTest::newRow("proxy timed out") << QNetworkReply::ProxyTimeoutError << AuthErrorKind::network;
    // A redirect loop and a cancelled request are neither the network's nor the server's failure,
    // so they stay unknown; a reply that breaks the protocol is put down to the server.
    QTest::newRow("redirect loop") << QNetworkReply::TooManyRedirectsError << AuthErrorKind::unknown;
    QTest::newRow("bad server response") << QNetworkReply::ProtocolFailure << AuthErrorKind::server;
    QTest::newRow("cancelled") << QNetworkReply::OperationCanceledError << AuthErrorKind::unknown;
}

void AccountLogicTest::classifiesTransfers()
{
    QFETCH(QNetworkReply::NetworkError, code);
    QFETCH(AuthErrorKind, kind);
    // The error text is the same "x" in each row, which leaves the code as the only thing that can
    // decide.
    QCOMPARE(AuthErrors::kind(std::make_exception_ptr(TransferError(code, QStringLiteral("x")))), kind);
}

void AccountLogicTest::classifiesOtherErrors()
{
    QCOMPARE(AuthErrors::kind(std::make_exception_ptr(SupabaseError::noAuth())), AuthErrorKind::unknown);
    QCOMPARE(AuthErrors::kind(std::make_exception_ptr(SupabaseError::decoding(QStringLiteral("x")))),
             AuthErrorKind::unknown);
    QCOMPARE(AuthErrors::kind(std::make_exception_ptr(std::runtime_error("odd"))), AuthErrorKind::unknown);
    // An int is no `std::exception`, so this passes only if `kind` also takes exceptions of
    // foreign types instead of letting them through.
    QCOMPARE(AuthErrors::kind(std::make_exception_ptr(42)), AuthErrorKind::unknown);
}

void AccountLogicTest::messages()
{
    // A known kind has a text of its own, and the caller's fallback is left out.
    QCOMPARE(AuthErrors::message(AuthErrorKind::invalidCredentials, QStringLiteral("fallback")),
             QStringLiteral("Wrong email or password."));
    QVERIFY(AuthErrors::message(AuthErrorKind::server, QString()).contains(QStringLiteral("Vornelo")));
    QSettings defaults = UserDefaults::open();
    // An unknown kind gives back the caller's fallback word for word, whichever language is set.
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("nl"), QStringLiteral("th")}) {
        defaults.setValue(QStringLiteral("ui_language"), lang);
        QCOMPARE(AuthErrors::message(AuthErrorKind::unknown, QStringLiteral("Kept as is")),
                 QStringLiteral("Kept as is"));
    }
    defaults.setValue(QStringLiteral("ui_language"), QStringLiteral("nl"));
    QCOMPARE(AuthErrors::message(AuthErrorKind::invalidCredentials, QString()),
             QStringLiteral("Onjuist e-mailadres of wachtwoord."));
    // The setting outlives this slot, so English is put back for the slots that run after it.
    defaults.setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
}

void AccountLogicTest::verifierAndChallenge()
{
    const QString first = OAuthSignIn::randomVerifier();
    const QString second = OAuthSignIn::randomVerifier();
    QVERIFY(first != second);
    // 86 characters are what 64 bytes give in base64url without padding: 512 bits at 6 bits each
    // make 85.3, rounded up. RFC 7636 allows a verifier 43 to 128 characters.
    static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{86}$"));
    QVERIFY2(base64Url.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(base64Url.match(second).hasMatch(), qPrintable(second));
    // The example of RFC 7636, appendix B.
    QCOMPARE(OAuthSignIn::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

void AccountLogicTest::authorizeAddress()
{
    const std::optional<QUrl> url = OAuthSignIn::authorizeUrl(
        QStringLiteral("https://api.example.com"), QStringLiteral("apple"), QStringLiteral("abc-_"));
    QVERIFY(url);
    QCOMPARE(url->path(), QStringLiteral("/auth/v1/authorize"));
    // The items are compared decoded, so the percent-encoding of the redirect address does not
    // matter. Comparing whole lists also fixes their order and rules out an extra item.
    const QList<QPair<QString, QString>> items = QUrlQuery(*url).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("provider"), QStringLiteral("apple")},
        {QStringLiteral("redirect_to"), QStringLiteral("vornelo://auth-callback")},
        {QStringLiteral("code_challenge"), QStringLiteral("abc-_")},
        {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
    };
    QCOMPARE(items, expected);

    // A provider name cannot add query items of its own.
    const std::optional<QUrl> sneaky =
        OAuthSignIn::authorizeUrl(QStringLiteral("https://api.example.com"),
                                  QStringLiteral("google&redirect_to=https://evil"), QStringLiteral("c"));
    QVERIFY(sneaky);
    // `allQueryItemValues` returns every value under the key. Had the provider's `&` stayed
    // unencoded, the list would hold two addresses instead of the app's own one.
    QCOMPARE(QUrlQuery(*sneaky).allQueryItemValues(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
             QStringList{QStringLiteral("vornelo://auth-callback")});

    // Neither text has a scheme and a host. The answer is then no address at all, not a relative
    // one.
    QVERIFY(!OAuthSignIn::authorizeUrl(QStringLiteral("not a url"), QStringLiteral("google"),
                                       QStringLiteral("c")));
    QVERIFY(!OAuthSignIn::authorizeUrl(QString(), QStringLiteral("google"), QStringLiteral("c")));
}

void AccountLogicTest::callbackCode_data()
{
    QTest::addColumn<QString>("callback");
    // An empty value stands for the expected error, which lets one table cover both the callbacks
    // that carry a code and those that do not.
    QTest::addColumn<QString>("code"); // empty: no code

    QTest::newRow("only item") << "vornelo://auth-callback?code=abc"
                               << "abc";
    // The code need not come first, and it is percent-decoded: `c%2Fd` becomes `c/d`.
    QTest::newRow("second item") << "vornelo://auth-callback?state=x&code=c%2Fd"
                                 << "c/d";
    QTest::newRow("first of two") << "vornelo://auth-callback?code=one&code=two"
                                  << "one";
    // An empty code, a refusal and a missing query all end in the same `noCode` error; the
    // refusal's own reason is not told apart here.
    QTest::newRow("empty code") << "vornelo://auth-callback?code="
                                << "";
    QTest::newRow("refusal") << "vornelo://auth-callback?error=access_denied"
                             << "";
    QTest::newRow("no query") << "vornelo://auth-callback"
                              << "";
}

void AccountLogicTest::callbackCode()
{
    QFETCH(QString, callback);
    QFETCH(QString, code);
    if (code.isEmpty()) {
        try {
            OAuthSignIn::code(QUrl(callback));
            QFAIL("no error");
        } catch (const OAuthSignInError& error) {
            QCOMPARE(error.kind(), OAuthSignInError::Kind::noCode);
        }
        // The rows without a code end here, since the call below would throw for them.
        return;
    }
    QCOMPARE(OAuthSignIn::code(QUrl(callback)), code);
}

namespace {

// A browser session that answers at once with a redirect built from the
// authorize address, or fails as the user closing it.
class ScriptedBrowser : public BrowserAuthSession
{
public:
    bool closeWindow = false;
    // The address that the sign-in asked to open, kept so that the test can read the challenge
    // from it.
    QUrl opened;

    QCoro::Task<QUrl> run(QUrl authorizeUrl, QString callbackScheme) override
    {
        opened = authorizeUrl;
        if (closeWindow)
            throw OAuthSignInError(OAuthSignInError::Kind::cancelled);
        // The answer takes its scheme from the caller and carries a fixed code; nothing from the
        // authorize address goes into it.
        co_return QUrl(callbackScheme + QStringLiteral("://auth-callback?code=the-code"));
    }
};

} // namespace

void AccountLogicTest::authorizeWithBrowser()
{
    // Declared before the sign-in objects, so it outlives them. They work on this very object,
    // which is why `opened` can be read afterwards.
    ScriptedBrowser browser;
    OAuthSignIn signIn(QStringLiteral("https://api.example.com"), browser);
    const OAuthSignIn::Outcome outcome = QCoro::waitFor(signIn.authorize(QStringLiteral("google")));
    QCOMPARE(outcome.code, QStringLiteral("the-code"));
    // The verifier that goes with the code is the one whose challenge was sent.
    QCOMPARE(QUrlQuery(browser.opened).queryItemValue(QStringLiteral("code_challenge")),
             OAuthSignIn::challenge(outcome.verifier));

    OAuthSignIn badBase(QStringLiteral("::"), browser);
    try {
        // The error is expected from awaiting the task, so `awaitTask` has to pass the coroutine's
        // exception on to this `try`.
        awaitTask(badBase.authorize(QStringLiteral("google")));
        QFAIL("no error");
    } catch (const OAuthSignInError& error) {
        QCOMPARE(error.kind(), OAuthSignInError::Kind::badURL);
    }
}

void AccountLogicTest::deletionAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Outcome>("outcome");

    // This is the only answer in the table that counts as deleted: status 200 with a JSON object
    // whose `ok` is the boolean true. The text "true", an empty body or a 204 is not enough.
    QTest::newRow("ok true") << 200 << QByteArray(R"({"ok":true})") << Outcome::deleted;
    QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})") << Outcome::failed;
    QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true"})") << Outcome::failed;
    QTest::newRow("no ok") << 200 << QByteArray("{}") << Outcome::failed;
    QTest::newRow("array") << 200 << QByteArray("[]") << Outcome::failed;
    QTest::newRow("empty 200") << 200 << QByteArray() << Outcome::failed;
    QTest::newRow("not json") << 200 << QByteArray("deleted") << Outcome::failed;
    QTest::newRow("204 empty") << 204 << QByteArray() << Outcome::failed;
    // The status comes before the body: 401 asks for a new sign-in although the body says `ok`,
    // and the 500 below fails with the same body.
    QTest::newRow("401") << 401 << QByteArray(R"({"ok":true})") << Outcome::signInAgain;
    QTest::newRow("403") << 403 << QByteArray() << Outcome::failed;
    QTest::newRow("404") << 404 << QByteArray() << Outcome::failed;
    QTest::newRow("500") << 500 << QByteArray(R"({"ok":true})") << Outcome::failed;
    QTest::newRow("not HTTP") << 0 << QByteArray() << Outcome::failed;
}

void AccountLogicTest::deletionAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Outcome, outcome);
    QCOMPARE(AccountDeletion::outcome(status, body), outcome);
}

void AccountLogicTest::deletionErrors_data()
{
    QTest::addColumn<QNetworkReply::NetworkError>("code");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("host not found") << QNetworkReply::HostNotFoundError << Outcome::offline;
    QTest::newRow("cannot connect") << QNetworkReply::ConnectionRefusedError << Outcome::offline;
    QTest::newRow("connection lost") << QNetworkReply::RemoteHostClosedError << Outcome::offline;
    QTest::newRow("no network") << QNetworkReply::NetworkSessionFailedError << Outcome::offline;
    QTest::newRow("no route to the host") << QNetworkReply::UnknownNetworkError << Outcome::offline;
    QTest::newRow("network gone") << QNetworkReply::TemporaryNetworkFailureError << Outcome::offline;
    QTest::newRow("proxy not found") << QNetworkReply::ProxyNotFoundError << Outcome::offline;
    // Failed TLS handshakes and timeouts are plain failures here, not `offline`, although
    // `AuthErrors::kind` counts both as network errors. The two mappings are separate, and
    // changing one does not call for changing the other.
    QTest::newRow("secure connection failed") << QNetworkReply::SslHandshakeFailedError << Outcome::failed;
    QTest::newRow("timed out") << QNetworkReply::TimeoutError << Outcome::failed;
    QTest::newRow("cancelled") << QNetworkReply::OperationCanceledError << Outcome::failed;
}

void AccountLogicTest::deletionErrors()
{
    QFETCH(QNetworkReply::NetworkError, code);
    QFETCH(Outcome, outcome);
    QCOMPARE(AccountDeletion::outcome(std::make_exception_ptr(TransferError(code, QStringLiteral("x")))),
             outcome);
    // Does not depend on the row: an exception that is no transfer error always means failed.
    QCOMPARE(AccountDeletion::outcome(std::make_exception_ptr(std::runtime_error("other"))), Outcome::failed);
}

void AccountLogicTest::deletionRequest()
{
    const BackendAddress backend{QStringLiteral("https://api.example.com"), QStringLiteral("anon"), {}};
    const Supabase::PreparedRequest request = AccountDeletion::request(backend, QStringLiteral("tok"));
    QCOMPARE(request.request.url(),
             QUrl(QStringLiteral("https://api.example.com/functions/v1/delete-account")));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.request.rawHeader("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.request.rawHeader("apikey"), QByteArray("anon"));
    QCOMPARE(request.request.rawHeader("Authorization"), QByteArray("Bearer tok"));
    // In milliseconds, so one minute.
    QCOMPARE(request.request.transferTimeout(), 60000);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Comparing the whole key list also makes sure that nothing else is sent along.
    QCOMPARE(body.keys(), QStringList{QStringLiteral("confirm")});
    // The expected word comes from the constant itself, so the test follows a change of the word
    // but still fixes the key it is sent under.
    QCOMPARE(body.value(QStringLiteral("confirm")).toString(),
             QString::fromLatin1(AccountDeletion::confirmationWord));
    // Checks that the JSON is written in compact form. It holds only as long as the confirmation
    // word has no space in it either.
    QVERIFY(!request.body.contains(' '));
}

namespace {

// A deletion function that answers when the test says so.
struct HeldAnswer : QObject
{
    Q_OBJECT
public:
    // Raised at the start of each send, before the wait for `release`, so it also counts requests
    // that are still held.
    int requests = 0;
    // The whole Authorization header of the last request, with its "Bearer " prefix, not the bare
    // token.
    QString lastToken;

signals:
    // Reaches only the sends already waiting for it; an emission that comes earlier is lost.
    void release();
};

// Stores the outcome of `task` in `into` once it is there.
QCoro::Task<void> keepOutcome(std::optional<Outcome>& into, QCoro::Task<Outcome> task)
{
    // `task` is taken by value and so lives in this coroutine's frame until it is done, while
    // `into` is a reference that the caller must keep alive. If the task throws, `into` stays
    // empty.
    into = co_await task;
}

} // namespace

void AccountLogicTest::deletionSharesOneRequest()
{
    const BackendAddress backend{QStringLiteral("https://api.example.com"), QStringLiteral("anon"), {}};
    HeldAnswer held;
    // A coroutine lambda reads its captures from the lambda object, not from its own frame, so
    // `send` and `held` have to live until both runs are over.
    AccountDeletion::Send send = [&held](Supabase::PreparedRequest request) -> QCoro::Task<HttpAnswer> {
        ++held.requests;
        held.lastToken = QString::fromUtf8(request.request.rawHeader("Authorization"));
        co_await qCoro(&held, &HeldAnswer::release);
        co_return HttpAnswer{200, R"({"ok":true})"};
    };
    int firstDeleted = 0;
    int secondDeleted = 0;
    auto token = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); };
    auto signedIn = [] { return true; };

    std::optional<Outcome> first;
    std::optional<Outcome> second;
    // A QCoro task starts running when it is called, not when it is awaited. Both runs are
    // therefore under way before the test waits, and the second meets the first one's request
    // still unanswered.
    QCoro::Task<void> firstCall =
        keepOutcome(first, AccountDeletion::run(backend, token, signedIn, send, [&] { ++firstDeleted; }));
    QCoro::Task<void> secondCall =
        keepOutcome(second, AccountDeletion::run(backend, token, signedIn, send, [&] { ++secondDeleted; }));
    // Turns the event loop until the request is being held. Releasing before that would leave the
    // send waiting for a signal that has already gone by.
    QTRY_COMPARE(held.requests, 1);
    emit held.release();
    QTRY_VERIFY(first && second);
    QCOMPARE(*first, Outcome::deleted);
    QCOMPARE(*second, Outcome::deleted);
    // Counted again at the end, because the first check would also pass if the second run sent its
    // own request later.
    QCOMPARE(held.requests, 1);
    QCOMPARE(held.lastToken, QStringLiteral("Bearer tok"));
    // Only the run that made the request calls its deletion callback. The one that joined gets the
    // outcome alone, so the follow-up work happens once.
    QCOMPARE(firstDeleted, 1);
    QCOMPARE(secondDeleted, 0);
}

void AccountLogicTest::deletionWithoutToken_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<Outcome>("outcome");
    // A missing token has two meanings: while the user is still signed in it is taken as being
    // offline, otherwise as a need to sign in again.
    QTest::newRow("still signed in") << true << Outcome::offline;
    QTest::newRow("signed out") << false << Outcome::signInAgain;
}

void AccountLogicTest::deletionWithoutToken()
{
    QFETCH(bool, signedIn);
    QFETCH(Outcome, outcome);
    int sent = 0;
    // Would report a successful deletion, so a request sent by mistake shows in the count, in the
    // outcome and in the callback below.
    AccountDeletion::Send send = [&sent](Supabase::PreparedRequest) -> QCoro::Task<HttpAnswer> {
        ++sent;
        co_return HttpAnswer{200, R"({"ok":true})"};
    };
    auto noToken = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // `QFAIL` in the callback returns only from the lambda, but it still marks the test as failed.
    const Outcome result = QCoro::waitFor(AccountDeletion::run(
        BackendAddress{QStringLiteral("https://api.example.com"), {}, {}}, noToken,
        [signedIn] { return signedIn; }, send, [] { QFAIL("deleted without a request"); }));
    QCOMPARE(result, outcome);
    QCOMPARE(sent, 0);
}

void AccountLogicTest::rememberedAccounts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count"); // -1: unreadable

    QTest::newRow("two entries")
        << R"([{"id":"a","email":"a@x","refreshToken":"r1"},{"id":"b","email":"b@x","refreshToken":"r2"}])"
        << 2;
    // An empty list is a valid answer with no accounts, which is different from a text that cannot
    // be read.
    QTest::newRow("empty list") << "[]" << 0;
    QTest::newRow("not json") << "[{" << -1;
    // An entry with a missing or wrongly typed token makes the result no list at all, rather than
    // a list without that entry.
    QTest::newRow("entry without token") << R"([{"id":"a","email":"a@x"}])" << -1;
    QTest::newRow("token not text") << R"([{"id":"a","email":"a@x","refreshToken":5}])" << -1;
    QTest::newRow("object instead of list") << R"({"id":"a","email":"a@x","refreshToken":"r"})" << -1;
}

void AccountLogicTest::rememberedAccounts()
{
    QFETCH(QString, stored);
    QFETCH(int, count);
    const std::optional<QList<RememberedAccount>> accounts = RememberedAccount::decodeList(stored);
    if (count < 0) {
        QVERIFY(!accounts);
        return;
    }
    QVERIFY(accounts);
    QCOMPARE(accounts->size(), count);
    // Compares the accounts after a round trip instead of the JSON text, so key order and spacing
    // are free to change.
    QCOMPARE(RememberedAccount::decodeList(RememberedAccount::encodeList(*accounts)), accounts);
}

void AccountLogicTest::onboardingMerge()
{
    using Object = ProfileOnboarding::Object;
    // `inner` has two keys so that the merge below can show whether `b` survives when only `a` is
    // given.
    const Object inner{{QStringLiteral("a"), JSONValue(1)}, {QStringLiteral("b"), JSONValue(2)}};
    const Object base{{QStringLiteral("role"), JSONValue(QStringLiteral("agency"))},
                      {QStringLiteral("other_client"), JSONValue(true)},
                      {QStringLiteral("nested"), JSONValue(inner)}};

    // Removing a key that is not there changes nothing.
    QCOMPARE(ProfileOnboarding::merged(base, {{QStringLiteral("ai_consent_at"), std::nullopt}}), base);

    // In the changes, a value sets its key and `nullopt` removes it. Keys that are not named keep
    // what they had.
    const Object withConsent = ProfileOnboarding::merged(
        base, {{QStringLiteral("ai_consent_at"), JSONValue(QStringLiteral("2026-12-13T08:00:00Z"))},
               {QStringLiteral("nested"), JSONValue(Object{{QStringLiteral("a"), JSONValue(3)}})},
               {QStringLiteral("role"), JSONValue(QString())}});
    QCOMPARE(withConsent.value(QStringLiteral("ai_consent_at")),
             JSONValue(QStringLiteral("2026-12-13T08:00:00Z")));
    // An object replaces the stored one whole.
    QCOMPARE(withConsent.value(QStringLiteral("nested")),
             JSONValue(Object{{QStringLiteral("a"), JSONValue(3)}}));
    // An empty text is a value like any other and is stored; it does not remove the key.
    QCOMPARE(withConsent.value(QStringLiteral("role")), JSONValue(QString()));
    QCOMPARE(withConsent.value(QStringLiteral("other_client")), JSONValue(true));

    const Object withoutConsent =
        ProfileOnboarding::merged(withConsent, {{QStringLiteral("ai_consent_at"), std::nullopt}});
    QVERIFY(!withoutConsent.contains(QStringLiteral("ai_consent_at")));
    // The base has three keys and the consent made four; taking it out again leaves three, so
    // nothing else went with it.
    QCOMPARE(withoutConsent.size(), 3);
}

void AccountLogicTest::onboardingRequests()
{
    const BackendAddress backend{QStringLiteral("https://api.example.com"), QStringLiteral("anon"), {}};
    // The last argument picks the request: `nullopt` reads the stored object with GET, an object
    // writes it with PATCH.
    const std::optional<Supabase::PreparedRequest> read =
        ProfileOnboarding::request(backend, QStringLiteral("u-1"), QStringLiteral("tok"), std::nullopt);
    QVERIFY(read);
    QCOMPARE(read->method, QByteArray("GET"));
    QCOMPARE(read->request.url().path(), QStringLiteral("/rest/v1/profiles"));
    QCOMPARE(read->request.url().query(QUrl::FullyDecoded), QStringLiteral("select=onboarding&id=eq.u-1"));
    QCOMPARE(read->request.rawHeader("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(read->body.isEmpty());
    QVERIFY(!read->request.hasRawHeader("Prefer"));

    // A user id cannot add a filter of its own.
    const std::optional<Supabase::PreparedRequest> sneaky = ProfileOnboarding::request(
        backend, QStringLiteral("x&id=neq.0"), QStringLiteral("tok"), std::nullopt);
    // The `&` is encoded and stays part of the one value. Left as it was, it would give two
    // filters, `eq.x` and `neq.0`.
    QCOMPARE(QUrlQuery(sneaky->request.url()).allQueryItemValues(QStringLiteral("id"), QUrl::FullyDecoded),
             QStringList{QStringLiteral("eq.x&id=neq.0")});

    const ProfileOnboarding::Object object{{QStringLiteral("track"), JSONValue(QStringLiteral("clients"))}};
    const std::optional<Supabase::PreparedRequest> write =
        ProfileOnboarding::request(backend, QStringLiteral("u-1"), QStringLiteral("tok"), object);
    QVERIFY(write);
    QCOMPARE(write->method, QByteArray("PATCH"));
    // Asks PostgREST to send the changed rows back in its answer; by default an update returns
    // none.
    QCOMPARE(write->request.rawHeader("Prefer"), QByteArray("return=representation"));
    // The object is sent under the column's name, so the body is
    // `{"onboarding":{"track":"clients"}}`.
    QCOMPARE(QJsonDocument::fromJson(write->body).object(),
             QJsonObject({{QStringLiteral("onboarding"),
                           QJsonObject{{QStringLiteral("track"), QStringLiteral("clients")}}}}));

    // A number without a JSON form is refused here instead of being sent without a body.
    const ProfileOnboarding::Object unencodable{
        {QStringLiteral("rate"), JSONValue(std::numeric_limits<double>::infinity())}};
    // JSON has no way to write infinity, so no request is built, and the write that goes through
    // the coroutine reports failure too.
    QVERIFY(!ProfileOnboarding::request(backend, QStringLiteral("u-1"), QStringLiteral("tok"), unencodable));
    QVERIFY(!QCoro::waitFor(ProfileOnboarding::writeWithToken(backend, QStringLiteral("u-1"),
                                                              QStringLiteral("tok"), unencodable)));

    QVERIFY(!ProfileOnboarding::request(BackendAddress{QStringLiteral("::"), {}, {}}, QStringLiteral("u"),
                                        QStringLiteral("t"), std::nullopt));
}

// The `.moc` include that follows belongs to the `Q_OBJECT` classes defined in this .cpp, the test
// class and `HeldAnswer`; without it their meta-object code would be missing at link time.
VORNELO_TEST_GUILESS_MAIN(AccountLogicTest)
#include "tst_accountlogic.moc"
