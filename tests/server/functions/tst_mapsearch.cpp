// The company search of a vornelo-server without company data: it asks a
// map search of the Nominatim kind (a stand-in on loopback here) as the
// hosted function does, one request a second, keeps its answers a while,
// and answers 502 or 503 with a code when the map search fails, is too slow
// or too large, or its turn is too far off.
#include "support/FakeMapSearch.h"
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The ids and keys here come back changed in the answer: node 42 becomes "N42", ref:kvk becomes
// kvk with kvkSource "osm", and contact:phone becomes phone. A change here must be repeated in
// mapSearchStudioPlace below, which is compared as a whole object.
const QJsonObject mapSearchStudio =
    FakeMapSearch::place(u"Studio Noord"_s, u"Studio Noord, 12, Oudegracht, Utrecht, 3511 AB, Nederland"_s,
                         u"node"_s, 42, 52.0907, 5.1214,
                         {{u"road"_s, u"Oudegracht"_s},
                          {u"house_number"_s, u"12"_s},
                          {u"postcode"_s, u"3511 AB"_s},
                          {u"city"_s, u"Utrecht"_s}},
                         {{u"website"_s, u"https://studio.example"_s},
                          {u"contact:phone"_s, u"+31 30 123 4567"_s},
                          {u"ref:kvk"_s, u"12345678"_s}});
// Differs from the studio on purpose: no name, no tags, a way instead of a node ("W7"), and a town
// where the studio has a city, which the answer must still give as city. It shares street and
// postcode with the studio, so only the house number tells the two apart in an at_address search.
const QJsonObject mapSearchNeighbour = FakeMapSearch::place(
    QString(), u"14, Oudegracht, Utrecht, 3511 AB, Nederland"_s, u"way"_s, 7, 52.0908, 5.1215,
    {{u"road"_s, u"Oudegracht"_s},
     {u"house_number"_s, u"14"_s},
     {u"postcode"_s, u"3511 AB"_s},
     {u"town"_s, u"Utrecht"_s}});

// The studio as the function answers it.
const QJsonObject mapSearchStudioPlace{
    {u"name"_s, u"Studio Noord"_s},
    {u"kvk"_s, u"12345678"_s},
    {u"kvkSource"_s, u"osm"_s},
    {u"street"_s, u"Oudegracht"_s},
    {u"number"_s, u"12"_s},
    {u"postcode"_s, u"3511 AB"_s},
    {u"city"_s, u"Utrecht"_s},
    {u"osm"_s, u"N42"_s},
    {u"website"_s, u"https://studio.example"_s},
    {u"phone"_s, u"+31 30 123 4567"_s},
    {u"lat"_s, 52.0907},
    {u"lng"_s, 5.1214},
    {u"address"_s, u"Studio Noord, 12, Oudegracht, Utrecht, 3511 AB, Nederland"_s}};

// Keeps the order of the results. An answer without results gives an empty list, while a result
// without an address still adds an empty string, so the size is the number of results.
QStringList mapSearchAddresses(const QJsonObject& answer)
{
    QStringList addresses;
    for (const QJsonValue& place : answer.value(u"results"_s).toArray())
        addresses.append(place.toObject().value(u"address"_s).toString());
    return addresses;
}

} // namespace

// Qt Test runs each private slot as a test, with the _data slot supplying the rows for the slot of
// the same name. Each test builds its own fake and then its own server, so kept answers and the
// request count start fresh every time.
class MapSearchTest : public QObject
{
    Q_OBJECT

private:
    // A server asking `search` (its address, or the given one), its client and a signed-in user.
    struct Served
    {
        // The client is built on the server, so it is declared after it and destroyed before it.
        // Holding both by pointer lets a Served be returned from serve() without the server object
        // moving.
        std::unique_ptr<TestServer> server;
        std::unique_ptr<HttpTestClient> client;
        TestUser user;

        // Needs a client, which is why each test checks served.client before its first search.
        HttpReply search(const QJsonObject& body) const
        {
            return client->sendJson("POST", "functions/v1/company-search", user.bearer(), body);
        }
    };

    static Served serve(const QStringList& arguments)
    {
        Served served;
        served.server = std::make_unique<TestServer>(arguments);
        if (!served.server->start()) {
            qWarning() << served.server->errorString();
            // QVERIFY cannot be used in a function that returns a value, so a server that fails to
            // start is reported by leaving the client null.
            return served;
        }
        served.client = std::make_unique<HttpTestClient>(*served.server);
        served.user = served.client->signUp(u"searcher@example.test"_s);
        return served;
    }

    // Immediate turns unless a test asks for the gate.
    static QStringList askingThe(const FakeMapSearch& fake, const QStringList& more = {})
    {
        // The fake must exist first, as its address is read here. What a test passes in more comes
        // after these defaults.
        return QStringList{u"--map-search"_s, fake.url(), u"--map-search-interval-ms"_s, u"0"_s} + more;
    }

    // Sends the bodies at once and gives each answer's status and code, in order.
    static QList<std::pair<int, QString>> searchAtOnce(const Served& served, const QList<QJsonObject>& bodies,
                                                       QList<QByteArray>* retryAfter = nullptr)
    {
        // Served::search() hands back a finished reply, so calling it in a loop would send the
        // bodies one after another. Here all are posted before the first wait. The replies belong
        // to this manager and go with it, also on the early return below.
        QNetworkAccessManager network;
        QList<QNetworkReply*> replies;
        for (const QJsonObject& body : bodies) {
            QNetworkRequest request(served.client->url("functions/v1/company-search"));
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("apikey", served.server->anonKey().toLatin1());
            request.setRawHeader("Authorization", "Bearer " + served.user.bearer());
            replies.append(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        }
        QList<std::pair<int, QString>> answers;
        for (QNetworkReply* reply : replies) {
            // The wait runs the event loop for all replies, so later ones have often finished by
            // their turn. The 30 seconds count for each reply, and running out gives an empty
            // list, which fails the caller's comparison.
            if (!reply->isFinished() && !QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000))
                return {};
            // A reply without an HTTP status counts as 0, and a body without a code gives an empty
            // string, so a plain success reads as {200, ""}.
            answers.append({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            QJsonDocument::fromJson(reply->readAll()).object().value(u"code"_s).toString()});
            // One entry for each reply, in step with the answers; a reply without the header adds
            // an empty one.
            if (retryAfter)
                retryAfter->append(reply->rawHeader("Retry-After"));
            reply->deleteLater();
        }
        return answers;
    }

private slots:
    void searchesAsTheMapSearchAnswers();
    void detailsFromTheCallersLookupOrLookedUp();
    void failuresOfTheMapSearch_data();
    void failuresOfTheMapSearch();
    void anAnswerWithoutEndIsRefusedEarly();
    void oneRequestASecond();
    void answersAreKeptAndShared();
    void withoutAMapSearchTheSearchIsUnavailable();
};

void MapSearchTest::searchesAsTheMapSearchAnswers()
{
    FakeMapSearch fake;
    fake.places = {mapSearchNeighbour, mapSearchStudio};
    const Served served = serve(askingThe(fake));
    QVERIFY(served.client);

    // The spaces around the name must be gone from the question sent on, checked below as "Studio
    // Noord". The answer must hold the studio alone, although the nameless neighbour comes first
    // in the fake's places.
    const HttpReply company = served.search(
        {{u"kind"_s, u"company"_s}, {u"q"_s, u" Studio Noord "_s}, {u"limit"_s, 12}, {u"explicit"_s, true}});
    QCOMPARE(company.status, 200);
    QCOMPARE(company.json().value(u"source"_s).toString(), u"osm"_s);
    QCOMPARE(company.json().value(u"results"_s).toArray(), QJsonArray{mapSearchStudioPlace});
    // A reference into the fake's list, which the next search makes longer, so it is used up
    // before that search is sent.
    const FakeMapSearch::Request& asked = fake.requests.last();
    QCOMPARE(asked.path, "/search"_ba);
    QCOMPARE(asked.query.queryItemValue(u"q"_s, QUrl::FullyDecoded), u"Studio Noord"_s);
    QCOMPARE(asked.query.queryItemValue(u"limit"_s), u"12"_s);
    QCOMPARE(asked.query.queryItemValue(u"countrycodes"_s), u"nl"_s);
    QCOMPARE(asked.query.queryItemValue(u"format"_s), u"jsonv2"_s);
    // Nominatim leaves these parts out unless asked. Without addressdetails there would be no
    // street, number or city to answer, and without extratags no website, phone or kvk.
    for (const QString& detail : {u"addressdetails"_s, u"extratags"_s, u"namedetails"_s})
        QCOMPARE(asked.query.queryItemValue(detail), u"1"_s);
    // Nominatim's public service expects callers to name themselves. Only the start is compared,
    // so what follows the slash is free to change.
    QVERIFY(asked.userAgent.startsWith("Vornelo-company-search/"));

    // A place without name or tags answers its address parts alone.
    const HttpReply address =
        served.search({{u"kind"_s, u"address"_s}, {u"q"_s, u"14 oudegracht"_s}, {u"limit"_s, 6}});
    QCOMPARE(address.status, 200);
    // The whole objects are compared, so name, kvk, website and phone must be absent, not merely
    // empty. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(address.json().value(u"results"_s).toArray(),
             (QJsonArray{QJsonObject{{u"address"_s, mapSearchNeighbour.value(u"display_name"_s)},
                                     {u"street"_s, u"Oudegracht"_s},
                                     {u"number"_s, u"14"_s},
                                     {u"postcode"_s, u"3511 AB"_s},
                                     {u"city"_s, u"Utrecht"_s},
                                     {u"osm"_s, u"W7"_s},
                                     {u"lat"_s, 52.0908},
                                     {u"lng"_s, 5.1215}}}));

    // A postcode and house number keep only the places at exactly that address.
    const HttpReply at = served.search({{u"kind"_s, u"at_address"_s},
                                        {u"postcode"_s, u"3511ab"_s},
                                        {u"number"_s, u"12"_s},
                                        {u"limit"_s, 12}});
    QCOMPARE(at.status, 200);
    QCOMPARE(mapSearchAddresses(at.json()), QStringList{mapSearchStudio.value(u"display_name"_s).toString()});
    // The postcode is put in one form before it is used: "3511ab" is asked as "3511AB 12" and
    // still matches the place's "3511 AB". Number 14 has the same postcode and is dropped.
    QCOMPARE(fake.requests.last().query.queryItemValue(u"q"_s, QUrl::FullyDecoded), u"3511AB 12"_s);
}

void MapSearchTest::detailsFromTheCallersLookupOrLookedUp()
{
    FakeMapSearch fake;
    fake.places = {mapSearchStudio};
    const Served served = serve(askingThe(fake));
    QVERIFY(served.client);

    // The 1 in the caller's list is not a place and must be passed over without failing the call.
    // The studio is then found by its id, and the map search is not asked at all.
    const HttpReply given = served.search(
        {{u"kind"_s, u"details"_s}, {u"osm"_s, u"N42"_s}, {u"nominatim"_s, QJsonArray{1, mapSearchStudio}}});
    QCOMPARE(given.status, 200);
    QCOMPARE(given.json().value(u"result"_s).toObject(), mapSearchStudioPlace);
    QVERIFY(fake.requests.isEmpty());

    // The same id without the caller's list must reach the map search, which shows that the place
    // given in the call before was not kept as the answer for N42.
    const HttpReply looked = served.search({{u"kind"_s, u"details"_s}, {u"osm"_s, u"N42"_s}});
    QCOMPARE(looked.json().value(u"result"_s).toObject(), mapSearchStudioPlace);
    QCOMPARE(fake.requests.last().path, "/lookup"_ba);
    QCOMPARE(fake.requests.last().query.queryItemValue(u"osm_ids"_s), u"N42"_s);

    const HttpReply unknown = served.search({{u"kind"_s, u"details"_s}, {u"osm"_s, u"N1"_s}});
    QCOMPARE(unknown.status, 200);
    // The key must be present with a null value: a missing key reads as undefined, for which
    // isNull() is false.
    QVERIFY(unknown.json().value(u"result"_s).isNull());
}

void MapSearchTest::failuresOfTheMapSearch_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("refuses with 503") << int(FakeMapSearch::Behaviour::fails) << true;
    QTest::newRow("answers no JSON") << int(FakeMapSearch::Behaviour::notJson) << true;
    QTest::newRow("never answers") << int(FakeMapSearch::Behaviour::silent) << true;
    // The behaviour does not matter in this row, because the server is never given the fake's
    // address.
    QTest::newRow("cannot be reached") << int(FakeMapSearch::Behaviour::answers) << false;
}

// Each is a 502 "upstream" within the time the answer has (here half a
// second); a failure is not kept, so the next call asks again.
void MapSearchTest::failuresOfTheMapSearch()
{
    QFETCH(int, behaviour);
    QFETCH(bool, reachable);
    FakeMapSearch fake;
    fake.places = {mapSearchStudio};
    fake.behaviour = FakeMapSearch::Behaviour(behaviour);
    // Leaving --map-search out differs from giving it empty: this row expects 502 "upstream",
    // while the empty option in the last test gives 503 "not_configured".
    const QStringList arguments = reachable ? askingThe(fake, {u"--map-search-timeout-seconds"_s, u"0.5"_s})
                                            : QStringList{u"--map-search-interval-ms"_s, u"0"_s};
    const Served served = serve(arguments);
    QVERIFY(served.client);

    const QJsonObject body{{u"kind"_s, u"company"_s}, {u"q"_s, u"studio"_s}, {u"limit"_s, 12}};
    const HttpReply failed = served.search(body);
    QCOMPARE(failed.status, 502);
    QCOMPARE(failed.code(), u"upstream"_s);
    QVERIFY(!failed.message().isEmpty());
    if (!reachable)
        return;
    fake.behaviour = FakeMapSearch::Behaviour::answers;
    const HttpReply later = served.search(body);
    QCOMPARE(later.status, 200);
    QCOMPARE(mapSearchAddresses(later.json()).size(), 1);
    // One request for the failure and one for the later call. A kept failure would leave the count
    // at 1, and a repeat by the server itself would raise it above 2.
    QCOMPARE(fake.requests.size(), 2);
}

// An answer is read a piece at a time and refused past its size: the server
// takes in little more than the limit, however much the map search would send.
void MapSearchTest::anAnswerWithoutEndIsRefusedEarly()
{
    FakeMapSearch fake;
    fake.behaviour = FakeMapSearch::Behaviour::endless;
    const Served served = serve(askingThe(fake));
    QVERIFY(served.client);

    const HttpReply refused = served.search({{u"kind"_s, u"company"_s}, {u"q"_s, u"studio"_s}});
    QCOMPARE(refused.status, 502);
    QCOMPARE(refused.code(), u"upstream"_s);
    const qint64 limit = 4 * 1024 * 1024;
    // The bound is 16 MiB, four times the 4 MiB limit, because bytes can already be under way in
    // buffers when the server stops reading.
    QVERIFY2(*fake.endlessBytes < 4 * limit, qPrintable(QString::number(*fake.endlessBytes)));
}

// Requests to the map search keep a second apart; a call whose turn is further
// off than the longest wait is refused at once and told when to come back.
void MapSearchTest::oneRequestASecond()
{
    FakeMapSearch fake;
    fake.places = {mapSearchStudio};
    // The interval is not set to 0 here, so the server's own applies. Of three calls at once the
    // turns fall at about 0, 1000 and 2000 ms; with a longest wait of 1500 ms the first two are
    // served and the third is refused.
    const Served served = serve({u"--map-search"_s, fake.url(), u"--map-search-max-wait-ms"_s, u"1500"_s});
    QVERIFY(served.client);

    QList<QJsonObject> bodies;
    // The questions must differ, since equal ones would share a single answer and need only one
    // turn.
    for (const QString& q : {u"noord"_s, u"zuid"_s, u"oost"_s})
        bodies.append({{u"kind"_s, u"company"_s}, {u"q"_s, q}});
    QList<QByteArray> retryAfter;
    const QList<std::pair<int, QString>> answers = searchAtOnce(served, bodies, &retryAfter);
    QCOMPARE(answers.size(), 3);
    // Counted rather than compared in order, as the calls may reach the server in another order
    // than they were posted.
    QCOMPARE(std::count(answers.cbegin(), answers.cend(), std::pair(200, QString())), 2);
    QCOMPARE(std::count(answers.cbegin(), answers.cend(), std::pair(503, u"upstream_busy"_s)), 1);
    // The refused call's turn is up to 2000 ms off, told as 2 whole seconds. This looks for an
    // entry that is exactly "2", not for a 2 within one.
    QVERIFY(retryAfter.contains("2"));
    // The refused call must not have reached the map search.
    QCOMPARE(fake.requests.size(), 2);
    // Sent a second apart; the first may take longer on its way (a new connection).
    QVERIFY2(fake.requests[1].atMs - fake.requests[0].atMs >= 500,
             qPrintable(QString::number(fake.requests[1].atMs - fake.requests[0].atMs)));
}

void MapSearchTest::answersAreKeptAndShared()
{
    FakeMapSearch fake;
    fake.places = {mapSearchStudio};
    const Served served = serve(askingThe(fake));
    QVERIFY(served.client);

    const QJsonObject body{{u"kind"_s, u"address"_s}, {u"q"_s, u"oudegracht 12"_s}, {u"limit"_s, 6}};
    // Qt sends about six requests to one host at a time and queues the others, so the ten calls
    // can meet both a question still under way and an answer already kept. Either way the map
    // search is asked once.
    const QList<std::pair<int, QString>> answers = searchAtOnce(served, QList<QJsonObject>(10, body));
    QCOMPARE(answers, (QList<std::pair<int, QString>>(10, {200, QString()})));
    QCOMPARE(served.search(body).status, 200);
    QCOMPARE(fake.requests.size(), 1);
    QJsonObject other = body;
    // The limit is part of what makes two questions the same: a limit of 1 is asked anew, not cut
    // from the kept answer for 6.
    other.insert(u"limit"_s, 1);
    QCOMPARE(served.search(other).status, 200);
    QCOMPARE(fake.requests.size(), 2);
}

void MapSearchTest::withoutAMapSearchTheSearchIsUnavailable()
{
    // With an empty address the server still starts and signs users up; only the search is
    // refused, with a code that sets it apart from a map search that fails.
    const Served served = serve({u"--map-search"_s, QString()});
    QVERIFY(served.client);
    const HttpReply reply = served.search({{u"kind"_s, u"company"_s}, {u"q"_s, u"acme"_s}, {u"limit"_s, 12}});
    QCOMPARE(reply.status, 503);
    QCOMPARE(reply.code(), u"not_configured"_s);
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included after it.
VORNELO_TEST_GUILESS_MAIN(MapSearchTest)
#include "tst_mapsearch.moc"
