#pragma once

#include <QString>
#include <QUrl>

class ServerContext;

// Where the service may send a browser after a mail link or a sign-in: the
// site, the server itself, or the application's own "vornelo:" scheme.
// Anything else falls back to a page of the site, so a crafted link cannot
// lead elsewhere.
class RedirectTargets
{
public:
    explicit RedirectTargets(const ServerContext& context) : m_context(context) {}

    bool isAllowed(const QUrl& target) const;
    // requested when it is allowed, else the site URL with sitePath ("/auth/confirmed").
    QUrl resolve(const QString& requested, const QString& sitePath) const;
    QUrl sitePage(const QString& sitePath) const;

private:
    const ServerContext& m_context;
};
