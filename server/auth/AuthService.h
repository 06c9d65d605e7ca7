#pragma once

#include "AccountEndpoints.h"
#include "AuthParts.h"
#include "BrowserFlows.h"
#include "TokenEndpoint.h"

class HttpServer;
class ServerContext;

// The authentication service under "/auth/v1/" (GoTrue's endpoints as the
// application uses them) and the site pages "/auth/confirmed" and "/auth/reset".
class AuthService
{
public:
    explicit AuthService(ServerContext& context);

    void registerRoutes(HttpServer& server);

private:
    HttpResponse handleApi(const HttpRequest& request);
    HttpResponse dispatch(const QString& endpoint, const HttpRequest& request);

    AuthParts m_parts;
    TokenEndpoint m_token;
    AccountEndpoints m_accounts;
    BrowserFlows m_browser;
};
