#include "core/HttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <memory>

// Bytes sent to the server's HTTP front on a fresh loopback connection, as a
// client would send them; the connection must answer or close, and the
// server must go on serving.
namespace {

struct Front
{
    int argc = 1;
    char name[16] = "fuzz_request";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<HttpServer> server;
    quint16 port = 0;

    Front()
    {
        HttpLimits limits;
        // Short, so that a request left unfinished ends soon.
        limits.requestTimeout = std::chrono::milliseconds(20);
        limits.idleTimeout = std::chrono::milliseconds(20);
        server = std::make_unique<HttpServer>(limits);
        const std::function<HttpResponse(const HttpRequest&)> echo = [](const HttpRequest& request) {
            return HttpResponse::json(200, QJsonValue(QString::fromUtf8(request.method)));
        };
        server->addRoute(QStringLiteral("/"), echo);
        port = server->listenOnLoopback(0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Front front;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, front.port);
    if (!client.waitForConnected(1000))
        return 0;
    client.write(reinterpret_cast<const char*>(data), qint64(size));
    QElapsedTimer waited;
    waited.start();
    // Until the server answers and closes, or a little longer than its timeouts.
    while (client.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        client.readAll();
    }
    client.abort();
    QCoreApplication::processEvents();
    return 0;
}
