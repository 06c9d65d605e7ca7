#include "design/browser/HomepageScreenshot.h"

#include "design/CheckedSocksProxy.h"
#include "design/HostReach.h"
#include "waits/SignalWait.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QImage>
#include <QNetworkProxy>
#include <QPixmap>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool isWebAddress(const QUrl& url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

// Whether the web engine reaches the host directly whatever its proxy says:
// it does so for names without a dot ("intranet"), as it does for loopback
// and link-local addresses, which HostReach::mayReach refuses already.
bool bypassesTheProxy(const QUrl& url)
{
    const QString host = url.host();
    return !host.contains(u'.') && QHostAddress(host).isNull();
}

// Requests of the page and its parts over the web, or made in the page
// itself; none into the user's own machine or network unless the user typed
// that host. Where a name leads is checked as it is connected to, by the
// proxy all other requests go through; these are the ones that pass it by.
class WebOnlyRequests final : public QWebEngineUrlRequestInterceptor
{
public:
    explicit WebOnlyRequests(QUrl typed) : m_typed(std::move(typed)) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl& url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == u"data"_s || scheme == u"blob"_s)
            return;
        if (!isWebAddress(url) || !HostReach::mayReach(url, m_typed))
            info.block(true);
        else if (bypassesTheProxy(url) && url.host().compare(m_typed.host(), Qt::CaseInsensitive) != 0)
            info.block(true);
    }

private:
    const QUrl m_typed;
};

// A stranger's page: it loads the one address, with the redirects it answers
// while loading, and then stays where it is. No windows, dialogs or files.
class ScreenshotPage final : public QWebEnginePage
{
public:
    ScreenshotPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
    {
        connect(this, &QWebEnginePage::loadFinished, this, [this] { m_loaded = true; });
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::authenticationRequired, this,
                [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
        connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                    *authenticator = QAuthenticator();
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isWebAddress(url))
            return false;
        if (!isMainFrame)
            return true;
        if (!m_started) {
            m_started = true;
            return true;
        }
        return type == NavigationTypeRedirect && !m_loaded;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override
    {}

private:
    bool m_started = false;
    bool m_loaded = false;
};

void configure(QWebEngineProfile& profile)
{
    profile.setHttpUserAgent(HomepageScreenshot::userAgent());
    profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    QWebEngineSettings* settings = profile.settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
}

// The web engine's way out for as long as it is made and used.
class ApplicationProxyScope
{
public:
    explicit ApplicationProxyScope(const CheckedSocksProxy& proxy)
        : m_previous(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, proxy.address().toString(), proxy.port()));
    }
    ~ApplicationProxyScope() { QNetworkProxy::setApplicationProxy(m_previous); }
    ApplicationProxyScope(const ApplicationProxyScope&) = delete;
    ApplicationProxyScope& operator=(const ApplicationProxyScope&) = delete;

private:
    const QNetworkProxy m_previous;
};

std::optional<QByteArray> pngOf(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace

QSize HomepageScreenshot::size()
{
    return {1280, 1400};
}

QString HomepageScreenshot::userAgent()
{
    return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) "
           u"Version/17.0 Safari/605.1.15"_s;
}

void HomepageScreenshot::prepareProcess()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            flags + "--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
}

QCoro::Task<std::optional<QByteArray>> HomepageScreenshot::screenshotWebpage(QUrl url)
{
    return screenshotWebpage(std::move(url), Timing{});
}

QCoro::Task<std::optional<QByteArray>> HomepageScreenshot::screenshotWebpage(QUrl url, Timing timing)
{
    return screenshotWebpage(std::move(url), timing, HostReach::systemLookup);
}

QCoro::Task<std::optional<QByteArray>> HomepageScreenshot::screenshotWebpage(QUrl url, Timing timing,
                                                                             HostReach::Resolver resolve)
{
    if (!url.isValid() || !isWebAddress(url))
        co_return std::nullopt;

    // The web engine connects only through this proxy, which checks where each
    // name leads when it connects; it is set before the profile is made.
    const auto proxy = std::make_unique<CheckedSocksProxy>(url, std::move(resolve));
    if (!proxy->listen())
        co_return std::nullopt;
    const ApplicationProxyScope proxyScope(*proxy);

    // Made per call and gone at its end; destroyed in reverse order: the view
    // with its page first, then the profile, then the request filter.
    const auto requests = std::make_unique<WebOnlyRequests>(url);
    const auto profile = std::make_unique<QWebEngineProfile>();
    profile->setUrlRequestInterceptor(requests.get());
    configure(*profile);
    const auto view = std::make_unique<QWebEngineView>();
    auto* page = new ScreenshotPage(profile.get(), view.get());
    view->setPage(page);
    // Laid out at its size like a shown window, but never put on a screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size());
    view->show();

    // A page that fails, or has not loaded by the deadline, is pictured as far as it got.
    SignalWait loaded(page, &QWebEnginePage::loadFinished);
    page->load(url);
    co_await loaded.next(timing.loadDeadline);
    co_await QCoro::sleepFor(timing.settle);
    co_return pngOf(view->grab().toImage());
}
