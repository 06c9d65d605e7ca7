/*
 * Checks how a request to a backend function is built and how the test server answers it.
 * initTestCase writes the company data, starts the server with it once and resets the fixture,
 * whose user and token the live rows need. The first two tests only take a prepared request apart,
 * while the last sends one for each data row and compares the HTTP status. All of them post the
 * same search body, so a difference comes from the function's name or the token.
 */
#include "CompanyData.h"
#include "projects/FunctionRequest.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The request's headers by name, in name order.
QList<std::pair<QByteArray, QByteArray>> headers(const QNetworkRequest& request)
{
    QList<std::pair<QByteArray, QByteArray>> all;
    for (const QByteArray& name : request.rawHeaderList())
        all.append({name, request.rawHeader(name)});
    // Pairs sort by name as bytes, where capitals come before small letters: "Authorization",
    // "Content-Type", "apikey".
    std::sort(all.begin(), all.end());
    return all;
}

const QJsonObject searchBody{{u"kind"_s, u"company"_s}, {u"q"_s, u"acme"_s}, {u"limit"_s, 5}};

} // namespace

// The request of a backend server function: its address, headers and body,
// and what vornelo-server's functions answer to it.
class FunctionRequestTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    StoreFixture m_fx;

private slots:
    void initTestCase()
    {
        // The data must be written before the server starts, because its location is a start
        // argument. The folder is a member, so it outlives this method and stays there for the
        // later tests.
        StoreFixture::startServer({u"--company-data"_s, CompanyData::write(m_data.path())});
        m_fx.reset();
    }

    void requestForAFunction()
    {
        const Supabase::PreparedRequest made = functionRequest(u"company-search"_s, searchBody, u"token-1"_s);
        const BackendAddress backend = BackendAddress::fromConfig();
        QCOMPARE(made.request.url(), QUrl(backend.baseUrl + u"/functions/v1/company-search"_s));
        QCOMPARE(made.method, QByteArray("POST"));
        // The whole list is compared, so an extra header fails here just as a missing one does.
        QCOMPARE(headers(made.request),
                 (QList<std::pair<QByteArray, QByteArray>>{{"Authorization", "Bearer token-1"},
                                                           {"Content-Type", "application/json"},
                                                           {"apikey", backend.anonKey.toUtf8()}}));
        // Compared as a parsed object, so the order of keys and the spacing in the body do not
        // matter.
        QCOMPARE(QJsonDocument::fromJson(made.body).object(), searchBody);
        // In milliseconds: one minute.
        QCOMPARE(made.request.transferTimeout(), 60000);
    }

    void newTokenChangesOnlyTheBearer()
    {
        const Supabase::PreparedRequest first = functionRequest(u"company-search"_s, searchBody, u"old"_s);
        const Supabase::PreparedRequest second = functionRequest(u"company-search"_s, searchBody, u"new"_s);
        QCOMPARE(second.request.url(), first.request.url());
        QCOMPARE(second.body, first.body);
        QCOMPARE(second.request.rawHeader("Authorization"), QByteArray("Bearer new"));
        QList<std::pair<QByteArray, QByteArray>> rest = headers(second.request);
        QList<std::pair<QByteArray, QByteArray>> before = headers(first.request);
        rest.removeFirst(); // "Authorization" sorts first
        before.removeFirst();
        QCOMPARE(rest, before);
    }

    void serverAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("company search as the user") << u"company-search"_s << true << 200;
        QTest::newRow("a refused token") << u"company-search"_s << false << 401;
        QTest::newRow("no such function") << u"no-such-function"_s << true << 404;
    }

    void serverAnswers()
    {
        QFETCH(QString, name);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        const QString token = signedIn ? m_fx.me().token : u"not-a-token"_s;
        const Supabase::PreparedRequest made = functionRequest(name, searchBody, token);
        // The manager is the parent of its replies, so when a check below returns early the reply
        // is still freed with this local.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.sendCustomRequest(made.request, made.method, made.body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Ten seconds is less than the request's own minute, so a silent server fails the test
        // here first.
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        // The other rows are refusals and end with their status.
        if (status == 200)
            QCOMPARE(answer.value(u"results"_s).toArray().first()[u"name"_s].toString(), u"Acme Studio"_s);
        reply->deleteLater();
    }
};

VORNELO_TEST_GUILESS_MAIN(FunctionRequestTest)
#include "tst_functionrequest.moc"
