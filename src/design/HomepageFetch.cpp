#include "design/HomepageFetch.h"

#include "ai/Utf8Text.h"
#include "design/BrandDesign.h"
#include "design/DesignMessages.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) &&
           !url.host().isEmpty();
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Spaces, tabs and the other space separators; line breaks stay.
bool isBlank(QChar character)
{
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

// The fetch may resume inside a signal of the reply or the timer (the
// deadline aborts the reply, which finishes at once), so what it made is
// deleted later, never in the middle of its own signal.
struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using Later = std::unique_ptr<T, LaterDeleter>;

HomepageFetch::Result failed(const QString& reason)
{
    return {std::nullopt, DesignMessages::fetchFailed(reason)};
}

} // namespace

QString HomepageFetch::userAgent()
{
    return u"Mozilla/5.0 Vornelo/1.0"_s;
}

std::optional<QString> HomepageFetch::refusal(const QList<InvoiceTemplate>& templates)
{
    if (BrandDesignRules::atTemplateLimit(templates))
        return DesignMessages::scanLimit();
    return std::nullopt;
}

std::optional<QUrl> HomepageFetch::addressOf(const QString& urlText)
{
    const QString trimmed = trimmedOfBlanks(urlText);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString address = trimmed.startsWith(u"http"_s) ? trimmed : u"https://"_s + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

QString HomepageFetch::websiteOf(const QUrl& url, const QString& urlText)
{
    return url.host().isEmpty() ? trimmedOfBlanks(urlText) : url.host();
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl url)
{
    return fetch(std::move(url), Limits{});
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl url, Limits limits)
{
    if (!isWebAddress(url))
        co_return Result{std::nullopt, DesignMessages::invalidAddress()};

    const Later<QNetworkAccessManager> network(new QNetworkAccessManager);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const Later<QTimer> deadline(new QTimer);
    deadline->setSingleShot(true);
    deadline->start(limits.timeout);

    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(current);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const Later<QNetworkReply> reply(network->get(request));
        QNetworkReply* const replyPointer = reply.get();
        // Shared with the handlers, which may run after this pass has ended.
        const auto timedOut = std::make_shared<bool>(false);
        const auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(deadline.get(), &QTimer::timeout, replyPointer, [replyPointer, timedOut] {
            *timedOut = true;
            replyPointer->abort();
        });
        QObject::connect(replyPointer, &QNetworkReply::downloadProgress, replyPointer,
                         [replyPointer, tooLarge, limits](qint64 received, qint64 total) {
                             if (received > limits.maxBytes || total > limits.maxBytes) {
                                 *tooLarge = true;
                                 replyPointer->abort();
                             }
                         });
        if (!reply->isFinished())
            co_await qCoro(replyPointer, &QNetworkReply::finished);
        QObject::disconnect(deadline.get(), nullptr, replyPointer, nullptr);

        if (*timedOut)
            co_return failed(DesignMessages::fetchTimedOut(double(limits.timeout.count()) / 1000));
        if (*tooLarge)
            co_return failed(DesignMessages::pageTooLarge(limits.maxBytes));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location").trimmed());
        if (isRedirect(status) && location.isValid()) {
            if (redirects >= limits.maxRedirects)
                co_return failed(DesignMessages::tooManyRedirects());
            const QUrl next = current.resolved(location);
            if (!isWebAddress(next))
                co_return failed(DesignMessages::redirectRefused(next.scheme()));
            current = next;
            continue;
        }
        // An answer with an error status is read like any page; only a
        // request that got no answer fails.
        if (status == 0)
            co_return failed(reply->errorString());
        const QByteArray body = reply->readAll();
        if (body.size() > limits.maxBytes)
            co_return failed(DesignMessages::pageTooLarge(limits.maxBytes));
        co_return Result{Page{url, Utf8Text::decode(body), websiteOf(url, QString())}, QString()};
    }
}
