#include "auth/AuthService.h"
#include "core/Database.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"
#include "functions/FunctionsApi.h"
#include "realtime/RealtimeFeed.h"
#include "rest/DataFileSchema.h"
#include "rest/RestApi.h"
#include "rest/RestSchema.h"
#include "rest/RowQuota.h"
#include "storage/StorageApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sodium.h>

// Bytes sent to the whole server (every route of the row interface, auth,
// storage, functions and the realtime socket) on a fresh loopback
// connection, as a client would send them. The oracle: what comes back is
// well-formed answers (a status line, headers, and no more body than they
// announce) or a socket's hand-over, never bytes of another shape; and the
// server goes on serving a plain request afterwards.
namespace {

struct WholeServer
{
    int argc = 1;
    char name[16] = "fuzz_request";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir folder;
    std::unique_ptr<Database> db;
    std::unique_ptr<ServerContext> context;
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<RestApi> rest;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<StorageApi> storage;
    std::unique_ptr<FunctionsApi> functions;
    std::unique_ptr<RealtimeFeed> realtime;
    quint16 port = 0;

    WholeServer()
    {
        if (sodium_init() < 0)
            std::abort();
        ServerOptions options;
        options.dataFile = folder.filePath(QStringLiteral("server.db"));
        db = std::make_unique<Database>(options.dataFile);
        DataFileSchema::open(*db);
        context = std::make_unique<ServerContext>(options, *db);
        RowQuota::setBytesPerUser(*db, options.rowBytesPerUser);
        RestSchema::setInvitationBounds(
            *db, {options.openInvitationsPerInviter, options.declinesThatStopAnInviter});
        HttpLimits limits;
        // Short, so that a request left unfinished ends soon.
        limits.requestTimeout = std::chrono::milliseconds(20);
        limits.idleTimeout = std::chrono::milliseconds(20);
        server = std::make_unique<HttpServer>(limits);
        rest = std::make_unique<RestApi>(*context);
        rest->registerRoutes(*server);
        auth = std::make_unique<AuthService>(*context);
        auth->registerRoutes(*server);
        storage = std::make_unique<StorageApi>(*context);
        storage->registerRoutes(*server);
        functions = std::make_unique<FunctionsApi>(*context);
        functions->registerRoutes(*server);
        realtime = std::make_unique<RealtimeFeed>(*context, RealtimeLimits{});
        realtime->attachTo(*server);
        port = server->listenOnLoopback(0);
        context->setBaseUrl(server->baseUrl());
    }
};

// Sends `bytes` on a fresh connection and gathers what comes back until the
// server closes it, or a little longer than its timeouts.
QByteArray exchange(quint16 port, const QByteArray& bytes, qint64 waitMs)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(1000))
        std::abort(); // the server stopped listening
    client.write(bytes);
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (client.state() == QAbstractSocket::ConnectedState && waited.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        answer += client.readAll();
    }
    answer += client.readAll();
    client.abort();
    QCoreApplication::processEvents();
    return answer;
}

// Whether `answer` is a run of HTTP answers, each a status line, headers
// and at most the body its Content-Length announces; a websocket's
// hand-over (101) may be followed by frames, and an answer cut short by the
// wait is fine.
bool wellFormed(const QByteArray& answer)
{
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.1 [1-5][0-9][0-9] [^\\r\\n]*$"));
    static const QRegularExpression contentLength(QStringLiteral("^content-length: *([0-9]+)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    qsizetype at = 0;
    while (at < answer.size()) {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return QByteArrayView("HTTP/1.1 ").startsWith(answer.mid(at, 9));
        const QList<QByteArray> lines = answer.mid(at, headEnd - at).split('\n');
        if (!statusLine.match(QString::fromLatin1(lines.first().trimmed())).hasMatch())
            return false;
        if (lines.first().startsWith("HTTP/1.1 101 "))
            return true;
        qint64 body = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const QRegularExpressionMatch length = contentLength.match(QString::fromLatin1(line.trimmed()));
            if (length.hasMatch())
                body = length.captured(1).toLongLong();
        }
        at = headEnd + 4 + body;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static WholeServer whole;
    static int inputs = 0;
    // "@anon@" stands for the server's anon key, so that inputs get past the
    // key checks (the realtime socket's hand-over among them).
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    input.replace("@anon@", whole.context->anonKey());
    const QByteArray answer = exchange(whole.port, input, 100);
    if (!wellFormed(answer)) {
        std::fprintf(stderr, "malformed answer:\n%s\n", answer.left(2000).constData());
        std::abort();
    }
    // Every so often: the server still answers a plain request.
    if (++inputs % 64 == 0) {
        const QByteArray health = exchange(whole.port, "GET /auth/v1/user HTTP/1.1\r\nHost: x\r\n\r\n", 2000);
        if (!health.startsWith("HTTP/1.1 ")) {
            std::fprintf(stderr, "the server stopped answering after this input\n");
            std::abort();
        }
    }
    return 0;
}
