// Speed of the row interface over loopback HTTP: large selects with embedded
// rows, single-row reads and bursts of inserts, against a freshly started
// vornelo-server.
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QWebSocket>

#include <benchmark/benchmark.h>
#include <list>
#include <memory>

namespace {

// The number of rows readRows() expects and the server's --max-rows. It has to stay a multiple of
// 1000: fill() makes rowCount / 1000 pages of 1000 entries, so 10,500 would still insert 10,000.
constexpr int rowCount = 10000;

// Runs the server under test and holds what the benchmarks need of it: two users' tokens and the
// ids of the first user's rows. The getters have useful values only after start() has returned
// true. Requests block in a local event loop, so a QCoreApplication must exist first.
class Backend
{
public:
    // The order matters: the sign-up yields the token that fill() sends with its inserts, and the
    // chain at the end stops at the first step that fails.
    bool start()
    {
        if (!m_server.start()) {
            return false;
        }
        // m_token is still empty here, so this request goes out without an Authorization header.
        const QJsonObject session =
            call("POST", "/auth/v1/signup",
                 QJsonObject{{QStringLiteral("email"), QStringLiteral("bench@example.com")},
                             {QStringLiteral("password"), QStringLiteral("bench-password-1")}})
                .object();
        m_token = session.value(QStringLiteral("access_token")).toString().toLatin1();
        m_userId = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
        return !m_token.isEmpty() && fill() && fillQuiet();
    }

    // A second user with a few entries older than all of the first user's.
    QByteArray quietToken() const { return m_quietToken; }

    // An answer that is not JSON becomes a null document, whose array() is empty. Callers
    // therefore see no rows, not an error, and have to check the count, the id or the status.
    QJsonDocument call(const QByteArray& method, const QByteArray& path, const QJsonValue& body = {},
                       int* status = nullptr)
    {
        return QJsonDocument::fromJson(send(method, path, body, status));
    }

    // Sends as the first user, or as nobody while m_token is still empty.
    QByteArray send(const QByteArray& method, const QByteArray& path, const QJsonValue& body = {},
                    int* status = nullptr)
    {
        return sendAs(m_token, method, path, body, status);
    }

    // Sends one request and returns the body once the reply has finished, whether it succeeded or
    // not. Other sockets of this thread are served meanwhile by the nested event loop, which
    // BM_InsertWatched relies on for its watchers.
    QByteArray sendAs(const QByteArray& token, const QByteArray& method, const QByteArray& path,
                      const QJsonValue& body = {}, int* status = nullptr)
    {
        // The path is joined to a URL that is already encoded, so it must start with a slash and
        // carry its own percent-encoding.
        QNetworkRequest request(QUrl::fromEncoded(m_server.url().toEncoded() + path));
        request.setRawHeader("apikey", m_server.anonKey().toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        // Prefer asks for the inserted rows in the answer; fill() and fillQuiet() read the new ids
        // from them.
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token);
            request.setRawHeader("Prefer", "return=representation");
        }
        // A body that is neither object nor array, such as the default null, leaves the payload
        // empty, as the GET requests need.
        QByteArray payload;
        if (body.isObject()) {
            payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        } else if (body.isArray()) {
            payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
        }
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, payload);
        QEventLoop loop;
        // The finished signal comes from the event loop, which first runs in exec() below, so
        // connecting after the send does not miss it.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // When no HTTP answer came, the attribute is invalid and the status becomes 0, which no
        // check for 201 accepts.
        if (status) {
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        }
        const QByteArray answer = reply->readAll();
        // The body is copied out first, because the reply is deleted once control is back in an
        // event loop.
        reply->deleteLater();
        return answer;
    }

    // Needs a filled task list, so it may be called only after fill().
    QString taskId() const { return m_tasks.first(); }
    QUrl url() const { return m_server.url(); }
    QString anonKey() const { return m_server.anonKey(); }

    // The raw text of a request as the client library sends it, for load drivers.
    QByteArray request(const QByteArray& method, const QByteArray& path) const
    {
        // The text ends with the empty line that closes the head and has no body or
        // Content-Length, so it suits GET only. HTTP/1.1 keeps the connection open by default,
        // which lets LoadDriver write the same text again on the same socket.
        return method + ' ' + path + " HTTP/1.1\r\nHost: " + m_server.url().authority().toLatin1() +
               "\r\napikey: " + m_server.anonKey().toLatin1() + "\r\nAuthorization: Bearer " + m_token +
               "\r\nAccept: application/json\r\nContent-Type: application/json\r\n\r\n";
    }
    QString projectId() const { return m_project; }
    QString userId() const { return m_userId; }

private:
    // Inserts are answered with an array even for a single row. An empty or unexpected answer
    // gives an empty string.
    QString firstId(const QJsonDocument& answer) const
    {
        return answer.array().first().toObject().value(QStringLiteral("id")).toString();
    }

    // One project with 100 tasks, 10,000 time entries, all on one invoice.
    bool fill()
    {
        m_project = firstId(call("POST", "/rest/v1/projects",
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Bench")}}));
        QJsonArray tasks;
        for (int i = 0; i < 100; ++i) {
            tasks.append(QJsonObject{
                {QStringLiteral("project_id"), m_project},
                {QStringLiteral("title"), QStringLiteral("Task %1").arg(i)},
                {QStringLiteral("billing"), QJsonObject{{QStringLiteral("model"), QStringLiteral("hourly")},
                                                        {QStringLiteral("unit_price"), 75}}}});
        }
        // array() returns by value, so the range keeps the rows alive although the document they
        // came from is gone before the first pass.
        for (const QJsonValue& task : call("POST", "/rest/v1/tasks", tasks).array()) {
            m_tasks.append(task.toObject().value(QStringLiteral("id")).toString());
        }
        const QString invoice =
            firstId(call("POST", "/rest/v1/invoices",
                         QJsonObject{{QStringLiteral("number"), QStringLiteral("B-1")},
                                     {QStringLiteral("issued_at"), QStringLiteral("2026-12-13")}}));
        // Entries follow one another without gaps, one minute each: entry 0 starts at 08:00 on 1
        // January and entry 9999 at 06:39 on 8 January. No two share an ended_at, so sorting by it
        // has one result.
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        for (int page = 0; page < rowCount / 1000; ++page) {
            QJsonArray entries;
            for (int i = page * 1000; i < (page + 1) * 1000; ++i) {
                const QDateTime begin = start.addSecs(qint64(i) * 60);
                // The remainder deals the entries out in turn: with 100 tasks, entry 250 goes to
                // task 50, and each task ends up with 100 entries.
                entries.append(
                    QJsonObject{{QStringLiteral("task_id"), m_tasks.at(i % m_tasks.size())},
                                {QStringLiteral("project_id"), m_project},
                                {QStringLiteral("started_at"), begin.toString(Qt::ISODate)},
                                {QStringLiteral("ended_at"), begin.addSecs(60).toString(Qt::ISODate)},
                                {QStringLiteral("duration_seconds"), 60}});
            }
            QJsonArray links;
            // The links need the ids the server gave the entries, so each page of entries is
            // inserted before its links.
            for (const QJsonValue& entry : call("POST", "/rest/v1/time_entries", entries).array()) {
                links.append(QJsonObject{
                    {QStringLiteral("invoice_id"), invoice},
                    {QStringLiteral("time_entry_id"), entry.toObject().value(QStringLiteral("id"))}});
            }
            // This one check covers both inserts of the page: if fewer entries came back, fewer
            // links were sent, and the answer cannot hold 1000.
            if (call("POST", "/rest/v1/invoice_entries", links).array().size() != 1000) {
                return false;
            }
        }
        return true;
    }

    // Sends through sendAs() with a token of its own, so m_token stays that of the first user and
    // later send() calls are not affected.
    bool fillQuiet()
    {
        const QJsonObject session =
            QJsonDocument::fromJson(
                sendAs({}, "POST", "/auth/v1/signup",
                       QJsonObject{{QStringLiteral("email"), QStringLiteral("quiet@example.com")},
                                   {QStringLiteral("password"), QStringLiteral("bench-password-2")}}))
                .object();
        m_quietToken = session.value(QStringLiteral("access_token")).toString().toLatin1();
        // Does what firstId() does, but from the raw bytes that sendAs() returns.
        const auto idOf = [](const QByteArray& answer) {
            return QJsonDocument::fromJson(answer)
                .array()
                .first()
                .toObject()
                .value(QStringLiteral("id"))
                .toString();
        };
        const QString project = idOf(sendAs(m_quietToken, "POST", "/rest/v1/projects",
                                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Quiet")}}));
        const QString task = idOf(sendAs(m_quietToken, "POST", "/rest/v1/tasks",
                                         QJsonObject{{QStringLiteral("project_id"), project},
                                                     {QStringLiteral("title"), QStringLiteral("Q")}}));
        QJsonArray entries;
        // Twenty entries an hour apart, from 08:00 on 1 January 2025 to 03:00 the next day. Sorted
        // newest first, the other user's rows all come ahead of them, so BM_RecentEntriesPage
        // shows whether those rows slow this user's page down.
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < 20; ++i) {
            const QDateTime begin = start.addSecs(qint64(i) * 3600);
            entries.append(QJsonObject{{QStringLiteral("task_id"), task},
                                       {QStringLiteral("project_id"), project},
                                       {QStringLiteral("started_at"), begin.toString(Qt::ISODate)},
                                       {QStringLiteral("ended_at"), begin.addSecs(60).toString(Qt::ISODate)},
                                       {QStringLiteral("duration_seconds"), 60}});
        }
        // Exactly 20 rows must be there, since BM_RecentEntriesPage asks for a page of 20 and
        // fails on fewer.
        return QJsonDocument::fromJson(sendAs(m_quietToken, "POST", "/rest/v1/time_entries", entries))
                   .array()
                   .size() == 20;
    }

    // The large selects read every row in one request, past the hosted 1,000-row cap.
    TestServer m_server{{QStringLiteral("--max-rows"), QString::number(rowCount)}};
    // Declared after m_server and so destroyed before it: the client's connections go before the
    // server does.
    QNetworkAccessManager m_network;
    QByteArray m_quietToken;
    QByteArray m_token;
    QString m_userId;
    QString m_project;
    QStringList m_tasks;
};

// Global because benchmark functions receive only their state. main() fills it before the
// benchmarks run and empties it while the application object still exists.
std::unique_ptr<Backend> backend;

// The answer is checked outside the measured time: the client's JSON parser
// is not what is measured.
void readRows(benchmark::State& state, const QByteArray& path)
{
    for (auto _ : state) {
        const QByteArray answer = backend->send("GET", path);
        state.PauseTiming();
        const qsizetype count = QJsonDocument::fromJson(answer).array().size();
        state.ResumeTiming();
        // An error body parses to an array of size 0 and a capped answer is shorter, so neither
        // can pass for a fast select.
        if (count != rowCount) {
            state.SkipWithError("unexpected row count");
            return;
        }
    }
    // Items are rows, not requests: 3 iterations report 30,000 items.
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_SelectEmbedded(benchmark::State& state)
{
    // Each link embeds its invoice and its entry, and the entry embeds its task, so the server
    // resolves relations two levels deep for 10,000 rows.
    readRows(state, "/rest/v1/invoice_entries?select=id,time_entry_id,invoice:invoices(status),"
                    "entry:time_entries(task_id,task:tasks(project_id,billing))&order=id.asc");
}
// Real time is used because the server's work does not show in this thread's CPU time, which would
// make the rate look far too high.
BENCHMARK(BM_SelectEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectAllColumns(benchmark::State& state)
{
    // The id settles the order between rows that end at the same moment.
    readRows(state, "/rest/v1/time_entries?select=*&order=ended_at.desc,id.desc");
}
BENCHMARK(BM_SelectAllColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

// The newest page of a user's entries, as the user with the many entries and
// as the quiet user beside it: each reads its own rows only.
void BM_RecentEntriesPage(benchmark::State& state)
{
    const bool busy = state.range(0) == 1;
    // The busy user's token is left empty because send() adds it; only the quiet user's has to be
    // passed on.
    const QByteArray token = busy ? QByteArray() : backend->quietToken();
    for (auto _ : state) {
        const QByteArray path = "/rest/v1/time_entries?select=*&order=ended_at.desc&limit=20";
        const QByteArray answer = busy ? backend->send("GET", path) : backend->sendAs(token, "GET", path);
        state.PauseTiming();
        const qsizetype count = QJsonDocument::fromJson(answer).array().size();
        state.ResumeTiming();
        if (count != 20) {
            state.SkipWithError("unexpected row count");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecentEntriesPage)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("busy")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Keeps `connections` loopback connections busy with the same GET, each with
// one request in flight, as a load generator does: the server, not one
// client's round trips, sets the pace.
class LoadDriver
{
public:
    // Connecting happens here, outside run(), so it is not part of the measured time. Handlers are
    // attached in a second pass and keep references to the list's elements, which a std::list
    // never moves; a vector could invalidate them as it grows.
    LoadDriver(const QUrl& server, const QByteArray& request, int connections) : m_request(request)
    {
        for (int i = 0; i < connections; ++i) {
            auto* socket = new QTcpSocket(&m_owner);
            socket->connectToHost(server.host(), quint16(server.port()));
            if (!socket->waitForConnected(5000)) {
                m_failure = "cannot connect";
            }
            m_connections.push_back({socket, {}});
        }
        for (Connection& connection : m_connections) {
            QObject::connect(connection.socket, &QTcpSocket::readyRead, &m_owner,
                             [this, &connection] { receive(connection); });
        }
    }

    // Sends `count` requests and returns once all are answered; the body of
    // each answer must contain `expected`.
    bool run(int count, const QByteArray& expected)
    {
        // The counters are set before the first send. With 1000 requests on 8 connections, 8 go
        // out here and leave m_toSend at 992; each answer then draws one more, and the last 8
        // answers draw none.
        m_expected = expected;
        m_toSend = count;
        m_toReceive = count;
        for (Connection& connection : m_connections) {
            sendNext(connection);
        }
        // With a count of 0 no answer would ever quit the loop, so it must not be entered.
        if (m_toReceive > 0) {
            m_loop.exec();
        }
        // A failure is never cleared, so a driver that has failed once returns false from later
        // runs too.
        return m_failure.isEmpty();
    }

    const QByteArray& failure() const { return m_failure; }

private:
    struct Connection
    {
        QTcpSocket* socket;
        QByteArray received;
    };

    void sendNext(Connection& connection)
    {
        if (m_toSend > 0) {
            --m_toSend;
            connection.socket->write(m_request);
        }
    }

    // TCP delivers bytes in pieces of any size, so they are gathered per connection. The loop
    // takes out complete answers and returns when the head or body of the next is still partial;
    // the next readyRead goes on from there.
    void receive(Connection& connection)
    {
        connection.received += connection.socket->readAll();
        while (true) {
            const qsizetype headEnd = connection.received.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                return;
            }
            // Header names may come in any case, so the head is lowered for the searches. The body
            // keeps its case, because it is compared with m_expected.
            const QByteArray head = connection.received.left(headEnd).toLower();
            const qsizetype lengthAt = head.indexOf("content-length:");
            const qsizetype lengthEnd = head.indexOf("\r\n", lengthAt);
            // The 15 is the length of "content-length:". From "content-length: 42" the part after
            // it is " 42", trimmed to 42. The head is cut before its closing line break, so when
            // this header is the last one lengthEnd is -1 and the rest of the head is taken.
            const qsizetype length =
                lengthAt < 0 ? -1
                             : head.mid(lengthAt + 15, lengthEnd < 0 ? -1 : lengthEnd - lengthAt - 15)
                                   .trimmed()
                                   .toLongLong();
            // Without a length there is no telling where this body ends and the next answer
            // begins.
            if (length < 0) {
                finish("an answer without Content-Length");
                return;
            }
            // The 4 is the empty line's "\r\n\r\n". With headEnd at 120 and a length of 300, the
            // answer is complete at 424 bytes.
            if (connection.received.size() < headEnd + 4 + length) {
                return;
            }
            // A view into the buffer, not a copy, so it must not be used after the remove() below.
            const QByteArrayView body(connection.received.constData() + headEnd + 4, length);
            if (!head.startsWith("http/1.1 200") || !body.contains(m_expected)) {
                finish("an unexpected answer");
                return;
            }
            connection.received.remove(0, headEnd + 4 + length);
            // Sending before counting does no harm at the end: m_toSend reaches 0 before
            // m_toReceive does, so the last answer triggers no further request.
            sendNext(connection);
            if (--m_toReceive == 0) {
                m_loop.quit();
            }
        }
    }

    // Ends the wait in run() early; run() then returns false and the benchmark reports this text.
    void finish(const QByteArray& failure)
    {
        m_failure = failure;
        m_loop.quit();
    }

    // Parent of the sockets, which deletes them, and the context object of their handlers.
    QObject m_owner;
    std::list<Connection> m_connections;
    QByteArray m_request;
    QByteArray m_expected;
    QByteArray m_failure;
    QEventLoop m_loop;
    int m_toSend = 0;
    int m_toReceive = 0;
};

// Re-reads of a single task, one request per row, over Arg(0) connections at once.
void BM_SingleRowRead(benchmark::State& state)
{
    // One iteration is a whole batch, so the cost of starting and ending the event loop is spread
    // over 1000 reads.
    constexpr int batch = 1000;
    const QByteArray path = "/rest/v1/tasks?select=*&id=eq." + backend->taskId().toLatin1();
    const QUrl url = backend->url();
    LoadDriver driver(url, backend->request("GET", path), int(state.range(0)));
    // The answer must hold a row that begins with this id, which means the server has to put the
    // id column first. An empty array with status 200 fails the check.
    const QByteArray expected = R"([{"id":")" + backend->taskId().toLatin1() + '"';
    for (auto _ : state) {
        if (!driver.run(batch, expected)) {
            state.SkipWithError(driver.failure().constData());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SingleRowRead)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("connections")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A burst of inserts, one request per row, as timer stops write them.
void BM_InsertBurst(benchmark::State& state)
{
    static qint64 offset = 0; // start times stay unique across runs
    // Later than the entries of fill(), which end in January 2026, so the two sets do not overlap.
    const QDateTime start(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        const QDateTime begin = start.addSecs(offset++);
        int status = 0;
        backend->call("POST", "/rest/v1/time_entries",
                      QJsonObject{{QStringLiteral("task_id"), backend->taskId()},
                                  {QStringLiteral("project_id"), backend->projectId()},
                                  {QStringLiteral("started_at"), begin.toString(Qt::ISODate)},
                                  {QStringLiteral("ended_at"), begin.addSecs(1).toString(Qt::ISODate)},
                                  {QStringLiteral("duration_seconds"), 1}},
                      &status);
        // Also catches a request that got no answer, whose status is 0.
        if (status != 201) {
            state.SkipWithError("insert refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same inserts while another user watches time entries on five sockets
// with a hundred channels each, none of which may read the rows: the feed asks
// once per change whether that user may read the row, not once per channel.
void BM_InsertWatched(benchmark::State& state)
{
    constexpr int sockets = 5;
    constexpr int channelsPerSocket = 100;
    // The handlers below capture references to these sockets, and a QWebSocket cannot be copied or
    // moved, so a list builds them in place and keeps their addresses.
    std::list<QWebSocket> watchers;
    int joined = 0;
    QUrl feed = backend->url();
    feed.setScheme(QStringLiteral("ws"));
    feed.setPath(QStringLiteral("/realtime/v1/websocket"));
    feed.setQuery(QStringLiteral("apikey=%1&vsn=1.0.0").arg(backend->anonKey()));
    for (int s = 0; s < sockets; ++s) {
        QWebSocket& socket = watchers.emplace_back();
        // Counts the replies to the joins over all sockets together: 5 times 100 makes the 500
        // waited for below.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&joined](const QString& text) {
            joined += text.contains(QStringLiteral("\"phx_reply\"")) ? 1 : 0;
        });
        // Joins can be sent only once the socket is connected. The socket number is captured by
        // value because the loop that counts it has ended by the time this runs.
        QObject::connect(&socket, &QWebSocket::connected, [&socket, s] {
            for (int c = 0; c < channelsPerSocket; ++c) {
                const QJsonObject change{{QStringLiteral("event"), QStringLiteral("*")},
                                         {QStringLiteral("schema"), QStringLiteral("public")},
                                         {QStringLiteral("table"), QStringLiteral("time_entries")}};
                // The topic carries both numbers, from watch-0-0 to watch-4-99, so no two channels
                // share one. The quiet user's token makes the watcher someone other than the user
                // who inserts.
                const QJsonObject join{
                    {QStringLiteral("topic"), QStringLiteral("realtime:watch-%1-%2").arg(s).arg(c)},
                    {QStringLiteral("event"), QStringLiteral("phx_join")},
                    {QStringLiteral("ref"), QString::number(c)},
                    {QStringLiteral("payload"),
                     QJsonObject{
                         {QStringLiteral("config"),
                          QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{change}}}},
                         {QStringLiteral("access_token"), QString::fromLatin1(backend->quietToken())}}}};
                socket.sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
            }
        });
        // Only begins to connect; the handlers run when events are processed below.
        socket.open(feed);
    }
    QDeadlineTimer deadline(30000);
    // No event loop runs at this point, so connecting, joining and counting replies progress only
    // through these calls. The 30 seconds cover the whole setup, not one socket.
    while (joined < sockets * channelsPerSocket && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (joined < sockets * channelsPerSocket) {
        state.SkipWithError("the watchers could not join");
        return;
    }
    // The timer starts with the loop in there, so the joins above are not measured. The watchers
    // live until this function returns and stay connected throughout.
    BM_InsertBurst(state);
}
BENCHMARK(BM_InsertWatched)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Networking and event loops need the application object, so it comes before the Backend.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    backend = std::make_unique<Backend>();
    if (!backend->start()) {
        std::fprintf(stderr, "bench_server_rest: the server could not be started and filled\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done by hand because a global would otherwise be destroyed after main() has returned, when
    // the application object is already gone.
    backend.reset();
    return 0;
}
