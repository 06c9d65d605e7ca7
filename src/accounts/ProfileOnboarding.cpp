/*
 * Reads and replaces the onboarding column of one user's profile row over the backend's REST
 * interface. live() supplies two functions that first ask the current AuthStore for a token and
 * then go through readWithToken() or writeWithToken(); both of these build their call with
 * request() and send it with rows(). A missing token, a refused request or an unreadable answer
 * comes out as none or false. A write replaces the whole column, so a caller that changes a few
 * keys reads first, applies merged() and writes the result.
 */
#include "accounts/ProfileOnboarding.h"

#include "accounts/AuthStore.h"
#include "backend/QueryItems.h"
#include "backend/SupabaseError.h"
#include "records/Json.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

const NetworkSession& session()
{
    // Made once on first use and kept for the life of the application.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    static const NetworkSession session(
        *manager, NetworkSession::Limits{std::chrono::seconds(15), std::chrono::seconds(30), false});
    return session;
}

QCoro::Task<std::optional<QString>> currentToken()
{
    QPointer<AuthStore> store = AuthStore::current();
    if (!store)
        co_return std::nullopt;
    co_return co_await store->validToken(30);
}

} // namespace

ProfileOnboarding::Row ProfileOnboarding::Row::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    Row row;
    reader.read("onboarding", row.onboarding);
    return row;
}

ProfileOnboarding ProfileOnboarding::live()
{
    ProfileOnboarding onboarding;
    // The lambda captures nothing and takes uid by value, so the coroutine still owns what it
    // needs after it has been suspended.
    onboarding.read = [](QString uid) -> QCoro::Task<std::optional<Object>> {
        const std::optional<QString> token = co_await currentToken();
        if (!token)
            co_return std::nullopt;
        co_return co_await readWithToken(BackendAddress::fromConfig(), uid, *token);
    };
    onboarding.write = [](QString uid, Object object) -> QCoro::Task<bool> {
        const std::optional<QString> token = co_await currentToken();
        if (!token)
            co_return false;
        co_return co_await writeWithToken(BackendAddress::fromConfig(), uid, *token, object);
    };
    return onboarding;
}

std::optional<Supabase::PreparedRequest> ProfileOnboarding::request(const BackendAddress& backend,
                                                                    const QString& uid, const QString& token,
                                                                    const std::optional<Object>& object)
{
    const QUrl base(backend.baseUrl + QStringLiteral("/rest/v1/profiles"), QUrl::StrictMode);
    // An empty baseUrl would leave just the path, which QUrl accepts as a valid relative address,
    // so scheme and host are checked as well.
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        return std::nullopt;
    // Both methods share this query. For the uid 42 the filter reads id=eq.42; it also confines
    // the PATCH to that user's row, so it must not be dropped for writes.
    const QUrl url = appendingQueryItems(base, {{QStringLiteral("select"), QStringLiteral("onboarding")},
                                                {QStringLiteral("id"), QStringLiteral("eq.") + uid}});
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    request.setRawHeader("apikey", backend.anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // None selects the GET. An empty object is not none: it goes on to the PATCH and stores {}.
    if (!object)
        return Supabase::PreparedRequest{request, "GET", {}};

    QByteArray body;
    try {
        QJsonObject patch;
        patch.insert(QStringLiteral("onboarding"), JSONValue(*object).toJson());
        body = Json::serialize(patch);
    } catch (const Json::EncodeError&) {
        return std::nullopt;
    }
    request.setRawHeader("Content-Type", "application/json");
    // Asks for the changed rows in the answer. writeWithToken() counts them to tell whether
    // anything was written, so without this header a successful write would be taken for a failed
    // one.
    request.setRawHeader("Prefer", "return=representation");
    return Supabase::PreparedRequest{request, "PATCH", body};
}

QCoro::Task<std::optional<QList<ProfileOnboarding::Row>>>
ProfileOnboarding::rows(Supabase::PreparedRequest request)
{
    HttpAnswer answer;
    try {
        answer = co_await session().exchange(request.request, request.method, request.body);
    } catch (...) {
        co_return std::nullopt;
    }
    if (answer.status < 200 || answer.status >= 300)
        co_return std::nullopt;
    try {
        co_return Json::decodeList<Row>(Json::parse(answer.body));
    } catch (const Json::FieldError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ProfileOnboarding::Object>>
ProfileOnboarding::readWithToken(BackendAddress backend, QString uid, QString token)
{
    const std::optional<Supabase::PreparedRequest> prepared = request(backend, uid, token, std::nullopt);
    if (!prepared)
        co_return std::nullopt;
    const std::optional<QList<Row>> found = co_await rows(*prepared);
    // No row at all is a failed read, whereas a row whose column is null or not an object gives an
    // empty object below.
    if (!found || found->isEmpty())
        co_return std::nullopt;
    const std::optional<JSONValue>& value = found->first().onboarding;
    if (value && value->object())
        co_return *value->object();
    co_return Object{};
}

QCoro::Task<bool> ProfileOnboarding::writeWithToken(BackendAddress backend, QString uid, QString token,
                                                    Object object)
{
    const std::optional<Supabase::PreparedRequest> prepared = request(backend, uid, token, object);
    if (!prepared)
        co_return false;
    const std::optional<QList<Row>> changed = co_await rows(*prepared);
    // A successful status with an empty list means the filter matched no row that could be
    // changed, so it counts as a failed write.
    co_return changed && !changed->isEmpty();
}

// Works on a copy, so base is untouched. With base {a: 1, b: 2} and patch {b: none, c: 3} the
// result is {a: 1, c: 3}; removing a key that is not there does nothing.
ProfileOnboarding::Object ProfileOnboarding::merged(const Object& base, const Patch& patch)
{
    Object result = base;
    for (auto it = patch.cbegin(); it != patch.cend(); ++it) {
        if (it.value())
            result.insert(it.key(), *it.value());
        else
            result.remove(it.key());
    }
    return result;
}
