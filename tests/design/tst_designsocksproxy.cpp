// The screenshot's SOCKS5 proxy, spoken to over loopback by a real client
// with a local server as the target and made-up names: what it lets through
// and relays, what it refuses with which code, names that answer differently
// on a second lookup, and clients from elsewhere.
#include "design/CheckedSocksProxy.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SocksProxyReply = CheckedSocksProxy::Reply;

namespace {

// Runs a CheckedSocksProxy between a hand-written SOCKS5 client and a QTcpServer on loopback. A
// test gives the proxy the typed URL and a fake resolver, sends the greeting, reads the two-byte
// answer, and only then sends a connect request for the target's port. The target shows whether a
// connection got through, and the resolver's record shows which names were looked up. The helpers
// build the bytes by hand, so malformed and unsupported requests can be sent as well. Everything
// waits by running the event loop, never by blocking on a socket.
constexpr char socksProxyAddressIPv4 = 0x01;
constexpr char socksProxyAddressDomain = 0x03;
constexpr char socksProxyAddressIPv6 = 0x04;

// Takes the length from the list, so zero bytes in the middle are kept. A plain string literal
// would end at the first one, and nearly every SOCKS5 message contains one.
QByteArray socksProxyBytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// Takes the list by value, so the coroutine holds its own copy and does not depend on the caller's
// variable.
QCoro::Task<QList<QHostAddress>> socksProxyAnswered(QList<QHostAddress> addresses)
{
    co_return addresses;
}

QList<QHostAddress> socksProxyAddresses(std::initializer_list<const char16_t*> texts)
{
    QList<QHostAddress> list;
    for (const char16_t* text : texts)
        list.append(QHostAddress(QString::fromUtf16(text)));
    return list;
}

// Made-up names and their answers, one answer per lookup; the last one repeats.
struct SocksProxyFakeNames
{
    // Keyed by the name in lower case without a trailing dot, the form socksProxyResolverOf()
    // reduces a host to before it looks here.
    QHash<QString, QList<QList<QHostAddress>>> answers;
    // Holds the names as the proxy passed them, before any lower-casing, with one entry per
    // lookup.
    QStringList asked;
};

HostReach::Resolver socksProxyResolverOf(std::shared_ptr<SocksProxyFakeNames> names)
{
    // The lambda shares ownership of the names, so the test can read the record while the proxy
    // still uses the resolver. It is not a coroutine itself but returns the task of one, so no
    // capture is needed after it returns.
    return [names](QString host) {
        names->asked.append(host);
        const QString name = host.toLower();
        QList<QList<QHostAddress>>& queue = names->answers[name.endsWith(u'.') ? name.chopped(1) : name];
        const QList<QHostAddress> answer = queue.size() > 1 ? queue.takeFirst() : queue.value(0);
        return socksProxyAnswered(answer);
    };
}

std::shared_ptr<SocksProxyFakeNames> socksProxySampleNames()
{
    auto names = std::make_shared<SocksProxyFakeNames>();
    names->answers = {
        {u"acme.test"_s, {socksProxyAddresses({u"127.0.0.1"})}},
        {u"sneaky.test"_s, {socksProxyAddresses({u"127.0.0.1"})}},
        {u"intranet.test"_s, {socksProxyAddresses({u"10.1.2.3"})}},
        {u"metadata.test"_s, {socksProxyAddresses({u"169.254.169.254"})}},
        {u"six.test"_s, {socksProxyAddresses({u"::1"})}},
        {u"mixed.test"_s, {socksProxyAddresses({u"203.0.113.7", u"192.168.1.1"})}},
        {u"nowhere.test"_s, {QList<QHostAddress>()}},
    };
    return names;
}

// Lays out version, command, a reserved zero, address type, address and port. The command and
// version are passed through unchecked so that refusals can be provoked.
QByteArray socksProxyConnectRequest(char version, char command, char type, const QString& host, quint16 port)
{
    QByteArray request = socksProxyBytesOf({version, command, 0x00, type});
    if (type == socksProxyAddressDomain) {
        // The length of a name travels in a single byte, so a host here must not be longer than
        // 255 characters.
        request.append(char(host.size()));
        request.append(host.toLatin1());
    } else if (type == socksProxyAddressIPv4) {
        const quint32 ipv4 = QHostAddress(host).toIPv4Address();
        for (const int shift : {24, 16, 8, 0})
            request.append(char((ipv4 >> shift) & 0xFF));
    } else if (type == socksProxyAddressIPv6) {
        const Q_IPV6ADDR ipv6 = QHostAddress(host).toIPv6Address();
        request.append(reinterpret_cast<const char*>(ipv6.c), 16);
    } else {
        // An unknown type has no defined address length, so four filler bytes take the address's
        // place before the port.
        request.append("\x01\x02\x03\x04", 4);
    }
    // The port goes out in network order, high byte first: 8080 is 0x1F90 and is sent as 1F 90.
    request.append(char(port >> 8));
    request.append(char(port & 0xFF));
    return request;
}

// A client of the proxy, as the web engine is one.
class SocksProxyClient
{
public:
    explicit SocksProxyClient(const CheckedSocksProxy& proxy)
    {
        // Keeps a proxy configured for the application or the system from getting between this
        // client and the proxy under test.
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(proxy.address(), proxy.port());
    }

    // The next `count` bytes, or what came before the proxy closed.
    QByteArray receive(qsizetype count)
    {
        // Returns nothing on a timeout, even if some bytes have come. After a close it returns
        // what is left, which may be shorter than count, so callers check the size. Bytes beyond
        // count stay in the socket for the next read.
        if (!QTest::qWaitFor([&] { return socket.bytesAvailable() >= count || !isOpen(); }, 10000))
            return QByteArray();
        return socket.read(count);
    }

    // Still connecting counts as open, so a client that has only just been created is not mistaken
    // for one the proxy has closed.
    bool isOpen() const { return socket.state() != QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
};

QByteArray socksProxyPatterned(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The period of 251 does not divide a power of two, so lost or swapped blocks change the
    // bytes: 16384 % 251 is 69, and a block that is 16 KiB out of place is off by 69 steps in the
    // pattern.
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = char(seed + index % 251);
    return bytes;
}

} // namespace

class DesignSocksProxyTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new server for each data row, so a pending connection can only come from the row being
        // tested. listen() without a port lets the system choose a free one, which the requests
        // read from serverPort().
        m_target = std::make_unique<QTcpServer>();
        m_target->setProxy(QNetworkProxy::NoProxy);
        QVERIFY(m_target->listen(QHostAddress::LocalHost));
    }

    void greetings_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("staysOpen");
        // A greeting is the version, the number of methods and then the methods, where 00 means no
        // authentication. The answer 05 00 accepts that method; 05 FF says none is acceptable, and
        // the connection closes after it.
        QTest::newRow("no authentication")
            << socksProxyBytesOf({0x05, 0x01, 0x00}) << socksProxyBytesOf({0x05, 0x00}) << true;
        QTest::newRow("among other methods")
            << socksProxyBytesOf({0x05, 0x03, 0x01, 0x02, 0x00}) << socksProxyBytesOf({0x05, 0x00}) << true;
        QTest::newRow("only a password offered")
            << socksProxyBytesOf({0x05, 0x01, 0x02}) << socksProxyBytesOf({0x05, char(0xFF)}) << false;
        QTest::newRow("SOCKS4") << socksProxyBytesOf({0x04, 0x01, 0x00, 0x50})
                                << socksProxyBytesOf({0x05, char(0xFF)}) << false;
    }

    void greetings()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, answer);
        QFETCH(bool, staysOpen);
        CheckedSocksProxy proxy(QUrl(u"https://acme.test"_s), socksProxyResolverOf(socksProxySampleNames()));
        QVERIFY(proxy.listen());
        SocksProxyClient client(proxy);
        client.socket.write(greeting);
        QCOMPARE(client.receive(answer.size()), answer);
        if (!staysOpen)
            QTRY_VERIFY(!client.isOpen());
        // For a refused greeting the close has already been waited for. For an accepted one this
        // looks once, right after the answer.
        QVERIFY(client.isOpen() == staysOpen);
    }

    void requests_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<char>("version");
        QTest::addColumn<char>("command");
        QTest::addColumn<char>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<SocksProxyReply>("reply");
        const QString acme = u"https://acme.test"_s;
        QTest::newRow("typed name leading inside") << acme << char(5) << char(1) << socksProxyAddressDomain
                                                   << u"acme.test"_s << SocksProxyReply::succeeded;
        // The typed host has to match without regard to capitals or the dot at the end.
        QTest::newRow("typed name in capitals, rooted")
            << acme << char(5) << char(1) << socksProxyAddressDomain << u"ACME.test."_s
            << SocksProxyReply::succeeded;
        // The URL says port 8080 but requests() asks for the target's own port, so it is the host
        // that has to match and not the port.
        QTest::newRow("typed loopback address")
            << u"http://127.0.0.1:8080"_s << char(5) << char(1) << socksProxyAddressIPv4 << u"127.0.0.1"_s
            << SocksProxyReply::succeeded;
        QTest::newRow("other name to loopback") << acme << char(5) << char(1) << socksProxyAddressDomain
                                                << u"sneaky.test"_s << SocksProxyReply::notAllowed;
        QTest::newRow("other name to a private network")
            << acme << char(5) << char(1) << socksProxyAddressDomain << u"intranet.test"_s
            << SocksProxyReply::notAllowed;
        QTest::newRow("other name to link-local") << acme << char(5) << char(1) << socksProxyAddressDomain
                                                  << u"metadata.test"_s << SocksProxyReply::notAllowed;
        QTest::newRow("other name to IPv6 loopback") << acme << char(5) << char(1) << socksProxyAddressDomain
                                                     << u"six.test"_s << SocksProxyReply::notAllowed;
        QTest::newRow("one address of several inside")
            << acme << char(5) << char(1) << socksProxyAddressDomain << u"mixed.test"_s
            << SocksProxyReply::notAllowed;
        QTest::newRow("localhost by name") << acme << char(5) << char(1) << socksProxyAddressDomain
                                           << u"localhost"_s << SocksProxyReply::notAllowed;
        QTest::newRow("loopback address not typed") << acme << char(5) << char(1) << socksProxyAddressIPv4
                                                    << u"127.0.0.1"_s << SocksProxyReply::notAllowed;
        QTest::newRow("private address not typed") << acme << char(5) << char(1) << socksProxyAddressIPv4
                                                   << u"192.168.0.1"_s << SocksProxyReply::notAllowed;
        QTest::newRow("private address written as a name")
            << acme << char(5) << char(1) << socksProxyAddressDomain << u"10.0.0.1"_s
            << SocksProxyReply::notAllowed;
        QTest::newRow("IPv6 loopback address not typed")
            << acme << char(5) << char(1) << socksProxyAddressIPv6 << u"::1"_s << SocksProxyReply::notAllowed;
        QTest::newRow("name without addresses") << acme << char(5) << char(1) << socksProxyAddressDomain
                                                << u"nowhere.test"_s << SocksProxyReply::hostUnreachable;
        // This and the next row use the typed host, which a connect request would reach, so the
        // command alone is the reason for the refusal.
        QTest::newRow("BIND") << acme << char(5) << char(2) << socksProxyAddressDomain << u"acme.test"_s
                              << SocksProxyReply::commandNotSupported;
        QTest::newRow("UDP ASSOCIATE") << acme << char(5) << char(3) << socksProxyAddressDomain
                                       << u"acme.test"_s << SocksProxyReply::commandNotSupported;
        QTest::newRow("unknown address type") << acme << char(5) << char(1) << char(0x05) << QString()
                                              << SocksProxyReply::addressTypeNotSupported;
        QTest::newRow("request of another version") << acme << char(4) << char(1) << socksProxyAddressDomain
                                                    << u"acme.test"_s << SocksProxyReply::generalFailure;
    }

    // A refused request reaches nothing and closes; an allowed one relays
    // both ways, in order, through buffers much smaller than what it carries,
    // and one side closing closes the other once all has arrived.
    void requests()
    {
        QFETCH(QString, typed);
        QFETCH(char, version);
        QFETCH(char, command);
        QFETCH(char, type);
        QFETCH(QString, host);
        QFETCH(SocksProxyReply, reply);
        CheckedSocksProxy::Limits limits;
        // The upload of 300 KiB is almost 19 times this buffer and the download of 2 MiB is 128
        // times, so the relay has to stop and resume reading many times.
        limits.bufferBytes = 16 * 1024;
        const std::shared_ptr<SocksProxyFakeNames> names = socksProxySampleNames();
        CheckedSocksProxy proxy(QUrl(typed), socksProxyResolverOf(names), limits, nullptr);
        QVERIFY(proxy.listen());
        SocksProxyClient client(proxy);
        client.socket.write(socksProxyBytesOf({0x05, 0x01, 0x00}));
        QCOMPARE(client.receive(2), socksProxyBytesOf({0x05, 0x00}));
        client.socket.write(socksProxyConnectRequest(version, command, type, host, m_target->serverPort()));

        // Four header bytes, four of an IPv4 address and two of the port make ten. Refusals have
        // the same length and address type, so one read serves both outcomes.
        const QByteArray answer = client.receive(10);
        QCOMPARE(answer.size(), 10);
        QCOMPARE(answer.first(4), socksProxyBytesOf({0x05, char(reply), 0x00, socksProxyAddressIPv4}));
        if (reply != SocksProxyReply::succeeded) {
            // The close comes first, since by then the proxy is done with the request. Looking for
            // a connection at the target earlier could miss one still on its way.
            QTRY_VERIFY(!client.isOpen());
            QVERIFY(!m_target->hasPendingConnections());
            return;
        }
        QTRY_VERIFY(m_target->hasPendingConnections());
        // The server is the parent of this socket, but deleting it here first is allowed and takes
        // it off the server's children.
        const std::unique_ptr<QTcpSocket> target(m_target->nextPendingConnection());

        const QByteArray up = socksProxyPatterned(300 * 1024, 'a');
        const QByteArray down = socksProxyPatterned(2 * 1024 * 1024, 'k');
        client.socket.write(up);
        target->write(down);
        QByteArray cameUp;
        QByteArray cameDown;
        // Each call takes what has arrived on both sides and adds it up, so it can be polled.
        // Reading both keeps either direction from stalling behind the other. Using >= ends the
        // wait on surplus bytes too, and the hashes then differ.
        const auto allArrived = [&] {
            cameUp += target->readAll();
            cameDown += client.socket.readAll();
            return cameUp.size() >= up.size() && cameDown.size() >= down.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(allArrived(), 20000);
        QCOMPARE(QCryptographicHash::hash(cameUp, QCryptographicHash::Sha256),
                 QCryptographicHash::hash(up, QCryptographicHash::Sha256));
        QCOMPARE(QCryptographicHash::hash(cameDown, QCryptographicHash::Sha256),
                 QCryptographicHash::hash(down, QCryptographicHash::Sha256));

        // Written and closed in one go, so the proxy sees the close with data still to pass on.
        // Everything earlier has been read already, so the client must find exactly these words,
        // which stay readable after its socket has disconnected.
        target->write("last words");
        target->disconnectFromHost();
        QTRY_VERIFY(!client.isOpen());
        QCOMPARE(client.socket.readAll(), QByteArray("last words"));
    }

    // A name that answers with an address outside first and one inside later
    // is looked up once, and the proxy connects where that answer pointed.
    void nameThatAnswersDifferentlyLater()
    {
        const auto names = std::make_shared<SocksProxyFakeNames>();
        names->answers.insert(u"rebind.test"_s,
                              {socksProxyAddresses({u"203.0.113.7"}), socksProxyAddresses({u"127.0.0.1"})});
        CheckedSocksProxy::Limits limits;
        limits.connectTimeout = 1500ms;
        CheckedSocksProxy proxy(QUrl(u"https://acme.test"_s), socksProxyResolverOf(names), limits, nullptr);
        QVERIFY(proxy.listen());
        SocksProxyClient client(proxy);
        client.socket.write(socksProxyBytesOf({0x05, 0x01, 0x00}));
        QCOMPARE(client.receive(2), socksProxyBytesOf({0x05, 0x00}));
        client.socket.write(socksProxyConnectRequest(0x05, 0x01, socksProxyAddressDomain, u"rebind.test"_s,
                                                     m_target->serverPort()));
        const QByteArray answer = client.receive(10);
        QCOMPARE(answer.size(), 10);
        // Any failure code will do, because it depends on the machine's network whether the
        // attempt is rejected at once or runs into the timeout.
        QVERIFY(answer.at(1) != char(SocksProxyReply::succeeded));
        QTRY_VERIFY(!client.isOpen());
        QVERIFY(!m_target->hasPendingConnections());
        QCOMPARE(names->asked, QStringList{u"rebind.test"_s});
    }

    // Judged by the peer's address alone: a test cannot connect from outside
    // loopback without traffic to an address of the machine's network.
    void onlyClientsOnThisMachinesLoopback()
    {
        const QList<std::pair<const char16_t*, bool>> peers{
            {u"127.0.0.1", true},        {u"127.8.9.10", true}, {u"::1", true},
            {u"::ffff:127.0.0.1", true}, {u"192.0.2.2", false}, {u"10.0.0.5", false},
            {u"2001:db8::1", false},     {u"0.0.0.0", false},
        };
        for (const auto& [peer, served] : peers)
            QVERIFY2(CheckedSocksProxy::servesClientFrom(QHostAddress(QString::fromUtf16(peer))) == served,
                     qPrintable(QString::fromUtf16(peer)));
    }

private:
    std::unique_ptr<QTcpServer> m_target;
};

VORNELO_TEST_GUILESS_MAIN(DesignSocksProxyTest)
#include "tst_designsocksproxy.moc"
