#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A filter that costs a long scan of each of the hostile user's own texts,
// and matches none of them. URL-encoded.
QByteArray restFairnessCostlyFilter()
{
    return "description=like.%25" + QByteArray("a_").repeated(7000) + "b%25";
}

} // namespace

// One user's costly requests wait behind their own: while a hostile user
// keeps reads, updates and deletes with a costly filter on its own rows
// running, as many at once as its client allows, a fair user's reads and
// writes are answered, none of them after a hostile request. Each hostile
// request takes seconds of processor time; the fair ones take milliseconds.
class TestRestFairness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aFairUserIsServedBesideCostlyRequests();
    void rowsChangedWhileAnUpdateFindsThemAreJudgedAgain();

private:
    TestServer m_server;
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_hostile;
    TestUser m_fair;
    QString m_fairTask;
};

void TestRestFairness::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    m_hostile = m_client->signUp(u"hostile@example.com"_s);
    m_fair = m_client->signUp(u"fair@example.com"_s);
    QVERIFY(!m_hostile.token.isEmpty() && !m_fair.token.isEmpty());

    const HttpReply hostileProject =
        m_client->post(u"projects"_s, m_hostile, QJsonObject{{u"name"_s, u"H"_s}});
    QCOMPARE(hostileProject.status, 201);
    const QString text = u"b"_s + QString(1000000, u'a');
    for (int i = 0; i < 30; ++i) {
        const QJsonObject task{{u"project_id"_s, hostileProject.row().value(u"id"_s)},
                               {u"title"_s, u"H"_s},
                               {u"description"_s, text}};
        QCOMPARE(m_client->post(u"tasks"_s, m_hostile, task).status, 201);
    }
    const HttpReply fairProject = m_client->post(u"projects"_s, m_fair, QJsonObject{{u"name"_s, u"F"_s}});
    QCOMPARE(fairProject.status, 201);
    const HttpReply fairTask = m_client->post(
        u"tasks"_s, m_fair,
        QJsonObject{{u"project_id"_s, fairProject.row().value(u"id"_s)}, {u"title"_s, u"F"_s}});
    QCOMPARE(fairTask.status, 201);
    m_fairTask = fairTask.row().value(u"id"_s).toString();
}

void TestRestFairness::aFairUserIsServedBesideCostlyRequests()
{
    // The hostile client's network sends up to six requests at once, and
    // sends the next as soon as one is answered, up to a bound.
    constexpr int mostHostileRequests = 24;
    constexpr int hostileAtOnce = 6;
    QNetworkAccessManager hostileNetwork;
    QList<QPointer<QNetworkReply>> hostileReplies;
    int hostileSent = 0;
    int hostileAnswered = 0;
    bool fairDone = false;
    std::function<void()> sendHostile = [&] {
        if (fairDone || hostileSent >= mostHostileRequests) {
            return;
        }
        static const QByteArray methods[] = {"PATCH", "GET", "DELETE"};
        const QByteArray method = methods[hostileSent % 3];
        QNetworkRequest request(
            QUrl::fromEncoded(m_server.url().toEncoded() + "/rest/v1/tasks?" + restFairnessCostlyFilter()));
        request.setRawHeader("apikey", m_server.anonKey().toLatin1());
        request.setRawHeader("Authorization", "Bearer " + m_hostile.bearer());
        request.setRawHeader("Content-Type", "application/json");
        QNetworkReply* reply =
            hostileNetwork.sendCustomRequest(request, method, method == "PATCH" ? R"({"title":"X"})" : "");
        ++hostileSent;
        hostileReplies.append(reply);
        connect(reply, &QNetworkReply::finished, this, [&, reply] {
            if (!fairDone && reply->error() != QNetworkReply::OperationCanceledError) {
                ++hostileAnswered;
            }
            sendHostile();
        });
    };
    for (int i = 0; i < hostileAtOnce; ++i) {
        sendHostile();
    }
    // They are on their way while the fair user's first request waits.
    for (int round = 0; round < 10; ++round) {
        const HttpReply read = m_client->get(u"tasks?select=title&id=eq."_s + m_fairTask, m_fair);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.rows().size(), 1);
        const HttpReply written = m_client->patch(u"tasks?id=eq."_s + m_fairTask, m_fair,
                                                  QJsonObject{{u"title"_s, u"F%1"_s.arg(round)}});
        QCOMPARE(written.status, 200);
        QCOMPARE(written.row().value(u"title"_s).toString(), u"F%1"_s.arg(round));
    }
    fairDone = true;
    QCOMPARE(hostileAnswered, 0);
    for (const QPointer<QNetworkReply>& reply : std::as_const(hostileReplies)) {
        if (reply && !reply->isFinished()) {
            reply->abort();
        }
    }
}

void TestRestFairness::rowsChangedWhileAnUpdateFindsThemAreJudgedAgain()
{
    // An update whose filter takes a long scan of each text finds its rows
    // on a reader; meanwhile one of them is changed so that the filter no
    // longer keeps it. The update leaves that row alone. On a server of its
    // own, whose readers no hostile request keeps busy, so that the change
    // is found and written while the update's rows are being found.
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser editor = client.signUp(u"editor@example.com"_s);
    const HttpReply project = client.post(u"projects"_s, editor, QJsonObject{{u"name"_s, u"E"_s}});
    QCOMPARE(project.status, 201);
    const QString text = QString(1000000, u'a') + u"b"_s;
    QStringList tasks;
    for (int i = 0; i < 10; ++i) {
        const HttpReply task = client.post(u"tasks"_s, editor,
                                           QJsonObject{{u"project_id"_s, project.row().value(u"id"_s)},
                                                       {u"title"_s, u"E"_s},
                                                       {u"description"_s, text}});
        QCOMPARE(task.status, 201);
        tasks.append(task.row().value(u"id"_s).toString());
    }
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl::fromEncoded(server.url().toEncoded() +
                                              "/rest/v1/tasks?description=like.%25" +
                                              QByteArray("a_").repeated(7000) + "b"));
    request.setRawHeader("apikey", server.anonKey().toLatin1());
    request.setRawHeader("Authorization", "Bearer " + editor.bearer());
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* slow = network.sendCustomRequest(request, "PATCH", R"({"status":"completed"})");
    const HttpReply changed = client.patch(u"tasks?id=eq."_s + tasks.first(), editor,
                                           QJsonObject{{u"description"_s, u"no longer"_s}});
    QCOMPARE(changed.status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(slow->isFinished(), 90000);
    QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    slow->deleteLater();
    const QJsonArray rows = client.get(u"tasks?select=id,status&user_id=eq."_s + editor.id, editor).rows();
    QCOMPARE(rows.size(), tasks.size());
    for (const QJsonValue& row : rows) {
        const bool first = row[u"id"_s].toString() == tasks.first();
        QCOMPARE(row[u"status"_s].toString(), first ? u"not_started"_s : u"completed"_s);
    }
}

VORNELO_TEST_GUILESS_MAIN(TestRestFairness)
#include "tst_restfairness.moc"
