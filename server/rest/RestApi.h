#pragma once

#include "Catalog.h"
#include "ChangeRecorder.h"
#include "Procedures.h"
#include "ReaderPool.h"
#include "RowService.h"
#include "StatementCache.h"
#include "core/HttpServer.h"

#include <memory>
#include <optional>
#include <variant>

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
    // Answers at once, every read on the writing connection.
    HttpResponse handle(const HttpRequest& request);
    // Answers reads of tables from the reader pool, when there is one, and
    // everything else at once.
    void serve(const HttpRequest& request, const ReplyCallback& reply);

private:
    // An update or a delete checked, its rows yet to be found.
    struct Change;
    class FindTask;

    // serve() with the reply it was given or a timed one.
    void route(const HttpRequest& request, const ReplyCallback& reply);
    // The update or delete of the request, when it is one, checked; or the
    // answer that refuses it.
    std::variant<std::shared_ptr<const Change>, HttpResponse, std::monostate>
    changeOf(const HttpRequest& request);
    // Finds the rows of the change on the reader pool (of `among`, when
    // given), then changes them here; finds them again when they changed in
    // between, and at the last round judges the changed ones here.
    void findAndChange(std::shared_ptr<const Change> change, ReplyCallback reply, int round,
                       std::optional<QList<qint64>> among);
    // Changes the rows of `found`, or those found here when none are given.
    HttpResponse applyChange(const Change& change, const FoundRows* found, RowService::ChangedRows changed);
    // The request on the table, its query parsed.
    RowRequest tableRequest(const HttpRequest& request, const QString& name, const Caller& caller) const;
    HttpResponse handleTable(const HttpRequest& request, const QString& name, const Caller& caller);
    HttpResponse handleProcedure(const HttpRequest& request, const QString& name, const QString& userId);

    ServerContext& m_context;
    Catalog m_catalog;
    StatementCache m_statements;
    ChangeRecorder m_recorder;
    RowService m_rows;
    Procedures m_procedures;
    // Destroyed first: it waits for the reads that use the catalog.
    std::unique_ptr<ReaderPool> m_readers;
};
