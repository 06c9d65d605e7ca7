// The homepage fetch against a local web site: the address from the typed
// text, the one GET with its user agent, error pages, bodies that are not
// UTF-8, and the limits on size, redirects, schemes and time.
#include "TestSite.h"
#include "design/BrandDesign.h"
#include "design/HomepageFetch.h"
#include "design/HostReach.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets HomepageFetch read from a local TestSite, and checks both sides of each exchange: the page
// or the Dutch error text the fetch returns, and the paths the site recorded. A test first fills
// site.pages, then awaits the fetch, then compares. The request count shows whether a refusal came
// before or after another request was sent. HostReach, which decides whether an address leads
// inside, is checked on its own as well as through redirects. Each test makes its own site, so
// nothing carries over from one to the next.
class DesignWebFetchTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a slot ending in _data to fill the table for the slot of the same name, then
    // runs that slot once per row, so the two names must stay paired.
    void addressOfTypedText_data();
    void addressOfTypedText();
    void refusesAtTheTemplateLimit();
    void readsThePage_data();
    void readsThePage();
    void followsAFewRedirects();
    void refusals_data();
    void refusals();
    void cutBody();
    void pageWithoutEndIsRefusedEarly();
    void localHosts_data();
    void localHosts();
    void namesThatLeadInside_data();
    void namesThatLeadInside();
    void nameOfThisMachine();
    void pageThatNeverAnswers();
    void hostThatIsNotThere();
};

void DesignWebFetchTest::addressOfTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address"); // empty: "Ongeldig adres"
    QTest::newRow("bare domain") << u"acme.nl"_s << u"https://acme.nl"_s;
    // The no-break space U+00A0 is stripped too. The line break in the last row is not, so
    // QString::trimmed(), which removes both, would not satisfy this table.
    QTest::newRow("spaces and tabs") << u" \tacme.nl\u00a0 "_s << u"https://acme.nl"_s;
    QTest::newRow("with scheme") << u"http://acme.nl/home"_s << u"http://acme.nl/home"_s;
    QTest::newRow("upper-case scheme is not one") << u"HTTP://acme.nl"_s << u"https://HTTP://acme.nl"_s;
    QTest::newRow("other scheme") << u"httpx://acme.nl"_s << QString();
    QTest::newRow("no host") << u"https://"_s << QString();
    QTest::newRow("blank") << u"  \t "_s << QString();
    QTest::newRow("line break kept") << u"acme.nl\n"_s << QString();
}

void DesignWebFetchTest::addressOfTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    const std::optional<QUrl> url = HomepageFetch::addressOf(typed);
    // An empty expectation means addressOf() must return nothing; the failure message then shows
    // the address it returned instead.
    if (address.isEmpty()) {
        QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        return;
    }
    QVERIFY(url);
    QCOMPARE(*url, QUrl(address));
}

void DesignWebFetchTest::refusesAtTheTemplateLimit()
{
    // The list starts one below the maximum with default templates, which is still allowed.
    // Appending one reaches the maximum, and that already refuses: the check is on reaching the
    // limit, not on passing it.
    QList<InvoiceTemplate> templates(BrandDesignRules::templateMaximum - 1);
    QVERIFY(!HomepageFetch::refusal(templates));
    templates.append(InvoiceTemplate{});
    QCOMPARE(
        HomepageFetch::refusal(templates),
        u"Je hebt het maximum van 5 templates bereikt. Verwijder er een voordat je een nieuwe genereert."_s);
}

void DesignWebFetchTest::readsThePage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("html");
    const QByteArray utf8 = "text/html; charset=utf-8";
    QTest::newRow("page") << 200 << utf8 << "<html><body>Acme B.V. — Ütrecht</body></html>"_ba
                          << u"<html><body>Acme B.V. — Ütrecht</body></html>"_s;
    // The status does not turn the answer into an error: the body of a 404 is returned just as
    // that of a 200.
    QTest::newRow("error page is a page")
        << 404 << utf8 << "<html>Not found</html>"_ba << u"<html>Not found</html>"_s;
    // Pages in other charsets are read by the charset they declare.
    QTest::newRow("ISO-8859-1 by its header")
        << 200 << "text/html; charset=ISO-8859-1"_ba
        << "<html>Caf\xe9 \x80 5</html>"_ba << u"<html>Café € 5</html>"_s;
    // The header names no charset, so the declaration is in the body alone. Bytes 0x93 and 0x94
    // are curly quotes in Windows-1252 but control characters in strict ISO-8859-1. The row above
    // likewise expects 0x80 to become a euro sign although ISO-8859-1 was declared.
    QTest::newRow("Windows-1252 by a meta element")
        << 200 << "text/html"_ba
        << "<html><meta charset=\"windows-1252\"><p>\x93Zon\x94</p></html>"_ba
        << u"<html><meta charset=\"windows-1252\"><p>\u201CZon\u201D</p></html>"_s;
    // The length of 8 is needed because the text contains zero bytes; without it the array would
    // end after "<". The bytes form four little-endian units: 3C 00, 70 00, 3E 00 and E9 00.
    QTest::newRow("UTF-16 by its header")
        << 200 << "text/html; charset=utf-16le"_ba << QByteArray("<\0p\0>\0\xe9\0", 8) << u"<p>é"_s;
    QTest::newRow("undeclared UTF-8") << 200 << "text/html"_ba
                                      << "<p>Ütrecht</p>"_ba << u"<p>Ütrecht</p>"_s;
    // A lone 0xE9 followed by "<" is not valid UTF-8, so the body is read one byte per character
    // and 0xE9 becomes é.
    QTest::newRow("undeclared and not UTF-8") << 200 << "text/html"_ba
                                              << "<p>caf\xe9</p>"_ba << u"<p>café</p>"_s;
    // The declared charset gives way when the bytes contradict it: 0xFF never occurs in UTF-8. The
    // whole body is then read byte by byte, giving ÿ, þ and é rather than replacement characters.
    // The first two bytes are no byte order mark here, since they follow the tag.
    QTest::newRow("declared UTF-8 that is not")
        << 200 << utf8 << "<html>\xff\xfe caf\xe9</html>"_ba << u"<html>ÿþ café</html>"_s;
}

void DesignWebFetchTest::readsThePage()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, html);
    TestSite site;
    TestSite::Page page = TestSite::page(status, body);
    page.contentType = contentType;
    site.pages.insert("/", page);

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url())));
    QVERIFY2(result.page, qPrintable(result.error));
    QCOMPARE(result.page->html, html);
    QCOMPARE(result.page->website, u"127.0.0.1"_s);
    // One request is enough in each row, the 404 and the wrongly declared charset included:
    // nothing is fetched a second time.
    QCOMPARE(site.paths, QList<QByteArray>{"/"});
    QCOMPARE(site.userAgents, QList<QByteArray>{"Mozilla/5.0 Vornelo/1.0"});
}

void DesignWebFetchTest::followsAFewRedirects()
{
    TestSite site;
    // The first hop gives a relative location, which has to be resolved against the current
    // address; the second gives an absolute one.
    site.pages.insert("/", TestSite::redirect("/nl", 301));
    site.pages.insert("/nl", TestSite::redirect(site.url(u"/nl/home"_s).toUtf8(), 308));
    site.pages.insert("/nl/home", TestSite::page(200, "<html>Welkom</html>"));

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url())));
    QVERIFY2(result.page, qPrintable(result.error));
    QCOMPARE(result.page->html, u"<html>Welkom</html>"_s);
    // The result keeps the address the fetch was asked for, not /nl/home where the redirects
    // ended.
    QCOMPARE(result.page->url, QUrl(site.url()));
    QCOMPARE(site.paths, (QList<QByteArray>{"/", "/nl", "/nl/home"}));
}

void DesignWebFetchTest::refusals_data()
{
    QTest::addColumn<QByteArray>("location"); // of "/"; empty: a page too large
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("requests");
    // refusals() allows 3 redirects: the first request plus three followed ones makes 4, and the
    // redirect in the fourth answer is refused.
    QTest::newRow("redirect loop") << "/"_ba << u"Fetch mislukt: te veel doorverwijzingen"_s << 4;
    QTest::newRow("redirect to a file")
        << "file:///etc/passwd"_ba << u"Fetch mislukt: doorverwijzing naar een \"file\"-adres geweigerd"_s
        << 1;
    // The host is the typed one, so only the scheme can be the reason for this refusal.
    QTest::newRow("redirect to ftp") << "ftp://127.0.0.1/x"_ba
                                     << u"Fetch mislukt: doorverwijzing naar een \"ftp\"-adres geweigerd"_s
                                     << 1;
    // With no location, refusals() serves 20000 bytes against a limit of 10 * 1024 = 10240, which
    // the error shows as 10 KB.
    QTest::newRow("too large") << QByteArray() << u"Fetch mislukt: de pagina is groter dan 10 KB"_s << 1;
    // The user typed 127.0.0.1; another loopback address was not typed.
    QTest::newRow("redirect to another loopback address")
        << "http://127.0.0.2/admin"_ba
        << u"Fetch mislukt: doorverwijzing naar een intern adres (127.0.0.2) geweigerd"_s << 1;
    QTest::newRow("redirect to localhost")
        << "http://localhost/"_ba
        << u"Fetch mislukt: doorverwijzing naar een intern adres (localhost) geweigerd"_s << 1;
    QTest::newRow("redirect to a private network")
        << "http://192.168.1.1/"_ba
        << u"Fetch mislukt: doorverwijzing naar een intern adres (192.168.1.1) geweigerd"_s << 1;
    QTest::newRow("redirect to a link-local address")
        << "http://169.254.169.254/latest/meta-data/"_ba
        << u"Fetch mislukt: doorverwijzing naar een intern adres (169.254.169.254) geweigerd"_s << 1;
    // The error names the address without the brackets it has in the URL.
    QTest::newRow("redirect to an IPv6 loopback address")
        << "http://[::1]/"_ba << u"Fetch mislukt: doorverwijzing naar een intern adres (::1) geweigerd"_s
        << 1;
}

void DesignWebFetchTest::refusals()
{
    QFETCH(QByteArray, location);
    QFETCH(QString, error);
    QFETCH(int, requests);
    TestSite site;
    site.pages.insert("/", location.isEmpty() ? TestSite::page(200, QByteArray(20000, 'x'))
                                              : TestSite::redirect(location));
    HomepageFetch::Limits limits;
    limits.maxRedirects = 3;
    limits.maxBytes = 10 * 1024;

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url()), limits));
    QVERIFY(!result.page);
    QCOMPARE(result.error, error);
    QCOMPARE(site.paths.size(), requests);
}

// A body cut off before the length its head announced is no page.
void DesignWebFetchTest::cutBody()
{
    TestSite site;
    TestSite::Page page = TestSite::page(200, "<html>Acme");
    // The body is only 10 bytes long, so the connection ends 4990 bytes short of what the head
    // promised.
    page.declaredLength = 5000;
    site.pages.insert("/", page);

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url())));
    QVERIFY(!result.page);
    // The prefix is 15 characters long, so a longer text means that some reason follows it. Its
    // wording is left open.
    QVERIFY2(result.error.startsWith(u"Fetch mislukt: "_s) && result.error.size() > 15,
             qPrintable(result.error));
}

// A chunked page, which announces no length, is refused once it passes the
// limit: the fetch takes in little more than that, however fast it comes.
void DesignWebFetchTest::pageWithoutEndIsRefusedEarly()
{
    TestSite site;
    TestSite::Page page;
    page.endless = true;
    site.pages.insert("/", page);

    const HomepageFetch::Limits limits;
    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url()), limits));
    QVERIFY(!result.page);
    QCOMPARE(result.error, u"Fetch mislukt: de pagina is groter dan 5 MB"_s);
    // The count is kept on the site's side and can run ahead of what the fetch has read, by
    // whatever the socket buffers hold. The bound leaves room for that: four times the limit, or
    // 20 MB at 5 MB.
    QVERIFY2(*site.endlessBytes < 4 * limits.maxBytes, qPrintable(QString::number(*site.endlessBytes)));
}

void DesignWebFetchTest::localHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("local");
    for (const char* host : {"127.0.0.1",
                             "127.9.9.9",
                             "localhost",
                             "LocalHost.",
                             "api.localhost",
                             "10.1.2.3",
                             "172.16.0.1",
                             "172.31.255.255",
                             "192.168.0.10",
                             "169.254.169.254",
                             "100.64.0.1",
                             "0.0.0.0",
                             "::1",
                             "[::1]",
                             "fe80::1",
                             "fd12::1",
                             "::ffff:127.0.0.1",
                             "::",
                             "::127.0.0.1",
                             "::10.0.0.1",
                             "64:ff9b::7f00:1",
                             "64:ff9b::192.168.1.1",
                             "64:ff9b:1::1",
                             "fec0::1",
                             "198.18.0.1",
                             "198.19.255.254",
                             "224.0.0.251",
                             "239.255.255.250",
                             "ff02::1"})
        QTest::newRow(host) << QString::fromLatin1(host) << true;
    for (const char* host : {"acme.nl", "8.8.8.8", "172.32.0.1", "192.169.0.1", "2001:db8::1", "localhost.nl",
                             "198.20.0.1", "64:ff9b::808:808", "::8.8.8.8"})
        QTest::newRow(host) << QString::fromLatin1(host) << false;
}

void DesignWebFetchTest::localHosts()
{
    // Whatever this machine's addresses are, public ones included, they lead to it.
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        QVERIFY2(HostReach::isLocalAddress(own), qPrintable(own.toString()));

    QFETCH(QString, host);
    QFETCH(bool, local);
    QCOMPARE(HostReach::isLocalHost(host), local);
    // The host the user typed may be reached, whatever it is.
    const QUrl url(u"http://"_s +
                   (host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host) + u"/"_s);
    QVERIFY(HostReach::mayReach(url, url));
    // The first argument is the address to reach and the second the one the user typed. With
    // acme.nl typed, a local host is refused and any other host in the table allowed.
    QCOMPARE(HostReach::mayReach(url, QUrl(u"https://acme.nl/"_s)), !local);
}

namespace {

// Wraps a fixed list in the task a resolver must return. The list is taken by value so that it
// lives in the coroutine's own frame; a reference could outlast its list.
QCoro::Task<QList<QHostAddress>> answered(QList<QHostAddress> addresses)
{
    co_return addresses;
}

} // namespace

// A redirect to a name rather than an address: what the name resolves to
// decides. The user typed 127.0.0.1, not the name.
void DesignWebFetchTest::namesThatLeadInside_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a loopback address") << u"intranet.example"_s << QStringList{u"127.0.0.1"_s} << true;
    // One inside address is enough to refuse the name, even when a public one comes first.
    QTest::newRow("a private address among public ones")
        << u"mixed.example"_s << QStringList{u"93.184.216.34"_s, u"10.0.0.5"_s} << true;
    QTest::newRow("a shared address") << u"carrier.example"_s << QStringList{u"100.64.1.1"_s} << true;
    QTest::newRow("an IPv6 link-local address") << u"printer.example"_s << QStringList{u"fe80::1"_s} << true;
    QTest::newRow("an IPv4 address in IPv6")
        << u"mapped.example"_s << QStringList{u"::ffff:192.168.1.1"_s} << true;
    QTest::newRow("public addresses")
        << u"www.example"_s << QStringList{u"93.184.216.34"_s, u"2001:db8::1"_s} << false;
    // A name without addresses is not reported as internal, but the fetch still has to fail.
    QTest::newRow("no address") << u"nowhere.example"_s << QStringList{} << false;
}

void DesignWebFetchTest::namesThatLeadInside()
{
    QFETCH(QString, host);
    QFETCH(QStringList, addresses);
    QFETCH(bool, refused);
    QList<QHostAddress> resolved;
    for (const QString& address : addresses)
        resolved.append(QHostAddress(address));
    // The list is shared so that names noted by the resolver handed to the fetch can be read here
    // afterwards.
    auto looked = std::make_shared<QStringList>();
    // This lambda is not a coroutine itself: it passes a copy of the addresses to answered(), so
    // the running task does not depend on the lambda's captures.
    const HostReach::Resolver resolve = [resolved, looked](QString name) {
        looked->append(name);
        return answered(resolved);
    };
    TestSite site;
    site.pages.insert("/", TestSite::redirect(u"http://%1:1/admin"_s.arg(host).toUtf8()));
    HomepageFetch::Limits limits;
    limits.timeout = 5s;

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url()), limits, resolve));
    QCOMPARE(*looked, QStringList{host});
    QVERIFY(!result.page);
    const QString refusal = u"Fetch mislukt: doorverwijzing naar een intern adres (%1) geweigerd"_s.arg(host);
    // Rows that are not refused fail as well, since no page is to be had at port 1 of these
    // example names. What separates them is the error text, so the comparison is between two
    // booleans.
    QCOMPARE(result.error == refusal, refused);
    QCOMPARE(site.paths.size(), 1);
}

// The system's own resolver, with the name of this machine where that
// resolves to one of its own addresses (/etc/hosts mostly says so).
void DesignWebFetchTest::nameOfThisMachine()
{
    const QString name = QHostInfo::localHostName();
    const QList<QHostAddress> addresses = awaitTask(HostReach::systemLookup(name));
    // The refusal can only be expected when the name has addresses and all of them are this
    // machine's own or otherwise local, so other setups skip the test.
    if (addresses.isEmpty() || !std::ranges::all_of(addresses, HostReach::isLocalAddress))
        QSKIP("This machine's name does not resolve to a local address here");
    TestSite site;
    // Only the host is replaced; the port of the running site stays in the address.
    site.pages.insert("/", TestSite::redirect(site.url().replace(u"127.0.0.1"_s, name).toUtf8()));

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url())));
    QVERIFY(!result.page);
    // QUrl keeps host names in lower case, so the error shows the machine's name that way, however
    // the system spells it.
    QCOMPARE(result.error,
             u"Fetch mislukt: doorverwijzing naar een intern adres (%1) geweigerd"_s.arg(name.toLower()));
    QCOMPARE(site.paths.size(), 1);
}

// A server that takes the request and never answers: the time limit ends the fetch.
void DesignWebFetchTest::pageThatNeverAnswers()
{
    TestSite site;
    site.pages.insert("/", TestSite::silent());
    HomepageFetch::Limits limits;
    limits.timeout = 300ms;

    const HomepageFetch::Result result = awaitTask(HomepageFetch::fetch(QUrl(site.url()), limits));
    QVERIFY(!result.page);
    QCOMPARE(result.error, u"Fetch mislukt: geen antwoord binnen 0.3 s"_s);
    // The request did arrive, so the time ran out waiting for the answer and not while connecting.
    QCOMPARE(site.paths.size(), 1);
}

void DesignWebFetchTest::hostThatIsNotThere()
{
    // Listening on port 0 lets the system pick a free port. Closing the server before the fetch
    // leaves a port number where nothing listens, so the connection itself fails.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    const HomepageFetch::Result result =
        awaitTask(HomepageFetch::fetch(QUrl(u"http://127.0.0.1:%1/"_s.arg(port))));
    QVERIFY(!result.page);
    QVERIFY2(result.error.startsWith(u"Fetch mislukt: "_s) && result.error.size() > 15,
             qPrintable(result.error));
}

VORNELO_TEST_GUILESS_MAIN(DesignWebFetchTest)
#include "tst_designwebfetch.moc"
