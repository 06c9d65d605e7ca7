#pragma once

#include <QString>
#include <QUrl>

// Where the hosted backend lives and the anonymous key it expects.
struct BackendAddress
{
    // Scheme and host (and port), without a path: "https://api.example.com".
    QString baseUrl;
    // The anonymous client key, sent as "apikey".
    QString anonKey;
    // The web site whose pages e-mail links lead to ("/auth/confirmed",
    // "/auth/reset"); the backend itself when empty.
    QString siteUrl;

    // The backend's address and key from Config.
    static BackendAddress fromConfig();

    // The base URL followed by "/" and `servicePath` ("rest/v1/tasks"),
    // whose slashes stay path separators. Throws SupabaseError::invalidURL
    // when the base URL is not an http or https URL with a host.
    QUrl serviceUrl(const QString& servicePath) const;

    // The web site's page at `path` ("/auth/confirmed") as text.
    QString sitePage(const QString& path) const;
};
