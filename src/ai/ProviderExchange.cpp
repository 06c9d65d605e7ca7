/*
 * Sends one POST, suspends the calling coroutine until the reply has finished and sorts the
 * outcome: an Answer for an HTTP response, even with a status such as 404, Timeout for an elapsed
 * limit, and TransferError for the rest. Time limits and the size limit both end a request by
 * aborting it, so post has to consult its own overflow flag before it reads the reply's error. The
 * requests share one network manager.
 */
#include "ai/ProviderExchange.h"

#include "ai/Utf8Text.h"
#include "backend/SupabaseError.h"
#include "waits/SignalWait.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// Returns the one shared record by reference, so a change to it applies to every request whose URL
// is built afterwards.
ProviderHosts& ProviderHosts::current()
{
    static ProviderHosts hosts;
    return hosts;
}

namespace ProviderExchange {

namespace {

// Time beyond the request time-out that a whole exchange may take.
constexpr double resourceAllowance = 30;

std::chrono::milliseconds milliseconds(double seconds)
{
    // Zero would switch Qt's transfer time-out off, so unusable values become the shortest limit
    // instead. The upper bound below exists because setTransferTimeout takes an int.
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::milliseconds(1);
    return std::chrono::milliseconds(
        qint64(std::min(std::ceil(seconds * 1000.0), double(std::numeric_limits<int>::max()))));
}

// Qt forbids deleting a reply directly in a slot of its finished signal, and the coroutine may
// resume from there; deletion therefore waits for the event loop.
struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

QNetworkAccessManager& manager()
{
    // Made on first use and kept for the life of the application; every call
    // still has its own limits.
    static QNetworkAccessManager* shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

bool isTransferFailure(QNetworkReply::NetworkError error)
{
    // Codes below ContentAccessDenied are network and proxy errors. Those from it upwards include
    // HTTP errors such as 404, which still carry an answer for the caller.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

QString Answer::text() const
{
    return Utf8Text::decode(body);
}

QNetworkRequest jsonRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

QCoro::Task<Answer> post(QNetworkRequest request, QByteArray body, double timeoutSeconds, qint64 limit)
{
    // This limit restarts whenever data moves, so a slow trickle could go on for long;
    // resourceTimer caps the total. With 60 seconds here, the whole exchange gets 90.
    request.setTransferTimeout(int(milliseconds(timeoutSeconds).count()));
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(manager().post(request, body));
    // Shared, because the reply and its connected lambda live on until the deferred deletion,
    // after this coroutine's frame may be gone.
    const auto overflowed = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [reply = reply.get(), overflowed, limit](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, and then the received
                         // count decides. A declared length past the limit stops the download
                         // early.
                         if (!*overflowed && (received > limit || total > limit)) {
                             *overflowed = true;
                             reply->abort();
                         }
                     });
    QTimer resourceTimer;
    resourceTimer.setSingleShot(true);
    QObject::connect(&resourceTimer, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    resourceTimer.start(milliseconds(timeoutSeconds + resourceAllowance));
    SignalWait finished(reply.get(), &QNetworkReply::finished);
    // A finished reply does not emit the signal again, so waiting for it would not end.
    if (!reply->isFinished())
        co_await finished.next();

    // Has to come before the error test: the abort leaves OperationCanceledError, which would be
    // taken for a time-out.
    if (*overflowed)
        throw TransferError(
            QNetworkReply::UnknownContentError,
            u"The answer was larger than %1 MB; the request was stopped."_s.arg(limit / (1024 * 1024)));
    const QNetworkReply::NetworkError error = reply->error();
    // Only the two time limits and an answer past the limit abort a request.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw Timeout();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP status, any error is a failure; no status and no error gives an Answer with
    // status 0.
    if (isTransferFailure(error) || (!status.isValid() && error != QNetworkReply::NoError))
        throw TransferError(error, reply->errorString());
    Answer answer;
    answer.status = status.isValid() ? status.toInt() : 0;
    answer.body = reply->readAll();
    if (reply->hasRawHeader("Retry-After"))
        answer.retryAfter = QString::fromLatin1(reply->rawHeader("Retry-After"));
    co_return answer;
}

} // namespace ProviderExchange
