#pragma once

#include "design/HostReach.h"
#include "records/InvoiceTemplate.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The homepage a website scan reads: the typed domain made into an address,
// then one GET of that page. The request names the product as a browser
// ("Mozilla/5.0 Vornelo/1.0"), speaks only http and https, follows a few
// redirects (each checked again, none into the user's own machine or network
// unless the user typed that host, by its address or by what its name resolves
// to: HostReach), stops at a size and a time
// limit, and takes the body of any answer, an error page included; a
// transfer that broke off (a cut body, a refused decompression) fails. Links
// on the page are not followed.
class HomepageFetch
{
public:
    struct Limits
    {
        // The whole fetch, redirects included.
        std::chrono::milliseconds timeout{60000};
        // A longer body ends the fetch unread.
        qint64 maxBytes = 5 * 1024 * 1024;
        int maxRedirects = 5;
    };

    // What the scan stores in the pane: the page text and the host it shows
    // as the website.
    struct Page
    {
        QUrl url;
        QString html;
        QString website;
    };

    // The page, or the message the pane shows ("Fetch mislukt: ...").
    struct Result
    {
        std::optional<Page> page;
        QString error;
    };

    static QString userAgent();

    // The pane's message when the user holds the maximum number of
    // templates; none below it. A scan checks this before anything else.
    static std::optional<QString> refusal(const QList<InvoiceTemplate>& templates);

    // The typed text trimmed of spaces and tabs, with "https://" in front
    // unless it starts with "http"; none (the pane shows "Ongeldig adres")
    // when that is no http or https address with a host.
    static std::optional<QUrl> addressOf(const QString& urlText);

    // The website field's text: the address's host, else the trimmed text.
    static QString websiteOf(const QUrl& url, const QString& urlText);

    // The page's text by the charset its Content-Type or a meta element
    // declares; undeclared, UTF-8 when the bytes are; else, and for Latin-1,
    // ASCII and a charset that does not fit the bytes, Windows-1252.
    static QString decodeBody(const QByteArray& body, const QByteArray& contentType);

    // One GET of `url` within the limits (by default those above).
    static QCoro::Task<Result> fetch(QUrl url);
    static QCoro::Task<Result> fetch(QUrl url, Limits limits);
    // With the redirects' host names looked up by `resolve` rather than the system.
    static QCoro::Task<Result> fetch(QUrl url, Limits limits, HostReach::Resolver resolve);
};
