/*
 * Joins the configured base addresses with service and page paths, first dropping the trailing
 * slashes of the base.
 */
#include "backend/BackendAddress.h"

#include "backend/SupabaseError.h"
#include "records/Config.h"

BackendAddress BackendAddress::fromConfig()
{
    // The empty siteUrl makes sitePage fall back to baseUrl.
    return BackendAddress{Config::supabaseURL(), Config::supabaseAnonKey(), {}};
}

QUrl BackendAddress::serviceUrl(const QString& servicePath) const
{
    QUrl url(baseUrl, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw SupabaseError::invalidURL();
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + servicePath, QUrl::DecodedMode);
    return url;
}

QString BackendAddress::sitePage(const QString& path) const
{
    QString site = siteUrl.isEmpty() ? baseUrl : siteUrl;
    while (site.endsWith(u'/'))
        site.chop(1);
    // No slash is added here, so `path` must start with one.
    return site + path;
}
