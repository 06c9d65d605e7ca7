#include "design/HomepageFetch.h"

#include "design/BrandDesign.h"
#include "design/DesignMessages.h"
#include "design/HostReach.h"
#include "waits/SignalWait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How much of a page Qt holds for the fetch before the fetch takes it.
constexpr qint64 homepageReadPieceBytes = 64 * 1024;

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
struct homepageFetchLaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using Later = std::unique_ptr<T, homepageFetchLaterDeleter>;

// The characters of bytes 0x80 to 0x9F in Windows-1252; the rest is Latin-1.
constexpr char16_t windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const auto byte = static_cast<uchar>(bytes.at(index));
        text[index] =
            byte >= 0x80 && byte <= 0x9F ? QChar(windows1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

// The charset a Content-Type names, else the one a meta element near the top names.
QString declaredCharset(const QByteArray& body, const QByteArray& contentType)
{
    static const QRegularExpression parameter(u"charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = parameter.match(QString::fromLatin1(contentType));
    if (match.hasMatch())
        return match.captured(1).toLower();
    static const QRegularExpression meta(u"<meta[^>]{0,200}?charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    match = meta.match(QString::fromLatin1(body.left(1024)));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

std::optional<QString> strictlyDecoded(const QByteArray& body, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// An answer of the transfer itself (a cut body, a refused decompression)
// rather than of an HTTP status that names an error page.
bool isTransferError(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return false;
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return !(status >= 400 && statusError);
}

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

QString HomepageFetch::decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QString charset = declaredCharset(body, contentType);
    const std::optional<QStringConverter::Encoding> named =
        charset.isEmpty() ? std::nullopt : QStringConverter::encodingForName(charset.toLatin1().constData());
    // Latin-1 and ASCII pages are read as Windows-1252, as browsers do.
    if (named && *named != QStringConverter::Latin1) {
        if (const std::optional<QString> text = strictlyDecoded(body, *named))
            return *text;
    } else if (!named && !charset.isEmpty() && charset != u"us-ascii"_s && charset != u"ascii"_s &&
               charset != u"windows-1252"_s && charset != u"cp1252"_s) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(body);
            if (!decoder.hasError())
                return text;
        }
    } else if (charset.isEmpty()) {
        if (const std::optional<QString> text = strictlyDecoded(body, QStringConverter::Utf8))
            return *text;
    }
    return fromWindows1252(body);
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl url)
{
    return fetch(std::move(url), Limits{});
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl url, Limits limits)
{
    return fetch(std::move(url), limits, HostReach::systemLookup);
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl url, Limits limits, HostReach::Resolver resolve)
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
        // The body is taken a piece at a time, so that one without a length
        // (chunked) is refused once it passes the limit, not once Qt has
        // buffered whatever arrived in the meantime.
        replyPointer->setReadBufferSize(homepageReadPieceBytes);
        // Shared with the handlers, which may run after this pass has ended.
        const auto timedOut = std::make_shared<bool>(false);
        const auto tooLarge = std::make_shared<bool>(false);
        const auto body = std::make_shared<QByteArray>();
        QObject::connect(deadline.get(), &QTimer::timeout, replyPointer, [replyPointer, timedOut] {
            *timedOut = true;
            replyPointer->abort();
        });
        const auto refuse = [replyPointer, tooLarge] {
            *tooLarge = true;
            replyPointer->abort();
        };
        QObject::connect(replyPointer, &QNetworkReply::downloadProgress, replyPointer,
                         [refuse, limits](qint64, qint64 total) {
                             if (total > limits.maxBytes)
                                 refuse();
                         });
        QObject::connect(replyPointer, &QNetworkReply::readyRead, replyPointer,
                         [replyPointer, body, tooLarge, refuse, limits] {
                             if (*tooLarge)
                                 return;
                             body->append(replyPointer->readAll());
                             if (body->size() > limits.maxBytes)
                                 refuse();
                         });
        SignalWait finished(replyPointer, &QNetworkReply::finished);
        if (!reply->isFinished())
            co_await finished.next();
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
            const bool mayConnect = co_await HostReach::mayConnect(next, url, resolve);
            if (!mayConnect)
                co_return failed(DesignMessages::localRedirectRefused(next.host()));
            if (!deadline->isActive())
                co_return failed(DesignMessages::fetchTimedOut(double(limits.timeout.count()) / 1000));
            current = next;
            continue;
        }
        // An answer with an error status is read like any page; only a
        // request that got no answer fails.
        if (status == 0)
            co_return failed(reply->errorString());
        body->append(reply->readAll());
        if (body->size() > limits.maxBytes)
            co_return failed(DesignMessages::pageTooLarge(limits.maxBytes));
        if (isTransferError(reply->error(), status))
            co_return failed(reply->errorString());
        // Qt may finish a reply whose connection closed early without an
        // error; a body shorter than its head announced is no page. (A body
        // Qt unpacked is longer than the length sent, never shorter.)
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > body->size())
            co_return failed(DesignMessages::pageCut());
        const QString html =
            decodeBody(*body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        co_return Result{Page{url, html, websiteOf(url, QString())}, QString()};
    }
}
