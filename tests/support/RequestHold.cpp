#include "support/RequestHold.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <optional>

namespace {

// The value of the header `name` in a request head, "" without one.
QByteArray requestHoldHeader(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The user a bearer token was given to, "" for a token that names none.
QString requestHoldTokenUser(const QByteArray& authorization)
{
    const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {};
    const QByteArray claims =
        QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QJsonDocument::fromJson(claims).object().value(QLatin1StringView("sub")).toString();
}

} // namespace

struct RequestHold::Link
{
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    // The start of a request head that has not arrived whole.
    QByteArray head;
    // The bytes of the current request's body still to pass.
    qint64 bodyLeft = 0;
    // Upgraded to a websocket: bytes pass as they come.
    bool raw = false;
    // The user whose request waits here, its head, and what followed it.
    std::optional<QString> heldFor;
    QByteArray heldHead;
    QByteArray heldRest;
    // The user whose answer waits here, the answer, and whether the server
    // closed the connection after it.
    std::optional<QString> answerHeldFor;
    QByteArray heldAnswer;
    bool upstreamClosed = false;
};

RequestHold::RequestHold() = default;

RequestHold::~RequestHold()
{
    for (const std::unique_ptr<Link>& link : m_links) {
        for (QTcpSocket* socket : {link->client, link->upstream}) {
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->abort();
        }
    }
}

bool RequestHold::start(const QUrl& upstream)
{
    m_upstream = upstream;
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl RequestHold::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

void RequestHold::hold(const QString& userId, const QString& pathPrefix)
{
    m_rules.append({userId, pathPrefix, false});
}

void RequestHold::holdAnswers(const QString& userId, const QString& pathPrefix)
{
    m_rules.append({userId, pathPrefix, true});
}

void RequestHold::release(const QString& userId)
{
    m_rules.removeIf([&userId](const Rule& rule) { return rule.userId == userId; });
    for (const std::unique_ptr<Link>& link : m_links) {
        if (link->answerHeldFor == userId) {
            link->answerHeldFor.reset();
            sendAnswer(*link, std::exchange(link->heldAnswer, {}));
            if (link->upstreamClosed)
                link->client->disconnectFromHost();
        }
        if (link->heldFor != userId)
            continue;
        link->heldFor.reset();
        link->upstream->write(std::exchange(link->heldHead, {}));
        pass(*link, std::exchange(link->heldRest, {}));
    }
}

void RequestHold::refuse(const QString& userId)
{
    static const QByteArray body = R"({"message":"the relay refused the request"})";
    static const QByteArray answer = "HTTP/1.1 500 Internal Server Error\r\n"
                                     "Content-Type: application/json\r\n"
                                     "Connection: close\r\n"
                                     "Content-Length: " +
                                     QByteArray::number(body.size()) + "\r\n\r\n" + body;
    m_rules.removeIf([&userId](const Rule& rule) { return rule.userId == userId; });
    for (const std::unique_ptr<Link>& link : m_links) {
        if (link->heldFor != userId)
            continue;
        link->heldFor.reset();
        link->heldHead.clear();
        link->heldRest.clear();
        link->client->write(answer);
        link->client->disconnectFromHost();
    }
}

int RequestHold::heldFor(const QString& userId) const
{
    return int(std::count_if(m_links.cbegin(), m_links.cend(), [&userId](const std::unique_ptr<Link>& link) {
        return link->heldFor == userId || link->answerHeldFor == userId;
    }));
}

void RequestHold::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* link = m_links.emplace_back(std::make_unique<Link>()).get();
        link->client = client;
        link->upstream = new QTcpSocket(&m_server);
        QTcpSocket* upstream = link->upstream;
        QObject::connect(client, &QTcpSocket::readyRead, client,
                         [this, link] { pass(*link, link->client->readAll()); });
        QObject::connect(upstream, &QTcpSocket::readyRead, upstream,
                         [this, link] { sendAnswer(*link, link->upstream->readAll()); });
        QObject::connect(client, &QTcpSocket::disconnected, upstream,
                         [link] { link->upstream->disconnectFromHost(); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [this, link] {
            sendAnswer(*link, link->upstream->readAll());
            link->upstreamClosed = true;
            if (!link->answerHeldFor)
                link->client->disconnectFromHost();
        });
        // Written while it connects, the bytes wait in the socket.
        upstream->connectToHost(QHostAddress(m_upstream.host()), quint16(m_upstream.port()));
        pass(*link, client->readAll());
    }
}

// Sends a request's bytes on as they come, a request at a time, unless its
// head asks to hold it: then it and what follows wait.
void RequestHold::pass(Link& link, QByteArray bytes)
{
    while (!bytes.isEmpty()) {
        if (link.heldFor) {
            link.heldRest += bytes;
            return;
        }
        if (link.raw) {
            link.upstream->write(bytes);
            return;
        }
        if (link.bodyLeft > 0) {
            const qsizetype body = qsizetype(std::min<qint64>(link.bodyLeft, bytes.size()));
            link.upstream->write(bytes.first(body));
            bytes.remove(0, body);
            link.bodyLeft -= body;
            continue;
        }
        link.head += bytes;
        const qsizetype end = link.head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = link.head.first(end + 4);
        bytes = link.head.mid(end + 4);
        link.head.clear();
        link.bodyLeft = requestHoldHeader(head, "Content-Length").toLongLong();
        link.raw = !requestHoldHeader(head, "Upgrade").isEmpty();
        if (const Rule* rule = ruleFor(head); rule && !rule->answers) {
            link.heldFor = rule->userId;
            link.heldHead = head;
            link.heldRest = bytes;
            return;
        } else if (rule) {
            link.answerHeldFor = rule->userId;
        }
        link.upstream->write(head);
    }
}

// The rule that holds a request with this head, or none.
const RequestHold::Rule* RequestHold::ruleFor(const QByteArray& head) const
{
    if (m_rules.isEmpty())
        return nullptr;
    const QList<QByteArray> requestLine = head.first(head.indexOf("\r\n")).split(' ');
    const QString path = QString::fromUtf8(requestLine.value(1));
    const QString user = requestHoldTokenUser(requestHoldHeader(head, "Authorization"));
    for (const Rule& rule : m_rules) {
        if (!user.isEmpty() && rule.userId == user && path.startsWith(rule.pathPrefix))
            return &rule;
    }
    return nullptr;
}

// Sends an answer's bytes to the client, or keeps them while its answer is held.
void RequestHold::sendAnswer(Link& link, QByteArray bytes)
{
    if (link.answerHeldFor)
        link.heldAnswer += bytes;
    else
        link.client->write(bytes);
}
