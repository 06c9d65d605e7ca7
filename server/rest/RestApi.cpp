#include "RestApi.h"

#include "LikeFunction.h"
#include "PgError.h"
#include "QueryGrammar.h"
#include "RestSchema.h"
#include "SelectBuilder.h"
#include "core/ServerContext.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcRest, "vornelo.server.rest")
// Each request's time in the server, when asked for with
// QT_LOGGING_RULES="vornelo.server.rest.timing.debug=true".
Q_LOGGING_CATEGORY(lcRestTiming, "vornelo.server.rest.timing", QtWarningMsg)

namespace {

const QString routePrefix = QStringLiteral("/rest/v1/");
const QString procedurePrefix = QStringLiteral("rpc/");
// The largest body of a write or a procedure call.
constexpr qint64 restApiLargestBody = 16 * 1024 * 1024;

Catalog loadCatalog(ServerContext& context)
{
    LikeFunction::install(context.db());
    return Catalog::load(context.db(), RestSchema::relations());
}

// The preferences of the "Prefer" header, read once for the several a request may state.
QList<QByteArray> preferences(const HttpRequest& request)
{
    const QByteArray header = request.header("Prefer");
    if (header.isEmpty()) {
        return {};
    }
    QList<QByteArray> stated = header.split(',');
    for (QByteArray& preference : stated) {
        preference = preference.trimmed();
    }
    return stated;
}

bool prefers(const QList<QByteArray>& preferences, std::initializer_list<QByteArrayView> choices)
{
    for (const QByteArray& preference : preferences) {
        for (const QByteArrayView choice : choices) {
            if (preference == choice) {
                return true;
            }
        }
    }
    return false;
}

// Accept: application/vnd.pgrst.object+json asks for one row as an object.
bool wantsObject(const HttpRequest& request)
{
    const QByteArray accept = request.header("Accept");
    if (accept.isEmpty()) {
        return false;
    }
    for (const QByteArray& range : accept.split(',')) {
        const QByteArray type = range.split(';').constFirst().trimmed().toLower();
        if (type == "application/vnd.pgrst.object+json" || type == "application/vnd.pgrst.object") {
            return true;
        }
    }
    return false;
}

void requireJsonContent(const HttpRequest& request)
{
    const QByteArray type = request.header("Content-Type").toLower();
    if (!type.isEmpty() && !type.startsWith("application/json")) {
        throw PgError(
            415, QStringLiteral("PGRST107"),
            QStringLiteral("The request's Content-Type \"%1\" is not supported; send application/json")
                .arg(QString::fromUtf8(type)));
    }
}

QJsonValue parseBody(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        throw PgError::invalidBody(QStringLiteral("Empty or invalid json"));
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// What the request reaches, as a refusal names it: "table tasks", "function void_invoice".
QString targetOf(const HttpRequest& request)
{
    const QString target = request.path.mid(routePrefix.size());
    return target.startsWith(procedurePrefix)
               ? QStringLiteral("function ") + target.mid(procedurePrefix.size())
               : QStringLiteral("table ") + target;
}

// Answers for callers that are not a signed-in user.
std::optional<HttpResponse> refusal(const HttpRequest& request, const Caller& caller)
{
    switch (caller.kind) {
    case Caller::Kind::user:
        return std::nullopt;
    case Caller::Kind::noApiKey: {
        const bool sent = request.hasHeader("apikey");
        return HttpResponse::json(
            401,
            QJsonObject{
                {QStringLiteral("message"),
                 sent ? QStringLiteral("Invalid API key") : QStringLiteral("No API key found in request")},
                {QStringLiteral("hint"), sent ? QStringLiteral("Double check your apikey header.")
                                              : QStringLiteral("No `apikey` request header was found.")}});
    }
    case Caller::Kind::invalidToken:
        return HttpResponse::json(401, PgError(401, QStringLiteral("PGRST301"),
                                               QStringLiteral("The JWT is malformed or badly signed"))
                                           .body());
    case Caller::Kind::expiredToken:
        return HttpResponse::json(
            401, PgError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired")).body());
    case Caller::Kind::anonymous:
        return HttpResponse::json(401,
                                  PgError(401, QStringLiteral("42501"),
                                          QStringLiteral("permission denied for %1").arg(targetOf(request)))
                                      .body());
    }
    return std::nullopt;
}

// The answer to what a request threw: its refusal as PostgREST words it, or
// 500 for a failure of the database. Anything else is thrown on.
HttpResponse failureAnswer(const QByteArray& method, const QString& path, const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const NoRoomToLeaveUnread&) {
        return HttpResponse::tooManyUnread();
    } catch (const PgError& error) {
        return HttpResponse::json(error.status(), error.body());
    } catch (const DatabaseError& error) {
        if (error.code() == SQLITE_INTERRUPT) {
            const PgError timeout = PgError::fromSqlite(error, {});
            return HttpResponse::json(timeout.status(), timeout.body());
        }
        qCWarning(lcRest) << method << path << "failed:" << error.code() << error.message();
        return HttpResponse::json(
            500, PgError(500, QStringLiteral("XX000"), QStringLiteral("internal database error")).body());
    }
}

// `reply`, which also logs the request's time in the server.
ReplyCallback timed(const HttpRequest& request, const ReplyCallback& reply)
{
    QElapsedTimer timer;
    timer.start();
    QStringList items;
    for (const auto& [name, value] : request.query) {
        items.append(name + u'=' + value);
    }
    return [reply, timer, method = request.method,
            target = request.path + u'?' + items.join(u'&')](HttpResponse response) {
        qCDebug(lcRestTiming).noquote() << method << target << response.status << response.body.size()
                                        << "bytes" << timer.nsecsElapsed() / 1000 << "us";
        reply(std::move(response));
    };
}

ReadLimits readLimits(const ServerOptions& options)
{
    return {options.maxRows, options.maxAnswerBytes};
}

bool isTableRequest(const HttpRequest& request)
{
    return !request.path.mid(routePrefix.size()).startsWith(procedurePrefix);
}

// Reads of tables, which a pool of connections may answer.
bool isTableRead(const HttpRequest& request)
{
    return (request.method == "GET" || request.method == "HEAD") && isTableRequest(request);
}

// Updates and deletes of tables, whose rows a pool of connections may find.
bool isTableChange(const HttpRequest& request)
{
    return (request.method == "PATCH" || request.method == "DELETE") && isTableRequest(request);
}

// An update or delete of the one row that an equality on its whole primary
// key names, with nothing but plain comparisons besides: its search is a
// lookup of the key whatever else the caller asks, so it is made on the
// writing connection at once rather than on the reader pool.
bool findsOneRowByKey(const RowRequest& request)
{
    const Filter& where = request.query.where;
    const QStringList& key = request.table.primaryKey;
    if (key.isEmpty() || where.kind != Filter::Kind::all || where.negated) {
        return false;
    }
    QStringList named;
    for (const Filter& member : where.members) {
        if (!SelectBuilder::isPlainComparison(request.table, member)) {
            return false;
        }
        if (member.op == QStringLiteral("eq") && !member.negated && key.contains(member.column)) {
            named.append(member.column);
        }
    }
    return std::all_of(key.begin(), key.end(), [&](const QString& column) { return named.contains(column); });
}

// How often an update or delete finds its rows on the reader pool when they
// changed between finding and writing. After the last round the rows that
// changed are judged again on the writing connection, where nothing changes
// under them: a costly filter is run there on those rows alone.
constexpr int restApiFindingRounds = 3;

// The answer to what a read on the pool threw.
HttpResponse poolFailureAnswer(const QByteArray& method, const QString& path,
                               const std::exception_ptr& thrown)
{
    try {
        return failureAnswer(method, path, thrown);
    } catch (...) {
        qCWarning(lcRest) << method << path << "failed";
        return HttpResponse::json(
            500, PgError(500, QStringLiteral("XX000"), QStringLiteral("internal error")).body());
    }
}

// A read of a table on a reader.
class RestReadTask : public ReaderTask
{
public:
    RestReadTask(RowRequest request, QByteArray method, QString path, ReplyCallback reply)
        : m_request(std::move(request))
        , m_method(std::move(method))
        , m_path(std::move(path))
        , m_reply(std::move(reply))
    {}

    void run(RowReader& reader) override { m_response = reader.select(m_request); }
    void fail(std::exception_ptr thrown) override
    {
        m_response = poolFailureAnswer(m_method, m_path, thrown);
    }
    void deliver() override { m_reply(std::move(m_response)); }

private:
    RowRequest m_request;
    QByteArray m_method;
    QString m_path;
    ReplyCallback m_reply;
    HttpResponse m_response;
};

} // namespace

RestApi::RestApi(ServerContext& context)
    : m_context(context)
    , m_catalog(loadCatalog(context))
    , m_statements(context.db())
    , m_recorder(context, m_catalog)
    , m_rows(context.db(), m_catalog, m_statements, m_recorder, readLimits(context.options()))
    , m_procedures(context.db(), m_recorder)
{
    const ServerOptions& options = context.options();
    if (options.readConnections > 0 && !options.dataFile.isEmpty()) {
        m_readers = std::make_unique<ReaderPool>(options.dataFile, m_catalog, readLimits(options),
                                                 options.readConnections, options.readConnectionsPerUser,
                                                 options.statementTimeout);
    }
}

void RestApi::registerRoutes(HttpServer& server)
{
    server.addRoute(routePrefix, [this](const HttpRequest& request, const ReplyCallback& reply) {
        serve(request, reply);
    });
    server.setIntake(routePrefix, {restApiLargestBody, [this](const HttpRequest& head) {
                                       return refusal(head, m_context.caller(head));
                                   }});
}

HttpResponse RestApi::handle(const HttpRequest& request)
{
    const QString target = request.path.mid(routePrefix.size());
    const bool procedure = target.startsWith(procedurePrefix);
    const QString name = procedure ? target.mid(procedurePrefix.size()) : target;
    try {
        const Caller caller = m_context.caller(request);
        if (auto refused = refusal(request, caller)) {
            return *refused;
        }
        const StatementDeadline deadline(m_context.db(), m_context.options().statementTimeout);
        return procedure ? handleProcedure(request, name, caller.userId) : handleTable(request, name, caller);
    } catch (const PgError&) {
        return failureAnswer(request.method, request.path, std::current_exception());
    } catch (const DatabaseError&) {
        return failureAnswer(request.method, request.path, std::current_exception());
    }
}

void RestApi::serve(const HttpRequest& request, const ReplyCallback& reply)
{
    // The reply is wrapped only when timing is asked for: a copy of it cost each request.
    if (lcRestTiming().isDebugEnabled()) {
        route(request, timed(request, reply));
    } else {
        route(request, reply);
    }
}

struct RestApi::Change
{
    RowRequest request;
    QJsonObject body;
    RowRules::Condition rule;
    bool removing = false;
};

void RestApi::route(const HttpRequest& request, const ReplyCallback& reply)
{
    if (m_readers && isTableChange(request)) {
        auto change = changeOf(request);
        if (auto* checked = std::get_if<std::shared_ptr<const Change>>(&change)) {
            if (findsOneRowByKey((*checked)->request)) {
                reply(applyChange(**checked, nullptr, RowService::ChangedRows::findAgain));
            } else {
                findAndChange(std::move(*checked), reply, 0, std::nullopt);
            }
        } else if (auto* answer = std::get_if<HttpResponse>(&change)) {
            reply(std::move(*answer));
        } else {
            reply(handle(request));
        }
        return;
    }
    if (!m_readers || !isTableRead(request)) {
        reply(handle(request));
        return;
    }
    // Who asks and what is asked are settled here; only the read itself moves to the pool.
    std::optional<RowRequest> read;
    try {
        const Caller caller = m_context.caller(request);
        if (auto refused = refusal(request, caller)) {
            reply(*refused);
            return;
        }
        read.emplace(tableRequest(request, request.path.mid(routePrefix.size()), caller));
    } catch (const PgError&) {
        reply(failureAnswer(request.method, request.path, std::current_exception()));
        return;
    } catch (const DatabaseError&) {
        reply(failureAnswer(request.method, request.path, std::current_exception()));
        return;
    }
    const QString user = read->userId;
    m_readers->submit(user,
                      std::make_shared<RestReadTask>(std::move(*read), request.method, request.path, reply));
}

std::variant<std::shared_ptr<const RestApi::Change>, HttpResponse, std::monostate>
RestApi::changeOf(const HttpRequest& request)
{
    try {
        const Caller caller = m_context.caller(request);
        if (auto refused = refusal(request, caller)) {
            return *refused;
        }
        RowRequest rowRequest = tableRequest(request, request.path.mid(routePrefix.size()), caller);
        if (!rowRequest.rules.writable) {
            return std::monostate(); // refused as every write of a view is
        }
        if (request.method == "DELETE") {
            RowRules::Condition rule = RowService::removeTarget(rowRequest);
            return std::make_shared<const Change>(Change{std::move(rowRequest), {}, std::move(rule), true});
        }
        requireJsonContent(request);
        const QJsonValue body = parseBody(request.body);
        if (!body.isObject()) {
            return std::monostate();
        }
        std::optional<RowRules::Condition> rule = m_rows.updateTarget(rowRequest, body.toObject());
        if (!rule) {
            return std::monostate(); // changes nothing: no rows to find
        }
        return std::make_shared<const Change>(
            Change{std::move(rowRequest), body.toObject(), std::move(*rule), false});
    } catch (const PgError&) {
        return failureAnswer(request.method, request.path, std::current_exception());
    } catch (const DatabaseError&) {
        return failureAnswer(request.method, request.path, std::current_exception());
    }
}

// Finds the rows of an update or a delete on a reader, then changes them on
// the thread that writes.
class RestApi::FindTask : public ReaderTask
{
public:
    FindTask(RestApi& api, std::shared_ptr<const Change> change, ReplyCallback reply, int round,
             std::optional<QList<qint64>> among)
        : m_api(api)
        , m_change(std::move(change))
        , m_reply(std::move(reply))
        , m_round(round)
        , m_among(std::move(among))
    {}

    void run(RowReader& reader) override
    {
        try {
            m_found = reader.findRows(m_change->request, m_change->rule, m_among);
        } catch (const DatabaseError& error) {
            throw PgError::fromSqlite(error, m_change->request.table.name);
        }
    }

    void fail(std::exception_ptr thrown) override
    {
        m_failure = poolFailureAnswer(m_change->removing ? "DELETE" : "PATCH",
                                      routePrefix + m_change->request.table.name, thrown);
    }

    void deliver() override
    {
        if (m_failure) {
            m_reply(*m_failure);
            return;
        }
        const bool lastRound = m_round + 1 >= restApiFindingRounds;
        try {
            m_reply(m_api.applyChange(*m_change, &m_found,
                                      lastRound ? RowService::ChangedRows::judgeHere
                                                : RowService::ChangedRows::findAgain));
        } catch (const RowsChanged&) {
            m_api.findAndChange(m_change, m_reply, m_round + 1, m_found.rows);
        }
    }

private:
    RestApi& m_api;
    std::shared_ptr<const Change> m_change;
    ReplyCallback m_reply;
    int m_round;
    std::optional<QList<qint64>> m_among;
    FoundRows m_found;
    std::optional<HttpResponse> m_failure;
};

void RestApi::findAndChange(std::shared_ptr<const Change> change, ReplyCallback reply, int round,
                            std::optional<QList<qint64>> among)
{
    const QString user = change->request.userId;
    m_readers->submit(user, std::make_shared<FindTask>(*this, std::move(change), std::move(reply), round,
                                                       std::move(among)));
}

HttpResponse RestApi::applyChange(const Change& change, const FoundRows* found,
                                  RowService::ChangedRows changed)
{
    try {
        const StatementDeadline deadline(m_context.db(), m_context.options().statementTimeout);
        return change.removing ? m_rows.remove(change.request, found, changed)
                               : m_rows.update(change.request, change.body, found, changed);
    } catch (const PgError&) {
        return failureAnswer(change.removing ? "DELETE" : "PATCH", change.request.table.name,
                             std::current_exception());
    } catch (const DatabaseError&) {
        return failureAnswer(change.removing ? "DELETE" : "PATCH", change.request.table.name,
                             std::current_exception());
    }
}

RowRequest RestApi::tableRequest(const HttpRequest& request, const QString& name, const Caller& caller) const
{
    const TableInfo* table = m_catalog.table(name);
    if (!table) {
        throw PgError(404, QStringLiteral("PGRST205"),
                      QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
    }
    const RowRules::Policy& rules = *RowRules::policy(table->name);
    RowRequest rowRequest{*table, rules, QueryGrammar::parse(request.query), caller.userId};
    rowRequest.userEmail = caller.email;
    const QList<QByteArray> stated = preferences(request);
    rowRequest.returnRows = prefers(stated, {"return=representation"});
    rowRequest.countRows = prefers(stated, {"count=exact", "count=planned", "count=estimated"});
    rowRequest.missingDefault = prefers(stated, {"missing=default"});
    rowRequest.singleObject = wantsObject(request);
    rowRequest.roomToLeaveUnread = request.roomToLeaveUnread;
    if (rowRequest.query.columns && request.method != "POST") {
        throw PgError::badRequest(QStringLiteral("\"columns\" applies to inserts only"));
    }
    return rowRequest;
}

HttpResponse RestApi::handleTable(const HttpRequest& request, const QString& name, const Caller& caller)
{
    const RowRequest rowRequest = tableRequest(request, name, caller);
    const RowRules::Policy& rules = rowRequest.rules;
    const TableInfo* table = &rowRequest.table;
    if (request.method == "GET" || request.method == "HEAD") {
        return m_rows.select(rowRequest);
    }
    const bool write = request.method == "POST" || request.method == "PATCH" || request.method == "DELETE";
    if (!write) {
        throw PgError(405, QStringLiteral("PGRST117"),
                      QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
    }
    if (!rules.writable) {
        throw PgError(
            405, QStringLiteral("42809"),
            QStringLiteral("cannot insert into, update or delete from view \"%1\"").arg(table->name));
    }
    if (request.method == "DELETE") {
        return m_rows.remove(rowRequest);
    }
    requireJsonContent(request);
    const QJsonValue body = parseBody(request.body);
    if (request.method == "POST") {
        return m_rows.insert(rowRequest, body);
    }
    if (!body.isObject()) {
        throw PgError::invalidBody(QStringLiteral("An update takes one JSON object"));
    }
    return m_rows.update(rowRequest, body.toObject());
}

HttpResponse RestApi::handleProcedure(const HttpRequest& request, const QString& name, const QString& userId)
{
    if (request.method != "POST") {
        throw PgError(405, QStringLiteral("PGRST117"),
                      QStringLiteral("Remote procedures are called with POST, not %1")
                          .arg(QString::fromLatin1(request.method)));
    }
    requireJsonContent(request);
    QJsonObject arguments;
    if (!request.body.trimmed().isEmpty()) {
        const QJsonValue body = parseBody(request.body);
        if (!body.isObject()) {
            throw PgError::invalidBody(
                QStringLiteral("The arguments of a remote procedure are one JSON object"));
        }
        arguments = body.toObject();
    }
    return m_procedures.call(name, arguments, userId);
}
