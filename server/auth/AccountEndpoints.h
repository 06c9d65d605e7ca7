#pragma once

#include "core/HttpServer.h"

struct AuthParts;

// The JSON endpoints around an account: "signup", "resend", "recover",
// "user" (GET and PUT) and "logout". They throw AuthFailure for refusals.
class AccountEndpoints
{
public:
    explicit AccountEndpoints(AuthParts& parts) : m_parts(parts) {}

    HttpResponse signup(const HttpRequest& request);
    HttpResponse resend(const HttpRequest& request);
    HttpResponse recover(const HttpRequest& request);
    HttpResponse user(const HttpRequest& request);
    HttpResponse logout(const HttpRequest& request);

private:
    HttpResponse updateUser(const HttpRequest& request, const QString& userId, const QString& sessionId);

    AuthParts& m_parts;
};
