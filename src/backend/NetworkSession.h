#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>

#include <chrono>

class QNetworkAccessManager;

// What came back for one request: the HTTP status (0 when the answer was not
// HTTP) and the body.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;

    // The body of a 2xx answer; otherwise throws SupabaseError::httpStatus
    // with the status and the body as UTF-8 text ("" when it is not valid
    // UTF-8), or status 0 and "no-response" when the answer was not HTTP.
    QByteArray checkedBody() const;
    // The body as UTF-8 text, "" when it is not valid UTF-8.
    QString text() const;
};

// Sends requests with one set of limits, the way a URL session does.
class NetworkSession
{
public:
    struct Limits
    {
        // The longest wait for further data of a running request.
        std::chrono::milliseconds stall;
        // The longest that one request may take from start to end.
        std::chrono::milliseconds total;
        // Whether a request that starts while the machine has no network
        // waits for one (within `total`) instead of failing at once.
        bool waitsForConnectivity;
    };

    NetworkSession(QNetworkAccessManager& manager, Limits limits);

    // Sends `body` with `method` and waits for the answer. Throws
    // TransferError when no answer came (no connection, time-out, connection
    // lost); any HTTP answer is returned, whatever its status.
    QCoro::Task<HttpAnswer> exchange(QNetworkRequest request, QByteArray method, QByteArray body) const;

    const Limits& limits() const { return m_limits; }
    // Requests sent from now on keep to `limits`.
    void setLimits(Limits limits) { m_limits = limits; }

private:
    QCoro::Task<HttpAnswer> exchangeOnce(QNetworkRequest request, QByteArray method, QByteArray body) const;

    QNetworkAccessManager& m_manager;
    Limits m_limits;
};
