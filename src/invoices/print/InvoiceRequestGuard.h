#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Lets an invoice document load nothing from outside but the web-font
// service: "https://" and the style-sheet host with the path "/css2", and
// anything over "https://" from the font-file host. Inline data stays allowed.
// A local file loads only as the page's own document (the page takes one
// document and then no navigation): nothing the document names is read from
// the disk.
class InvoiceRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    InvoiceRequestGuard(QString styleSheetHost, QString fontFileHost);

    bool allows(const QUrl& url) const;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString m_styleSheetHost;
    QString m_fontFileHost;
};
