/*
 * Runs an HTTP server on the loopback address that answers like three AI services, told apart by
 * the request path. Bytes of a connection gather in m_pending until serve() has a whole request,
 * which it logs in m_requests before answerFor() picks the answer. A wrong key or an unknown path
 * gets an error; otherwise queued answers go first, then a default one built from answerText.
 * send() ends the connection after each answer. The work hangs on socket signals, so the event
 * loop has to run while a client waits.
 */
#include "FakeProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QByteArray fakeProviderJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

FakeProvider::Answer jsonAnswer(int status, const QJsonObject& object)
{
    FakeProvider::Answer answer;
    answer.status = status;
    answer.body = fakeProviderJson(object);
    return answer;
}

// Other codes get a filler, so the 404 of answerFor() goes out as "404 Status". The phrase carries
// no meaning in HTTP; clients go by the number.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 529:
        return "Overloaded";
    default:
        return "Status";
    }
}

} // namespace

// A body that isn't a JSON object gives an empty object, not an error.
QJsonObject FakeProvider::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeProvider::FakeProvider()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            // The socket is the sender of the signal being handled, so it is deleted later, not on
            // the spot. Its buffer goes at once, as the pointer is the key in m_pending.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
    // Port 0 lets the system pick a free port, so test programs can run side by side; url() asks
    // the server which one it got.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeProvider::~FakeProvider()
{
    // Connections still open (a request left hanging) must not report back
    // into members that are already gone.
    m_server.close();
    // Accepted sockets are children of the server. disconnect() has to come before abort(), which
    // emits disconnected itself and would still run the handler set in the constructor.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        socket->abort();
    }
}

QString FakeProvider::url() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort());
}

// Keeps answerText, the keys and the port, so a client set up with url() goes on working.
void FakeProvider::reset()
{
    m_queued.clear();
    m_requests.clear();
    answerDelayMs = 0;
}

// The token counts are fixed at 12 and 7, whatever the text. The stop reason is passed through, so
// a test can choose how the answer ended.
QByteArray FakeProvider::messagesAnswer(const QString& text, const QString& stopReason)
{
    return fakeProviderJson(
        {{u"id"_s, u"msg_01"_s},
         {u"type"_s, u"message"_s},
         {u"role"_s, u"assistant"_s},
         {u"model"_s, u"claude-sonnet-5-5"_s},
         {u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, text}}}},
         {u"stop_reason"_s, stopReason},
         {u"usage"_s, QJsonObject{{u"input_tokens"_s, 12}, {u"output_tokens"_s, 7}}}});
}

// The text ends up in choices[0].message.content; refusal is present as null, not left out.
QByteArray FakeProvider::chatAnswer(const QString& text, const QString& finishReason)
{
    return fakeProviderJson(
        {{u"id"_s, u"chatcmpl-1"_s},
         {u"object"_s, u"chat.completion"_s},
         {u"choices"_s, QJsonArray{QJsonObject{{u"index"_s, 0},
                                               {u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s},
                                                                          {u"content"_s, text},
                                                                          {u"refusal"_s, QJsonValue::Null}}},
                                               {u"finish_reason"_s, finishReason}}}}});
}

// The text ends up in candidates[0].content.parts[0].text.
QByteArray FakeProvider::generateAnswer(const QString& text, const QString& finishReason)
{
    return fakeProviderJson(
        {{u"candidates"_s,
          QJsonArray{QJsonObject{
              {u"content"_s, QJsonObject{{u"role"_s, u"model"_s},
                                         {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, text}}}}}},
              {u"finishReason"_s, finishReason}}}},
         {u"modelVersion"_s, u"gemini-3.8-flash"_s}});
}

void FakeProvider::serve(QTcpSocket* socket)
{
    // A reference into m_pending, so a request that arrives in pieces goes on growing over several
    // calls.
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    // "POST /v1/messages HTTP/1.1" gives the method POST and the path /v1/messages. value() yields
    // an empty part where the line is too short.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without this header the length is 0 and the request counts as having no body.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // The 4 is the blank line after the headers: with headerEnd 100 and a length of 20, the
    // request is whole at 124 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Done before answering, because closing the connection can remove this entry from m_pending
    // and leave the reference dangling.
    buffer.clear();
    m_requests.append(request);
    const Answer answer = answerFor(request);
    // The request is already logged, so a test can see it arrived. The connection stays open until
    // the client gives up or the destructor aborts it.
    if (answer.hang)
        return;
    // With the socket as context, the timer is dropped if the client leaves and the socket is
    // deleted first. The answer was chosen before the wait, so the queue follows the order of
    // arrival.
    if (answerDelayMs > 0)
        QTimer::singleShot(answerDelayMs, socket, [socket, answer] { send(socket, answer); });
    else
        send(socket, answer);
}

FakeProvider::Answer FakeProvider::answerFor(const Request& request)
{
    if (request.path == u"/v1/messages"_s) {
        if (request.header("x-api-key") != anthropicKey.toUtf8())
            return jsonAnswer(401, {{u"type"_s, u"error"_s},
                                    {u"error"_s, QJsonObject{{u"type"_s, u"authentication_error"_s},
                                                             {u"message"_s, u"invalid x-api-key"_s}}}});
    } else if (request.path == u"/v1/chat/completions"_s) {
        if (request.header("authorization") != "Bearer " + openAIKey.toUtf8())
            return jsonAnswer(401, {{u"error"_s, QJsonObject{{u"message"_s, u"Incorrect API key provided."_s},
                                                             {u"type"_s, u"invalid_request_error"_s},
                                                             {u"param"_s, QJsonValue::Null},
                                                             {u"code"_s, u"invalid_api_key"_s}}}});
    } else if (request.path.startsWith(u"/v1beta/models/"_s) &&
               request.path.endsWith(u":generateContent"_s)) {
        // A wrong key gives 400 here, unlike the 401 of the other two.
        if (request.header("x-goog-api-key") != geminiKey.toUtf8())
            return jsonAnswer(400,
                              {{u"error"_s, QJsonObject{{u"code"_s, 400},
                                                        {u"message"_s, u"API key not valid. Please pass a "
                                                                       u"valid API key."_s},
                                                        {u"status"_s, u"INVALID_ARGUMENT"_s}}}});
    } else {
        return jsonAnswer(404, {{u"error"_s, QJsonObject{{u"message"_s, u"not found"_s}}}});
    }
    // Reached after the key and path checks, so a rejected request doesn't use up a queued answer.
    if (!m_queued.isEmpty())
        return m_queued.takeFirst();
    Answer answer;
    if (request.path == u"/v1/messages"_s)
        answer.body = messagesAnswer(answerText);
    else if (request.path == u"/v1/chat/completions"_s)
        answer.body = chatAnswer(answerText);
    else
        answer.body = generateAnswer(answerText);
    return answer;
}

void FakeProvider::send(QTcpSocket* socket, const Answer& answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    head += "Content-Type: application/json\r\n";
    // A cut answer announces twice its length: for 50 bytes it promises 100, and the client sees
    // the connection end halfway.
    head += "Content-Length: " + QByteArray::number(answer.body.size() * (answer.cut ? 2 : 1)) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + answer.body);
    // Closes only after the bytes still waiting have been written.
    socket->disconnectFromHost();
}

#include "moc_FakeProvider.cpp"
