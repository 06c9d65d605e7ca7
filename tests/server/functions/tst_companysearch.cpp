/*
 * Posts searches to functions/v1/company-search on a test server that reads a small JSON file of
 * companies, and checks the status, the source and the addresses in the answers. initTestCase
 * writes that file, starts the server on it and signs up an account. The tests after it share this
 * server, client and user and only ask questions, so their order does not matter. Table rows carry
 * request bodies as raw JSON text, which makes malformed ones as easy to write as good ones. The
 * last test leaves the shared server alone and starts a second one on a file with a bad entry.
 */
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The places differ on purpose: the first has every field, the second no coordinates or kvk
// number, the third no name. One postcode is written with a space and the others without. "Bakker"
// begins a word in both names, so the order of the places decides which one a limit of 1 returns.
const QByteArray companyData = R"({
  "source": "kvk",
  "places": [
    {"name": "Acme Bakkerij BV", "kvk": "12345678", "address": "Dorpsstraat 1, 1234 AB Utrecht",
     "street": "Dorpsstraat", "number": "1", "postcode": "1234 AB", "city": "Utrecht",
     "lat": 52.09, "lng": 5.12, "osm": "N42", "kvkSource": "wikidata"},
    {"name": "Bakker en Zoon", "address": "Kerkweg 12A, 5678 CD Delft", "street": "Kerkweg",
     "number": "12A", "postcode": "5678CD", "city": "Delft", "osm": "W7"},
    {"address": "Kerkweg 14, 5678 CD Delft", "street": "Kerkweg", "number": "14", "postcode": "5678CD",
     "city": "Delft", "lat": 52.01, "lng": 4.36}
  ]
})";

// Keeps the order of the results, so comparing the list checks their order too. A place without an
// address adds an empty string instead of dropping out of the count.
QStringList addressesOf(const QJsonObject& answer)
{
    QStringList addresses;
    for (const QJsonValue& place : answer.value(u"results"_s).toArray()) {
        addresses.append(place.toObject().value(u"address"_s).toString());
    }
    return addresses;
}

// Text that is no JSON object becomes an empty object, so this suits well-formed bodies only;
// badRequestsAreRefused sends its bytes unparsed.
QJsonObject parsed(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class CompanySearchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls the _data slot first, then runs the slot of the same name once for every row
    // it added.
    void searchesTheCompanyData_data();
    void searchesTheCompanyData();
    void detailsOfAPlace();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void unreadableCompanyDataIsAServerError();

private:
    // Returns null when the server does not start, after logging its error; callers must check
    // before they make a client.
    std::unique_ptr<TestServer> startServer(const QStringList& arguments);

    // Members are destroyed in reverse order: the client goes before the server it refers to, and
    // the folder with the data file goes after both.
    QTemporaryDir m_folder;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_user;
};

std::unique_ptr<TestServer> CompanySearchTest::startServer(const QStringList& arguments)
{
    auto server = std::make_unique<TestServer>(arguments);
    if (!server->start()) {
        qWarning() << server->errorString();
        return nullptr;
    }
    return server;
}

// Qt Test runs this once before the tests and skips them all if a check in it fails.
void CompanySearchTest::initTestCase()
{
    QFile file(m_folder.filePath(u"companies.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(companyData);
    // Closing writes out the buffered bytes, so the server finds the whole file when it starts.
    file.close();
    m_server = startServer({u"--company-data"_s, file.fileName()});
    QVERIFY(m_server);
    m_client = std::make_unique<HttpTestClient>(*m_server);
    m_user = m_client->signUp(u"searcher@example.test"_s);
    QVERIFY(!m_user.token.isEmpty());
}

void CompanySearchTest::searchesTheCompanyData_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("addresses");

    const QString acme = u"Dorpsstraat 1, 1234 AB Utrecht"_s;
    const QString bakker = u"Kerkweg 12A, 5678 CD Delft"_s;
    const QString corner = u"Kerkweg 14, 5678 CD Delft"_s;
    QTest::newRow("company by name, any case")
        << QByteArray(R"({"kind":"company","q":"acme","limit":12,"explicit":false})") << QStringList{acme};
    // The words match separately: "en" stands between them in the name and is not asked for.
    QTest::newRow("company by several words")
        << QByteArray(R"({"kind":"company","q":"bakker zoon","limit":12,"explicit":true})")
        << QStringList{bakker};
    QTest::newRow("company within the limit")
        << QByteArray(R"({"kind":"company","q":"bakker","limit":1,"explicit":true})") << QStringList{acme};
    QTest::newRow("company not there")
        << QByteArray(R"({"kind":"company","q":"Globex","limit":12,"explicit":true})") << QStringList{};
    // Asked as "1234AB" while the file has "1234 AB": the space must not matter.
    QTest::newRow("at an address")
        << QByteArray(R"({"kind":"at_address","postcode":"1234AB","number":"1","limit":12,"explicit":false})")
        << QStringList{acme};
    // The file keeps number and addition together, so 12 and A have to meet "12A"; the next row
    // shows that 12 alone does not.
    QTest::newRow("at an address with addition")
        << QByteArray(
               R"({"kind":"at_address","postcode":"5678CD","number":"12","addition":"A","limit":12,"explicit":true})")
        << QStringList{bakker};
    QTest::newRow("at an address without its addition")
        << QByteArray(R"({"kind":"at_address","postcode":"5678CD","number":"12","limit":12,"explicit":true})")
        << QStringList{};
    // Finds the place that has no name, by words that skip the postcode between them. The body
    // also leaves out "explicit", so that field is optional here.
    QTest::newRow("address text") << QByteArray(R"({"kind":"address","q":"kerkweg 14 delft","limit":1})")
                                  << QStringList{corner};
}

void CompanySearchTest::searchesTheCompanyData()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, addresses);

    const HttpReply reply =
        m_client->sendJson("POST", "functions/v1/company-search", m_user.bearer(), parsed(body));
    // Compared first, because a failed QCOMPARE ends the test: a refusal is then reported as a
    // status and not as a missing address.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value(u"source"_s).toString(), u"kvk"_s);
    QCOMPARE(addressesOf(reply.json()), addresses);
}

void CompanySearchTest::detailsOfAPlace()
{
    const HttpReply found =
        m_client->sendJson("POST", "functions/v1/company-search", m_user.bearer(),
                           {{u"kind"_s, u"details"_s}, {u"osm"_s, u"N42"_s}, {u"nominatim"_s, QJsonArray{}}});
    QCOMPARE(found.status, 200);
    const QJsonObject place = found.json().value(u"result"_s).toObject();
    QCOMPARE(place.value(u"name"_s).toString(), u"Acme Bakkerij BV"_s);
    QCOMPARE(place.value(u"kvk"_s).toString(), u"12345678"_s);
    QCOMPARE(place.value(u"lat"_s).toDouble(), 52.09);

    const HttpReply unknown = m_client->sendJson("POST", "functions/v1/company-search", m_user.bearer(),
                                                 {{u"kind"_s, u"details"_s}, {u"osm"_s, u"N1"_s}});
    QCOMPARE(unknown.status, 200);
    // An unknown id is an answer, not an error. isNull() is false for an absent key, so the reply
    // must really contain "result": null.
    QVERIFY(unknown.json().value(u"result"_s).isNull());
}

void CompanySearchTest::badRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    const QString badRequest = u"bad_request"_s;
    // The body is valid, so nothing but the missing token can cause the 401. The rows below are
    // signed in and have one fault each; limits 0 and 51 are refused, where 1 and 12 pass in
    // searchesTheCompanyData.
    QTest::newRow("no access token") << QByteArray(R"({"kind":"company","q":"acme"})") << false << 401
                                     << u"unauthorized"_s;
    QTest::newRow("no kind") << QByteArray(R"({"q":"acme"})") << true << 400 << badRequest;
    QTest::newRow("unknown kind") << QByteArray(R"({"kind":"people","q":"acme"})") << true << 400
                                  << badRequest;
    QTest::newRow("blank query") << QByteArray(R"({"kind":"company","q":"   "})") << true << 400
                                 << badRequest;
    QTest::newRow("query not text") << QByteArray(R"({"kind":"address","q":42})") << true << 400
                                    << badRequest;
    QTest::newRow("limit zero") << QByteArray(R"({"kind":"company","q":"acme","limit":0})") << true << 400
                                << badRequest;
    QTest::newRow("limit too high") << QByteArray(R"({"kind":"company","q":"acme","limit":51})") << true
                                    << 400 << badRequest;
    QTest::newRow("limit as text") << QByteArray(R"({"kind":"company","q":"acme","limit":"5"})") << true
                                   << 400 << badRequest;
    QTest::newRow("explicit as text")
        << QByteArray(R"({"kind":"company","q":"acme","explicit":"yes"})") << true << 400 << badRequest;
    QTest::newRow("postcode malformed")
        << QByteArray(R"({"kind":"at_address","postcode":"12AB","number":"1"})") << true << 400 << badRequest;
    QTest::newRow("house number missing")
        << QByteArray(R"({"kind":"at_address","postcode":"1234AB"})") << true << 400 << badRequest;
    QTest::newRow("object id missing") << QByteArray(R"({"kind":"details"})") << true << 400 << badRequest;
    // The list holds a request that would be valid by itself, so it is the wrapping that is
    // refused.
    QTest::newRow("body a list") << QByteArray(R"([{"kind":"company","q":"acme"}])") << true << 400
                                 << badRequest;
}

void CompanySearchTest::badRequestsAreRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QString, code);

    HttpTestClient::Options options;
    options.bearer = signedIn ? m_user.bearer() : QByteArray();
    options.headers = {{"Content-Type", "application/json"}};
    const HttpReply reply = m_client->send("POST", "functions/v1/company-search", body, options);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(u"code"_s).toString(), code);
    QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
}

// The second entry is a string where an object belongs. The server still starts on such a file,
// and the fault shows at the first search.
void CompanySearchTest::unreadableCompanyDataIsAServerError()
{
    QFile file(m_folder.filePath(u"broken.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"places": [{"name": "Acme"}, "not a place"]})");
    file.close();
    const std::unique_ptr<TestServer> server = startServer({u"--company-data"_s, file.fileName()});
    QVERIFY(server);
    HttpTestClient client(*server);
    const TestUser user = client.signUp(u"unlucky@example.test"_s);

    // The intact first entry would match "acme", so the 500 shows that one bad entry fails the
    // search instead of being skipped.
    const HttpReply reply = client.sendJson("POST", "functions/v1/company-search", user.bearer(),
                                            {{u"kind"_s, u"company"_s}, {u"q"_s, u"acme"_s}});
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.json().value(u"code"_s).toString(), u"server"_s);
}

// The Q_OBJECT class is declared in this .cpp, so its moc output must be included below the class.
VORNELO_TEST_GUILESS_MAIN(CompanySearchTest)
#include "tst_companysearch.moc"
