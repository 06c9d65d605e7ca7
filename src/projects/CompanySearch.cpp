/*
 * Builds the JSON bodies for the search function, sends them with the user's token and turns the
 * answers into places. invoke() obtains the token and gives call() a sender and a way to renew the
 * token; call() does the sending and the single retry. The details path first asks the map lookup,
 * then the function, and merges what comes back. Senders, renewal and lookup are passed in as
 * functions, so the steps that use them depend on neither a session nor the network.
 */
#include "projects/CompanySearch.h"

#include "accounts/AuthStore.h"
#include "backend/SupabaseError.h"
#include "projects/NominatimLookup.h"
#include "trips/CompanyQuery.h"
#include "trips/JSText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString functionName = u"company-search"_s;

bool succeeded(int status)
{
    return status >= 200 && status <= 299;
}

// The answer's "code" when it is a JSON object with a text there.
std::optional<QString> codeOf(const QByteArray& data)
{
    // Data that is not JSON gives an empty document, whose object has no "code", so the result is
    // none instead of an exception.
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonValue code = document.object().value(u"code"_s);
    if (!document.isObject() || !code.isString())
        return std::nullopt;
    return code.toString();
}

QCoro::Task<HttpAnswer> sendShared(Supabase::PreparedRequest request)
{
    // Made once on first use and kept for the life of the application.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    // Built after the manager because it works on it; being static, it lets later requests share
    // both.
    static const NetworkSession session(
        *manager, NetworkSession::Limits{std::chrono::seconds(25), std::chrono::seconds(60), false});
    co_return co_await session.exchange(request.request, request.method, request.body);
}

} // namespace

// Members are initialised in declaration order, and description() reads the status and code, so
// m_what must stay declared last. It is stored because what() returns a pointer into it.
CompanySearchError::CompanySearchError(int status, std::optional<QString> code)
    : m_status(status), m_code(std::move(code)), m_what(description().toUtf8())
{}

QString CompanySearchError::description() const
{
    QString text = u"Company search failed (HTTP %1"_s.arg(m_status);
    if (m_code)
        text += u", "_s + *m_code;
    return text + u')';
}

namespace CompanySearch {

Trouble troubleOf(const std::exception_ptr& error)
{
    // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses pick by
    // type.
    try {
        std::rethrow_exception(error);
    } catch (const TransferError&) {
        return Trouble::unreachable;
    } catch (const CompanySearchError& failure) {
        // The code goes before the status: a 503 with "not_configured" is a missing search, not a
        // busy one.
        if (failure.code() == u"not_configured"_s)
            return Trouble::notConfigured;
        if (failure.status() == 0 || failure.status() == 502 || failure.status() == 504)
            return Trouble::unreachable;
        if (failure.status() == 429 || failure.status() == 503)
            return Trouble::busy;
    } catch (...) {
    }
    return Trouble::failed;
}

std::optional<QJsonObject> searchBody(const QString& query, int limit, bool explicitSearch)
{
    if (CompanyQuery::isKvkNumber(query))
        return std::nullopt;
    QJsonObject body = CompanyQuery::parse(query).fields();
    // Inserted after the query's own fields, so these two values win over equal keys.
    body.insert(u"limit"_s, limit);
    body.insert(u"explicit"_s, explicitSearch);
    return body;
}

QJsonObject addressBody(const QString& address, int limit)
{
    return {{u"kind"_s, u"address"_s}, {u"q"_s, JS::trim(address)}, {u"limit"_s, limit}};
}

QJsonObject detailsBody(const QString& osm, const std::optional<QJsonArray>& nominatim)
{
    QJsonObject body{{u"kind"_s, u"details"_s}, {u"osm"_s, osm}};
    if (nominatim)
        body.insert(u"nominatim"_s, *nominatim);
    return body;
}

Response decodeSearch(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        throw CompanySearchError(200, u"invalid_answer"_s);
    const QJsonObject answer = document.object();
    Response response;
    const QJsonValue source = answer.value(u"source"_s);
    response.source = source.isString() ? source.toString() : u"osm"_s;
    const QJsonArray results = answer.value(u"results"_s).toArray();
    // One entry that is not an object discards the whole list, places already read included, but
    // keeps the source.
    for (const QJsonValue& result : results) {
        if (!result.isObject())
            return {response.source, {}};
        response.results.append(PlaceResult::fromJson(result.toObject()));
    }
    return response;
}

PlaceResult mergeDetails(const PlaceResult& place, const std::optional<QJsonObject>& details)
{
    if (!details)
        return place;
    QJsonObject merged = place.toJson();
    for (auto it = details->constBegin(); it != details->constEnd(); ++it) {
        // Empty values are skipped so that they cannot wipe what the search found: details with an
        // empty phone and a filled kvk replace the kvk and keep the place's phone.
        if (it.value().isNull() || (it.value().isString() && it.value().toString().isEmpty()))
            continue;
        merged.insert(it.key(), it.value());
    }
    return PlaceResult::fromJson(merged);
}

QCoro::Task<QByteArray> call(QJsonObject body, QString token, Refresh refreshed, Send send)
{
    const Supabase::PreparedRequest firstRequest = functionRequest(functionName, body, token);
    const HttpAnswer first = co_await send(firstRequest);
    if (succeeded(first.status))
        co_return first.body;
    // A new token can help only after a 401; other failures are thrown at once with the answer's
    // code.
    if (first.status != 401)
        throw CompanySearchError(first.status, codeOf(first.body));
    const std::optional<QString> renewed = co_await refreshed(token);
    // The same token would be refused again, so the first refusal is reported without a second
    // request.
    if (!renewed || *renewed == token)
        throw CompanySearchError(401, codeOf(first.body));
    const Supabase::PreparedRequest secondRequest = functionRequest(functionName, body, *renewed);
    const HttpAnswer second = co_await send(secondRequest);
    if (succeeded(second.status))
        co_return second.body;
    // A second 401 ends here too, so there is no loop of renewals.
    throw CompanySearchError(second.status, codeOf(second.body));
}

QCoro::Task<QByteArray> invoke(QJsonObject body, AuthStore& auth)
{
    // The store may be destroyed while this coroutine waits; the QPointer then turns null, which
    // is checked before each later use.
    QPointer<AuthStore> session(&auth);
    const std::optional<QString> token = co_await auth.validToken(60);
    if (!session || !token)
        throw CompanySearchError(401, u"unauthorized"_s);
    // A coroutine lambda reads its captures from the closure, which must therefore outlive it.
    // call() takes its own copy by value and holds it until it finishes.
    const Refresh refreshed = [session](QString rejected) -> QCoro::Task<std::optional<QString>> {
        if (!session)
            co_return std::nullopt;
        co_return co_await session->tokenAfterUnauthorized(rejected);
    };
    co_return co_await call(body, *token, refreshed, sendShared);
}

QCoro::Task<PlaceResult> details(PlaceResult place, Lookup lookup, Function function)
{
    if (!place.osm)
        co_return place;
    const QString osm = *place.osm;
    const std::optional<QJsonArray> nominatim = co_await lookup(osm);
    const QJsonObject body = detailsBody(osm, nominatim);
    std::optional<QJsonObject> result;
    try {
        const QByteArray data = co_await function(body);
        // An answer that is not JSON, or has no "result" object, leaves the result empty, and the
        // place is returned as it came.
        const QJsonValue member = QJsonDocument::fromJson(data).object().value(u"result"_s);
        if (member.isObject())
            result = member.toObject();
    } catch (...) {
        // Details are an extra: a failed call gives back the found place instead of an error.
        co_return place;
    }
    if (!result)
        co_return place;
    co_return mergeDetails(place, result);
}

QCoro::Task<PlaceResult> details(PlaceResult place, AuthStore& auth)
{
    QPointer<AuthStore> session(&auth);
    // Checks the store when the function is called, because the map lookup runs first and the
    // store may be gone by then.
    const Function function = [session](QJsonObject body) -> QCoro::Task<QByteArray> {
        if (!session)
            throw CompanySearchError(401, u"unauthorized"_s);
        co_return co_await invoke(body, *session);
    };
    co_return co_await details(std::move(place), NominatimLookup::lookup, function);
}

} // namespace CompanySearch
