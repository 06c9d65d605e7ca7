#include "ChannelToken.h"

#include "core/Jwt.h"

namespace ChannelToken {

namespace {

std::optional<QDateTime> expiryOf(const QJsonObject& claims)
{
    const QJsonValue expiry = claims.value(QStringLiteral("exp"));
    if (!expiry.isDouble()) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(expiry.toInteger(), Qt::UTC);
}

} // namespace

std::variant<Grant, Refusal> check(const ServerContext& context, const QByteArray& token,
                                   const QDateTime& now)
{
    const Caller caller = context.callerForToken(token);
    if (caller.kind == Caller::Kind::anonymous) {
        return Grant{caller, std::nullopt};
    }
    // Checked against the epoch, a well-signed token gives its claims whatever its expiry.
    const Jwt::Verified signedOnly =
        Jwt::verify(token, context.jwtSecret(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    const std::optional<QDateTime> expiresAt =
        signedOnly.claims ? expiryOf(*signedOnly.claims) : std::nullopt;
    const bool expired = caller.kind == Caller::Kind::expiredToken || (expiresAt && *expiresAt <= now);
    if (caller.isUser() && !expired) {
        return Grant{caller, expiresAt};
    }
    if (expired) {
        return Refusal{QStringLiteral("InvalidJWTToken"),
                       expiresAt ? expiredMessage(*expiresAt, now) : QStringLiteral("Token has expired")};
    }
    if (signedOnly.failure == Jwt::Failure::badSignature) {
        return Refusal{QStringLiteral("JwtSignatureError"),
                       QStringLiteral("Failed to validate JWT signature")};
    }
    return Refusal{QStringLiteral("MalformedJWT"), QStringLiteral("The token provided is not a valid JWT")};
}

QString expiredMessage(const QDateTime& expiresAt, const QDateTime& now)
{
    return QStringLiteral("Token has expired %1 seconds ago").arg(std::max<qint64>(0, expiresAt.secsTo(now)));
}

} // namespace ChannelToken
