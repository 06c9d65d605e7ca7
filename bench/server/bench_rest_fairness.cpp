// One fair user's reads and writes per second while a hostile user keeps the
// server busy with costly filters (a long LIKE scan of each of its own large
// texts, by reads, updates and deletes, several at once), beside the same
// reads and writes with nobody else on the server; and keyed reads beside two
// strangers who open connections again as fast as the server closes them.
// Each runs against a freshly started vornelo-server (VORNELO_SERVER).
#include "support/ReopeningStranger.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// As many requests as one client's network sends to a server at once.
constexpr int hostileAtOnce = 6;
constexpr int hostileTasks = 20;
constexpr int hostileTextCharacters = 256 * 1024;

struct Account
{
    QByteArray token;
    QString taskId;
};

QNetworkRequest fairnessRequest(const TestServer& server, const QByteArray& token, const QByteArray& path)
{
    QNetworkRequest request(QUrl::fromEncoded(server.url().toEncoded() + path));
    request.setRawHeader("apikey", server.anonKey().toLatin1());
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    return request;
}

// Sends one request and waits for its answer; the status, or 0 when none came.
int fairnessSend(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& method,
                 const QByteArray& body = {}, QByteArray* answer = nullptr)
{
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (answer) {
        *answer = reply->readAll();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// Keeps `hostileAtOnce` costly requests on their way, on a thread of its own,
// until it is destroyed. The server works on with the requests it was sent.
class HostileClient : public QObject
{
public:
    HostileClient(const TestServer& server, QByteArray token) : m_server(server), m_token(std::move(token))
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] {
            m_network = std::make_unique<QNetworkAccessManager>();
            for (int i = 0; i < hostileAtOnce; ++i) {
                sendNext();
            }
        });
    }

    ~HostileClient() override
    {
        m_stopping = true;
        QMetaObject::invokeMethod(
            this, [this] { m_network.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    qint64 answered() const { return m_answered; }

private:
    void sendNext()
    {
        if (m_stopping) {
            return;
        }
        static const QByteArray methods[] = {"PATCH", "GET", "DELETE"};
        const QByteArray method = methods[m_sent++ % 3];
        const QByteArray filter =
            "/rest/v1/tasks?description=like.%25" + QByteArray("a_").repeated(7000) + "b%25";
        QNetworkReply* reply =
            m_network->sendCustomRequest(fairnessRequest(m_server, m_token, filter), method,
                                         method == "PATCH" ? QByteArray(R"({"title":"X"})") : QByteArray());
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] {
            ++m_answered;
            reply->deleteLater();
            sendNext();
        });
    }

    const TestServer& m_server;
    QByteArray m_token;
    QThread m_thread;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::atomic<bool> m_stopping = false;
    std::atomic<qint64> m_answered = 0;
    qint64 m_sent = 0;
};

class FairnessBackend
{
public:
    bool start()
    {
        if (!m_server.start()) {
            return false;
        }
        m_fair = signUp("fair@example.com");
        m_hostile = signUp("hostile@example.com");
        return !m_fair.taskId.isEmpty() && !m_hostile.taskId.isEmpty();
    }

    const TestServer& server() const { return m_server; }
    const Account& fair() const { return m_fair; }
    const Account& hostile() const { return m_hostile; }
    QNetworkAccessManager& network() { return m_network; }

private:
    QJsonValue rowsOf(const QByteArray& token, const QByteArray& path, const QJsonObject& body)
    {
        QByteArray answer;
        QNetworkRequest request = fairnessRequest(m_server, token, path);
        request.setRawHeader("Prefer", "return=representation");
        if (fairnessSend(m_network, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                         &answer) != 201) {
            return {};
        }
        return QJsonDocument::fromJson(answer).array().first();
    }

    // An account with a project and a task; the hostile one has many large texts besides.
    Account signUp(const QByteArray& email)
    {
        QByteArray answer;
        const QJsonObject credentials{{QStringLiteral("email"), QString::fromLatin1(email)},
                                      {QStringLiteral("password"), QStringLiteral("bench-password-1")}};
        fairnessSend(m_network, fairnessRequest(m_server, {}, "/auth/v1/signup"), "POST",
                     QJsonDocument(credentials).toJson(QJsonDocument::Compact), &answer);
        Account account;
        account.token = QJsonDocument::fromJson(answer)[QStringLiteral("access_token")].toString().toLatin1();
        const QString project = rowsOf(account.token, "/rest/v1/projects",
                                       {{QStringLiteral("name"), QStringLiteral("P")}})[QStringLiteral("id")]
                                    .toString();
        const bool hostile = email.startsWith("hostile");
        const QString text = QLatin1Char('b') + QString(hostileTextCharacters, QLatin1Char('a'));
        for (int i = 0; i < (hostile ? hostileTasks : 1); ++i) {
            QJsonObject task{{QStringLiteral("project_id"), project},
                             {QStringLiteral("title"), QStringLiteral("T")}};
            if (hostile) {
                task.insert(QStringLiteral("description"), text);
            }
            account.taskId = rowsOf(account.token, "/rest/v1/tasks", task)[QStringLiteral("id")].toString();
        }
        return account;
    }

    TestServer m_server;
    QNetworkAccessManager m_network;
    Account m_fair;
    Account m_hostile;
};

std::unique_ptr<FairnessBackend> fairnessBackend;
// Started by the first benchmark beside it, and busy from then on.
std::unique_ptr<HostileClient> hostileClient;

void startHostile(benchmark::State& state, bool besideHostile)
{
    if (besideHostile && !hostileClient) {
        hostileClient =
            std::make_unique<HostileClient>(fairnessBackend->server(), fairnessBackend->hostile().token);
    }
    if (!besideHostile && hostileClient) {
        state.SkipWithError("the hostile client is running already");
    }
}

void countHostile(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations());
    if (hostileClient) {
        state.counters["hostile_answers"] = double(hostileClient->answered());
    }
}

void fairReads(benchmark::State& state, bool besideHostile)
{
    const Account& fair = fairnessBackend->fair();
    const QNetworkRequest read = fairnessRequest(fairnessBackend->server(), fair.token,
                                                 "/rest/v1/tasks?id=eq." + fair.taskId.toLatin1());
    startHostile(state, besideHostile);
    for (auto _ : state) {
        if (fairnessSend(fairnessBackend->network(), read, "GET") != 200) {
            state.SkipWithError("a fair read failed");
            break;
        }
    }
    countHostile(state);
}

void fairWrites(benchmark::State& state, bool besideHostile)
{
    const Account& fair = fairnessBackend->fair();
    const QNetworkRequest write = fairnessRequest(fairnessBackend->server(), fair.token,
                                                  "/rest/v1/tasks?id=eq." + fair.taskId.toLatin1());
    startHostile(state, besideHostile);
    qint64 round = 0;
    for (auto _ : state) {
        const QByteArray body = R"({"title":"T)" + QByteArray::number(++round) + R"("})";
        if (fairnessSend(fairnessBackend->network(), write, "PATCH", body) != 204) {
            state.SkipWithError("a fair write failed");
            break;
        }
    }
    countHostile(state);
}

void BM_FairReadsAlone(benchmark::State& state)
{
    fairReads(state, false);
}
BENCHMARK(BM_FairReadsAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FairWritesAlone(benchmark::State& state)
{
    fairWrites(state, false);
}
BENCHMARK(BM_FairWritesAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reads that present the key, on a connection kept open, while two strangers
// keep 300 connections each open without it, from the reader's address and
// another, and open each again as soon as the server closes it (for fifteen
// seconds at most), on a server of its own that takes fewer connections than
// they keep: 128, 64 of one address.
void BM_KeyedReadsBesideReopeners(benchmark::State& state)
{
    TestServer server{{QStringLiteral("--max-connections"), QStringLiteral("128"),
                       QStringLiteral("--max-connections-per-address"), QStringLiteral("64")}};
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    QNetworkAccessManager network;
    const QNetworkRequest read = fairnessRequest(server, {}, "/auth/confirmed");
    if (fairnessSend(network, read, "GET") != 200) {
        state.SkipWithError("the first read failed");
        return;
    }
    ReopeningStranger::Plan plan;
    plan.port = quint16(server.url().port());
    plan.from = QStringLiteral("127.0.0.1");
    plan.maxTime = std::chrono::seconds(15);
    ReopeningStranger first(plan);
    plan.from = QStringLiteral("127.0.0.2");
    ReopeningStranger second(plan);
    // Their connections are open, and being opened again.
    const auto churning = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (first.opens() + second.opens() < 4 * plan.connections &&
           std::chrono::steady_clock::now() < churning) {
        QThread::msleep(50);
    }
    for (auto _ : state) {
        if (fairnessSend(network, read, "GET") != 200) {
            state.SkipWithError("a read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // How many connections the strangers opened meanwhile.
    state.counters["stranger_opens"] = double(first.opens() + second.opens());
}
BENCHMARK(BM_KeyedReadsBesideReopeners)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FairReadsBesideHostile(benchmark::State& state)
{
    fairReads(state, true);
}
BENCHMARK(BM_FairReadsBesideHostile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FairWritesBesideHostile(benchmark::State& state)
{
    fairWrites(state, true);
}
BENCHMARK(BM_FairWritesBesideHostile)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fairnessBackend = std::make_unique<FairnessBackend>();
    if (!fairnessBackend->start()) {
        std::fprintf(stderr, "bench_server_rest_fairness: the server could not be started and filled\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    hostileClient.reset();
    fairnessBackend.reset();
    return 0;
}
