/*
 * Tests the company search client mostly without a network, by passing in its collaborators:
 * ScriptedSend answers requests, refreshTo stands for the token renewal, and lambdas play the
 * lookup and the details function. The last tests use the server started in initTestCase with the
 * records of CompanyData, signed in through the fixture. Calls are coroutines: awaitTask runs one
 * to its end and lets its exception out, and errorOf turns an expected search error into a value
 * to compare.
 */
#include "CompanyData.h"
#include "backend/SupabaseError.h"
#include "projects/CompanySearch.h"
#include "projects/CompanySearchSession.h"
#include "projects/NominatimLookup.h"
#include "store/StoreFixture.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers scripted in the test instead of the network, keeping the requests.
struct ScriptedSend
{
    // Used up from the front, one for each request, so the order is the order of the attempts.
    QList<HttpAnswer> answers;
    // Kept before an answer is looked for, so a request that ends in a lost connection is counted
    // too.
    QList<Supabase::PreparedRequest> requests;

    // The function given out points back to this object, which must therefore outlive the call
    // that uses it.
    CompanySearch::Send send()
    {
        return [this](Supabase::PreparedRequest request) -> QCoro::Task<HttpAnswer> {
            requests.append(request);
            // An empty script plays a refused connection. The exception is thrown inside the
            // coroutine, so it surfaces when the task is awaited.
            if (answers.isEmpty())
                throw TransferError(QNetworkReply::ConnectionRefusedError, u"refused"_s);
            co_return answers.takeFirst();
        };
    }
};

// Gives the same token whatever it is asked with; no value means that none could be had.
CompanySearch::Refresh refreshTo(std::optional<QString> token)
{
    return [token](QString) -> QCoro::Task<std::optional<QString>> { co_return token; };
}

// QJsonObject keeps its keys sorted, so the expected texts list them alphabetically, whatever
// order the client sets them in.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// The company search client: its request bodies and answers, the one retry
// after an expired token, details completed through the map lookup service,
// and searches against vornelo-server's company data.
class CompanySearchTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    StoreFixture m_fx;

    // Status -1 with "no error" says that the task succeeded, which matches no expected failure.
    // Other exceptions, such as TransferError, pass through.
    static CompanySearchError errorOf(QCoro::Task<QByteArray> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const CompanySearchError& error) {
            return error;
        }
        return CompanySearchError(-1, u"no error"_s);
    }

private slots:
    void initTestCase()
    {
        // The data file is written first, because its path is an argument of the server's start.
        StoreFixture::startServer({u"--company-data"_s, CompanyData::write(m_data.path())});
        // Sends map lookups to a local port instead of the public service; the request test
        // expects this address.
        UserDefaults::open().setValue(u"nominatim.url"_s, u"http://127.0.0.1:9"_s);
    }
    void init() { m_fx.reset(); }

    void searchBodies_data()
    {
        QTest::addColumn<QString>("query");
        // An empty text stands for no body at all.
        QTest::addColumn<QString>("body");
        // Exactly eight digits, spaces aside, make a register number, for which no search body is
        // made. Nine digits, or seven and a letter, are searched as a company's name.
        QTest::newRow("register number") << u"12345678"_s << QString();
        QTest::newRow("register number with spaces") << u" 1234 5678 "_s << QString();
        QTest::newRow("nine digits") << u"123456789"_s
                                     << uR"({"explicit":true,"kind":"company","limit":12,"q":"123456789"})"_s;
        QTest::newRow("seven digits and a letter")
            << u"1234567a"_s << uR"({"explicit":true,"kind":"company","limit":12,"q":"1234567a"})"_s;
        // The input is split and put in capitals: "3451ab 12 a" becomes postcode 3451AB, number 12
        // and addition A, and the kind changes to at_address.
        QTest::newRow("postcode, number and addition")
            << u"3451ab 12 a"_s
            << uR"({"addition":"A","explicit":true,"kind":"at_address","limit":12,"number":"12","postcode":"3451AB"})"_s;
    }

    void searchBodies()
    {
        QFETCH(QString, query);
        QFETCH(QString, body);
        const std::optional<QJsonObject> made = CompanySearch::searchBody(query, 12, true);
        QCOMPARE(made ? compact(*made) : QString(), body);
    }

    void otherBodies()
    {
        // The no-break space in front and the space and newline behind are all trimmed.
        QCOMPARE(compact(CompanySearch::addressBody(u"\u00A0Main 1 \n"_s, 1)),
                 uR"({"kind":"address","limit":1,"q":"Main 1"})"_s);
        // Without a lookup answer the "nominatim" key is left out, not sent as null.
        QCOMPARE(compact(CompanySearch::detailsBody(u"N1"_s, std::nullopt)),
                 uR"({"kind":"details","osm":"N1"})"_s);
        QCOMPARE(compact(CompanySearch::detailsBody(u"N1"_s, QJsonArray{1})),
                 uR"({"kind":"details","nominatim":[1],"osm":"N1"})"_s);
    }

    void answersAndPlaces()
    {
        const CompanySearch::Response one =
            CompanySearch::decodeSearch(R"({"results":[{"name":"Acme","lat":52}]})");
        // The answer names no source, so this is the default.
        QCOMPARE(one.source, u"osm"_s);
        QCOMPARE(one.results.size(), 1);
        QCOMPARE(one.results[0].name, std::optional(u"Acme"_s));
        // A missing address reads as an empty text, while the missing longitude below stays
        // without a value.
        QCOMPARE(one.results[0].address, QString());
        QCOMPARE(one.results[0].lat, std::optional(52.0));
        QVERIFY(!one.results[0].lng);
        // In the id the missing longitude counts as 0.0, and the latitude 52 is written with a
        // decimal.
        QCOMPARE(one.results[0].id(), u"||52.0|0.0"_s);

        // The one entry that is no object empties the whole list, the good entry included.
        QVERIFY(
            CompanySearch::decodeSearch(R"({"source":"kvk","results":[{"name":"A"},3]})").results.isEmpty());
        // A number given as text is not converted, but a true counts as 1.
        QVERIFY(!CompanySearch::decodeSearch(R"({"results":[{"lat":"52.1","lng":true}]})").results[0].lat);
        QCOMPARE(CompanySearch::decodeSearch(R"({"results":[{"lng":true}]})").results[0].lng,
                 std::optional(1.0));
        for (const QByteArray& data : {QByteArray("[1]"), QByteArray("not json")}) {
            try {
                CompanySearch::decodeSearch(data);
                QFAIL("decoded");
            } catch (const CompanySearchError& error) {
                // The status is 200 because the request itself went well; only its content cannot
                // be read.
                QCOMPARE(error, CompanySearchError(200, u"invalid_answer"_s));
            }
        }

        PlaceResult place;
        place.address = u"Main 1"_s;
        place.phone = u"020"_s;
        place.website = u"a.example"_s;
        place.email = u"old@a.example"_s;
        place.lat = 1;
        // An empty text and a null keep what the place had, a real text replaces it, and an
        // unknown key is ignored.
        const PlaceResult merged =
            CompanySearch::mergeDetails(place, QJsonObject{{u"phone"_s, u""_s},
                                                           {u"website"_s, QJsonValue::Null},
                                                           {u"email"_s, u"new@a.example"_s},
                                                           {u"lat"_s, u"52"_s},
                                                           {u"unknown"_s, 1}});
        QCOMPARE(merged.phone, place.phone);
        QCOMPARE(merged.website, place.website);
        QCOMPARE(merged.email, std::optional(u"new@a.example"_s));
        QVERIFY(!merged.lat); // a text where a number belongs clears it
        // No details at all leave the place as it was.
        QCOMPARE(CompanySearch::mergeDetails(place, std::nullopt), place);
    }

    void retryAfterAnExpiredToken_data()
    {
        // The statuses are answered in this order, "renewed" is what the token renewal gives, and
        // "requests" is how many sends that must lead to.
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<std::optional<QString>>("renewed");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("status"); // 0: success
        QTest::addColumn<QString>("code");
        QTest::newRow("success") << QList<int>{200} << std::optional<QString>() << 1 << 0 << QString();
        // A renewal that returns the token just refused is no reason to try again, so one request
        // is sent.
        QTest::newRow("401, the same token")
            << QList<int>{401} << std::optional(u"old"_s) << 1 << 401 << u"c1"_s;
        QTest::newRow("401, no token") << QList<int>{401} << std::optional<QString>() << 1 << 401 << u"c1"_s;
        // There is one retry at most, and the error reported is that of the second answer.
        QTest::newRow("401, a new token, 401")
            << QList<int>{401, 401} << std::optional(u"new"_s) << 2 << 401 << u"c2"_s;
        QTest::newRow("401, a new token, success")
            << QList<int>{401, 200} << std::optional(u"new"_s) << 2 << 0 << QString();
        QTest::newRow("500 with a code")
            << QList<int>{500} << std::optional<QString>() << 1 << 500 << u"c1"_s;
    }

    void retryAfterAnExpiredToken()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(std::optional<QString>, renewed);
        QFETCH(int, requests);
        QFETCH(int, status);
        QFETCH(QString, code);
        ScriptedSend network;
        // Failures are numbered by attempt, c1 and then c2, so the code in the error tells which
        // answer it came from.
        for (int i = 0; i < statuses.size(); ++i)
            network.answers.append({statuses[i], statuses[i] == 200
                                                     ? QByteArray(R"({"results":[]})")
                                                     : u"{\"code\":\"c%1\"}"_s.arg(i + 1).toUtf8()});
        auto call = [&] {
            return CompanySearch::call(QJsonObject{{u"kind"_s, u"company"_s}}, u"old"_s, refreshTo(renewed),
                                       network.send());
        };
        if (status == 0) {
            QCOMPARE(awaitTask(call()), QByteArray(R"({"results":[]})"));
        } else {
            QCOMPARE(errorOf(call()), CompanySearchError(status, code));
        }
        QCOMPARE(network.requests.size(), requests);
        const QNetworkRequest& first = network.requests.first().request;
        QCOMPARE(network.requests.first().method, QByteArray("POST"));
        QVERIFY(first.url().path().endsWith(u"/functions/v1/company-search"_s));
        QCOMPARE(first.rawHeader("Authorization"), QByteArray("Bearer old"));
        QVERIFY(!first.rawHeader("apikey").isEmpty());
        QCOMPARE(network.requests.first().body, QByteArray(R"({"kind":"company"})"));
        // The retry must carry the renewed token, not the one that was refused.
        if (requests == 2)
            QCOMPARE(network.requests.last().request.rawHeader("Authorization"), QByteArray("Bearer new"));
    }

    void answersThatAreNotJsonAndLostConnections()
    {
        ScriptedSend network;
        // A body that is not JSON leaves the error with its status and no code.
        network.answers.append({500, "<html>"});
        QCOMPARE(errorOf(CompanySearch::call({}, u"t"_s, refreshTo(std::nullopt), network.send())),
                 CompanySearchError(500, std::nullopt));
        // The single answer is used up, so this call loses its connection, and that error comes
        // through as it is, not as a CompanySearchError.
        QVERIFY_THROWS_EXCEPTION(TransferError, awaitTask(CompanySearch::call(
                                                    {}, u"t"_s, refreshTo(std::nullopt), network.send())));
    }

    // What the screens say of a failed search: the search or its map data
    // cannot be reached, it is busy, it is not there, or it failed otherwise.
    void troubleOfAFailure_data()
    {
        QTest::addColumn<int>("status"); // -1: no answer at all
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<CompanySearch::Trouble>("trouble");
        const auto unreachable = CompanySearch::Trouble::unreachable;
        QTest::newRow("no answer") << -1 << QByteArray() << unreachable;
        QTest::newRow("map data out of reach")
            << 502 << QByteArray(R"({"code":"upstream","message":"x"})") << unreachable;
        // No code can be read from this body, so the status alone has to decide.
        QTest::newRow("a gateway's time-out") << 504 << QByteArray("<html>") << unreachable;
        // This row and "no search on the server" share status 503; the code tells busy from not
        // configured.
        QTest::newRow("turn too far off") << 503 << QByteArray(R"({"code":"upstream_busy","retry_after":2})")
                                          << CompanySearch::Trouble::busy;
        QTest::newRow("too many requests") << 429 << QByteArray() << CompanySearch::Trouble::busy;
        QTest::newRow("no search on the server")
            << 503 << QByteArray(R"({"code":"not_configured"})") << CompanySearch::Trouble::notConfigured;
        QTest::newRow("refused request")
            << 400 << QByteArray(R"({"code":"bad_request"})") << CompanySearch::Trouble::failed;
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"code":"server"})") << CompanySearch::Trouble::failed;
    }

    void troubleOfAFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(CompanySearch::Trouble, trouble);
        ScriptedSend network;
        // With -1 the script stays empty, and the send throws instead of answering.
        if (status >= 0)
            network.answers.append({status, body});
        // The failure can be a TransferError or a CompanySearchError, so it is kept without regard
        // to its type, as troubleOf takes it.
        std::exception_ptr failure;
        try {
            awaitTask(CompanySearch::call({}, u"t"_s, refreshTo(std::nullopt), network.send()));
        } catch (...) {
            failure = std::current_exception();
        }
        // Stays null when the call succeeds, which no row expects.
        QVERIFY(failure);
        QCOMPARE(CompanySearch::troubleOf(failure), trouble);
    }

    void detailsThroughTheLookupService()
    {
        PlaceResult place;
        place.name = u"Acme"_s;
        int lookups = 0;
        QList<QJsonObject> bodies;
        const CompanySearch::Lookup lookup = [&](QString) -> QCoro::Task<std::optional<QJsonArray>> {
            ++lookups;
            co_return QJsonArray{QJsonObject{{u"osm_id"_s, 1}}};
        };
        // Makes a details function that keeps each body it is given, then either answers with the
        // data or fails with status 500.
        auto answering = [&](QByteArray data, bool fails) -> CompanySearch::Function {
            return [&bodies, data, fails](QJsonObject body) -> QCoro::Task<QByteArray> {
                bodies.append(body);
                if (fails)
                    throw CompanySearchError(500, std::nullopt);
                co_return data;
            };
        };

        // Without an "osm" id there is nothing to ask about: the place comes back unchanged, and
        // neither the lookup nor the function is called.
        QCOMPARE(awaitTask(CompanySearch::details(place, lookup, answering({}, false))), place);
        QCOMPARE(lookups, 0);
        QVERIFY(bodies.isEmpty());

        place.osm = u"N1"_s;
        // Now the lookup runs first, its array travels in the body under "nominatim", and the
        // result is merged into the place.
        const PlaceResult detailed = awaitTask(
            CompanySearch::details(place, lookup, answering(R"({"result":{"kvk":"87654321"}})", false)));
        QCOMPARE(detailed.kvk, std::optional(u"87654321"_s));
        QCOMPARE(compact(bodies.last()), uR"({"kind":"details","nominatim":[{"osm_id":1}],"osm":"N1"})"_s);
        // Details are an extra: when fetching them fails, the caller gets the place it had and no
        // exception.
        QCOMPARE(awaitTask(CompanySearch::details(place, lookup, answering({}, true))), place);
        QCOMPARE(awaitTask(CompanySearch::details(place, lookup, answering(R"({"result":null})", false))),
                 place);
    }

    void lookupRequestsAndAnswers()
    {
        QCOMPARE(NominatimLookup::userAgent(u"2.1"_s), u"Vornelo-Mac/2.1 (+https://vornelo.app)"_s);
        // An empty version is written as "dev".
        QCOMPARE(NominatimLookup::userAgent(QString()), u"Vornelo-Mac/dev (+https://vornelo.app)"_s);
        // The space and the ampersand have to be escaped; a bare "&" would start a new parameter
        // and cut the id short.
        const std::optional<Supabase::PreparedRequest> get = NominatimLookup::request(u"N1 2&x"_s, u"2.1"_s);
        QVERIFY(get);
        QCOMPARE(get->method, QByteArray("GET"));
        QCOMPARE(get->request.url().toString(QUrl::FullyEncoded),
                 u"http://127.0.0.1:9/lookup?osm_ids=N1%202%26x&extratags=1&addressdetails=1&format=json"_s);
        QCOMPARE(get->request.rawHeader("Accept-Language"), QByteArray("nl"));
        QCOMPARE(get->request.rawHeader("User-Agent"), QByteArray("Vornelo-Mac/2.1 (+https://vornelo.app)"));

        // Only an array with status 200 counts; an object, or an array with status 404, gives no
        // value.
        QCOMPARE(NominatimLookup::answer({200, "[{\"a\":1}]"}),
                 std::optional(QJsonArray{QJsonObject{{u"a"_s, 1}}}));
        QVERIFY(!NominatimLookup::answer({200, "{\"a\":1}"}));
        QVERIFY(!NominatimLookup::answer({404, "[]"}));
        QVERIFY(!awaitTask(NominatimLookup::lookup(u"N1"_s))); // nothing listens there
    }

    void lookupsAreSpacedBySecond()
    {
        // The time stands still unless the test moves it, so the delays can be compared exactly.
        TestClock clock(QDateTime(QDate(2026, 12, 13), QTime(8, 0), QTimeZone::utc()));
        NominatimLookup::Gate gate;
        QCOMPARE(gate.delay(clock.now(), 1.0).count(), 0);
        // Waiting also takes the turn: the next one is due a second after this moment.
        awaitTask(gate.wait(1.0));
        clock.set(clock.now().addMSecs(300));
        // 300 of the 1000 milliseconds have passed, so 700 remain.
        QCOMPARE(gate.delay(clock.now(), 1.0).count(), 700);
        clock.set(clock.now().addMSecs(1700));
        // Two seconds after the turn the delay is 0, not a negative number.
        QCOMPARE(gate.delay(clock.now(), 1.0).count(), 0);
    }

    void searchesAgainstTheServer()
    {
        // The body may be dereferenced here because a plain name always gets one; only a register
        // number gives none.
        const CompanySearch::Response byName = CompanySearch::decodeSearch(
            awaitTask(CompanySearch::invoke(*CompanySearch::searchBody(u"acme"_s, 12, false), m_fx.auth())));
        QCOMPARE(byName.source, u"osm"_s);
        QCOMPARE(byName.results.size(), 2);
        QCOMPARE(byName.results[0].kvk, std::optional(u"12345678"_s));

        const CompanySearch::Response atAddress = CompanySearch::decodeSearch(awaitTask(
            CompanySearch::invoke(*CompanySearch::searchBody(u"3451 AB 12a"_s, 12, true), m_fx.auth())));
        // value(0) gives an empty place when nothing was found, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(atAddress.results.value(0).name, std::optional(u"Acme Bakery"_s));

        PlaceResult shown;
        shown.name = u"Acme"_s;
        shown.osm = u"N101"_s;
        const PlaceResult detailed = awaitTask(CompanySearch::details(shown, m_fx.auth()));
        // The "osm" id decides which record is meant, and the name shown before gives way to the
        // one in that record.
        QCOMPARE(detailed.name, std::optional(u"Acme Studio"_s));
        QCOMPARE(detailed.email, std::optional(u"hello@acme.example"_s));

        // Comes last in the test because the searches above need the session; init resets the
        // fixture before the next test.
        m_fx.auth().endLocalSession();
        QCOMPARE(errorOf(CompanySearch::invoke(QJsonObject{}, m_fx.auth())),
                 CompanySearchError(401, u"unauthorized"_s));
    }

    // The store is closed while the changed address is looked up: the add
    // ends there and writes no client.
    void storeGoneWhileAddingClient()
    {
        // A store of the test's own, so that it can be destroyed while the fixture stays in use.
        auto store = std::make_unique<AppStore>();
        CompanySearchSession session(*store, m_fx.auth());
        PlaceResult shown;
        shown.name = u"Acme"_s;
        shown.osm = u"N101"_s;
        awaitTask(session.pick(shown));
        // The address now differs from that of the picked place, so adding has to look it up and
        // pause there.
        session.setAddress(u"Other street 1, Utrecht"_s);
        QCoro::Task<void> adding = session.add();
        // The coroutine started running when add was called and is now suspended; when it resumes,
        // the store is gone.
        store.reset();
        awaitTask(std::move(adding));
        // Asks the server directly, since a client written by mistake would show there and the
        // store can no longer tell.
        const QList<Client> clients =
            awaitTask(Supabase::shared().select<Client>(u"clients"_s, m_fx.me().token, {}));
        QVERIFY(clients.isEmpty());
    }
};

VORNELO_TEST_GUILESS_MAIN(CompanySearchTest)
#include "tst_companysearch.moc"
