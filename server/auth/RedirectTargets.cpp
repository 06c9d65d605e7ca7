#include "RedirectTargets.h"

#include "core/ServerContext.h"

using namespace Qt::StringLiterals;

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) {
        return false;
    }
    const int defaultPort = a.scheme() == u"https"_s ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

} // namespace

bool RedirectTargets::isAllowed(const QUrl& target) const
{
    if (!target.isValid() || target.isRelative()) {
        return false;
    }
    if (target.scheme() == u"vornelo"_s) {
        return true;
    }
    return sameOrigin(target, m_context.siteUrl()) || sameOrigin(target, m_context.baseUrl());
}

QUrl RedirectTargets::resolve(const QString& requested, const QString& sitePath) const
{
    const QUrl target(requested, QUrl::StrictMode);
    if (!requested.isEmpty() && isAllowed(target)) {
        return target;
    }
    return sitePage(sitePath);
}

QUrl RedirectTargets::sitePage(const QString& sitePath) const
{
    QUrl page = m_context.siteUrl();
    QString base = page.path();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    page.setPath(base + sitePath);
    page.setQuery(QString());
    page.setFragment(QString());
    return page;
}
