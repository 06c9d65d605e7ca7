#include "SessionStore.h"

#include "AuthFailure.h"
#include "AuthSecrets.h"
#include "UserStore.h"
#include "core/Database.h"
#include "core/Jwt.h"
#include "core/ServerContext.h"
#include "core/Timestamps.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMessageAuthenticationCode>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

// Time since the machine started, its sleep included; never set back.
std::chrono::nanoseconds sinceBoot()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

SessionStore::SessionStore(ServerContext& context, UserStore& users)
    : m_context(context), m_users(users), m_startedAt(QDateTime::currentDateTimeUtc()), m_started(sinceBoot())
{}

QJsonObject SessionStore::start(const QString& userId, const QString& method)
{
    const QString sessionId = AuthSecrets::newUuid();
    const QString now = Timestamps::now();
    m_context.db()
        .prepare(u"INSERT INTO auth_sessions (id, user_id, sign_in_method, created_at, updated_at) "
                 "VALUES (?1, ?2, ?3, ?4, ?4)"_s)
        .bind(1, sessionId)
        .bind(2, userId)
        .bind(3, method)
        .bind(4, now)
        .run();
    const QString refreshToken = AuthSecrets::randomToken();
    storeRefreshToken(refreshToken, sessionId, userId, QString());
    return answer(userId, sessionId, method, refreshToken);
}

QJsonObject SessionStore::refresh(const QString& refreshToken)
{
    Database& db = m_context.db();
    Transaction transaction(db);
    const QString digest = AuthSecrets::tokenDigest(refreshToken);
    Statement select =
        db.prepare(u"SELECT t.session_id, t.user_id, t.revoked, s.sign_in_method, t.updated_at "
                   "FROM auth_refresh_tokens t JOIN auth_sessions s ON s.id = t.session_id "
                   "WHERE t.token_hash = ?1"_s);
    select.bind(1, digest);
    if (!select.step()) {
        throw AuthFailure(400, u"refresh_token_not_found"_s,
                          u"Invalid Refresh Token: Refresh Token Not Found"_s);
    }
    const QString sessionId = select.text(0);
    const QString userId = select.text(1);
    const bool revoked = select.integer(2) != 0;
    const QString method = select.text(3);
    const QString successor = successorOf(refreshToken);
    if (revoked && withinReuseInterval(digest, select.text(4)) && isUnusedSuccessor(successor, digest)) {
        // The answer to the token's use did not reach the client, which sends
        // it again: it gets the same successor, with an access token of its own.
        QJsonObject result = answer(userId, sessionId, method, successor);
        transaction.commit();
        return result;
    }
    if (revoked) {
        // A used token came back: whoever holds it is not the session's
        // rightful owner, or the owner lost track. Either way the session ends.
        end(sessionId);
        transaction.commit();
        throw AuthFailure(400, u"refresh_token_already_used"_s, u"Invalid Refresh Token: Already Used"_s);
    }
    forgetUsedTokens(sessionId);
    const QString now = Timestamps::now();
    db.prepare(u"UPDATE auth_refresh_tokens SET revoked = 1, updated_at = ?2 WHERE token_hash = ?1"_s)
        .bind(1, digest)
        .bind(2, now)
        .run();
    db.prepare(u"UPDATE auth_sessions SET refreshed_at = ?2, updated_at = ?2 WHERE id = ?1"_s)
        .bind(1, sessionId)
        .bind(2, now)
        .run();
    storeRefreshToken(successor, sessionId, userId, digest);
    QJsonObject result = answer(userId, sessionId, method, successor);
    transaction.commit();
    noteUse(digest);
    return result;
}

void SessionStore::forgetUsedTokens(const QString& sessionId)
{
    Database& db = m_context.db();
    const ServerOptions& options = m_context.options();
    const QString keptSince =
        Timestamps::format(QDateTime::currentDateTimeUtc().addSecs(-options.usedRefreshTokenSeconds));
    db.prepare(u"DELETE FROM auth_refresh_tokens WHERE revoked = 1 AND updated_at < ?1"_s)
        .bind(1, keptSince)
        .run();
    Statement used =
        db.prepare(u"SELECT count(*) FROM auth_refresh_tokens WHERE session_id = ?1 AND revoked = 1"_s);
    used.bind(1, sessionId);
    if (used.step() && used.integer(0) >= options.usedRefreshTokensPerSession) {
        throw AuthFailure(429, u"over_request_rate_limit"_s,
                          u"Request rate limit reached: this session refreshed too often; try again later"_s);
    }
}

bool SessionStore::exists(const QString& sessionId)
{
    Statement select = m_context.db().prepare(u"SELECT 1 FROM auth_sessions WHERE id = ?1"_s);
    select.bind(1, sessionId);
    return select.step();
}

void SessionStore::end(const QString& sessionId)
{
    m_context.db().prepare(u"DELETE FROM auth_sessions WHERE id = ?1"_s).bind(1, sessionId).run();
}

void SessionStore::endAll(const QString& userId)
{
    m_context.db().prepare(u"DELETE FROM auth_sessions WHERE user_id = ?1"_s).bind(1, userId).run();
}

void SessionStore::endAllExcept(const QString& userId, const QString& keptSessionId)
{
    m_context.db()
        .prepare(u"DELETE FROM auth_sessions WHERE user_id = ?1 AND id <> ?2"_s)
        .bind(1, userId)
        .bind(2, keptSessionId)
        .run();
}

QString SessionStore::successorOf(const QString& refreshToken) const
{
    const QByteArray mac =
        QMessageAuthenticationCode::hash("refresh token successor:" + refreshToken.toUtf8(),
                                         m_context.jwtSecret(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool SessionStore::withinReuseInterval(const QString& digest, const QString& usedAt) const
{
    // Counted from the moment the use was carried out, which after a stall of
    // this server is when it resumed, not when the request was sent.
    const std::chrono::seconds interval{m_context.options().refreshTokenReuseSeconds};
    if (interval <= std::chrono::seconds(0)) {
        return false;
    }
    const std::chrono::nanoseconds now = sinceBoot();
    if (const auto used = m_usedAt.constFind(digest); used != m_usedAt.cend()) {
        return now - *used <= interval;
    }
    // Used by an earlier run on this data file: the time until this run began
    // by the system's time, which must not lie after that beginning.
    const QDateTime usedAtTime = QDateTime::fromString(usedAt, Qt::ISODateWithMs);
    if (!usedAtTime.isValid() || usedAtTime > m_startedAt) {
        return false;
    }
    return std::chrono::milliseconds(usedAtTime.msecsTo(m_startedAt)) + (now - m_started) <= interval;
}

void SessionStore::noteUse(const QString& digest)
{
    const std::chrono::seconds interval{m_context.options().refreshTokenReuseSeconds};
    if (interval <= std::chrono::seconds(0)) {
        return;
    }
    const std::chrono::nanoseconds now = sinceBoot();
    m_usedAt.removeIf([&](QHash<QString, std::chrono::nanoseconds>::iterator used) {
        return now - used.value() > interval;
    });
    m_usedAt.insert(digest, now);
}

bool SessionStore::isUnusedSuccessor(const QString& successor, const QString& digest)
{
    Statement select =
        m_context.db().prepare(u"SELECT 1 FROM auth_refresh_tokens "
                               u"WHERE token_hash = ?1 AND parent_hash = ?2 AND revoked = 0"_s);
    select.bind(1, AuthSecrets::tokenDigest(successor)).bind(2, digest);
    return select.step();
}

void SessionStore::storeRefreshToken(const QString& token, const QString& sessionId, const QString& userId,
                                     const QString& parentDigest)
{
    Statement insert = m_context.db().prepare(u"INSERT INTO auth_refresh_tokens (token_hash, parent_hash, "
                                              u"session_id, user_id, created_at, updated_at) "
                                              "VALUES (?1, ?2, ?3, ?4, ?5, ?5)"_s);
    insert.bind(1, AuthSecrets::tokenDigest(token));
    if (parentDigest.isEmpty()) {
        insert.bindNull(2);
    } else {
        insert.bind(2, parentDigest);
    }
    insert.bind(3, sessionId).bind(4, userId).bind(5, Timestamps::now()).run();
}

QJsonObject SessionStore::answer(const QString& userId, const QString& sessionId, const QString& method,
                                 const QString& refreshToken)
{
    const QJsonObject user = m_users.toJson(userId);
    const qint64 issuedAt = QDateTime::currentSecsSinceEpoch();
    const int lifetime = m_context.options().accessTokenSeconds;
    const qint64 expiresAt = issuedAt + lifetime;
    const QJsonObject claims{
        {u"iss"_s, m_context.baseUrl().toString() + u"/auth/v1"_s},
        {u"sub"_s, userId},
        {u"aud"_s, u"authenticated"_s},
        {u"exp"_s, expiresAt},
        {u"iat"_s, issuedAt},
        {u"email"_s, user.value(u"email"_s)},
        {u"phone"_s, QString()},
        {u"app_metadata"_s, user.value(u"app_metadata"_s)},
        {u"user_metadata"_s, user.value(u"user_metadata"_s)},
        {u"role"_s, u"authenticated"_s},
        {u"aal"_s, u"aal1"_s},
        {u"amr"_s, QJsonArray{QJsonObject{{u"method"_s, method}, {u"timestamp"_s, issuedAt}}}},
        {u"session_id"_s, sessionId},
        {u"is_anonymous"_s, false},
    };
    return {{u"access_token"_s, QString::fromLatin1(Jwt::sign(claims, m_context.jwtSecret()))},
            {u"token_type"_s, u"bearer"_s},
            {u"expires_in"_s, lifetime},
            {u"expires_at"_s, expiresAt},
            {u"refresh_token"_s, refreshToken},
            {u"user"_s, user}};
}
