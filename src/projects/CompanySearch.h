#pragma once

#include "backend/NetworkSession.h"
#include "backend/Supabase.h"
#include "projects/FunctionRequest.h"
#include "projects/PlaceResult.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class AuthStore;

// A failed company search: the HTTP status (0 without an HTTP answer) and
// the answer's "code", or one of this client's own codes: "invalid_answer"
// (status 200, an answer that is not a JSON object) and "unauthorized"
// (status 401, no session to search with).
class CompanySearchError : public std::exception
{
public:
    CompanySearchError(int status, std::optional<QString> code);

    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }
    // "Company search failed (HTTP 500, code)".
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const CompanySearchError& other) const
    {
        return m_status == other.m_status && m_code == other.m_code;
    }

private:
    int m_status;
    std::optional<QString> m_code;
    QByteArray m_what;
};

// The client of the backend's "company-search" function: searches by company
// name or by Dutch postcode and house number, locates addresses, and
// completes a found place with its details.
namespace CompanySearch {

// The source name and the places of a search or address answer.
struct Response
{
    QString source;
    QList<PlaceResult> results;

    bool operator==(const Response&) const = default;
};

// Sends a request and gives its answer; throws when no answer came.
using Send = std::function<QCoro::Task<HttpAnswer>(Supabase::PreparedRequest)>;
// A new token after `rejected` was refused, or none.
using Refresh = std::function<QCoro::Task<std::optional<QString>>(QString rejected)>;
// The map lookup service's raw answer for an object id, or none.
using Lookup = std::function<QCoro::Task<std::optional<QJsonArray>>(QString osm)>;
// Sends a body to "company-search" and gives the answer data; throws on failure.
using Function = std::function<QCoro::Task<QByteArray>(QJsonObject body)>;

// What kept a search from answering, as the screens tell it.
enum class Trouble {
    unreachable,   // no answer came, or the search could not reach its map data
    busy,          // refused for now (too many searches): another try soon may work
    notConfigured, // the backend has no search to ask
    failed,        // any other failure
};

// The trouble behind what a search threw.
Trouble troubleOf(const std::exception_ptr& error);

// A company search ("company" or "at_address" as the query reads), or none
// for a bare register number, which is never searched.
std::optional<QJsonObject> searchBody(const QString& query, int limit, bool explicitSearch);
// An address search of the trimmed text.
QJsonObject addressBody(const QString& address, int limit);
// The details of a map object, with the lookup service's answer when there is one.
QJsonObject detailsBody(const QString& osm, const std::optional<QJsonArray>& nominatim);

// Throws CompanySearchError (200, "invalid_answer") when the data is not a
// JSON object. A "results" member that is not a list of objects gives no
// places; a missing source is "osm".
Response decodeSearch(const QByteArray& data);

// The place with every member of `details` that is neither null nor an
// empty text put over its own; members of the wrong type clear their field.
PlaceResult mergeDetails(const PlaceResult& place, const std::optional<QJsonObject>& details);

// The answer data of one call, tried once more with a new token after a 401.
// Throws CompanySearchError for a status outside 200-299, and what `send` throws.
QCoro::Task<QByteArray> call(QJsonObject body, QString token, Refresh refreshed, Send send);

// call() as the signed-in user of `auth`, with a token valid for 60 seconds.
QCoro::Task<QByteArray> invoke(QJsonObject body, AuthStore& auth);

// The place completed with its details; unchanged without an object id or
// when the details cannot be had. Never throws.
QCoro::Task<PlaceResult> details(PlaceResult place, Lookup lookup, Function function);
// details() through the lookup service and invoke().
QCoro::Task<PlaceResult> details(PlaceResult place, AuthStore& auth);

} // namespace CompanySearch
