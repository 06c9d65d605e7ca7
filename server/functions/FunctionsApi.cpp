/*
 * Routes the calls under one path prefix to the account deletion, the company search or the AI
 * relay. callerOf() judges a call twice: at the intake, from its head, and again in handle(),
 * which needs the user's id. handle() then parses the body and call() picks the function by its
 * name. A FunctionFailure or DatabaseError thrown on the way becomes the answer in handle(), while
 * the map search and the AI relay are handed the reply to answer through.
 */
#include "FunctionsApi.h"

#include "CompanySearchRequest.h"
#include "FunctionFailure.h"
#include "core/ServerContext.h"
#include "storage/SignedInUser.h"

#include <QJsonDocument>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFunctions, "vornelo.server.functions")

namespace {

const QString functionsApiRoutePrefix = u"/functions/v1/"_s;
const QString deleteAccountName = u"delete-account"_s;
const QString companySearchName = u"company-search"_s;
const QString aiName = u"vornelo-ai"_s;
// The largest body of a call: an AI request may carry pictures.
constexpr qint64 functionsApiLargestBody = 8 * 1024 * 1024;

QJsonObject bodyObject(const HttpRequest& request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An empty body fails to parse, and [] parses but is no object; both give 400.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw FunctionFailure::badRequest(u"The body must be one JSON object"_s);
    }
    return document.object();
}

} // namespace

FunctionsApi::FunctionsApi(ServerContext& context)
    : m_context(context)
    , m_accountDeletion(context.db())
    , m_places({context.options().mapSearch, context.options().mapSearchCountries,
                context.options().mapSearchInterval, context.options().mapSearchMaxWait,
                context.options().mapSearchTimeout})
    , m_ai(context.options().aiUpstream, context.options().aiKey, context.db(),
           {context.options().aiRequestsPerUserPerDay, context.options().aiTokensPerUserPerDay})
{
    // Without a file m_companies stays empty, which sends call() to m_places.
    if (!context.options().companyDataFile.isEmpty()) {
        m_companies.emplace(context.options().companyDataFile);
    }
}

void FunctionsApi::registerRoutes(HttpServer& server)
{
    server.addRoute(functionsApiRoutePrefix,
                    [this](const HttpRequest& request, ReplyCallback reply) { handle(request, reply); });
    // The head alone passes the same callerOf() as the whole call later; nullopt lets the request
    // through.
    server.setIntake(
        functionsApiRoutePrefix,
        {functionsApiLargestBody, [this](const HttpRequest& head) -> std::optional<HttpResponse> {
             try {
                 callerOf(head);
                 return std::nullopt;
             } catch (const FunctionFailure& failure) {
                 return HttpResponse::json(failure.status(), failure.body());
             }
         }});
}

QString FunctionsApi::callerOf(const HttpRequest& request)
{
    const QString name = request.path.mid(functionsApiRoutePrefix.size());
    // Checked in this order, a GET of an unknown name gives 404 and one of a known name 405; the
    // user is looked up just for a POST to a known function.
    if (name != deleteAccountName && name != companySearchName && name != aiName) {
        throw FunctionFailure(404, u"not_found"_s, u"Function not found"_s);
    }
    if (request.method != "POST") {
        throw FunctionFailure(405, u"method_not_allowed"_s, u"Functions are called with POST"_s);
    }
    const SignedInUser user = SignedInUser::of(m_context, request);
    if (!user.isKnown()) {
        throw FunctionFailure(401, u"unauthorized"_s, user.refusal);
    }
    return user.id;
}

void FunctionsApi::handle(const HttpRequest& request, const ReplyCallback& reply)
{
    const QString name = request.path.mid(functionsApiRoutePrefix.size());
    try {
        const QString userId = callerOf(request);
        // The body is parsed after the caller is known, so broken JSON from someone not signed in
        // gives 401, not 400.
        call(name, userId, bodyObject(request), reply);
    } catch (const FunctionFailure& failure) {
        reply(failure.response());
    } catch (const DatabaseError& error) {
        qCWarning(lcFunctions) << name << "failed:" << error.code() << error.message();
        // The caller reads just "Internal error"; the database's message stays in the log.
        reply(HttpResponse::json(500, FunctionFailure(500, u"server"_s, u"Internal error"_s).body()));
    }
}

void FunctionsApi::call(const QString& name, const QString& userId, const QJsonObject& body,
                        const ReplyCallback& reply)
{
    if (name == deleteAccountName) {
        reply(HttpResponse::json(200, m_accountDeletion.run(userId, body)));
    } else if (name == companySearchName) {
        const CompanySearchRequest request = CompanySearchRequest::parse(body);
        if (m_companies) {
            reply(HttpResponse::json(200, m_companies->answer(request)));
        } else {
            m_places.answer(request, reply);
        }
    } else {
        // callerOf() let three names through, so this is the AI function.
        m_ai.forward(userId, body, reply);
    }
}
