#include "backend/NetworkSession.h"

#include "backend/LocalBackend.h"
#include "backend/Reachability.h"
#include "backend/SupabaseError.h"
#include "waits/SignalWait.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString timeoutText()
{
    return QStringLiteral("The request timed out.");
}

// Waits while the machine has no network, until `deadline`.
QCoro::Task<void> waitForNetwork(QDeadlineTimer deadline)
{
    QNetworkInformation* info = Reachability::monitor();
    if (!info)
        co_return;
    // The network often comes back as several announcements in one turn.
    SignalWait changed(info, &QNetworkInformation::reachabilityChanged);
    while (!Reachability::isUsable(info->reachability())) {
        if (co_await changed.next(deadline) != SignalWait::End::signalled)
            co_return;
    }
}

// Why a request to the application's own backend cannot be sent: the reason
// it could not start again, when it is stopped; else `otherwise`.
TransferError localBackendAway(TransferError otherwise)
{
    const LocalBackend& local = LocalBackend::shared();
    if (local.state() == LocalBackend::State::stopped && !local.problem().isEmpty())
        return TransferError(QNetworkReply::ConnectionRefusedError, local.problem());
    return otherwise;
}

// Errors of the connection itself, below any HTTP answer.
bool isTransferFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

QByteArray HttpAnswer::checkedBody() const
{
    if (status == 0)
        throw SupabaseError::httpStatus(0, QStringLiteral("no-response"));
    if (status < 200 || status > 299)
        throw SupabaseError::httpStatus(status, text());
    return body;
}

QString HttpAnswer::text() const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(body);
    return decoder.hasError() ? QString() : decoded;
}

NetworkSession::NetworkSession(QNetworkAccessManager& manager, Limits limits)
    : m_manager(manager), m_limits(limits)
{}

QCoro::Task<HttpAnswer> NetworkSession::exchange(QNetworkRequest request, QByteArray method,
                                                 QByteArray body) const
{
    const QDeadlineTimer deadline(m_limits.total);
    for (;;) {
        // Nothing goes to the port of the application's own backend while it does not run there.
        const bool heldBack = LocalBackend::shared().holdsBack(request.url());
        if (heldBack && !co_await LocalBackend::awaitRestart(LocalBackend::shared().starts(), deadline))
            throw localBackendAway(TransferError(QNetworkReply::TimeoutError, timeoutText()));
        const quint64 startsWhenSent = LocalBackend::shared().starts();
        // Sent at once after a restart, it may go out on a connection kept from the server that ended.
        const bool sentWhileAway =
            heldBack || LocalBackend::shared().state() == LocalBackend::State::restarting;
        std::optional<TransferError> refused;
        try {
            co_return co_await exchangeOnce(request, method, body);
        } catch (const TransferError& error) {
            // A refused connection never reached the backend, nor did a request sent on a connection
            // kept from the server known to have ended: sending again cannot make it act twice.
            const bool unread = error.code() == QNetworkReply::ConnectionRefusedError ||
                                (sentWhileAway && error.code() == QNetworkReply::RemoteHostClosedError);
            if (!unread)
                throw;
            refused = error;
        }
        if (!co_await LocalBackend::awaitRestart(startsWhenSent, deadline))
            throw localBackendAway(*refused);
    }
}

QCoro::Task<HttpAnswer> NetworkSession::exchangeOnce(QNetworkRequest request, QByteArray method,
                                                     QByteArray body) const
{
    QNetworkAccessManager& manager = m_manager;
    const Limits limits = m_limits;
    const QDeadlineTimer deadline(limits.total);

    if (limits.waitsForConnectivity && Reachability::needsRoute(request.url())) {
        co_await waitForNetwork(deadline);
        if (deadline.hasExpired())
            throw TransferError(QNetworkReply::TimeoutError, timeoutText());
    }

    request.setTransferTimeout(int(limits.stall.count()));
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        manager.sendCustomRequest(request, method, body));
    QTimer totalTimer;
    totalTimer.setSingleShot(true);
    QObject::connect(&totalTimer, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    totalTimer.start(std::chrono::milliseconds(deadline.remainingTime()));
    SignalWait finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        co_await finished.next();

    const QNetworkReply::NetworkError error = reply->error();
    // Nothing else cancels a request: an abort is the stall or the total time-out.
    if (error == QNetworkReply::OperationCanceledError)
        throw TransferError(QNetworkReply::TimeoutError, timeoutText());
    if (isTransferFailure(error))
        throw TransferError(error, reply->errorString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (error != QNetworkReply::NoError)
            throw TransferError(error, reply->errorString());
        co_return HttpAnswer{};
    }
    co_return HttpAnswer{status.toInt(), reply->readAll()};
}
