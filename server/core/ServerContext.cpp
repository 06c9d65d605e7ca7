#include "ServerContext.h"

#include "HttpServer.h"
#include "Jwt.h"

#include <sodium.h>

namespace {

QByteArray verifiedTokenDigest(const QByteArray& token)
{
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char*>(token.constData()), size_t(token.size()),
                       nullptr, 0);
    return digest;
}

} // namespace

ServerContext::ServerContext(ServerOptions options, Database& db) : m_options(std::move(options)), m_db(db)
{
    m_db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS server_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    m_jwtSecret = loadOrCreateSecret();
    // A fixed issue time keeps the anon key the same for every start on one data file.
    m_anonKey = Jwt::sign({{QStringLiteral("iss"), QStringLiteral("vornelo-server")},
                           {QStringLiteral("role"), QStringLiteral("anon")},
                           {QStringLiteral("iat"), 1767225600}},
                          m_jwtSecret);
}

QByteArray ServerContext::loadOrCreateSecret()
{
    Statement select =
        m_db.prepare(QStringLiteral("SELECT value FROM server_settings WHERE key = 'jwt_secret'"));
    if (select.step()) {
        return select.text(0).toLatin1();
    }
    QByteArray random(32, Qt::Uninitialized);
    randombytes_buf(random.data(), size_t(random.size()));
    const QByteArray secret = random.toHex();
    m_db.prepare(QStringLiteral("INSERT INTO server_settings (key, value) VALUES ('jwt_secret', ?1)"))
        .bind(1, QString::fromLatin1(secret))
        .run();
    return secret;
}

bool ServerContext::forgetSecret(Database& db)
{
    Statement table = db.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'server_settings'"));
    if (!table.step())
        return false;
    db.execute(QStringLiteral("DELETE FROM server_settings WHERE key = 'jwt_secret'"));
    return db.changes() > 0;
}

QUrl ServerContext::siteUrl() const
{
    return m_options.siteUrl.isEmpty() ? m_baseUrl : m_options.siteUrl;
}

Caller ServerContext::caller(const HttpRequest& request) const
{
    if (request.header("apikey") != m_anonKey) {
        return {};
    }
    const QByteArray token = request.bearerToken();
    if (token.isEmpty()) {
        Caller anonymous;
        anonymous.kind = Caller::Kind::anonymous;
        return anonymous;
    }
    return callerForToken(token);
}

bool ServerContext::presentsKey(const HttpRequest& request) const
{
    if (request.header("apikey") == m_anonKey ||
        (request.hasQueryItem(QStringLiteral("apikey")) &&
         request.queryValue(QStringLiteral("apikey")).toUtf8() == m_anonKey)) {
        return true;
    }
    const QByteArray token = request.bearerToken();
    if (token.isEmpty()) {
        return false;
    }
    const Caller::Kind kind = callerForToken(token).kind;
    return kind == Caller::Kind::anonymous || kind == Caller::Kind::user;
}

Caller ServerContext::callerForToken(const QByteArray& token) const
{
    if (token == m_anonKey) {
        Caller anonymous;
        anonymous.kind = Caller::Kind::anonymous;
        return anonymous;
    }
    const QByteArray digest = verifiedTokenDigest(token);
    const auto known = m_verifiedUsers.constFind(digest);
    if (known == m_verifiedUsers.constEnd()) {
        return verifyToken(token, digest);
    }
    if (known->expiresAt && *known->expiresAt <= QDateTime::currentSecsSinceEpoch()) {
        m_verifiedUsers.erase(known);
        Caller expired;
        expired.kind = Caller::Kind::expiredToken;
        return expired;
    }
    return known->caller;
}

Caller ServerContext::verifyToken(const QByteArray& token, const QByteArray& digest) const
{
    constexpr qsizetype mostVerifiedUsers = 4096;
    Caller result;
    const Jwt::Verified verified = Jwt::verify(token, m_jwtSecret, QDateTime::currentDateTimeUtc());
    if (!verified.claims) {
        result.kind = verified.failure == Jwt::Failure::expired ? Caller::Kind::expiredToken
                                                                : Caller::Kind::invalidToken;
        return result;
    }
    const QJsonObject& claims = *verified.claims;
    if (claims.value(QStringLiteral("role")).toString() != QStringLiteral("authenticated")) {
        result.kind = Caller::Kind::invalidToken;
        return result;
    }
    result.kind = Caller::Kind::user;
    result.userId = claims.value(QStringLiteral("sub")).toString();
    result.email = claims.value(QStringLiteral("email")).toString();
    result.sessionId = claims.value(QStringLiteral("session_id")).toString();
    if (m_verifiedUsers.size() >= mostVerifiedUsers) {
        m_verifiedUsers.clear();
    }
    const QJsonValue expiry = claims.value(QStringLiteral("exp"));
    m_verifiedUsers.insert(
        digest, {result, expiry.isUndefined() ? std::nullopt : std::optional<qint64>(expiry.toInteger())});
    return result;
}
