// The homepage's picture from a local web site: the size, the browser
// identity, scripts that draw, the page's own redirect, and what it may not
// do: open windows or go elsewhere after loading. A page that never answers
// is pictured at the deadline.
#include "TestSite.h"
#include "design/HomepagePicture.h"
#include "design/browser/HomepageScreenshot.h"
#include "platform/webprogram/WebProgram.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QHostInfo>
#include <QImage>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Paints itself blue with a script, then tries to leave and to open a window.
const QByteArray restlessPage = "<html><body style=\"margin:0\"><div style=\"height:3000px\"></div><script>"
                                "document.body.style.background = '#1e90ff';"
                                "window.open('/popup');"
                                "setTimeout(function () { location.href = '/away'; }, 0);"
                                "</script></body></html>";

QCoro::Task<QList<QHostAddress>> thisMachinesLoopback(QString)
{
    co_return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
}

QImage pictureOf(const std::optional<QByteArray>& png)
{
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

} // namespace

class DesignWebScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesThePageWhereItLoaded();
    void picturesAPageThatNeverAnswers();
    void onlyWebAddresses();
    void noRequestsIntoTheUsersNetwork();
    void namesAreCheckedWhereTheyLead();
    void takenByTheWebProgram();
    void webRtcSendsNothingIntoTheUsersNetwork();
};

void DesignWebScreenshotTest::picturesThePageWhereItLoaded()
{
    TestSite site;
    site.pages.insert("/", TestSite::redirect("/home"));
    site.pages.insert("/home", TestSite::page(200, restlessPage));
    site.pages.insert("/away",
                      TestSite::page(200, "<html><body style=\"background:#ff0000\">away</body></html>"));
    site.pages.insert("/popup", TestSite::page(200, "<html><body>popup</body></html>"));

    HomepageScreenshot::Timing timing;
    timing.settle = 600ms;
    const QImage picture =
        pictureOf(awaitTask(HomepageScreenshot::screenshotWebpage(QUrl(site.url()), timing)));
    QCOMPARE(picture.size(), HomepageScreenshot::size());
    QCOMPARE(picture.pixelColor(640, 700), QColor(u"#1e90ff"_s));
    QVERIFY2(!site.paths.contains("/away") && !site.paths.contains("/popup"),
             site.paths.join(' ').constData());
    QVERIFY(site.paths.contains("/home"));
    QCOMPARE(site.userAgents.first(), HomepageScreenshot::userAgent().toUtf8());
}

void DesignWebScreenshotTest::picturesAPageThatNeverAnswers()
{
    TestSite site;
    site.pages.insert("/", TestSite::silent());
    HomepageScreenshot::Timing timing;
    timing.loadDeadline = 300ms;
    timing.settle = 0ms;
    // A busy machine can reach the deadline before the browser has even asked for the page:
    // then the page was not silent, only unasked, so try again with a longer deadline.
    while (true) {
        const QImage picture =
            pictureOf(awaitTask(HomepageScreenshot::screenshotWebpage(QUrl(site.url()), timing)));
        QCOMPARE(picture.size(), HomepageScreenshot::size());
        if (!site.paths.isEmpty() || timing.loadDeadline >= 10s)
            break;
        timing.loadDeadline *= 4;
    }
    QCOMPARE(site.paths, QList<QByteArray>{"/"});
}

void DesignWebScreenshotTest::onlyWebAddresses()
{
    QVERIFY(!awaitTask(HomepageScreenshot::screenshotWebpage(QUrl(u"file:///etc/passwd"_s))));
    QVERIFY(!awaitTask(HomepageScreenshot::screenshotWebpage(QUrl(u"data:text/html,<p>x</p>"_s))));
}

// The page's parts come from the host the user typed, but not from another
// name or address of the user's own machine.
void DesignWebScreenshotTest::noRequestsIntoTheUsersNetwork()
{
    TestSite site;
    const QByteArray port = QUrl(site.url()).authority().section(u':', -1).toUtf8();
    site.pages.insert("/", TestSite::page(200, "<html><body><img src=\"/typed.png\">"
                                               "<img src=\"http://localhost:" +
                                                   port +
                                                   "/local.png\">"
                                                   "<img src=\"http://127.0.0.2:" +
                                                   port +
                                                   "/other.png\">"
                                                   "</body></html>"));
    HomepageScreenshot::Timing timing;
    timing.settle = 300ms;
    QVERIFY(awaitTask(HomepageScreenshot::screenshotWebpage(QUrl(site.url()), timing)));
    QVERIFY2(site.paths.contains("/typed.png"), site.paths.join(' ').constData());
    QVERIFY2(!site.paths.contains("/local.png") && !site.paths.contains("/other.png"),
             site.paths.join(' ').constData());
}

// The page connects through the proxy, which looks each name up itself: the
// typed name, which leads to this machine, is reached; another name leading
// there is refused, and so is a name without a dot, which the web engine
// would look up and reach without the proxy.
void DesignWebScreenshotTest::namesAreCheckedWhereTheyLead()
{
    TestSite site;
    const QByteArray port = QUrl(site.url()).authority().section(u':', -1).toUtf8();
    const QByteArray machine = QHostInfo::localHostName().toUtf8();
    site.pages.insert("/", TestSite::page(200, "<html><body><img src=\"/typed.png\">"
                                               "<img src=\"http://sneaky.test:" +
                                                   port + "/sneaky.png\"><img src=\"http://" + machine + ":" +
                                                   port + "/plain.png\"></body></html>"));
    HomepageScreenshot::Timing timing;
    timing.settle = 300ms;
    const QUrl typed(u"http://acme.test:%1/"_s.arg(QString::fromUtf8(port)));
    QVERIFY(awaitTask(HomepageScreenshot::screenshotWebpage(typed, timing, thisMachinesLoopback)));
    QVERIFY2(site.paths.contains("/") && site.paths.contains("/typed.png"), site.paths.join(' ').constData());
    QVERIFY2(!site.paths.contains("/sneaky.png") && !site.paths.contains("/plain.png"),
             site.paths.join(' ').constData());
}

// As the application takes it: in the built web program, the PNG read back from its answer.
void DesignWebScreenshotTest::takenByTheWebProgram()
{
    WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB"));
    TestSite site;
    site.pages.insert("/", TestSite::page(200, restlessPage));
    QObject screen;
    const QImage picture = pictureOf(awaitTask(HomepagePicture::take(QUrl(site.url()), &screen)));
    QCOMPARE(picture.size(), HomepageScreenshot::size());
    QCOMPARE(picture.pixelColor(640, 700), QColor(u"#1e90ff"_s));
    QVERIFY(!awaitTask(HomepagePicture::take(QUrl(u"file:///etc/hostname"_s), &screen)));
    QVERIFY(!site.paths.contains("/away"));
}

// A page that asks a STUN server on this machine, not the typed host, for its
// address: WebRTC would send it UDP packets past the proxy that checks names.
void DesignWebScreenshotTest::webRtcSendsNothingIntoTheUsersNetwork()
{
    QUdpSocket stun;
    QVERIFY(stun.bind(QHostAddress(u"127.0.0.2"_s), 0));
    int datagrams = 0;
    connect(&stun, &QUdpSocket::readyRead, &stun, [&stun, &datagrams] {
        while (stun.hasPendingDatagrams()) {
            stun.receiveDatagram();
            ++datagrams;
        }
    });
    const QByteArray page = "<html><body><script>"
                            "var connection = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.2:" +
                            QByteArray::number(stun.localPort()) +
                            "'}]});"
                            "connection.createDataChannel('probe');"
                            "connection.createOffer().then(function (offer) {"
                            "  return connection.setLocalDescription(offer); });"
                            "</script></body></html>";
    WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB"));
    TestSite site;
    site.pages.insert("/", TestSite::page(200, page));
    QObject screen;
    QVERIFY(awaitTask(HomepagePicture::take(QUrl(site.url()), &screen)));
    QVERIFY(site.paths.contains("/"));
    // The program has ended: whatever it sent lies in the socket's buffer.
    QVERIFY(!stun.hasPendingDatagrams());
    QCOMPARE(datagrams, 0);
}

namespace {

int designWebScreenshotTestMain(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    DesignWebScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(DesignWebScreenshotTest, designWebScreenshotTestMain)

#include "tst_designwebscreenshot.moc"
