/*
 * Reads and writes the updater's two preferences, opening UserDefaults for each call, and decides
 * which addresses updates may come from.
 */
#include "updater/UpdateSettings.h"

#include "records/Config.h"
#include "records/UserDefaults.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace UpdateSettings {

QUrl manifestUrl()
{
    const QString chosen = UserDefaults::open().value(QLatin1StringView(manifestUrlKey)).toString();
    return QUrl(chosen.isEmpty() ? Config::updatesManifestURL() : chosen);
}

QByteArray lastManifest()
{
    return UserDefaults::open().value(QLatin1StringView(lastManifestKey)).toByteArray();
}

void setLastManifest(const QByteArray& body)
{
    UserDefaults::open().setValue(QLatin1StringView(lastManifestKey), body);
}

bool isTrustedSource(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https"_s)
        return true;
    if (url.scheme() != u"http"_s)
        return false;
    const QHostAddress host(url.host());
    return url.host() == u"localhost"_s || (!host.isNull() && host.isLoopback());
}

} // namespace UpdateSettings
