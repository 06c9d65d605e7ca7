#include "AuthService.h"

#include "AuthFailure.h"
#include "core/ServerContext.h"

#include <QJsonObject>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString apiPrefix = u"/auth/v1/"_s;

// The largest body an auth request takes.
constexpr qint64 authServiceLargestBody = 1024 * 1024;
// The forms of the pages a browser opens without the key.
constexpr qint64 browserFormLargestBody = 16 * 1024;
// Any body of a page that takes none is answered unread.
constexpr qint64 browserPageLargestBody = std::numeric_limits<qint64>::max();

// A browser reaches these without the key, as links and redirects do.
bool opensWithoutKey(const QString& endpoint)
{
    return endpoint == u"authorize"_s || endpoint == u"verify"_s;
}

// The gateway's answer to a request without the project's key.
HttpResponse missingApiKey(const HttpRequest& request)
{
    const bool sent = request.hasHeader("apikey");
    return HttpResponse::json(
        401, QJsonObject{{u"message"_s, sent ? u"Invalid API key"_s : u"No API key found in request"_s},
                         {u"hint"_s, u"Send the anon key in the \"apikey\" header."_s}});
}

} // namespace

AuthService::AuthService(ServerContext& context)
    : m_parts(context), m_token(m_parts), m_accounts(m_parts), m_browser(m_parts)
{}

void AuthService::registerRoutes(HttpServer& server)
{
    server.addRoute(apiPrefix, [this](const HttpRequest& request) { return handleApi(request); });
    server.setIntake(apiPrefix,
                     {authServiceLargestBody, [this](const HttpRequest& head) -> std::optional<HttpResponse> {
                          if (opensWithoutKey(head.path.mid(apiPrefix.size())) ||
                              head.header("apikey") == m_parts.context.anonKey()) {
                              return std::nullopt;
                          }
                          return missingApiKey(head);
                      }});
    server.addRoute(u"/auth/confirmed"_s,
                    [this](const HttpRequest& request) { return m_browser.confirmedPage(request); });
    server.addRoute(u"/auth/reset"_s,
                    [this](const HttpRequest& request) { return m_browser.resetPage(request); });

    // The pages a browser opens without the key: the body of a request that
    // takes none is not read, the request is answered from its head; the
    // forms' bodies are small.
    const auto answeredUnread = [](std::function<HttpResponse(const HttpRequest&)> page) {
        return RouteIntake{browserPageLargestBody, [page = std::move(page)](const HttpRequest& head) {
                               return std::optional<HttpResponse>(page(head));
                           }};
    };
    server.setIntake(u"/auth/confirmed"_s, answeredUnread([this](const HttpRequest& head) {
                         return m_browser.confirmedPage(head);
                     }));
    server.setIntake(apiPrefix + u"verify"_s,
                     answeredUnread([this](const HttpRequest& head) { return handleApi(head); }));
    server.setIntake(u"/auth/reset"_s,
                     {browserFormLargestBody, [this](const HttpRequest& head) -> std::optional<HttpResponse> {
                          if (head.method == "POST") {
                              return std::nullopt;
                          }
                          return m_browser.resetPage(head);
                      }});
    server.setIntake(apiPrefix + u"authorize"_s,
                     {browserFormLargestBody, [this](const HttpRequest& head) -> std::optional<HttpResponse> {
                          if (head.method == "POST") {
                              return std::nullopt;
                          }
                          return handleApi(head);
                      }});
}

HttpResponse AuthService::handleApi(const HttpRequest& request)
{
    try {
        return dispatch(request.path.mid(apiPrefix.size()), request);
    } catch (const AuthFailure& failure) {
        return failure.toResponse();
    }
}

HttpResponse AuthService::dispatch(const QString& endpoint, const HttpRequest& request)
{
    if (endpoint == u"authorize"_s) {
        return m_browser.authorize(request);
    }
    if (endpoint == u"verify"_s) {
        return m_browser.verify(request);
    }
    if (request.header("apikey") != m_parts.context.anonKey()) {
        return missingApiKey(request);
    }
    if (endpoint == u"token"_s) {
        return m_token.handle(request);
    }
    if (endpoint == u"signup"_s) {
        return m_accounts.signup(request);
    }
    if (endpoint == u"resend"_s) {
        return m_accounts.resend(request);
    }
    if (endpoint == u"recover"_s) {
        return m_accounts.recover(request);
    }
    if (endpoint == u"user"_s) {
        return m_accounts.user(request);
    }
    if (endpoint == u"logout"_s) {
        return m_accounts.logout(request);
    }
    throw AuthFailure(404, u"not_found"_s, u"No auth endpoint at %1"_s.arg(request.path));
}
