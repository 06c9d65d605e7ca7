#pragma once

#include "Catalog.h"
#include "ChangeRecorder.h"
#include "Procedures.h"
#include "RowService.h"
#include "StatementCache.h"
#include "core/HttpServer.h"

class ServerContext;
struct Caller;

// The row interface under "rest/v1/": checks the caller, finds the table or
// procedure, parses the query and answers as PostgREST does, errors included.
class RestApi
{
public:
    // The schema must exist (RestSchema::create).
    explicit RestApi(ServerContext& context);

    void registerRoutes(HttpServer& server);
    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse handleTable(const HttpRequest& request, const QString& name, const Caller& caller);
    HttpResponse handleProcedure(const HttpRequest& request, const QString& name, const QString& userId);

    ServerContext& m_context;
    Catalog m_catalog;
    StatementCache m_statements;
    ChangeRecorder m_recorder;
    RowService m_rows;
    Procedures m_procedures;
};
