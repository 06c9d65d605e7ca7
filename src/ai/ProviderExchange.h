#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <exception>
#include <optional>

// Where the model providers' interfaces live. The public hosts unless a test
// points them at a local stand-in.
struct ProviderHosts
{
    QString anthropic = QStringLiteral("https://api.anthropic.com");
    QString openAI = QStringLiteral("https://api.openai.com");
    QString gemini = QStringLiteral("https://generativelanguage.googleapis.com");

    static ProviderHosts& current();
};

// One HTTP exchange of a model client: a POST with its own limits, as a URL
// session made for the call would send it.
namespace ProviderExchange {

struct Answer
{
    // 0 when the answer was not HTTP.
    int status = 0;
    QByteArray body;
    // The "Retry-After" header, when the answer had one.
    std::optional<QString> retryAfter;

    // The body as UTF-8 text; empty when it is not valid UTF-8.
    QString text() const;
};

// No answer within the call's time: no data for `timeoutSeconds`, or no end
// within `timeoutSeconds` + 30 s.
class Timeout : public std::exception
{
public:
    const char* what() const noexcept override { return "The request timed out."; }
};

// The longest answer body kept; a longer one ends the exchange.
constexpr qint64 answerLimit = 8 * 1024 * 1024;

// Sends the body and waits for the answer. Throws Timeout, or the backend
// client's TransferError for any other failure without an HTTP answer and for
// an answer longer than `limit` bytes.
QCoro::Task<Answer> post(QNetworkRequest request, QByteArray body, double timeoutSeconds,
                         qint64 limit = answerLimit);

// The request object for a POST of JSON to `url`.
QNetworkRequest jsonRequest(const QUrl& url);

} // namespace ProviderExchange
