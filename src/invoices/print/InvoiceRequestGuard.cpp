/*
 * Checks each request's type and URL against two hosts fixed at construction and blocks whatever
 * matches no rule.
 */
#include "invoices/print/InvoiceRequestGuard.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// "host" or "host:port" as the URL names it.
QString authorityOf(const QUrl& url)
{
    // QUrl reports a port only when the URL spells one out, so "host:443" does not equal "host".
    return url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port());
}

} // namespace

InvoiceRequestGuard::InvoiceRequestGuard(QString styleSheetHost, QString fontFileHost)
    : m_styleSheetHost(std::move(styleSheetHost).toLower()), m_fontFileHost(std::move(fontFileHost).toLower())
{}

bool InvoiceRequestGuard::allows(const QUrl& url) const
{
    if (url.scheme() == u"data"_s)
        return true;
    if (url.scheme() != u"https"_s)
        return false;
    const QString authority = authorityOf(url).toLower();
    return (authority == m_styleSheetHost && url.path() == u"/css2"_s) || authority == m_fontFileHost;
}

void InvoiceRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    // A file URL passes only as the main frame; as an image or frame it reaches allows(), which
    // refuses its scheme.
    const bool document = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                          info.requestUrl().isLocalFile();
    if (!document && !allows(info.requestUrl()))
        info.block(true);
}

#include "moc_InvoiceRequestGuard.cpp"
