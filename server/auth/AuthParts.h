#pragma once

#include "AccountMail.h"
#include "AddressBudget.h"
#include "PkceFlows.h"
#include "RedirectTargets.h"
#include "SessionStore.h"
#include "SignInThrottle.h"
#include "UserStore.h"

#include <QByteArray>
#include <QString>

class ServerContext;
struct HttpRequest;

// The pieces that the service's endpoints share.
struct AuthParts
{
    explicit AuthParts(ServerContext& serverContext);

    ServerContext& context;
    UserStore users;
    SessionStore sessions;
    AccountMail mail;
    PkceFlows flows;
    SignInThrottle throttle;
    AddressBudget passwordWork;    // password sign-ins and sign-ups, per client address
    AddressBudget accountSignIns;  // password sign-ins, per e-mail address, from any client address
    AddressBudget passwordChanges; // per account
    RedirectTargets redirects;
};

// The signed-in user behind an access token.
struct SignedInCaller
{
    QString userId;
    QString sessionId;
};

// Checks an access token and that its session and user still exist; throws
// AuthFailure: 401 "no_authorization" without a token, 403 "bad_jwt" for a
// malformed, badly signed or expired one, 403 "session_not_found" after
// sign-out, 403 "user_not_found" after the account was deleted.
SignedInCaller requireSignedIn(AuthParts& parts, const QByteArray& accessToken);

// Throws AuthFailure 405 unless the request uses that method.
void requireMethod(const HttpRequest& request, const QByteArray& method);
