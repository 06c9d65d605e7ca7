#pragma once

#include "AccountDeletion.h"
#include "AiRelay.h"
#include "CompanyDirectory.h"
#include "MapSearch.h"
#include "core/HttpServer.h"

#include <optional>

class ServerContext;

// The server functions under "/functions/v1/": "delete-account",
// "company-search" and "vornelo-ai". Each takes a POST with a JSON object
// from a signed-in user and answers JSON; refusals carry {"code", "message"}.
class FunctionsApi
{
public:
    explicit FunctionsApi(ServerContext& context);

    void registerRoutes(HttpServer& server);
    void handle(const HttpRequest& request, const ReplyCallback& reply);

private:
    // The id of the signed-in user calling a known function; else throws FunctionFailure.
    QString callerOf(const HttpRequest& request);
    void call(const QString& name, const QString& userId, const QJsonObject& body,
              const ReplyCallback& reply);

    ServerContext& m_context;
    AccountDeletion m_accountDeletion;
    // The company search answers from a data file when the server is given
    // one, else from the map search.
    std::optional<CompanyDirectory> m_companies;
    MapSearch m_places;
    AiRelay m_ai;
};
