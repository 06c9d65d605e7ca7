#include "HttpConnection.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/socket.h>

namespace {

constexpr qsizetype longestHead = 16 * 1024;
constexpr qint64 largestBody = 64 * 1024 * 1024;
// What the socket reads ahead of the requests being served; the rest waits in
// the system's buffers, so a client that sends more than is served gets stopped.
constexpr qint64 readAhead = 256 * 1024;
// The same until the connection has presented the server's key: room for a
// whole head and the small bodies that the routes open without it take.
constexpr qint64 keylessReadAhead = 32 * 1024;
// What one connection without the key may leave unread before no further
// request of it is read.
constexpr qint64 keylessUnsentBytes = 64 * 1024;
// Requests of one connection served one after another before the others'
// get their turn: one of a connection without the key.
constexpr int requestsPerTurn = 16;
// How long a new connection whose first request is arriving has before it
// may be closed for one that presents the key. One that has sent nothing
// may be closed at once: a client sends its request as soon as it connects.
constexpr std::chrono::milliseconds firstHeadGrace(1000);
// A read buffer that held more than this is given back once it is empty.
constexpr qsizetype keptBufferCapacity = 64 * 1024;

QByteArrayView reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 300:
        return "Multiple Choices";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return {};
    }
}

// Writes an answer's text into an array sized for it beforehand: Qt's
// appending went through its general insert for every piece, which cost a
// small answer more than copying its body.
class AnswerText
{
public:
    explicit AnswerText(qsizetype room) : m_text(room, Qt::Uninitialized), m_end(m_text.data()) {}

    AnswerText& operator<<(QByteArrayView piece)
    {
        if (!piece.isEmpty()) { // an empty piece may have no data at all
            std::memcpy(m_end, piece.data(), size_t(piece.size()));
            m_end += piece.size();
        }
        return *this;
    }

    AnswerText& operator<<(qint64 number)
    {
        m_end = std::to_chars(m_end, m_text.data() + m_text.size(), number).ptr;
        return *this;
    }

    QByteArray take()
    {
        m_text.truncate(m_end - m_text.constData());
        return std::move(m_text);
    }

private:
    QByteArray m_text;
    char* m_end;
};

// A body of this size or more follows its head as a write of its own: the
// socket keeps the body's bytes as they are, where copying them behind the
// head took a fresh block as large as the answer, megabytes for a large read.
constexpr qsizetype bodyWrittenApart = 64 * 1024;

// The head of the answer, and its body when `withBody`.
QByteArray responseText(const HttpResponse& response, bool close, bool withBody)
{
    // The status line, the fixed headers with their numbers and the blank
    // line take at most 121 bytes (the longest reason phrase has 31).
    qsizetype room = 160 + response.contentType.size() + (withBody ? response.body.size() : 0);
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        room += name.size() + value.size() + 4;
        hasLength = hasLength || sameHeaderName(name, "Content-Length");
    }
    AnswerText text(room);
    text << "HTTP/1.1 " << qint64(response.status) << " " << reasonPhrase(response.status) << "\r\n";
    for (const auto& [name, value] : response.headers) {
        text << name << ": " << value << "\r\n";
    }
    if (!response.body.isEmpty() || response.status != 204) {
        text << "Content-Type: " << response.contentType << "\r\n";
    }
    if (!hasLength) {
        text << "Content-Length: " << qint64(response.body.size()) << "\r\n";
    }
    if (close) {
        text << "Connection: close\r\n";
    }
    text << "\r\n";
    if (withBody) {
        text << response.body;
    }
    return text.take();
}

// Where the next "\r\n" starts, or -1. Qt's general substring search costs
// more than a whole small request otherwise does.
qsizetype findLineEnd(QByteArrayView text, qsizetype from = 0)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* next = begin + from; next < end;) {
        const auto* cr = static_cast<const char*>(std::memchr(next, '\r', size_t(end - next)));
        if (!cr || cr + 1 >= end) {
            return -1;
        }
        if (cr[1] == '\n') {
            return cr - begin;
        }
        next = cr + 1;
    }
    return -1;
}

// Where the blank line that ends a request head starts, or -1.
qsizetype findHeadEnd(QByteArrayView text)
{
    for (qsizetype lineEnd = findLineEnd(text); lineEnd >= 0; lineEnd = findLineEnd(text, lineEnd + 2)) {
        if (text.sliced(lineEnd + 2).startsWith("\r\n")) {
            return lineEnd;
        }
    }
    return -1;
}

// Whether a line of the text ends in a line feed without a carriage return before it.
bool hasBareLineFeed(QByteArrayView text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* next = begin; next < end;) {
        const auto* lf = static_cast<const char*>(std::memchr(next, '\n', size_t(end - next)));
        if (!lf) {
            return false;
        }
        if (lf == begin || lf[-1] != '\r') {
            return true;
        }
        next = lf + 1;
    }
    return false;
}

QByteArray errorAnswer(int status, const QString& message, bool close)
{
    HttpResponse response = HttpResponse::json(status, QJsonObject{{QStringLiteral("message"), message}});
    return responseText(response, close, true);
}

// The characters of a token: visible ASCII but the separators.
constexpr std::array<bool, 128> tokenCharacters = [] {
    std::array<bool, 128> allowed{};
    for (std::size_t c = '!'; c < 127; ++c) {
        allowed[c] = true;
    }
    for (const char separator : std::string_view("()<>@,;:\\\"/[]?={}")) {
        allowed[std::size_t(separator)] = false;
    }
    return allowed;
}();

bool isToken(QByteArrayView text)
{
    if (text.isEmpty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < tokenCharacters.size() && tokenCharacters[code];
    });
}

// The text as an array, shared with a constant one when it is a method or a
// header name that most requests send: each request made those anew.
QByteArray commonText(QByteArrayView text)
{
    static const std::array common{
        QByteArrayLiteral("GET"),          QByteArrayLiteral("POST"),
        QByteArrayLiteral("PATCH"),        QByteArrayLiteral("DELETE"),
        QByteArrayLiteral("HEAD"),         QByteArrayLiteral("Host"),
        QByteArrayLiteral("apikey"),       QByteArrayLiteral("Authorization"),
        QByteArrayLiteral("Accept"),       QByteArrayLiteral("Accept-Encoding"),
        QByteArrayLiteral("Content-Type"), QByteArrayLiteral("Content-Length"),
        QByteArrayLiteral("Connection"),   QByteArrayLiteral("User-Agent"),
        QByteArrayLiteral("Prefer"),
    };
    for (const QByteArray& known : common) {
        if (text == known) {
            return known;
        }
    }
    return text.toByteArray();
}

// Percent-decoded UTF-8; text without a '%' is taken as it is.
QString percentDecoded(QByteArrayView text)
{
    if (!text.contains('%')) {
        return QString::fromUtf8(text);
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toByteArray()));
}

QList<std::pair<QString, QString>> decodeQuery(QByteArrayView encoded)
{
    QList<std::pair<QString, QString>> items;
    qsizetype start = 0;
    while (start <= encoded.size()) {
        qsizetype end = encoded.indexOf('&', start);
        if (end < 0) {
            end = encoded.size();
        }
        const QByteArrayView part = encoded.sliced(start, end - start);
        start = end + 1;
        if (part.isEmpty()) {
            continue;
        }
        const qsizetype equals = part.indexOf('=');
        const QByteArrayView name = equals < 0 ? part : part.first(equals);
        const QByteArrayView value = equals < 0 ? QByteArrayView() : part.sliced(equals + 1);
        items.append({percentDecoded(name), percentDecoded(value)});
    }
    return items;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, Dispatch dispatch,
                               TakeOver takeOver)
    : QObject(socket)
    , m_socket(socket)
    , m_limits(limits)
    , m_dispatch(std::move(dispatch))
    , m_takeOver(std::move(takeOver))
    , m_peer(socket->peerAddress().toString())
{
    socket->setReadBufferSize(keylessReadAhead);
    // Each answer leaves in one write; Nagle's wait would only delay the
    // last piece of a large one.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readIncoming);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::outputWritten);
    connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    m_turnTimer.setSingleShot(true);
    connect(&m_turnTimer, &QTimer::timeout, this, &HttpConnection::readIncoming);
    updateTimer();
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &HttpConnection::readIncoming, Qt::QueuedConnection);
    }
}

HttpConnection::~HttpConnection()
{
    releaseBody();
    unsentLoad().addUnsentBytes(m_peer, -m_unsentHeld);
    if (m_ended) {
        m_ended(m_presentedKey);
    }
}

void HttpConnection::checkBodiesWith(HeadCheck check, std::shared_ptr<PeerLoad> load,
                                     std::shared_ptr<KeylessShare> keyless)
{
    m_checkHead = std::move(check);
    m_load = std::move(load);
    m_keyless = std::move(keyless);
}

void HttpConnection::recognizeKeyWith(KeyCheck check)
{
    m_keyCheck = std::move(check);
    if (!m_keyCheck) {
        m_presentedKey = true;
        m_socket->setReadBufferSize(readAhead);
    }
}

bool HttpConnection::mayGiveWayToKeyed(std::chrono::steady_clock::time_point now) const
{
    if (m_presentedKey || !slotYieldRank()) {
        return false;
    }
    if (m_sentHead || now - m_opened >= firstHeadGrace) {
        return true;
    }
    return !hasHeadWaiting();
}

bool HttpConnection::hasHeadWaiting() const
{
    // What has arrived but not been handled yet, when the server was busy:
    // the socket may have read the start from the system before this
    // connection was made of it, the rest waits in the system. A client that
    // sends its head in pieces is not the application, which writes each head whole.
    std::array<char, longestHead> start{};
    // Only what the socket holds: a peek beyond it would read from the system unseen.
    const qint64 held = std::min<qint64>(m_socket->bytesAvailable(), longestHead);
    qint64 arrived = held > 0 ? std::max<qint64>(m_socket->peek(start.data(), held), 0) : 0;
    if (arrived < longestHead) {
        const ssize_t peeked = ::recv(int(m_socket->socketDescriptor()), start.data() + arrived,
                                      size_t(longestHead - arrived), MSG_PEEK | MSG_DONTWAIT);
        arrived += std::max<ssize_t>(peeked, 0);
    }
    return findHeadEnd(QByteArrayView(start.data(), qsizetype(arrived))) >= 0;
}

bool HttpConnection::sortByKey()
{
    const bool hadKey = m_presentedKey;
    m_presentedKey = m_presentedKey || (m_keyCheck && m_keyCheck(m_head->request));
    const bool firstHead = !m_sentHead;
    m_sentHead = true;
    if (m_presentedKey && !hadKey) {
        m_socket->setReadBufferSize(readAhead);
        return true;
    }
    if (firstHead && !m_presentedKey && m_admitKeyless && !m_admitKeyless(this)) {
        m_head.reset();
        refuseInTurn(503, QStringLiteral("Too many open connections"));
        return false;
    }
    return true;
}

bool HttpConnection::takeKeylessTurn()
{
    if (m_presentedKey) {
        return true;
    }
    if (m_turnTimer.isActive()) {
        return false;
    }
    const std::chrono::milliseconds wait = m_keyless->takeTurn();
    if (wait.count() == 0) {
        return true;
    }
    m_turnTimer.start(wait);
    return false;
}

bool HttpConnection::admitBody()
{
    const qint64 length = m_head->bodyLength;
    if (length == 0) {
        return true;
    }
    std::optional<HttpResponse> refusal = m_checkHead ? m_checkHead(m_head->request, length) : std::nullopt;
    if (!refusal) {
        return true;
    }
    m_head.reset();
    m_closeAfterAnswer = true;
    answer(*refusal, true);
    return false;
}

bool HttpConnection::holdArrivedBody()
{
    const qint64 arrived = std::min(qint64(m_buffer.size()) - m_head->size, m_head->bodyLength);
    const qint64 more = arrived - m_bodyHeld;
    if (more <= 0) {
        return true;
    }
    if (m_bodyHeld == 0) {
        m_bodyKeyless = !m_presentedKey;
    }
    const bool fits = m_bodyKeyless
                          ? m_keyless->load().bodyBytes() + more <= m_limits.maxKeylessBodyBytes
                          : m_load->bodyBytes() + more <= m_limits.maxHeldBodyBytes &&
                                m_load->of(m_peer).bodyBytes + more <= m_limits.maxHeldBodyBytesPerPeer;
    if (!fits) {
        HttpResponse refusal = HttpResponse::json(
            503, QJsonObject{{QStringLiteral("message"),
                              QStringLiteral("The server holds too many request bodies; try again later")}});
        refusal.headers.append({QByteArray("Retry-After"), QByteArray("1")});
        m_head.reset();
        m_closeAfterAnswer = true;
        answer(refusal, true);
        return false;
    }
    bodyLoad().addBodyBytes(m_peer, more);
    m_bodyHeld = arrived;
    return true;
}

void HttpConnection::releaseBody()
{
    if (m_bodyHeld != 0) {
        bodyLoad().addBodyBytes(m_peer, -m_bodyHeld);
        m_bodyHeld = 0;
    }
}

void HttpConnection::refuseAtOnce(QTcpSocket* socket, int status, const QString& message,
                                  std::chrono::milliseconds patience)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(patience, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(errorAnswer(status, message, true));
    socket->disconnectFromHost();
}

void HttpConnection::readIncoming()
{
    if (m_closing) {
        m_socket->readAll();
        return;
    }
    if (m_heldForOutput) {
        updateTimer(); // what arrives stays in the socket
        return;
    }
    if (m_firstRequest) {
        // Looked at before anything is read, so that a connection taken over
        // keeps its request for the new owner.
        const QByteArray start = m_socket->peek(longestHead);
        const qsizetype headEnd = findHeadEnd(start);
        if (headEnd < 0 && start.size() < longestHead && !hasBareLineFeed(start)) {
            updateTimer();
            return; // the head is not complete yet
        }
        if (headEnd >= 0 && handOver(start, headEnd)) {
            return; // taken over, refused, or waiting for its turn
        }
        m_firstRequest = false;
    }
    handleBuffered();
}

bool HttpConnection::handOver(const QByteArray& start, qsizetype headEnd)
{
    const Taker taker = m_takeOver(start.left(headEnd));
    if (!taker) {
        return false;
    }
    if (!m_sentHead) {
        // Sorted by its key as any other head is.
        m_head = parseHead(start, headEnd);
        if (!m_head || !sortByKey()) {
            m_firstRequest = false;
            return true; // refused
        }
        m_head.reset();
    }
    if (!takeKeylessTurn()) {
        updateTimer();
        return true; // handed over in its turn
    }
    m_firstRequest = false;
    m_ended = nullptr; // its new owner holds what it takes
    disconnect(m_socket, nullptr, this, nullptr);
    setParent(nullptr);
    deleteLater();
    taker(m_socket);
    return true;
}

void HttpConnection::readWanted()
{
    // A body is read once its request is admitted.
    const qint64 wanted =
        !m_head ? longestHead + 1 : m_head->size + (m_head->admitted ? m_head->bodyLength : 0);
    // Read into the buffer itself: a block of the whole wanted size for
    // each small request cost more than parsing it.
    const qint64 missing = std::min(wanted - qint64(m_buffer.size()), m_socket->bytesAvailable());
    if (missing > 0) {
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + qsizetype(missing));
        const qint64 read = m_socket->read(m_buffer.data() + had, missing);
        m_buffer.resize(had + qsizetype(std::max<qint64>(read, 0)));
    }
}

void HttpConnection::handleBuffered()
{
    int served = 0;
    while (!m_busy && !m_closing) {
        if (served >= (m_presentedKey ? requestsPerTurn : 1)) {
            // The others' requests come first; the rest wait in the buffer.
            QMetaObject::invokeMethod(this, &HttpConnection::handleBuffered, Qt::QueuedConnection);
            break;
        }
        if (holdsTooMuchOutput()) {
            m_heldForOutput = true;
            break;
        }
        readWanted();
        if (!m_head) {
            const qsizetype headEnd = findHeadEnd(m_buffer);
            if (hasBareLineFeed(
                    QByteArrayView(m_buffer).first(headEnd < 0 ? m_buffer.size() : headEnd + 2))) {
                refuse(400, QStringLiteral("The lines of a request head must end with CR LF"));
                break;
            }
            if (headEnd < 0 ? m_buffer.size() > longestHead : headEnd + 4 > longestHead) {
                refuse(431, QStringLiteral("The request head is too large"));
                break;
            }
            if (headEnd < 0) {
                break;
            }
            m_head = parseHead(m_buffer, headEnd);
            if (!m_head) {
                break; // refused
            }
            if (!sortByKey()) {
                break; // refused
            }
            m_continueSent = false;
        }
        if (!m_head->admitted) {
            // Before the body is looked at: a request that its head answers counts as served.
            if (!takeKeylessTurn()) {
                break; // served in a later turn
            }
            if (!admitBody()) {
                break; // refused
            }
            m_head->admitted = true;
        }
        const qsizetype needed = m_head->size + qsizetype(m_head->bodyLength);
        readWanted();
        if (!holdArrivedBody()) {
            break; // refused
        }
        if (m_buffer.size() < needed) {
            if (m_head->expectsContinue && !m_continueSent) {
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                m_continueSent = true;
                countUnsent();
            }
            break;
        }
        ++served;
        Head head = std::move(*m_head);
        m_head.reset();
        head.request.body = m_buffer.mid(head.size, qsizetype(head.bodyLength));
        if (m_buffer.size() == needed && m_buffer.capacity() > keptBufferCapacity) {
            m_buffer = QByteArray(); // a large body's room is not kept for small requests
        } else {
            m_buffer.remove(0, needed);
        }
        releaseBody();
        m_busy = true;
        updateTimer();
        m_closeAfterAnswer = !head.keepAlive;
        m_servingRead = head.request.method == "GET";
        QPointer<HttpConnection> self(this);
        if (!m_servingRead && head.request.method != "HEAD") {
            head.request.roomToLeaveUnread = [self](qint64 bytes) {
                return !self || self->hasRoomToLeaveUnread(bytes); // a closed connection leaves nothing
            };
        }
        const quint64 request = ++m_requests;
        const bool withBody = head.request.method != "HEAD";
        m_dispatching = true;
        m_dispatch(head.request, [self, request, withBody](HttpResponse response) {
            // Only the first answer to the request being served counts.
            if (!self || !self->m_busy || self->m_requests != request) {
                return;
            }
            self->answer(response, withBody);
        });
        if (!self) {
            return;
        }
        m_dispatching = false;
    }
    updateTimer();
}

std::optional<HttpConnection::Head> HttpConnection::parseHead(QByteArrayView buffered, qsizetype headEnd)
{
    Head head;
    head.size = headEnd + 4;
    const QByteArrayView text = buffered.first(headEnd);
    qsizetype lineEnd = findLineEnd(text);
    const QByteArrayView requestLine = lineEnd < 0 ? text : text.first(lineEnd);

    // "GET /path?query HTTP/1.1"
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1) {
        refuse(400, QStringLiteral("The request line is malformed"));
        return std::nullopt;
    }
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || !target.startsWith('/') || target.contains(' ') || !version.startsWith("HTTP/")) {
        refuse(400, QStringLiteral("The request line is malformed"));
        return std::nullopt;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        refuse(505, QStringLiteral("Only HTTP/1.1 and HTTP/1.0 are served"));
        return std::nullopt;
    }
    HttpRequest& request = head.request;
    request.peer = m_peer;
    request.method = commonText(method);
    const qsizetype question = target.indexOf('?');
    const QByteArrayView path = question < 0 ? target : target.first(question);
    request.path = percentDecoded(path);
    if (question >= 0) {
        request.query = decodeQuery(target.sliced(question + 1));
    }

    std::optional<qint64> length;
    QByteArray connection;
    request.headers.reserve(16); // more than most clients send, so that the list is not grown
    while (lineEnd >= 0) {
        const qsizetype start = lineEnd + 2;
        lineEnd = findLineEnd(text, start);
        const QByteArrayView line = text.sliced(start, (lineEnd < 0 ? text.size() : lineEnd) - start);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon))) {
            refuse(400, QStringLiteral("A request header is malformed"));
            return std::nullopt;
        }
        const QByteArray name = commonText(line.first(colon));
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        if (sameHeaderName(name, "Content-Length")) {
            bool ok = false;
            const qint64 parsed = value.toLongLong(&ok);
            const bool digitsOnly = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            if (!ok || !digitsOnly || (length && *length != parsed)) {
                refuse(400, QStringLiteral("The Content-Length header is malformed"));
                return std::nullopt;
            }
            length = parsed;
        } else if (sameHeaderName(name, "Transfer-Encoding")) {
            refuse(501, QStringLiteral("Request bodies must come with a Content-Length"));
            return std::nullopt;
        } else if (sameHeaderName(name, "Connection")) {
            connection = value.toLower();
        } else if (sameHeaderName(name, "Expect")) {
            head.expectsContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        }
        request.headers.append({name, value});
    }
    if (length && *length > largestBody) {
        refuse(413, QStringLiteral("The request body is too large"));
        return std::nullopt;
    }
    head.bodyLength = length.value_or(0);
    head.keepAlive =
        version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    return head;
}

void HttpConnection::answer(const HttpResponse& response, bool withBody)
{
    const bool bodyApart = withBody && response.body.size() >= bodyWrittenApart;
    if (m_servingRead && withBody && !hasRoomToLeaveUnread(response.body.size())) {
        // Nothing was changed: the client may ask again once it has read
        // what it left unread.
        m_servingRead = false;
        answer(HttpResponse::tooManyUnread(), true);
        return;
    }
    m_socket->write(responseText(response, m_closeAfterAnswer, withBody && !bodyApart));
    if (bodyApart)
        m_socket->write(response.body);
    // Sent now rather than on the next pass of the event loop; what the
    // system does not take yet stays buffered as before.
    m_socket->flush();
    countUnsent();
    m_busy = false;
    if (m_closeAfterAnswer) {
        m_closing = true;
        m_socket->disconnectFromHost();
        updateTimer();
        return;
    }
    if (!m_dispatching) {
        // An answer given later picks up the requests that arrived meanwhile.
        QMetaObject::invokeMethod(this, &HttpConnection::handleBuffered, Qt::QueuedConnection);
    }
}

void HttpConnection::refuse(int status, const QString& message)
{
    m_closeAfterAnswer = true;
    answer(HttpResponse::json(status, QJsonObject{{QStringLiteral("message"), message}}), true);
}

void HttpConnection::refuseInTurn(int status, const QString& message)
{
    // Answering is work of the server's too: without the key, it takes a turn
    // of the keyless share, and without one the connection ends unanswered.
    if (!m_keyCheck || m_presentedKey || m_keyless->takeTurn().count() == 0) {
        refuse(status, message);
        return;
    }
    m_closing = true;
    m_socket->disconnectFromHost();
    updateTimer();
}

bool HttpConnection::holdsTooMuchOutput() const
{
    const qint64 unsent = m_socket->bytesToWrite();
    if (m_presentedKey) {
        return unsent > m_limits.maxUnsentBytes;
    }
    return unsent > std::min(m_limits.maxUnsentBytes, keylessUnsentBytes) ||
           (unsent > 0 && m_keyless->load().unsentBytes() > m_limits.maxKeylessUnreadAnswerBytes);
}

bool HttpConnection::hasRoomToLeaveUnread(qint64 bytes) const
{
    if (bytes < bodyWrittenApart) {
        return true;
    }
    if (!m_presentedKey) {
        const qint64 keyless = m_keyless->load().unsentBytes();
        return keyless == 0 || keyless + bytes <= m_limits.maxKeylessUnreadAnswerBytes;
    }
    const qint64 ofPeer = m_load->of(m_peer).unsentBytes;
    const qint64 ofAll = m_load->unsentBytes();
    return (ofPeer == 0 || ofPeer + bytes <= m_limits.maxUnreadAnswerBytesPerPeer) &&
           (ofAll == 0 || ofAll + bytes <= m_limits.maxUnreadAnswerBytes);
}

void HttpConnection::countUnsent()
{
    const qint64 unsent = m_socket->bytesToWrite();
    if (m_unsentKeyless == m_presentedKey) {
        // The connection has presented the key since: what it left unread
        // moves to the share of those that have.
        unsentLoad().addUnsentBytes(m_peer, -m_unsentHeld);
        m_unsentKeyless = !m_presentedKey;
        unsentLoad().addUnsentBytes(m_peer, m_unsentHeld);
    }
    unsentLoad().addUnsentBytes(m_peer, unsent - m_unsentHeld);
    m_unsentHeld = unsent;
}

void HttpConnection::outputWritten()
{
    countUnsent();
    if (m_waiting == Waiting::reader || m_waiting == Waiting::close) {
        m_timer.start(); // the client reads: it gets the full time again
    }
    if (m_heldForOutput && !holdsTooMuchOutput()) {
        m_heldForOutput = false;
        // What arrived meanwhile waits in the socket, with no new signal to tell.
        QMetaObject::invokeMethod(this, &HttpConnection::readIncoming, Qt::QueuedConnection);
    }
}

void HttpConnection::updateTimer()
{
    Waiting now = Waiting::request;
    if (m_closing) {
        now = Waiting::close;
    } else if (m_busy) {
        now = Waiting::nothing;
    } else if (m_heldForOutput) {
        now = Waiting::reader;
    } else if (m_head || !m_buffer.isEmpty() || m_socket->bytesAvailable() > 0) {
        now = Waiting::rest;
    }
    if (now == m_waiting) {
        return; // a request that keeps arriving slowly gains no time
    }
    m_waiting = now;
    if (now == Waiting::nothing) {
        m_timer.stop();
    } else {
        m_timer.start(now == Waiting::rest ? m_limits.requestTimeout : m_limits.idleTimeout);
    }
}

std::optional<int> HttpConnection::slotYieldRank() const
{
    switch (m_waiting) {
    case Waiting::request:
        return 0;
    case Waiting::rest:
        return 1;
    case Waiting::close:
    case Waiting::reader:
    case Waiting::nothing:
        break;
    }
    return std::nullopt;
}

void HttpConnection::yieldSlot()
{
    switch (m_waiting) {
    case Waiting::request:
        m_closing = true;
        m_socket->disconnectFromHost();
        updateTimer();
        return;
    case Waiting::rest:
        refuseInTurn(503, QStringLiteral("Too many open connections"));
        return;
    case Waiting::nothing:
    case Waiting::reader:
    case Waiting::close:
        return;
    }
}

void HttpConnection::timedOut()
{
    switch (m_waiting) {
    case Waiting::nothing:
        return;
    case Waiting::rest:
        refuse(408, QStringLiteral("The request did not arrive in time"));
        return;
    case Waiting::request:
        m_closing = true;
        m_socket->disconnectFromHost();
        updateTimer();
        return;
    case Waiting::reader:
    case Waiting::close:
        m_socket->abort();
        m_socket->deleteLater();
        return;
    }
}

#include "moc_HttpConnection.cpp"
