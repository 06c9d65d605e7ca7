#include "AccountMail.h"

#include "AuthFailure.h"
#include "AuthSecrets.h"
#include "UserStore.h"
#include "core/Database.h"
#include "core/ServerContext.h"
#include "core/Timestamps.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcAuthMail, "vornelo.server.auth")

using namespace Qt::StringLiterals;

namespace {

constexpr int minimumSecondsBetweenMails = 60;

qint64 lifetimeSeconds(AccountMail::Kind kind)
{
    return kind == AccountMail::Kind::signup ? 24 * 3600 : 3600;
}

} // namespace

QString AccountMail::kindName(Kind kind)
{
    return kind == Kind::signup ? u"signup"_s : u"recovery"_s;
}

std::optional<AccountMail::Kind> AccountMail::kindFromName(const QString& name)
{
    if (name == u"signup"_s) {
        return Kind::signup;
    }
    if (name == u"recovery"_s) {
        return Kind::recovery;
    }
    return std::nullopt;
}

void AccountMail::admitRequest(const QString& email, Kind kind)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Statement select =
        m_context.db().prepare(u"SELECT MAX(asked) FROM (SELECT created_at AS asked FROM auth_outbox "
                               "WHERE recipient = ?1 AND kind = ?2 AND created_at > ?3 "
                               "UNION ALL SELECT requested_at FROM auth_mail_requests "
                               "WHERE recipient = ?1 AND kind = ?2 AND requested_at > ?3)"_s);
    select.bind(1, email)
        .bind(2, kindName(kind))
        .bind(3, Timestamps::format(now.addSecs(-minimumSecondsBetweenMails)));
    if (!select.step() || select.isNull(0)) {
        return;
    }
    // The stored form has six fraction digits; Qt reads milliseconds.
    const QDateTime last = QDateTime::fromString(select.text(0).left(23) + u"Z"_s, Qt::ISODateWithMs);
    const double elapsed = last.isValid() ? double(last.msecsTo(now)) / 1000.0 : 0.0;
    const int left = std::max(1, int(std::ceil(minimumSecondsBetweenMails - elapsed)));
    throw AuthFailure::emailSendTooSoon(left);
}

void AccountMail::noteRequestWithoutMail(const QString& email, Kind kind)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Database& db = m_context.db();
    Transaction transaction(db);
    // What no longer counts goes, so that the table holds a minute of asks.
    db.prepare(u"DELETE FROM auth_mail_requests WHERE requested_at <= ?1"_s)
        .bind(1, Timestamps::format(now.addSecs(-minimumSecondsBetweenMails)))
        .run();
    db.prepare(u"INSERT INTO auth_mail_requests (recipient, kind, requested_at) VALUES (?1, ?2, ?3) "
               "ON CONFLICT (recipient, kind) DO UPDATE SET requested_at = excluded.requested_at"_s)
        .bind(1, email)
        .bind(2, kindName(kind))
        .bind(3, Timestamps::format(now))
        .run();
    transaction.commit();
}

void AccountMail::send(const UserRecord& user, Kind kind, const QUrl& redirectTo)
{
    Database& db = m_context.db();
    const QString type = kindName(kind);
    const QString token = AuthSecrets::randomToken();
    const QString now = Timestamps::now();

    db.prepare(u"DELETE FROM auth_one_time_tokens WHERE user_id = ?1 AND token_type = ?2"_s)
        .bind(1, user.id)
        .bind(2, type)
        .run();
    db.prepare(u"INSERT INTO auth_one_time_tokens (user_id, token_type, token_hash, created_at, expires_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5)"_s)
        .bind(1, user.id)
        .bind(2, type)
        .bind(3, AuthSecrets::tokenDigest(token))
        .bind(4, now)
        .bind(5, QDateTime::currentSecsSinceEpoch() + lifetimeSeconds(kind))
        .run();

    const QString link =
        m_context.baseUrl().toString() + u"/auth/v1/verify?token="_s + token + u"&type="_s + type +
        u"&redirect_to="_s +
        QString::fromLatin1(QUrl::toPercentEncoding(redirectTo.toString(QUrl::FullyEncoded)));

    db.prepare(u"INSERT INTO auth_outbox (recipient, kind, link, created_at) VALUES (?1, ?2, ?3, ?4)"_s)
        .bind(1, user.email)
        .bind(2, type)
        .bind(3, link)
        .bind(4, now)
        .run();
    m_users.noteMailSent(user.id, kind == Kind::signup ? u"confirmation_sent_at"_s : u"recovery_sent_at"_s);
    qCInfo(lcAuthMail).noquote() << "queued a" << type << "mail for" << user.email;
}

std::optional<QString> AccountMail::redeem(const QString& token, Kind kind)
{
    Database& db = m_context.db();
    Statement select = db.prepare(u"SELECT id, user_id, expires_at FROM auth_one_time_tokens "
                                  "WHERE token_hash = ?1 AND token_type = ?2"_s);
    select.bind(1, AuthSecrets::tokenDigest(token)).bind(2, kindName(kind));
    if (!select.step()) {
        return std::nullopt;
    }
    const qint64 id = select.integer(0);
    const QString userId = select.text(1);
    const bool expired = select.integer(2) <= QDateTime::currentSecsSinceEpoch();
    db.prepare(u"DELETE FROM auth_one_time_tokens WHERE id = ?1"_s).bind(1, id).run();
    if (expired) {
        return std::nullopt;
    }
    return userId;
}
