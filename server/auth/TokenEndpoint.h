#pragma once

#include "core/HttpServer.h"

#include <QJsonObject>

struct AuthParts;

// "token": opens a session from a password, a refresh token or a browser
// sign-in code (grant_type password, refresh_token or pkce in the query).
// Failures answer {"error", "error_description", "error_code"}.
class TokenEndpoint
{
public:
    explicit TokenEndpoint(AuthParts& parts) : m_parts(parts) {}

    HttpResponse handle(const HttpRequest& request);

private:
    // peer: the client's address, whose budget of password checks pays for the attempt.
    QJsonObject passwordGrant(const QJsonObject& body, const QString& peer);
    QJsonObject refreshGrant(const QJsonObject& body);
    QJsonObject pkceGrant(const QJsonObject& body);

    AuthParts& m_parts;
};
