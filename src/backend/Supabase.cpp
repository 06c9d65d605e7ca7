/*
 * Turns calls on rows, remote procedures and stored objects into HTTP requests to the configured
 * backend. Row and procedure calls meet in rowExchange(), which builds the request, sends it over
 * the standard session and checks the status before its caller decodes the body; the storage calls
 * build their own requests but keep the same order of send, check, decode. Both sessions share one
 * network manager and are set up with different limits. Access tokens come in as arguments and are
 * not kept, so calls for different users may overlap.
 */
#include "backend/Supabase.h"

#include "backend/SupabaseError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QByteArray bearer(const QString& accessToken)
{
    return "Bearer " + accessToken.toUtf8();
}

// The answer of the storage service's "object/sign".
struct Signed
{
    static constexpr const char* recordName = "Signed";

    QString signedURL;

    static Signed fromJson(const Json::Value& json)
    {
        const Json::ObjectReader reader(json, recordName);
        Signed answer;
        reader.read("signedURL", answer.signedURL);
        return answer;
    }
};

// 32 hexadecimal digits in groups of 8-4-4-4-12, separated by hyphens.
bool isUuid(const QString& text)
{
    // 32 digits and 4 hyphens make 36, so the same digits without hyphens, or wrapped in braces,
    // fail here.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Zero-based places: the first group fills 0 to 7, so its hyphen is at 8; each group of 4
        // moves the next one on by 5, to 13, 18 and 23. The last 12 digits fill 24 to 35.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return false;
    }
    return true;
}

} // namespace

Supabase::SessionLimits Supabase::SessionLimits::defaults()
{
    // The last value is whether a request waits for the network when there is none: the standard
    // session does, the interactive one fails at once.
    return SessionLimits{
        NetworkSession::Limits{25s, 60s, true},
        NetworkSession::Limits{25s, 40s, false},
    };
}

Supabase::SignUpOutcome Supabase::SignUpOutcome::session(AuthTokens tokens)
{
    // This is the one factory that fills the tokens; for the other two kinds tokens() stays empty.
    SignUpOutcome outcome(Kind::session);
    outcome.m_tokens = std::move(tokens);
    return outcome;
}

// Members are built in the order of their declaration, so the manager exists before the sessions
// that receive it, and outlives them on destruction. Keep m_manager declared above both.
Supabase::Supabase(BackendAddress address, SessionLimits limits)
    : m_address(std::move(address))
    , m_manager(std::make_unique<QNetworkAccessManager>())
    , m_session(*m_manager, limits.standard)
    , m_interactiveSession(*m_manager, limits.interactive)
{}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
Supabase::~Supabase() = default;

Supabase::SessionLimits Supabase::sessionLimits() const
{
    return SessionLimits{m_session.limits(), m_interactiveSession.limits()};
}

void Supabase::setSessionLimits(SessionLimits limits)
{
    m_session.setLimits(limits.standard);
    m_interactiveSession.setLimits(limits.interactive);
}

Supabase& Supabase::shared()
{
    // fromConfig() runs once, at the first call; later calls get the same instance with the
    // address it was built with.
    static Supabase instance(BackendAddress::fromConfig());
    return instance;
}

// For example, the items select=id and limit=50 with offset 2000 become select=id, limit=1000,
// offset=2000. selectAll() relies on the limit being pageSize: it takes a shorter page for the
// last one.
QueryItems Supabase::pageQuery(const QueryItems& query, qint64 offset)
{
    QueryItems page;
    page.reserve(query.size() + 2);
    for (const QueryItem& item : query) {
        // The caller's own paging items are dropped, so that each name stands once in the address;
        // the other items keep their order.
        if (item.name != QLatin1String("limit") && item.name != QLatin1String("offset"))
            page.append(item);
    }
    page.append({QStringLiteral("limit"), QString::number(pageSize)});
    page.append({QStringLiteral("offset"), QString::number(offset)});
    return page;
}

QStringList Supabase::uuidList(const QStringList& texts)
{
    QStringList uuids;
    for (const QString& text : texts) {
        // Other texts are dropped without an error, so the result can be shorter than the input,
        // or empty. Order and duplicates stay.
        if (isUuid(text))
            uuids.append(text);
    }
    return uuids;
}

std::optional<QString> Supabase::errorCode(const std::exception& error)
{
    // The pointer form of the cast gives null for an exception of another type instead of
    // throwing.
    const auto* failure = dynamic_cast<const SupabaseError*>(&error);
    if (!failure || failure->kind() != SupabaseError::Kind::httpStatus)
        return std::nullopt;
    // A body that is not JSON, such as an HTML error page or the text "no-response", parses to a
    // null document, which the next check turns into none.
    const QJsonDocument document = QJsonDocument::fromJson(failure->body().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue code = document.object().value(QLatin1String("code"));
    // A numeric code, as in {"code": 400}, counts as none; it is not converted to text.
    if (!code.isString())
        return std::nullopt;
    return code.toString();
}

QNetworkRequest Supabase::rowRequest(const QString& servicePath, const QueryItems& query,
                                     const QString& accessToken) const
{
    QNetworkRequest request(appendingQueryItems(m_address.serviceUrl(servicePath), query));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("apikey", m_address.anonKey.toUtf8());
    // The key above stands for the project, this token for the user, whose row rules the server
    // applies.
    request.setRawHeader("Authorization", bearer(accessToken));
    return request;
}

QNetworkRequest Supabase::authRequest(const QString& endpoint, const QueryItems& query) const
{
    // No Authorization header is set, since most of these calls are made before a session exists;
    // logoutRequest() adds its own.
    QNetworkRequest request(
        appendingQueryItems(m_address.serviceUrl(QStringLiteral("auth/v1/") + endpoint), query));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", m_address.anonKey.toUtf8());
    return request;
}

void Supabase::refuseUnfiltered(const char* operation, const QString& table, const QueryItems& query)
{
    // Only an empty list is refused. Whether the items given really narrow the rows is for the
    // caller to ensure.
    if (query.isEmpty()) {
        throw std::invalid_argument(std::string("refusing to ") + operation + " every row of \"" +
                                    table.toStdString() + "\": no filter given");
    }
}

// The parameters are taken by value because the coroutine outlives the call expression: references
// to a caller's temporaries would dangle once it waits.
QCoro::Task<QByteArray> Supabase::rowExchange(QByteArray method, QString servicePath, QString accessToken,
                                              QueryItems query, QByteArray body, Prefer prefer)
{
    QNetworkRequest request = rowRequest(servicePath, query, accessToken);
    // Asks the server to send back the rows it wrote. insert(), update() and deleteCounting()
    // depend on it, as a write is otherwise answered without them.
    if (prefer == Prefer::representation)
        request.setRawHeader("Prefer", "return=representation");
    const HttpAnswer answer = co_await m_session.exchange(request, method, body);
    co_return answer.checkedBody();
}

QCoro::Task<void> Supabase::deleteFrom(QString table, QString accessToken, QueryItems query)
{
    // Inside a coroutine the exception is kept in the task and reaches the caller at its co_await,
    // not at the call itself.
    refuseUnfiltered("delete", table, query);
    co_await rowExchange("DELETE", QStringLiteral("rest/v1/") + table, accessToken, query, {},
                         Prefer::nothing);
}

QCoro::Task<qsizetype> Supabase::deleteCounting(QString table, QString accessToken, QueryItems query)
{
    refuseUnfiltered("delete", table, query);
    const QByteArray answer = co_await rowExchange("DELETE", QStringLiteral("rest/v1/") + table, accessToken,
                                                   query, {}, Prefer::representation);
    // Decoded as plain JSON, so the columns do not matter: [{"id":1},{"id":2}] counts 2 and []
    // counts 0.
    co_return JsonBody::decode<QJsonValue>(answer).toArray().size();
}

QCoro::Task<void> Supabase::callRPC(QString name, QString accessToken, QMap<QString, QString> body)
{
    const QByteArray encoded = JsonBody::encode(body);
    // The body is discarded, but rowExchange() has checked the status, so a failing procedure
    // still throws.
    co_await rowExchange("POST", QStringLiteral("rest/v1/rpc/") + name, accessToken, {}, encoded,
                         Prefer::nothing);
}

QCoro::Task<QUrl> Supabase::signedURL(QString bucket, QString path, qint64 expiresIn, QString accessToken)
{
    QNetworkRequest request(
        m_address.serviceUrl(QStringLiteral("storage/v1/object/sign/") + bucket + u'/' + path));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", m_address.anonKey.toUtf8());
    request.setRawHeader("Authorization", bearer(accessToken));
    // The lifetime of the link, in seconds.
    const QByteArray body = Json::serialize(QJsonObject{{QStringLiteral("expiresIn"), expiresIn}});

    const HttpAnswer answer = co_await m_session.exchange(request, "POST", body);
    const Signed link = JsonBody::decode<Signed>(answer.checkedBody());
    const QUrl storage = m_address.serviceUrl(QStringLiteral("storage/v1"));
    // The answer's link is a path below "storage/v1" with a leading slash, so the two are joined
    // as text. Resolving it as a relative URL would replace the whole path and lose "storage/v1".
    co_return QUrl(storage.toString(QUrl::FullyEncoded) + link.signedURL, QUrl::TolerantMode);
}

QNetworkRequest Supabase::signedLinkRequest(const QUrl& link) const
{
    // No bearer token is needed: the link carries its own time-limited permission in its query.
    QNetworkRequest request(link);
    request.setRawHeader("apikey", m_address.anonKey.toUtf8());
    return request;
}

QCoro::Task<void> Supabase::removeObjects(QString bucket, QStringList paths, QString accessToken)
{
    QNetworkRequest request(m_address.serviceUrl(QStringLiteral("storage/v1/object/") + bucket));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", m_address.anonKey.toUtf8());
    request.setRawHeader("Authorization", bearer(accessToken));
    // Only the bucket is in the address; the paths travel in the body, which lets one request
    // cover several objects. An empty list is still sent, as an empty array.
    const QByteArray body =
        Json::serialize(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}});
    const HttpAnswer answer = co_await m_session.exchange(request, "DELETE", body);
    // Called for its check alone: it throws when the status is not a success.
    answer.checkedBody();
}

QCoro::Task<void> Supabase::uploadObject(QString bucket, QString path, QByteArray data, QString contentType,
                                         QString accessToken)
{
    QNetworkRequest request(
        m_address.serviceUrl(QStringLiteral("storage/v1/object/") + bucket + u'/' + path));
    // The type of the object itself, not JSON as in the other requests, because the body is the
    // object's raw bytes.
    request.setRawHeader("Content-Type", contentType.toUtf8());
    request.setRawHeader("x-upsert", "true");
    request.setRawHeader("apikey", m_address.anonKey.toUtf8());
    request.setRawHeader("Authorization", bearer(accessToken));
    const HttpAnswer answer = co_await m_session.exchange(request, "POST", data);
    answer.checkedBody();
}
