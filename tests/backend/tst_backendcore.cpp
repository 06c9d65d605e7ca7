/*
 * Checks the parts of the client that need no backend: query building, paging, UUID filtering,
 * error texts and codes, the status check, and how requests that fail or are refused reach the
 * caller. Slots ending in _data supply the rows for the slot of the same name, and Qt Test runs
 * them first. Tests that make calls point the client at an unusable URL, at a loopback port that
 * refuses connections, or at a listener that never answers. awaitTask() hands the coroutine's
 * exception to the test, where its type and code are compared.
 */
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <cmath>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The record type given to select(), insert() and update() below. The calls that use it are all
// expected to throw, so no row is decoded in these tests.
struct Row
{
    static constexpr const char* recordName = "Row";
    QString id;

    static Row fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        Row row;
        reader.read("id", row.id);
        return row;
    }
};

// A loopback port on which nothing listens. It stays taken while the object
// lives, so no other program (a test server running beside this test) can
// start listening on it: connections to it are refused.
class ClosedPort
{
public:
    // Binds to port 0, which lets the system pick a free port, and asks for the number with
    // getsockname(). listen() is never called, and that is why connections are refused. If a step
    // fails, m_port stays 0.
    ClosedPort() : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Zeroed, so sin_port is 0 and bind() chooses the port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: getsockname() knows the chosen port only after bind() has worked, and
        // it overwrites `address` with it. The port comes in network byte order, hence ntohs().
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    // Closing the socket gives the port back to the system, so the object has to outlive the
    // request that is to be refused.
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // 0 means that no port could be reserved; the test checks for it before connecting.
    quint16 port() const { return m_port; }

private:
    int m_fd;
    quint16 m_port = 0;
};

BackendAddress addressOn(quint16 port)
{
    return BackendAddress{
        QStringLiteral("http://127.0.0.1:") + QString::number(port), QStringLiteral("anon"), {}};
}

QString items(const QueryItems& query)
{
    QStringList parts;
    for (const QueryItem& item : query)
        parts.append(item.name + u'=' + item.value.value_or(QStringLiteral("<none>")));
    return parts.join(u'&');
}

} // namespace

class BackendCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void appendingQueryItems_data();
    void appendingQueryItems();
    void pageQuery();
    void uuidList_data();
    void uuidList();
    void errorCode_data();
    void errorCode();
    void errorCodeOfOtherErrors();
    void descriptions_data();
    void descriptions();
    void errorObjectDescriptions_data();
    void errorObjectDescriptions();
    void statusCheck_data();
    void statusCheck();
    void unusableBaseUrl_data();
    void unusableBaseUrl();
    void closedPortGivesTransferError();
    void silentServerTimesOut_data();
    void silentServerTimesOut();
    void unencodableBodyIsNotSent();
    void unfilteredWritesAreRefused();
};

void BackendCoreTest::appendingQueryItems_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QueryItems>("items");
    QTest::addColumn<QByteArray>("expected");

    const QString table = QStringLiteral("http://127.0.0.1:5000/rest/v1/tasks");
    QTest::newRow("nothing to add") << table << QueryItems{}
                                    << QByteArray("http://127.0.0.1:5000/rest/v1/tasks");
    // An item whose name is already in the URL is added after it and replaces nothing.
    QTest::newRow("kept after existing")
        << table + QStringLiteral("?select=*") << QueryItems{{QStringLiteral("select"), QStringLiteral("id")}}
        << QByteArray("http://127.0.0.1:5000/rest/v1/tasks?select=*&select=id");
    // Parentheses, commas and dots are part of the filter syntax and have to arrive unencoded.
    QTest::newRow("filter syntax as written")
        << table
        << QueryItems{{QStringLiteral("or"), QStringLiteral("(status.neq.in_progress,started_at.is.null)")}}
        << QByteArray("http://127.0.0.1:5000/rest/v1/tasks?or=(status.neq.in_progress,started_at.is.null)");
    // A bare + in a query is commonly read as a space, which would spoil the time zone, so it must
    // become %2B. The colons may stay.
    QTest::newRow("plus of a time zone")
        << table << QueryItems{{QStringLiteral("started_at"), QStringLiteral("eq.2026-01-01T10:00:00+00:00")}}
        << QByteArray("http://127.0.0.1:5000/rest/v1/tasks?started_at=eq.2026-01-01T10:00:00%2B00:00");
    // Characters that would end or split the value are encoded: & becomes %26, = becomes %3D, #
    // becomes %23, the space %20 and % itself %25. Only the = between name and value stays.
    QTest::newRow("separators inside a value")
        << table << QueryItems{{QStringLiteral("name"), QStringLiteral("eq.a&b=c#d e%")}}
        << QByteArray("http://127.0.0.1:5000/rest/v1/tasks?name=eq.a%26b%3Dc%23d%20e%25");
    // U+00E9 is encoded through its UTF-8 bytes, C3 and A9.
    QTest::newRow("non-ASCII") << table
                               << QueryItems{{QStringLiteral("name"), QStringLiteral("eq.caf\u00e9")}}
                               << QByteArray("http://127.0.0.1:5000/rest/v1/tasks?name=eq.caf%C3%A9");
    // No value means no equals sign either.
    QTest::newRow("item without value") << table << QueryItems{{QStringLiteral("flag"), std::nullopt}}
                                        << QByteArray("http://127.0.0.1:5000/rest/v1/tasks?flag");
}

void BackendCoreTest::appendingQueryItems()
{
    QFETCH(QString, url);
    QFETCH(QueryItems, items);
    QFETCH(QByteArray, expected);

    // The leading :: is needed: inside the class, the plain name finds this test slot, which hides
    // the free function.
    const QUrl result = ::appendingQueryItems(QUrl(url), items);
    // The encoded bytes are compared, because a QUrl shown as text may decode some of the escapes
    // being tested.
    QCOMPARE(result.toEncoded(), expected);
}

// The caller's own limit and offset are dropped and the page's are put at the end: 1000 rows,
// starting at the offset given. Names are matched by case, so "Limit" stays in place.
void BackendCoreTest::pageQuery()
{
    const QueryItems query{{QStringLiteral("select"), QStringLiteral("*")},
                           {QStringLiteral("limit"), QStringLiteral("5")},
                           {QStringLiteral("Limit"), QStringLiteral("6")},
                           {QStringLiteral("order"), QStringLiteral("id.asc")},
                           {QStringLiteral("offset"), QStringLiteral("7")}};
    // With pages of 1000 rows, offset 2000 is the start of the third page.
    QCOMPARE(items(Supabase::pageQuery(query, 2000)),
             QStringLiteral("select=*&Limit=6&order=id.asc&limit=1000&offset=2000"));
    // An empty query still gets both items, so the first page is limited too.
    QCOMPARE(items(Supabase::pageQuery({}, 0)), QStringLiteral("limit=1000&offset=0"));
}

// Valid UUIDs have to come back in their order and spelling, and everything else has to be dropped
// without an error.
void BackendCoreTest::uuidList_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");

    const QString upper = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const QString lower = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");
    const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
    QTest::newRow("empty") << QStringList{} << QStringList{};
    // The upper-case text is not turned into lower case; "x" and the null string beside it are
    // dropped.
    QTest::newRow("kept as given") << QStringList{QStringLiteral("x"), upper, QString()}
                                   << QStringList{upper};
    QTest::newRow("order kept, nil is a UUID") << QStringList{lower, nil} << QStringList{lower, nil};
    // Near misses: braces around a valid UUID, 35 characters where 36 are needed, a last character
    // that is no hex digit, an x in place of the first hyphen at index 8, and text whose
    // parentheses would break out of a filter list.
    QTest::newRow("not UUIDs") << QStringList{u'{' + lower + u'}', lower.left(35), lower.left(35) + u'g',
                                              QString(lower).replace(8, 1, u'x'), QStringLiteral("1) or (1")}
                               << QStringList{};
}

void BackendCoreTest::uuidList()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    QCOMPARE(Supabase::uuidList(texts), expected);
}

// A code counts only if it is a string in the top-level object. A number, null, a nested object,
// an array or text that is not JSON gives none.
void BackendCoreTest::errorCode_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected"); // empty: none

    QTest::newRow("text code") << QStringLiteral(R"({"code":"23505","message":"duplicate key"})")
                               << QStringLiteral("23505");
    QTest::newRow("PostgREST code") << QStringLiteral(R"({"code":"PGRST202"})") << QStringLiteral("PGRST202");
    QTest::newRow("number code") << QStringLiteral(R"({"code":23505})") << QString();
    QTest::newRow("null code") << QStringLiteral(R"({"code":null})") << QString();
    QTest::newRow("nested code") << QStringLiteral(R"({"error":{"code":"23505"}})") << QString();
    QTest::newRow("array") << QStringLiteral(R"([{"code":"23505"}])") << QString();
    QTest::newRow("not JSON") << QStringLiteral("code 23505") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void BackendCoreTest::errorCode()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);

    // The status is the same for all rows, so the result depends on the body alone.
    const std::optional<QString> code = Supabase::errorCode(SupabaseError::httpStatus(409, body));
    QCOMPARE(code.value_or(QString()), expected);
    // value_or() alone would not tell "no code" from an empty one, so presence is compared
    // separately.
    QCOMPARE(code.has_value(), !expected.isEmpty());
}

// Only an error of the httpStatus kind has a response body to read. The same JSON inside a
// decoding error or a plain runtime_error must not be taken for the backend's code.
void BackendCoreTest::errorCodeOfOtherErrors()
{
    QVERIFY(!Supabase::errorCode(SupabaseError::decoding(QStringLiteral(R"({"code":"23505"})"))));
    QVERIFY(!Supabase::errorCode(SupabaseError::noAuth()));
    QVERIFY(!Supabase::errorCode(TransferError(QNetworkReply::TimeoutError, QStringLiteral("timed out"))));
    QVERIFY(!Supabase::errorCode(std::runtime_error("{\"code\":\"23505\"}")));
}

// `kind` is an index into the errors array in descriptions(), so the rows and that array have to
// keep the same order.
void BackendCoreTest::descriptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("httpStatus") << 0 << QStringLiteral("HTTP 404: x");
    // An empty body leaves the colon and the space at the end.
    QTest::newRow("httpStatus without body") << 1 << QStringLiteral("HTTP 500: ");
    QTest::newRow("decoding") << 2 << QStringLiteral("Decode: bad row");
    QTest::newRow("noAuth") << 3 << QStringLiteral("Not signed in.");
    QTest::newRow("invalidURL") << 4 << QStringLiteral("Invalid URL");
}

void BackendCoreTest::descriptions()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);

    const SupabaseError errors[] = {
        SupabaseError::httpStatus(404, QStringLiteral("x")),
        SupabaseError::httpStatus(500, QString()),
        SupabaseError::decoding(QStringLiteral("bad row")),
        SupabaseError::noAuth(),
        SupabaseError::invalidURL(),
    };
    const SupabaseError& error = errors[kind];
    QCOMPARE(error.description(), expected);
    // what() must carry the same text as UTF-8, so code that knows only std::exception reports the
    // same words.
    QCOMPARE(QString::fromUtf8(error.what()), expected);
}

// The expected pattern is message, details and hint joined by dashes, then the code in
// parentheses.
void BackendCoreTest::errorObjectDescriptions_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("refused row")
        << QStringLiteral(
               R"({"code":"42501","details":null,"hint":null,"message":"new row violates row-level security policy"})")
        << QStringLiteral("HTTP 403: new row violates row-level security policy (42501)");
    // All four parts are present; the JSON has the message last, but the text starts with it.
    QTest::newRow("details and hint")
        << QStringLiteral(
               R"({"code":"23505","details":"Key (id)=(7) already exists.","hint":"Pick another.",)"
               R"("message":"duplicate key value"})")
        << QStringLiteral(
               "HTTP 403: duplicate key value — Key (id)=(7) already exists. — Pick another. (23505)");
    // The empty code and the details made of spaces vanish along with their dash and parentheses,
    // and the message is trimmed.
    QTest::newRow("blank parts left out")
        << QStringLiteral(R"({"code":"","details":"  ","message":" no access "})")
        << QStringLiteral("HTTP 403: no access");
    // A code that is not a string is left out, in line with errorCode().
    QTest::newRow("a number as code")
        << QStringLiteral(R"({"code":403,"message":"no access"})") << QStringLiteral("HTTP 403: no access");
    // Without a message there is nothing to lead with, so the whole body is shown as it came.
    QTest::newRow("no message") << QStringLiteral(R"({"code":"23514"})")
                                << QStringLiteral(R"(HTTP 403: {"code":"23514"})");
    QTest::newRow("a list") << QStringLiteral(R"([{"message":"x"}])")
                            << QStringLiteral(R"(HTTP 403: [{"message":"x"}])");
    QTest::newRow("not JSON") << QStringLiteral("Forbidden <b>") << QStringLiteral("HTTP 403: Forbidden <b>");
}

// The backend's error object reads as words; the body stays whole for the code.
void BackendCoreTest::errorObjectDescriptions()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);

    const SupabaseError error = SupabaseError::httpStatus(403, body);
    QCOMPARE(error.description(), expected);
    QCOMPARE(error.body(), body);
}

// 200 and 299 are the ends of the accepted range, and 199 and 300 lie just outside it. `text` is
// the body that the thrown error should carry.
void BackendCoreTest::statusCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("text");

    QTest::newRow("200") << 200 << QByteArray("[]") << true << QString();
    QTest::newRow("299") << 299 << QByteArray("[]") << true << QString();
    QTest::newRow("199") << 199 << QByteArray("x") << false << QStringLiteral("x");
    QTest::newRow("300") << 300 << QByteArray("x") << false << QStringLiteral("x");
    QTest::newRow("409 with JSON") << 409 << QByteArray(R"({"code":"23505"})") << false
                                   << QStringLiteral(R"({"code":"23505"})");
    // The byte FF never occurs in UTF-8, so this body cannot be read as text and the error's body
    // is expected to be empty.
    QTest::newRow("not UTF-8") << 500 << QByteArray("\xff\xfe bad") << false << QString();
    // Status 0 stands for an answer without an HTTP status; the error then carries a fixed text as
    // its body.
    QTest::newRow("not HTTP") << 0 << QByteArray() << false << QStringLiteral("no-response");
}

void BackendCoreTest::statusCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(QString, text);

    const HttpAnswer answer{status, body};
    if (succeeds) {
        QCOMPARE(answer.checkedBody(), body);
        // The rest expects an exception, so rows that succeed have to stop here.
        return;
    }
    try {
        answer.checkedBody();
        // QFAIL records the failure and returns; it does not throw, so the handler below never
        // sees it.
        QFAIL("the status check passed");
    } catch (const SupabaseError& error) {
        QCOMPARE(error.kind(), SupabaseError::Kind::httpStatus);
        QCOMPARE(error.status(), status);
        QCOMPARE(error.body(), text);
    }
}

// Each text lacks something that a request needs: everything, the scheme, a scheme of the HTTP
// family, or the host.
void BackendCoreTest::unusableBaseUrl_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::newRow("empty") << QString();
    // Without a scheme, QUrl takes this text for a relative path, so it has no host either.
    QTest::newRow("no scheme") << QStringLiteral("api.example.com");
    QTest::newRow("other scheme") << QStringLiteral("ftp://api.example.com");
    QTest::newRow("no host") << QStringLiteral("https://");
}

void BackendCoreTest::unusableBaseUrl()
{
    QFETCH(QString, baseUrl);
    Supabase client(BackendAddress{baseUrl, QStringLiteral("anon"), {}});
    try {
        // The table and token are ordinary, so the base URL is the only thing that can be refused.
        awaitTask(client.select<Row>(QStringLiteral("tasks"), QStringLiteral("token"), {}));
        QFAIL("a request was made");
    } catch (const SupabaseError& error) {
        QCOMPARE(error.kind(), SupabaseError::Kind::invalidURL);
    }
}

void BackendCoreTest::closedPortGivesTransferError()
{
    // Kept in scope for the whole test, so the port cannot pass to another program before the
    // connection is tried.
    const ClosedPort closed;
    QVERIFY(closed.port() != 0);
    Supabase client(addressOn(closed.port()));
    try {
        // With no HTTP answer there is no status to report, so the failure must come as a
        // TransferError and not as a SupabaseError.
        awaitTask(client.refresh(QStringLiteral("refresh")));
        QFAIL("an answer came");
    } catch (const TransferError& error) {
        QCOMPARE(error.code(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(!error.description().isEmpty());
    }
}

// One limit is short in each row and the other is ten seconds, so a quick timeout can only come
// from the short one: 200 ms without data, or 300 ms for the whole request.
void BackendCoreTest::silentServerTimesOut_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("totalMs");
    QTest::newRow("no data for too long") << 200 << 10000;
    QTest::newRow("whole request too long") << 10000 << 300;
}

void BackendCoreTest::silentServerTimesOut()
{
    QFETCH(int, stallMs);
    QFETCH(int, totalMs);

    // Accepts connections and never answers.
    QTcpServer silent;
    // Listening is enough for the connection to open, so the request gets past connecting and then
    // waits for data that never comes.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const NetworkSession::Limits limits{std::chrono::milliseconds(stallMs),
                                        std::chrono::milliseconds(totalMs), true};
    // Both sessions get the same limits, so the result does not depend on which of them select()
    // uses.
    Supabase client(addressOn(silent.serverPort()), Supabase::SessionLimits{limits, limits});
    try {
        awaitTask(client.select<Row>(QStringLiteral("tasks"), QStringLiteral("token"), {}));
        QFAIL("an answer came");
    } catch (const TransferError& error) {
        // Both limits are reported with the same code, so a caller cannot tell them apart by it.
        QCOMPARE(error.code(), QNetworkReply::TimeoutError);
    }
}

// JSON has no NaN, and Qt would write null in its place, so the bad number would reach the table
// as an empty value. Each call that sends a body must throw before it opens a connection.
void BackendCoreTest::unencodableBodyIsNotSent()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    Supabase client(addressOn(listener.serverPort()));
    const QJsonObject body{{QStringLiteral("hourly_rate"), std::numeric_limits<double>::quiet_NaN()}};
    // The update needs a filter here: without one it would be refused with std::invalid_argument,
    // as the next test shows, and not for its body.
    const QueryItems byId{{QStringLiteral("id"), QStringLiteral("eq.1")}};

    QVERIFY_THROWS_EXCEPTION(
        Json::EncodeError,
        awaitTask(client.update<Row>(QStringLiteral("tasks"), QStringLiteral("t"), byId, body)));
    QVERIFY_THROWS_EXCEPTION(
        Json::EncodeError, awaitTask(client.insert<Row>(QStringLiteral("tasks"), QStringLiteral("t"), body)));
    QVERIFY_THROWS_EXCEPTION(Json::EncodeError,
                             awaitTask(client.callRPCReturning<QString>(QStringLiteral("next_invoice_number"),
                                                                        QStringLiteral("t"), body)));
    QTest::qWait(50); // nothing marks a connection never opened: room for one
    // The listener notices a connection only while events are processed, which the wait above
    // allows; checked without it, this could pass for the wrong reason.
    QVERIFY(!listener.hasPendingConnections());
}

// An update or delete without a filter would apply to the whole table, so the client has to refuse
// it before anything is sent.
void BackendCoreTest::unfilteredWritesAreRefused()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    Supabase client(addressOn(listener.serverPort()));

    // The body can be encoded, so the empty filter is the only reason left for the refusal.
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        awaitTask(client.update<Row>(QStringLiteral("tasks"), QStringLiteral("t"), {},
                                     QJsonObject{{QStringLiteral("status"), QStringLiteral("done")}})));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             awaitTask(client.deleteFrom(QStringLiteral("tasks"), QStringLiteral("t"), {})));
    QTest::qWait(50); // nothing marks a connection never opened: room for one
    // The exceptions alone would not show that nothing was sent first; the idle listener does.
    QVERIFY(!listener.hasPendingConnections());
}

// moc's output is included after this line because it needs the full declaration of
// BackendCoreTest, which exists only in this .cpp.
VORNELO_TEST_GUILESS_MAIN(BackendCoreTest)
#include "tst_backendcore.moc"
