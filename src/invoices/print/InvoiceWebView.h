#pragma once

#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class InvoiceRequestGuard;

// The web view of one invoice export: one A4 page wide and high (794 x 1123
// CSS pixels, so the document is laid out as it will be printed), on a fresh
// profile that keeps nothing, and never shown on screen. Give its page to
// InvoiceHTMLRenderer and discard the view after the export.
//
// The document is treated as untrusted (an AI-made template is HTML from
// outside): its own scripts do not run (the renderer's scripts run in an
// isolated world), it cannot navigate or open windows, and it may fetch
// nothing but the web-font service's style sheets and fonts.
class InvoiceWebView
{
public:
    InvoiceWebView();
    ~InvoiceWebView();

    InvoiceWebView(const InvoiceWebView&) = delete;
    InvoiceWebView& operator=(const InvoiceWebView&) = delete;

    QWebEnginePage* page() const;

private:
    // The profile outlives the page: the view and its page go first, the
    // request guard last.
    std::unique_ptr<InvoiceRequestGuard> m_guard;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
};
