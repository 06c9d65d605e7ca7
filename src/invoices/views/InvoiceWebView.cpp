#include "invoices/views/InvoiceWebView.h"

#include "invoices/InvoiceHTMLRenderer.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

InvoiceWebView::InvoiceWebView()
    : m_profile(std::make_unique<QWebEngineProfile>()), m_view(std::make_unique<QWebEngineView>())
{
    m_view->setPage(new QWebEnginePage(m_profile.get(), m_view.get()));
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
