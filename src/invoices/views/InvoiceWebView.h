#pragma once

#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The web view of one invoice export: one A4 page wide and high (794 x 1123
// CSS pixels, so the document is laid out as it will be printed), on a fresh
// profile that keeps nothing, and never shown on screen. Give its page to
// InvoiceHTMLRenderer and discard the view after the export.
class InvoiceWebView
{
public:
    InvoiceWebView();
    ~InvoiceWebView();

    InvoiceWebView(const InvoiceWebView&) = delete;
    InvoiceWebView& operator=(const InvoiceWebView&) = delete;

    QWebEnginePage* page() const;

private:
    // The profile outlives the page: the view and its page go first.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
};
