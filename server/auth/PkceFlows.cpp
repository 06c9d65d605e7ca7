#include "PkceFlows.h"

#include "AuthFailure.h"
#include "AuthSecrets.h"
#include "core/Database.h"
#include "core/Timestamps.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 flowLifetimeSeconds = 300;

bool constantTimeEquals(const QString& a, const QString& b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i) {
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    }
    return difference == 0;
}

} // namespace

bool PkceFlows::isWellFormedChallenge(const QString& challenge)
{
    static const QRegularExpression pattern(u"^[A-Za-z0-9_-]{43,128}$"_s);
    return pattern.match(challenge).hasMatch();
}

QString PkceFlows::begin(const QString& userId, const QString& provider, const QString& challenge)
{
    const QString code = AuthSecrets::randomToken();
    m_db.prepare(
            u"INSERT INTO auth_flow_states (auth_code_hash, user_id, provider, code_challenge, created_at, "
            "expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"_s)
        .bind(1, AuthSecrets::tokenDigest(code))
        .bind(2, userId)
        .bind(3, provider)
        .bind(4, challenge)
        .bind(5, Timestamps::now())
        .bind(6, QDateTime::currentSecsSinceEpoch() + flowLifetimeSeconds)
        .run();
    return code;
}

PkceFlows::Redeemed PkceFlows::redeem(const QString& authCode, const QString& verifier)
{
    static const QRegularExpression verifierPattern(u"^[A-Za-z0-9._~-]{43,128}$"_s);
    if (!verifierPattern.match(verifier).hasMatch()) {
        throw AuthFailure::validation(
            u"code verifier must be 43 to 128 characters of A-Z, a-z, 0-9, -, ., _ or ~"_s);
    }
    Statement select = m_db.prepare(u"SELECT id, user_id, provider, code_challenge, expires_at "
                                    "FROM auth_flow_states WHERE auth_code_hash = ?1"_s);
    select.bind(1, AuthSecrets::tokenDigest(authCode));
    if (!select.step()) {
        throw AuthFailure(404, u"flow_state_not_found"_s, u"invalid flow state, no valid flow state found"_s);
    }
    const qint64 id = select.integer(0);
    Redeemed flow{select.text(1), select.text(2)};
    const QString challenge = select.text(3);
    if (select.integer(4) <= QDateTime::currentSecsSinceEpoch()) {
        throw AuthFailure(400, u"flow_state_expired"_s, u"invalid flow state, flow state has expired"_s);
    }
    if (!constantTimeEquals(AuthSecrets::s256Challenge(verifier), challenge)) {
        throw AuthFailure(400, u"bad_code_verifier"_s,
                          u"code challenge does not match previously saved code verifier"_s);
    }
    m_db.prepare(u"DELETE FROM auth_flow_states WHERE id = ?1"_s).bind(1, id).run();
    return flow;
}
