#include "invoices/print/InvoiceWebView.h"

#include "invoices/InvoiceHosts.h"
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceRequestGuard.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A page that takes the one load of its document, a local file, and then no
// navigation at all: no links, no refresh, no script-made loads, no frames.
class GuardedPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (m_documentLoaded || !isMainFrame || !url.isLocalFile())
            return false;
        m_documentLoaded = true;
        return true;
    }

private:
    bool m_documentLoaded = false;
};

} // namespace

InvoiceWebView::InvoiceWebView()
    : m_guard(std::make_unique<InvoiceRequestGuard>(InvoiceHosts::fontStyleSheetHost(),
                                                    InvoiceHosts::fontFileHost()))
    , m_profile(std::make_unique<QWebEngineProfile>())
    , m_view(std::make_unique<QWebEngineView>())
{
    m_profile->setUrlRequestInterceptor(m_guard.get());
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    m_view->setPage(new GuardedPage(m_profile.get(), m_view.get()));
    // Laid out at its size like a shown window, but never put on a screen.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(InvoiceHTMLRenderer::pageWidth, InvoiceHTMLRenderer::pageHeight);
    m_view->show();
}

InvoiceWebView::~InvoiceWebView() = default;

QWebEnginePage* InvoiceWebView::page() const
{
    return m_view->page();
}
