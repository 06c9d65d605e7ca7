/*
 * Carries backend failures as two exception types and sorts failed requests by whether they may
 * have reached the server. SupabaseError objects come from four factories over one private
 * constructor, and a single text member serves as body or detail, depending on the kind. The two
 * checks that take an exception pointer rethrow it to learn its type; both use the code list in
 * meansNotSent, so a change to that list alters both.
 */
#include "backend/SupabaseError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

QString nonEmptyText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A missing key, a null, a number and blank text all come out as an empty string, so callers
    // need only isEmpty().
    return value.isString() ? value.toString().trimmed() : QString();
}

// The words of the backend's error object ({"message", "details", "hint",
// "code"}): the message, what details and hint add, and the code; a body of
// any other shape as it stands.
QString readableBody(const QString& body)
{
    // Text that is not JSON, or a JSON array, gives an empty object here; the message is then
    // empty and the body goes back unchanged.
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    const QString message = nonEmptyText(object, QLatin1StringView("message"));
    if (message.isEmpty())
        return body;
    QStringList parts{message};
    for (const QLatin1StringView key : {QLatin1StringView("details"), QLatin1StringView("hint")}) {
        const QString part = nonEmptyText(object, key);
        if (!part.isEmpty())
            parts.append(part);
    }
    // Message "denied", blank details, hint "log in" and code "42501" read "denied — log in
    // (42501)".
    QString text = parts.join(QStringLiteral(" — "));
    const QString code = nonEmptyText(object, QLatin1StringView("code"));
    if (!code.isEmpty())
        text += QStringLiteral(" (") + code + u')';
    return text;
}

} // namespace

SupabaseError::SupabaseError(Kind kind, qint64 status, QString text)
    : m_kind(kind), m_status(status), m_text(std::move(text))
{
    // Runs once the other members are set, because description() reads them. Keeping the bytes in
    // the object lets what() return a pointer that stays valid as long as the error does.
    m_what = description().toUtf8();
}

SupabaseError SupabaseError::httpStatus(qint64 status, QString body)
{
    return SupabaseError(Kind::httpStatus, status, std::move(body));
}

SupabaseError SupabaseError::decoding(QString detail)
{
    return SupabaseError(Kind::decoding, 0, std::move(detail));
}

SupabaseError SupabaseError::noAuth()
{
    return SupabaseError(Kind::noAuth, 0, {});
}

SupabaseError SupabaseError::invalidURL()
{
    return SupabaseError(Kind::invalidURL, 0, {});
}

QString SupabaseError::description() const
{
    switch (m_kind) {
    case Kind::httpStatus:
        return QStringLiteral("HTTP ") + QString::number(m_status) + QStringLiteral(": ") +
               readableBody(m_text);
    case Kind::decoding:
        return QStringLiteral("Decode: ") + m_text;
    case Kind::noAuth:
        return QStringLiteral("Not signed in.");
    case Kind::invalidURL:
        return QStringLiteral("Invalid URL");
    }
    // A new Kind needs its own case above, since reaching this point is undefined behaviour in a
    // release build.
    Q_UNREACHABLE();
    return {};
}

// m_what reads m_text, not the moved-from parameter; this relies on m_text being declared before
// m_what.
TransferError::TransferError(QNetworkReply::NetworkError code, QString text)
    : m_code(code), m_text(std::move(text)), m_what(m_text.toUtf8())
{}

bool TransferError::meansNotSent(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

bool TransferError::mayHaveArrived(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TransferError& failure) {
        return !meansNotSent(failure.code());
    } catch (const SupabaseError& failure) {
        // Decoding errors also carry status 0, so the kind must be tested too. A status of 500
        // gives false, because an answer did come.
        return failure.kind() == SupabaseError::Kind::httpStatus && failure.status() == 0;
    } catch (...) {
        return false;
    }
}

// Not the opposite of mayHaveArrived: a null pointer or an HTTP 500 gives false in both.
bool TransferError::notSent(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TransferError& failure) {
        return meansNotSent(failure.code());
    } catch (...) {
        return false;
    }
}

// Wider than meansNotSent: RemoteHostClosedError is listed only here, so such a failure is both
// unreachable and possibly carried out.
bool TransferError::meansUnreachable(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}
