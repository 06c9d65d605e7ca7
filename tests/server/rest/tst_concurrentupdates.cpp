/*
 * Sends overlapping PATCH requests for the same task rows to a running test server and checks that
 * none is refused and no update is half written. initTestCase starts the server and signs up the
 * two users whom the tests then share. The overlapping requests go through sendPatch, which
 * returns at once, so they advance only while the event loop runs. One test queues a fixed batch
 * and judges the replies together; the other keeps a teammate's edits going while the owner starts
 * and stops a timer, one request after another.
 */
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Updates whose rows are found beside the writing connection and change
// before they are written, as they do when several writes of the same rows
// are in flight: each is answered as the database answers it, waiting for
// the row and judging it again as the other write left it; none fails.
class TestConcurrentUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updatesOfTheSameRowsFromSixConnections_data();
    void updatesOfTheSameRowsFromSixConnections();
    void timerStartsBesideATeammatesEdits();

private:
    // A request of the row interface as `user`, sent on `network` without waiting for it.
    QNetworkReply* sendPatch(QNetworkAccessManager& network, const TestUser& user, const QByteArray& target,
                             const QJsonObject& body, bool returnRows);

    TestServer m_server;
    // Built from m_server and declared after it, so it is destroyed first.
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_owner;
    TestUser m_teammate;
    // The team's project, which both users can reach; the timer test puts its task here, while the
    // six-connection test makes a project for each data row.
    QString m_project;
};

void TestConcurrentUpdates::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    m_owner = m_client->signUp(u"owner@example.com"_s);
    m_teammate = m_client->signUp(u"teammate@example.com"_s);
    // signUp hands back a user rather than a reply, so a missing token is the sign that it failed.
    QVERIFY(!m_owner.token.isEmpty() && !m_teammate.token.isEmpty());

    // The teammate may edit the owner's tasks only through this team: invited as an editor, then
    // accepted, with the project made under the team's id.
    const HttpReply team = m_client->post(u"teams"_s, m_owner, QJsonObject{{u"name"_s, u"Studio"_s}});
    QCOMPARE(team.status, 201);
    const QString teamId = team.row().value(u"id"_s).toString();
    const HttpReply invited = m_client->rpc(u"invite_team_member_by_email"_s, m_owner,
                                            {{u"team_id_param"_s, teamId},
                                             {u"invitee_email"_s, m_teammate.email},
                                             {u"member_role"_s, u"editor"_s}});
    QCOMPARE(invited.json().value(u"status"_s).toString(), u"invited"_s);
    QCOMPARE(m_client->acceptInvitation(teamId, m_teammate).rows().size(), 1);
    const HttpReply project =
        m_client->post(u"projects"_s, m_owner, QJsonObject{{u"name"_s, u"Shared"_s}, {u"team_id"_s, teamId}});
    QCOMPARE(project.status, 201);
    m_project = project.row().value(u"id"_s).toString();
}

QNetworkReply* TestConcurrentUpdates::sendPatch(QNetworkAccessManager& network, const TestUser& user,
                                                const QByteArray& target, const QJsonObject& body,
                                                bool returnRows)
{
    QNetworkRequest request(m_client->url("rest/v1/" + target));
    request.setRawHeader("apikey", m_server.anonKey().toLatin1());
    request.setRawHeader("Authorization", "Bearer " + user.bearer());
    request.setRawHeader("Content-Type", "application/json");
    // Decides which success status the caller must expect: 200 with the written rows when they are
    // asked for, 204 without them.
    if (returnRows) {
        request.setRawHeader("Prefer", "return=representation");
    }
    // The network manager has no call of its own for PATCH. The reply belongs to `network`, which
    // must outlive its use.
    return network.sendCustomRequest(request, "PATCH", compact(body));
}

void TestConcurrentUpdates::updatesOfTheSameRowsFromSixConnections_data()
{
    // Each update is sent with a filter that is not a key, and so found on
    // the reader pool; the second flips the rows the first flipped back.
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QByteArray>("otherFilter");
    QTest::addColumn<QJsonObject>("otherChange");
    // Whether each update must write all 30 rows; when false, an update that finds no row in the
    // status it filters on may write none.
    QTest::addColumn<bool>("allRowsEachTime");
    const QJsonObject titled{{u"title"_s, u"Renamed"_s}};
    // Both filters are empty, so all updates match every row of the project; the test numbers the
    // titles itself.
    QTest::newRow("the same change") << QByteArray() << titled << QByteArray() << titled << true;
    QTest::newRow("changes that undo each other")
        << QByteArray("&status=eq.not_started") << QJsonObject{{u"status"_s, u"completed"_s}}
        << QByteArray("&status=eq.completed") << QJsonObject{{u"status"_s, u"not_started"_s}} << false;
}

void TestConcurrentUpdates::updatesOfTheSameRowsFromSixConnections()
{
    QFETCH(QByteArray, filter);
    QFETCH(QJsonObject, change);
    QFETCH(QByteArray, otherFilter);
    QFETCH(QJsonObject, otherChange);
    QFETCH(bool, allRowsEachTime);
    constexpr int rows = 30;
    constexpr int updates = 48;
    // A fresh project for each data row keeps the tasks of one run out of the filters and the
    // final count of the next.
    const HttpReply project = m_client->post(
        u"projects"_s, m_owner, QJsonObject{{u"name"_s, QString::fromLatin1(QTest::currentDataTag())}});
    QCOMPARE(project.status, 201);
    const QString projectId = project.row().value(u"id"_s).toString();
    QJsonArray tasks;
    for (int i = 0; i < rows; ++i) {
        tasks.append(QJsonObject{{u"project_id"_s, projectId}, {u"title"_s, u"Task %1"_s.arg(i)}});
    }
    QCOMPARE(m_client->post(u"tasks"_s, m_owner, tasks).status, 201);

    // The client's network sends them on six connections at once.
    QNetworkAccessManager network;
    QList<QNetworkReply*> replies;
    const QByteArray target = "tasks?project_id=eq." + projectId.toLatin1();
    for (int i = 0; i < updates; ++i) {
        const bool other = i % 2 == 1;
        QJsonObject body = other ? otherChange : change;
        // A number of its own for each update, as in "Renamed 7", makes a mix of two updates
        // visible in the final comparison; equal titles would hide it.
        if (body.contains(u"title"_s)) {
            body.insert(u"title"_s, u"Renamed %1"_s.arg(i));
        }
        replies.append(sendPatch(network, m_owner, target + (other ? otherFilter : filter), body, true));
    }
    // Waiting here runs the event loop, without which none of the queued requests would progress.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.cbegin(), replies.cend(),
                                         [](const QNetworkReply* reply) { return reply->isFinished(); }),
                             60000);
    int refused = 0;
    QByteArray firstRefusal;
    for (QNetworkReply* reply : std::as_const(replies)) {
        // A request that got no HTTP answer has no status attribute; toInt makes that 0, so it
        // counts as refused.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (status != 200) {
            ++refused;
            firstRefusal = firstRefusal.isEmpty() ? QByteArray::number(status) + ' ' + body : firstRefusal;
            continue;
        }
        // Each update is written whole: every row of the project, or none.
        const qsizetype written = QJsonDocument::fromJson(body).array().size();
        // With the status filters, an update that comes after another of its own kind finds
        // nothing left to flip and writes 0 rows; a count such as 12 would mean it was split.
        QVERIFY2(written == rows || (!allRowsEachTime && written == 0), body.left(200).constData());
    }
    QVERIFY2(refused == 0,
             qPrintable(u"%1 of %2 updates refused, the first: %3"_s.arg(refused).arg(updates).arg(
                 QString::fromUtf8(firstRefusal))));
    // Both changes of a data row set the same single key, so selecting that column alone lets
    // whole rows be compared, whichever update came last.
    const QJsonArray written =
        m_client
            ->get(u"tasks?select=%1&project_id=eq.%2"_s.arg(change.keys().constFirst(), projectId), m_owner)
            .rows();
    QCOMPARE(written.size(), rows);
    for (const QJsonValue& row : written) {
        QCOMPARE(row, written.first());
    }
}

void TestConcurrentUpdates::timerStartsBesideATeammatesEdits()
{
    // The application's own start of a timer: an update of the task that
    // goes through only while it does not run. A teammate edits the task all
    // the while, on six connections; the owner stops the timer by its key.
    constexpr int starts = 200;
    const HttpReply task = m_client->post(u"tasks"_s, m_owner,
                                          QJsonObject{{u"project_id"_s, m_project}, {u"title"_s, u"Plan"_s}});
    QCOMPARE(task.status, 201);
    const QByteArray taskId = task.row().value(u"id"_s).toString().toLatin1();

    QNetworkAccessManager teammateNetwork;
    QList<QPointer<QNetworkReply>> edits;
    int editsSent = 0;
    int editsFailed = 0;
    bool done = false;
    // A std::function, so that the finished handler can call it again: each reply sends the next
    // edit, and one call keeps one request in flight until `done` is set.
    std::function<void()> edit = [&] {
        if (done) {
            return;
        }
        QNetworkReply* reply =
            sendPatch(teammateNetwork, m_teammate, "tasks?id=eq." + taskId,
                      QJsonObject{{u"description"_s, u"Edit %1"_s.arg(++editsSent)}}, false);
        edits.append(reply);
        // `reply` is copied because it is local to this call; the counters, `done` and `edit`
        // belong to the test and are shared by reference.
        connect(reply, &QNetworkReply::finished, this, [&, reply] {
            if (!done && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 204) {
                ++editsFailed;
            }
            edit();
        });
    };
    // Six chains, each with one edit in flight at a time.
    for (int i = 0; i < 6; ++i) {
        edit();
    }

    const QString started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    int refused = 0;
    QByteArray firstRefusal;
    for (int i = 0; i < starts; ++i) {
        const HttpReply start = m_client->patch(
            u"tasks?id=eq.%1&or=(status.neq.in_progress,started_at.is.null)"_s.arg(QLatin1String(taskId)),
            m_owner, QJsonObject{{u"started_at"_s, started}, {u"status"_s, u"in_progress"_s}});
        // A start whose condition matches no row can still answer 200, so the row count is checked
        // too. The stop before it cleared started_at and the status, so exactly one row should
        // match.
        if (start.status != 200 || start.rows().size() != 1) {
            ++refused;
            firstRefusal =
                firstRefusal.isEmpty() ? QByteArray::number(start.status) + ' ' + start.body : firstRefusal;
        }
        // Resets both fields that the start's condition looks at, so the next round begins with a
        // timer that does not run.
        const HttpReply stop = m_client->patch(
            u"tasks?id=eq.%1"_s.arg(QLatin1String(taskId)), m_owner,
            QJsonObject{{u"started_at"_s, QJsonValue::Null}, {u"status"_s, u"not_started"_s}});
        QCOMPARE(stop.status, 200);
    }
    // Set before the aborts, because abort emits finished: the handler then neither counts the
    // aborted edit as failed nor sends another, which would append to `edits` while it is being
    // walked.
    done = true;
    for (const QPointer<QNetworkReply>& reply : std::as_const(edits)) {
        if (reply && !reply->isFinished()) {
            reply->abort();
        }
    }
    QVERIFY2(refused == 0,
             qPrintable(u"%1 of %2 starts refused, the first: %3"_s.arg(refused).arg(starts).arg(
                 QString::fromUtf8(firstRefusal))));
    QCOMPARE(editsFailed, 0);
    // Six edits are sent before the first start, so a seventh proves that at least one was
    // answered and followed up while the timer was being started and stopped.
    QVERIFY(editsSent > 6);
}

VORNELO_TEST_GUILESS_MAIN(TestConcurrentUpdates)
#include "tst_concurrentupdates.moc"
