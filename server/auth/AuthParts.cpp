#include "AuthParts.h"

#include "AuthFailure.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"

using namespace Qt::StringLiterals;

namespace {

// Password changes of one account a minute.
constexpr int passwordChangesPerMinute = 5;

} // namespace

AuthParts::AuthParts(ServerContext& serverContext)
    : context(serverContext)
    , users(serverContext.db())
    , sessions(serverContext, users)
    , mail(serverContext, users)
    , flows(serverContext.db())
    , throttle(serverContext.options().failedPasswordsPerHour)
    , passwordWork(serverContext.options().passwordAttemptsPerMinute)
    , accountSignIns(serverContext.options().passwordAttemptsPerAccountPerMinute)
    , passwordChanges(passwordChangesPerMinute)
    , redirects(serverContext)
{}

SignedInCaller requireSignedIn(AuthParts& parts, const QByteArray& accessToken)
{
    if (accessToken.isEmpty()) {
        throw AuthFailure(401, u"no_authorization"_s, u"This endpoint requires a Bearer token"_s);
    }
    const Caller caller = parts.context.callerForToken(accessToken);
    switch (caller.kind) {
    case Caller::Kind::user:
        break;
    case Caller::Kind::expiredToken:
        throw AuthFailure(403, u"bad_jwt"_s,
                          u"invalid JWT: unable to parse or verify signature, token has invalid claims: "
                          "token is expired"_s);
    case Caller::Kind::anonymous:
        throw AuthFailure(403, u"bad_jwt"_s, u"invalid claim: missing sub claim"_s);
    default:
        throw AuthFailure(403, u"bad_jwt"_s, u"invalid JWT: unable to parse or verify signature"_s);
    }
    if (caller.sessionId.isEmpty() || !parts.sessions.exists(caller.sessionId)) {
        throw AuthFailure(403, u"session_not_found"_s,
                          u"Session from session_id claim in JWT does not exist"_s);
    }
    if (!parts.users.findById(caller.userId)) {
        throw AuthFailure(403, u"user_not_found"_s, u"User from sub claim in JWT does not exist"_s);
    }
    return {caller.userId, caller.sessionId};
}

void requireMethod(const HttpRequest& request, const QByteArray& method)
{
    if (request.method != method) {
        throw AuthFailure(405, u"method_not_allowed"_s,
                          u"%1 is not allowed here; use %2"_s.arg(QString::fromLatin1(request.method),
                                                                  QString::fromLatin1(method)));
    }
}
