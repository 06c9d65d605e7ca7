#include "design/CheckedSocksProxy.h"

#include "store/Alive.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <optional>

using Reply = CheckedSocksProxy::Reply;

namespace {

constexpr char socksVersion = 0x05;
constexpr char socksNoAuthentication = 0x00;
constexpr char socksNoAcceptableMethod = char(0xFF);
constexpr char socksConnect = 0x01;
constexpr char socksIPv4 = 0x01;
constexpr char socksDomain = 0x03;
constexpr char socksIPv6 = 0x04;

// Where a CONNECT asks to go: a host name, or an address written as one.
struct SocksTarget
{
    QString host;
    std::optional<QHostAddress> address;
    quint16 port = 0;
};

QString socksBareName(const QString& host)
{
    return host.endsWith(u'.') ? host.chopped(1) : host;
}

bool isSocksTypedHost(const SocksTarget& target, const QUrl& typed)
{
    const QHostAddress typedAddress(typed.host());
    if (target.address && !typedAddress.isNull())
        return *target.address == typedAddress;
    return socksBareName(target.host).compare(socksBareName(typed.host()), Qt::CaseInsensitive) == 0;
}

Reply socksVerdict(const SocksTarget& target, const QList<QHostAddress>& addresses, const QUrl& typed)
{
    if (addresses.isEmpty())
        return Reply::hostUnreachable;
    if (isSocksTypedHost(target, typed))
        return Reply::succeeded;
    if (std::ranges::any_of(addresses, [](const QHostAddress& a) { return HostReach::isLocalAddress(a); }))
        return Reply::notAllowed;
    return Reply::succeeded;
}

QByteArray socksBytes(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

Reply socksReplyForError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return Reply::connectionRefused;
    case QAbstractSocket::NetworkError:
        return Reply::networkUnreachable;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::HostNotFoundError:
        return Reply::hostUnreachable;
    default:
        return Reply::generalFailure;
    }
}

QByteArray socksReplyBytes(Reply reply, const QHostAddress& bound = QHostAddress(QHostAddress::AnyIPv4),
                           quint16 port = 0)
{
    QByteArray bytes = socksBytes({socksVersion, char(reply), 0x00});
    if (bound.protocol() == QAbstractSocket::IPv6Protocol) {
        bytes.append(socksIPv6);
        const Q_IPV6ADDR ipv6 = bound.toIPv6Address();
        bytes.append(reinterpret_cast<const char*>(ipv6.c), 16);
    } else {
        bytes.append(socksIPv4);
        const quint32 ipv4 = bound.toIPv4Address();
        for (const int shift : {24, 16, 8, 0})
            bytes.append(char((ipv4 >> shift) & 0xFF));
    }
    bytes.append(char(port >> 8));
    bytes.append(char(port & 0xFF));
    return bytes;
}

quint8 socksByte(const QByteArray& bytes, qsizetype index)
{
    return quint8(bytes.at(index));
}

// One client's conversation: greeting, request, the checked connection, then
// the relay. It deletes itself when it is over.
class SocksConversation final : public QObject
{
public:
    SocksConversation(QTcpSocket* client, QUrl typed, HostReach::Resolver resolve,
                      CheckedSocksProxy::Limits limits, QObject* parent)
        : QObject(parent)
        , m_client(client)
        , m_typed(std::move(typed))
        , m_resolve(std::move(resolve))
        , m_limits(limits)
    {
        m_client->setParent(this);
        m_client->setReadBufferSize(m_limits.bufferBytes);
        connect(m_client, &QTcpSocket::readyRead, this, &SocksConversation::readHandshake);
        connect(m_client, &QTcpSocket::disconnected, this, [this] { sideEnded(m_client, m_upstream); });
        connect(m_client, &QTcpSocket::errorOccurred, this, &SocksConversation::failed);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            if (m_stage == Stage::connecting)
                refuse(Reply::hostUnreachable);
            else
                end(QByteArray());
        });
        m_deadline.start(m_limits.connectTimeout);
        readHandshake();
    }

private:
    enum class Stage { greeting, request, connecting, relaying, ending };

    void readHandshake()
    {
        if (m_stage == Stage::greeting)
            readGreeting();
        if (m_stage == Stage::request)
            readRequest();
    }

    void readGreeting()
    {
        const QByteArray head = m_client->peek(2);
        if (head.size() < 2)
            return;
        if (head.at(0) != socksVersion) {
            end(socksBytes({socksVersion, socksNoAcceptableMethod}));
            return;
        }
        const qsizetype length = 2 + socksByte(head, 1);
        if (m_client->bytesAvailable() < length)
            return;
        const QByteArray methods = m_client->read(length).sliced(2);
        if (!methods.contains(socksNoAuthentication)) {
            end(socksBytes({socksVersion, socksNoAcceptableMethod}));
            return;
        }
        m_client->write(socksBytes({socksVersion, socksNoAuthentication}));
        m_stage = Stage::request;
    }

    void readRequest()
    {
        const QByteArray head = m_client->peek(5);
        if (head.size() < 4)
            return;
        if (head.at(0) != socksVersion)
            return refuse(Reply::generalFailure);
        if (head.at(1) != socksConnect)
            return refuse(Reply::commandNotSupported);
        qsizetype addressLength = 0;
        switch (head.at(3)) {
        case socksIPv4:
            addressLength = 4;
            break;
        case socksIPv6:
            addressLength = 16;
            break;
        case socksDomain:
            if (head.size() < 5)
                return;
            addressLength = 1 + socksByte(head, 4);
            break;
        default:
            return refuse(Reply::addressTypeNotSupported);
        }
        const qsizetype length = 4 + addressLength + 2;
        if (m_client->bytesAvailable() < length)
            return;
        const QByteArray request = m_client->read(length);
        SocksTarget target;
        const QByteArray address = request.sliced(4, addressLength);
        if (head.at(3) == socksIPv4) {
            quint32 ipv4 = 0;
            for (const char byte : address)
                ipv4 = (ipv4 << 8) | quint8(byte);
            target.address = QHostAddress(ipv4);
        } else if (head.at(3) == socksIPv6) {
            target.address = QHostAddress(reinterpret_cast<const quint8*>(address.constData()));
        } else {
            target.host = QString::fromLatin1(address.sliced(1));
            const QHostAddress written(target.host);
            if (!written.isNull())
                target.address = written;
        }
        if (target.address)
            target.host = target.address->toString();
        target.port = quint16((socksByte(request, length - 2) << 8) | socksByte(request, length - 1));
        m_stage = Stage::connecting;
        open(std::move(target), m_resolve);
    }

    // The host is looked up once; what is connected to is what was checked.
    QCoro::Task<> open(SocksTarget target, HostReach::Resolver resolve)
    {
        const Alive alive(this);
        const bool typed = isSocksTypedHost(target, m_typed);
        if (target.host.isEmpty() || (!typed && HostReach::isLocalHost(target.host))) {
            refuse(target.host.isEmpty() ? Reply::hostUnreachable : Reply::notAllowed);
            co_return;
        }
        QList<QHostAddress> addresses;
        if (target.address) {
            addresses.append(*target.address);
        } else {
            const QString host = target.host;
            addresses = co_await resolve(host);
            if (!alive || m_stage != Stage::connecting)
                co_return;
        }
        const Reply verdict = socksVerdict(target, addresses, m_typed);
        if (verdict != Reply::succeeded) {
            refuse(verdict);
            co_return;
        }
        m_addresses = addresses;
        m_port = target.port;
        m_upstream = new QTcpSocket(this);
        // The application's proxy is this one: the way on goes direct.
        m_upstream->setProxy(QNetworkProxy::NoProxy);
        m_upstream->setReadBufferSize(m_limits.bufferBytes);
        connect(m_upstream, &QTcpSocket::connected, this, &SocksConversation::startRelay);
        connect(m_upstream, &QTcpSocket::errorOccurred, this, &SocksConversation::failed);
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { sideEnded(m_upstream, m_client); });
        connectNext();
    }

    void connectNext()
    {
        if (m_addresses.isEmpty())
            return refuse(socksReplyForError(m_upstream->error()));
        m_upstream->abort();
        m_upstream->connectToHost(m_addresses.takeFirst(), m_port);
    }

    void startRelay()
    {
        m_deadline.stop();
        m_stage = Stage::relaying;
        m_client->write(
            socksReplyBytes(Reply::succeeded, m_upstream->localAddress(), m_upstream->localPort()));
        connect(m_client, &QTcpSocket::readyRead, this, [this] { pump(m_client, m_upstream); });
        connect(m_upstream, &QTcpSocket::bytesWritten, this, [this] { pump(m_client, m_upstream); });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { pump(m_upstream, m_client); });
        connect(m_client, &QTcpSocket::bytesWritten, this, [this] { pump(m_upstream, m_client); });
        pump(m_client, m_upstream);
        pump(m_upstream, m_client);
    }

    // Moves what one side sent to the other while the other holds less than
    // its bound; the rest waits in the first side's bounded read buffer, and
    // that side is read no further until the other has written some.
    void pump(QTcpSocket* from, QTcpSocket* to)
    {
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < m_limits.bufferBytes) {
            const qint64 room = m_limits.bufferBytes - to->bytesToWrite();
            to->write(from->read(std::min(from->bytesAvailable(), room)));
        }
    }

    void failed(QAbstractSocket::SocketError error)
    {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        if (m_stage == Stage::connecting && sender() == m_upstream)
            return connectNext();
        m_stage = Stage::ending;
        m_client->abort();
        if (m_upstream)
            m_upstream->abort();
        deleteLater();
    }

    // Either side ending ends both: the other gets what is left, then closes.
    void sideEnded(QTcpSocket* ended, QTcpSocket* other)
    {
        if (m_stage != Stage::relaying) {
            if (ended == m_client) {
                m_stage = Stage::ending;
                deleteLater();
            }
            return;
        }
        if (other->state() == QAbstractSocket::ConnectedState) {
            other->write(ended->readAll());
            other->disconnectFromHost();
        }
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            m_upstream->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    void refuse(Reply reply)
    {
        if (m_stage == Stage::relaying || m_stage == Stage::ending)
            return;
        end(socksReplyBytes(reply));
    }

    void end(const QByteArray& answer)
    {
        m_stage = Stage::ending;
        m_deadline.stop();
        if (m_upstream)
            m_upstream->abort();
        m_client->write(answer);
        m_client->disconnectFromHost();
        if (m_client->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    QTcpSocket* m_client;
    QTcpSocket* m_upstream = nullptr;
    const QUrl m_typed;
    const HostReach::Resolver m_resolve;
    const CheckedSocksProxy::Limits m_limits;
    QTimer m_deadline;
    Stage m_stage = Stage::greeting;
    QList<QHostAddress> m_addresses;
    quint16 m_port = 0;
};

} // namespace

CheckedSocksProxy::CheckedSocksProxy(QUrl typed, HostReach::Resolver resolve, QObject* parent)
    : CheckedSocksProxy(std::move(typed), std::move(resolve), Limits{}, parent)
{}

CheckedSocksProxy::CheckedSocksProxy(QUrl typed, HostReach::Resolver resolve, Limits limits, QObject* parent)
    : QObject(parent), m_typed(std::move(typed)), m_resolve(std::move(resolve)), m_limits(limits)
{
    m_server.setProxy(QNetworkProxy::NoProxy);
    connect(&m_server, &QTcpServer::newConnection, this, &CheckedSocksProxy::welcome);
}

bool CheckedSocksProxy::listen(const QHostAddress& address)
{
    return m_server.listen(address, 0);
}

QHostAddress CheckedSocksProxy::address() const
{
    return m_server.serverAddress();
}

quint16 CheckedSocksProxy::port() const
{
    return m_server.serverPort();
}

bool CheckedSocksProxy::servesClientFrom(const QHostAddress& peer)
{
    return peer.isLoopback();
}

void CheckedSocksProxy::welcome()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        if (!servesClientFrom(client->peerAddress())) {
            client->abort();
            client->deleteLater();
            continue;
        }
        new SocksConversation(client, m_typed, m_resolve, m_limits, this);
    }
}

#include "moc_CheckedSocksProxy.cpp"
