#pragma once

#include "backend/AuthRecords.h"
#include "backend/BackendAddress.h"
#include "backend/JsonBody.h"
#include "backend/NetworkSession.h"
#include "backend/QueryItems.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The one client of the hosted backend: the row interface ("rest/v1/"),
// the authentication service ("auth/v1/") and signed storage links
// ("storage/v1/") with uploads. It keeps no user state: every call that needs a bearer
// token takes it from its caller, and nothing is retried or refreshed.
//
// Every call is a coroutine on the calling (main) thread and fails by
// throwing:
// - TransferError when no answer came (no connection, time-out);
// - SupabaseError::httpStatus for an answer outside 200-299, with the status
//   and the whole body, or status 0 and "no-response" for an answer that is
//   not HTTP;
// - Json::DecodeError when a successful answer does not decode, and
//   Json::EncodeError when a body cannot be encoded (nothing is sent);
// - SupabaseError::invalidURL when the configured base URL is unusable.
//
// Row types are records with `static T fromJson(const Json::Value&)` (or of
// a QJsonValue) and `recordName`; bodies are records with `QJsonObject
// toJson() const`, lists of them, maps of texts or Qt JSON values.
class Supabase
{
public:
    // The limits of the two sessions: `standard` for rows, storage and most
    // authentication calls, waiting for the network when there is none;
    // `interactive` for the calls a person waits on at a form, failing at once.
    struct SessionLimits
    {
        NetworkSession::Limits standard;
        NetworkSession::Limits interactive;

        static SessionLimits defaults();
    };

    // The outcome of a sign-up.
    class SignUpOutcome
    {
    public:
        enum class Kind {
            session,           // the account was made and a session opened
            needsConfirmation, // the e-mail must be confirmed before the first sign-in
            emailExists,       // the address already belongs to an account
        };

        SignUpOutcome() = default;
        static SignUpOutcome session(AuthTokens tokens);
        static SignUpOutcome needsConfirmation() { return SignUpOutcome(Kind::needsConfirmation); }
        static SignUpOutcome emailExists() { return SignUpOutcome(Kind::emailExists); }

        Kind kind() const { return m_kind; }
        // For Kind::session.
        const std::optional<AuthTokens>& tokens() const { return m_tokens; }

    private:
        explicit SignUpOutcome(Kind kind) : m_kind(kind) {}

        Kind m_kind = Kind::needsConfirmation;
        std::optional<AuthTokens> m_tokens;
    };

    // A request ready to send.
    struct PreparedRequest
    {
        QNetworkRequest request;
        QByteArray method;
        QByteArray body;
    };

    explicit Supabase(BackendAddress address, SessionLimits limits = SessionLimits::defaults());
    ~Supabase();

    Supabase(const Supabase&) = delete;
    Supabase& operator=(const Supabase&) = delete;

    // The process's client, on the address from Config; made at first use
    // on the main thread.
    static Supabase& shared();

    const BackendAddress& address() const { return m_address; }
    // The limits of the two sessions; requests sent after a change keep to
    // the new ones (tests shorten them to stand for a server that stalls).
    SessionLimits sessionLimits() const;
    void setSessionLimits(SessionLimits limits);

    // --- Shared helpers

    // `query` without its "limit" and "offset" items, followed by
    // "limit" = "1000" and "offset" = `offset`.
    static QueryItems pageQuery(const QueryItems& query, qint64 offset);
    static constexpr qint64 pageSize = 1000;
    // The texts that are UUIDs (8-4-4-4-12 hexadecimal digits), as given.
    static QStringList uuidList(const QStringList& texts);
    // The database error code ("23505", "PGRST202") of a failed call: the
    // text member "code" of the body of a SupabaseError::httpStatus whose
    // body is a JSON object; none for anything else.
    static std::optional<QString> errorCode(const std::exception& error);

    // A time-limited download link of a stored object.
    QCoro::Task<QUrl> signedURL(QString bucket, QString path, qint64 expiresIn, QString accessToken);
    // The request that downloads such a link: it presents the project's key,
    // as every request of the application does, so that the local server
    // serves it as the application's rather than a stranger's.
    QNetworkRequest signedLinkRequest(const QUrl& link) const;
    // Stores `data` as the object at `path` in `bucket`, replacing an object
    // already there ("x-upsert": "true"); the answer is not read.
    QCoro::Task<void> uploadObject(QString bucket, QString path, QByteArray data, QString contentType,
                                   QString accessToken);
    // Deletes the objects at `paths` in `bucket` in one request, as the
    // official client's remove() does; paths without an object are passed over.
    QCoro::Task<void> removeObjects(QString bucket, QStringList paths, QString accessToken);

    // --- Authentication

    QCoro::Task<RefreshResponse> refresh(QString refreshToken);
    QCoro::Task<AuthTokens> signInPassword(QString email, QString password);
    // `redirectTo` is the page the confirmation e-mail leads to.
    QCoro::Task<SignUpOutcome> signUp(QString email, QString password, std::optional<QString> displayName,
                                      QString redirectTo);
    QCoro::Task<void> resendSignupConfirmation(QString email);
    // The request of resendSignupConfirmation().
    PreparedRequest resendRequest(const QString& email) const;
    QCoro::Task<AuthTokens> exchangeCodeForSession(QString code, QString codeVerifier);
    QCoro::Task<void> recoverPassword(QString email);
    // Ends the session of `accessToken` on the server ("scope" = "local").
    QCoro::Task<void> signOut(QString accessToken);
    // The request of signOut().
    PreparedRequest logoutRequest(const QString& accessToken) const;

    // --- Rows

    // One GET of `table` with `query`; the answer read as a list of Row.
    template <typename Row>
    QCoro::Task<QList<Row>> select(QString table, QString accessToken, QueryItems query);

    // Every row of `table`, read in pages of 1000 rows one after the other
    // until a page holds fewer; "limit" and "offset" in `query` are replaced.
    // The first failing page fails the whole read.
    template <typename Row>
    QCoro::Task<QList<Row>> selectAll(QString table, QString accessToken, QueryItems query);

    // PATCHes the rows that `query` matches with `body` and returns the
    // changed rows; an empty list means no row matched. An empty `query`
    // would change every row the caller may reach and is refused with
    // std::invalid_argument before anything is sent.
    template <typename Row, typename Body>
    QCoro::Task<QList<Row>> update(QString table, QString accessToken, QueryItems query, Body body);

    // Inserts one record (sent as an object) or a list of them (an array, one
    // request) and returns the stored rows.
    template <typename Row, typename Body>
    QCoro::Task<QList<Row>> insert(QString table, QString accessToken, Body body);

    // Deletes the rows that `query` matches; the answer is not read. An empty
    // `query` is refused with std::invalid_argument before anything is sent.
    QCoro::Task<void> deleteFrom(QString table, QString accessToken, QueryItems query);
    // Deletes as deleteFrom() does and answers how many rows went: 0 when none
    // matched or the row rules kept every one of them.
    QCoro::Task<qsizetype> deleteCounting(QString table, QString accessToken, QueryItems query);

    // Calls the remote procedure `name` with the arguments in `body` and
    // reads its answer as `Answer` (a text, a record, a Qt JSON value ...).
    template <typename Answer, typename Body>
    QCoro::Task<Answer> callRPCReturning(QString name, QString accessToken, Body body);

    // Calls the remote procedure `name`; the answer is not read.
    QCoro::Task<void> callRPC(QString name, QString accessToken, QMap<QString, QString> body);

private:
    enum class Prefer { nothing, representation };

    QNetworkRequest rowRequest(const QString& servicePath, const QueryItems& query,
                               const QString& accessToken) const;
    QNetworkRequest authRequest(const QString& endpoint, const QueryItems& query) const;
    // One row request: sends, checks the status, returns the body.
    QCoro::Task<QByteArray> rowExchange(QByteArray method, QString servicePath, QString accessToken,
                                        QueryItems query, QByteArray body, Prefer prefer);
    static void refuseUnfiltered(const char* operation, const QString& table, const QueryItems& query);

    BackendAddress m_address;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    NetworkSession m_session;
    NetworkSession m_interactiveSession;
};

template <typename Row>
QCoro::Task<QList<Row>> Supabase::select(QString table, QString accessToken, QueryItems query)
{
    const QByteArray answer = co_await rowExchange("GET", QStringLiteral("rest/v1/") + table, accessToken,
                                                   query, {}, Prefer::nothing);
    co_return JsonBody::decode<QList<Row>>(answer);
}

template <typename Row>
QCoro::Task<QList<Row>> Supabase::selectAll(QString table, QString accessToken, QueryItems query)
{
    QList<Row> rows;
    qint64 offset = 0;
    for (;;) {
        const QList<Row> page = co_await select<Row>(table, accessToken, pageQuery(query, offset));
        rows.append(page);
        if (page.size() < pageSize)
            co_return rows;
        offset += page.size();
    }
}

template <typename Row, typename Body>
QCoro::Task<QList<Row>> Supabase::update(QString table, QString accessToken, QueryItems query, Body body)
{
    refuseUnfiltered("update", table, query);
    const QByteArray encoded = JsonBody::encode(body);
    const QByteArray answer = co_await rowExchange("PATCH", QStringLiteral("rest/v1/") + table, accessToken,
                                                   query, encoded, Prefer::representation);
    co_return JsonBody::decode<QList<Row>>(answer);
}

template <typename Row, typename Body>
QCoro::Task<QList<Row>> Supabase::insert(QString table, QString accessToken, Body body)
{
    const QByteArray encoded = JsonBody::encode(body);
    const QByteArray answer = co_await rowExchange("POST", QStringLiteral("rest/v1/") + table, accessToken,
                                                   {}, encoded, Prefer::representation);
    co_return JsonBody::decode<QList<Row>>(answer);
}

template <typename Answer, typename Body>
QCoro::Task<Answer> Supabase::callRPCReturning(QString name, QString accessToken, Body body)
{
    const QByteArray encoded = JsonBody::encode(body);
    const QByteArray answer = co_await rowExchange("POST", QStringLiteral("rest/v1/rpc/") + name, accessToken,
                                                   {}, encoded, Prefer::nothing);
    co_return JsonBody::decode<Answer>(answer);
}
