/*
 * Sorts a failed sign-in or mail request into one of a few kinds and turns a kind into text for
 * the user. A caught exception is taken apart by type: a transfer error is judged by its network
 * code, an HTTP failure by its status and body. For a body, a known reason code outranks the free
 * text, and the text outranks the status. The lookup tables are built on first use and not changed
 * afterwards, so the functions can be called in any order.
 */
#include "accounts/AuthErrors.h"

#include "backend/SupabaseError.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace AuthErrors {

namespace {

// The auth service's machine-readable reasons.
const QHash<QString, AuthErrorKind>& codes()
{
    static const QHash<QString, AuthErrorKind> table{
        {QStringLiteral("invalid_credentials"), AuthErrorKind::invalidCredentials},
        {QStringLiteral("email_not_confirmed"), AuthErrorKind::emailNotConfirmed},
        {QStringLiteral("over_email_send_rate_limit"), AuthErrorKind::emailRateLimit},
        {QStringLiteral("over_request_rate_limit"), AuthErrorKind::rateLimit},
    };
    return table;
}

struct TextRule
{
    QRegularExpression pattern;
    AuthErrorKind kind;
};

// The free-text reasons, tried in this order: the first match decides.
const QList<TextRule>& textRules()
{
    static const QList<TextRule> rules{
        {QRegularExpression(QStringLiteral("invalid login credentials"),
                            QRegularExpression::CaseInsensitiveOption),
         AuthErrorKind::invalidCredentials},
        {QRegularExpression(QStringLiteral("email not confirmed"), QRegularExpression::CaseInsensitiveOption),
         AuthErrorKind::emailNotConfirmed},
        {QRegularExpression(QStringLiteral("email rate limit|only request this after"),
                            QRegularExpression::CaseInsensitiveOption),
         AuthErrorKind::emailRateLimit},
        {QRegularExpression(QStringLiteral("rate limit|too many requests"),
                            QRegularExpression::CaseInsensitiveOption),
         AuthErrorKind::rateLimit},
    };
    return rules;
}

std::optional<QString> textMember(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // A member of another JSON type counts as absent, so a numeric "code": 400 is not taken for a
    // reason code.
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

} // namespace

AuthErrorKind kind(QNetworkReply::NetworkError code)
{
    // Asked first, so the switch below only sorts codes that this test did not claim.
    if (TransferError::meansUnreachable(code))
        return AuthErrorKind::network;
    switch (code) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyTimeoutError:
        return AuthErrorKind::network;
    case QNetworkReply::ProtocolFailure:
        return AuthErrorKind::server;
    default:
        return AuthErrorKind::unknown;
    }
}

AuthErrorKind kindOfAnswer(qint64 status, const QString& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    const bool hasObject = document.isObject();
    // For a body that is no JSON object this is an empty object; hasObject keeps the two cases
    // apart for the status checks below.
    const QJsonObject object = document.object();

    if (hasObject) {
        std::optional<QString> code = textMember(object, "error_code");
        if (!code)
            code = textMember(object, "code");
        // An unlisted code does not end the search: the texts and then the status still decide. A
        // string "error_code" hides "code" even when it is unlisted.
        if (code && codes().contains(*code))
            return codes().value(*code);
    }

    QStringList texts;
    if (hasObject) {
        for (const char* name : {"msg", "message", "error_description", "error"}) {
            if (const std::optional<QString> text = textMember(object, name))
                texts.append(*text);
        }
    }
    // Joined so that one pass of the rules covers all the members. "Email rate limit exceeded"
    // fits both rate limit patterns and becomes emailRateLimit because that rule stands earlier.
    const QString message = texts.join(QLatin1Char(' '));
    for (const TextRule& rule : textRules()) {
        if (rule.pattern.match(message).hasMatch())
            return rule.kind;
    }

    if (status == 429)
        return AuthErrorKind::rateLimit;
    // An empty or HTML answer did not come as the expected JSON, so even a 404 counts as server
    // here, while a 404 with an unrecognised JSON object ends as unknown.
    if (!hasObject && status >= 400) {
        static const QRegularExpression htmlPage(QStringLiteral("<html|<!doctype"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (body.isEmpty() || htmlPage.match(body).hasMatch())
            return AuthErrorKind::server;
    }
    return status >= 500 ? AuthErrorKind::server : AuthErrorKind::unknown;
}

AuthErrorKind kind(const std::exception_ptr& error)
{
    if (!error)
        return AuthErrorKind::unknown;
    try {
        // Rethrowing is the way to learn the type of a stored exception; the last handler keeps
        // foreign types from leaving this function.
        std::rethrow_exception(error);
    } catch (const TransferError& transfer) {
        return kind(transfer.code());
    } catch (const SupabaseError& failure) {
        // No usable backend address: no backend to ask, which no credentials mend.
        if (failure.kind() == SupabaseError::Kind::invalidURL)
            return AuthErrorKind::server;
        if (failure.kind() != SupabaseError::Kind::httpStatus)
            return AuthErrorKind::unknown;
        return kindOfAnswer(failure.status(), failure.body());
    } catch (...) {
        return AuthErrorKind::unknown;
    }
}

// The switch has no default, so a compiler that checks enum switches can point out a new kind
// without a key. Unknown returns early, so the lookup below gets a key for every listed kind.
QString message(AuthErrorKind kind, const QString& fallback)
{
    const char* key = nullptr;
    switch (kind) {
    case AuthErrorKind::invalidCredentials:
        key = "errInvalidCredentials";
        break;
    case AuthErrorKind::emailNotConfirmed:
        key = "errEmailNotConfirmed";
        break;
    case AuthErrorKind::emailRateLimit:
        key = "errEmailRateLimit";
        break;
    case AuthErrorKind::rateLimit:
        key = "errRateLimit";
        break;
    case AuthErrorKind::network:
        key = "errNetwork";
        break;
    case AuthErrorKind::server:
        key = "errServer";
        break;
    case AuthErrorKind::unknown:
        return fallback;
    }
    return signInMessageText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace AuthErrors
