/*
 * Plays an HTTP map search for a test. Connections taken by the server collect bytes per socket
 * until a request head is complete; read() then records the request and answers as `behaviour`
 * says at that moment, so a test may change `behaviour` and `places` between requests. Matches
 * come from answerFor(), which filters `places`. Everything runs through signals, so the thread
 * that owns the fake has to turn its event loop.
 */
#include "FakeMapSearch.h"

#include "EndlessAnswer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <algorithm>

namespace {

// Applied to display names only: the query words are already split at blanks. "Main Street 5"
// becomes "mainstreet5", in which "street" and "mainstreet" are both found.
QString fakeMapSearchWithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' ')).toLower();
}

QByteArray fakeMapSearchReply(int status, const QByteArray& contentType, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
           "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

FakeMapSearch::FakeMapSearch()
{
    // Request::atMs is read from this clock, so it has to run before the first connection.
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The entry goes before the socket does, as the hash is keyed by its address. The
                // socket is sending this signal, hence deleteLater().
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
    // Port 0 lets the system pick a free one, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString FakeMapSearch::url() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
}

QJsonObject FakeMapSearch::place(const QString& name, const QString& displayName, const QString& osmType,
                                 qint64 osmId, double lat, double lng, const QJsonObject& address,
                                 const QJsonObject& extraTags)
{
    QJsonObject names;
    if (!name.isEmpty())
        names.insert(QStringLiteral("name"), name);
    // Coordinates keep seven decimals, so 52.5 is written as "52.5000000". With an empty name,
    // "name" stays as an empty text while "namedetails" is an empty object.
    return {{QStringLiteral("osm_type"), osmType},
            {QStringLiteral("osm_id"), osmId},
            {QStringLiteral("lat"), QString::number(lat, 'f', 7)},
            {QStringLiteral("lon"), QString::number(lng, 'f', 7)},
            {QStringLiteral("category"), QStringLiteral("place")},
            {QStringLiteral("type"), QStringLiteral("house")},
            {QStringLiteral("name"), name},
            {QStringLiteral("display_name"), displayName},
            {QStringLiteral("address"), address},
            {QStringLiteral("extratags"), extraTags},
            {QStringLiteral("namedetails"), names}};
}

void FakeMapSearch::read(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A head may arrive in pieces; what has come so far stays in the buffer until the blank line
    // is there.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    buffer.clear();
    // "GET /search?q=x HTTP/1.1" gives "/search?q=x". The path is then "/search" and the query
    // starts one past it, after the question mark; without one the query is empty.
    const QByteArray target = lines.first().split(' ').value(1);
    Request request;
    request.path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    request.query = QUrlQuery(QString::fromUtf8(target.mid(request.path.size() + 1)));
    request.atMs = m_clock.elapsed();
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("user-agent:"))
            request.userAgent = line.mid(11).trimmed();
    }
    // Recorded before the switch, so requests that fail or stay unanswered count too.
    requests.append(request);

    switch (behaviour) {
    case Behaviour::answers:
        socket->write(fakeMapSearchReply(200, "application/json", answerFor(request.path, request.query)));
        break;
    case Behaviour::fails:
        socket->write(fakeMapSearchReply(failure, "text/plain", "the map search is down"));
        break;
    case Behaviour::notJson:
        socket->write(fakeMapSearchReply(200, "text/html", "<html><body>Maintenance</body></html>"));
        break;
    case Behaviour::silent:
        // Returns without closing, so the client keeps waiting on an open connection.
        return;
    case Behaviour::endless:
        EndlessAnswer::start(socket, "application/json", endlessBytes);
        return;
    }
    // Closes once the written bytes are out, as "Connection: close" announced.
    socket->disconnectFromHost();
}

QByteArray FakeMapSearch::answerFor(const QByteArray& path, const QUrlQuery& query) const
{
    QJsonArray found;
    if (path == "/search") {
        const QStringList words = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        for (const QJsonObject& each : places) {
            const QString name =
                fakeMapSearchWithoutBlanks(each.value(QStringLiteral("display_name")).toString());
            // A missing limit reads as 0 and finds nothing. A query without words matches every
            // place, up to the limit.
            if (found.size() < limit &&
                std::all_of(words.cbegin(), words.cend(),
                            [&name](const QString& word) { return name.contains(word.toLower()); }))
                found.append(each);
        }
    } else if (path == "/lookup") {
        const QString id = query.queryItemValue(QStringLiteral("osm_ids"));
        for (const QJsonObject& each : places) {
            // "node" and 42 give "N42". The whole parameter is compared, so it has to hold a
            // single id.
            const QString osm = each.value(QStringLiteral("osm_type")).toString().left(1).toUpper() +
                                QString::number(each.value(QStringLiteral("osm_id")).toInteger());
            if (osm == id)
                found.append(each);
        }
    }
    return QJsonDocument(found).toJson(QJsonDocument::Compact);
}
