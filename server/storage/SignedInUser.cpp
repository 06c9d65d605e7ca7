/*
 * Decides whether a request comes from a signed-in user and answers with either the user id or the
 * reason for refusal, the other being empty. The kind of caller is judged first, and the stores
 * are asked only for a user's token.
 */
#include "SignedInUser.h"

#include "auth/SessionStore.h"
#include "auth/UserStore.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"

using namespace Qt::StringLiterals;

namespace {

SignedInUser refused(const QString& why)
{
    return {QString(), why};
}

} // namespace

SignedInUser SignedInUser::of(ServerContext& context, const HttpRequest& request)
{
    const Caller caller = context.caller(request);
    switch (caller.kind) {
    case Caller::Kind::noApiKey:
        return refused(request.hasHeader("apikey") ? u"Invalid API key"_s : u"No API key found in request"_s);
    case Caller::Kind::anonymous:
        return refused(u"This request needs a signed-in user's access token"_s);
    case Caller::Kind::invalidToken:
        return refused(u"The access token is malformed or badly signed"_s);
    case Caller::Kind::expiredToken:
        return refused(u"The access token has expired"_s);
    case Caller::Kind::user:
        break;
    }
    UserStore users(context.db());
    SessionStore sessions(context, users);
    // A token can be unexpired and well signed while its session is already gone, so the session
    // is looked up on each call.
    if (caller.sessionId.isEmpty() || !sessions.exists(caller.sessionId)) {
        return refused(u"The session of this access token has ended"_s);
    }
    // The caller's id comes from the token, so the account behind it is looked up as well.
    if (!users.findById(caller.userId)) {
        return refused(u"The account of this access token no longer exists"_s);
    }
    return {caller.userId, QString()};
}
