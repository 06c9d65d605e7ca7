/*
 * Makes and checks the token that lets a download link stand in for a signed-in caller. The token
 * carries the object's key, and the check compares it with the address being asked for, so a token
 * moved to another object's path is refused. Secret and time come in as arguments and nothing is
 * stored.
 */
#include "SignedLinks.h"

#include "ObjectAddress.h"
#include "core/Jwt.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace SignedLinks {

namespace {

const QString objectClaim = u"url"_s;

} // namespace

QString link(const ObjectAddress& address, qint64 lifetimeSeconds, const QByteArray& secret,
             const QDateTime& now)
{
    const qint64 issued = now.toSecsSinceEpoch();
    // The expiry counts from the moment of signing: issued at 1000 with a lifetime of 60, the
    // token carries exp 1060.
    const QByteArray token = Jwt::sign(
        {{objectClaim, address.key()}, {u"iat"_s, issued}, {u"exp"_s, issued + lifetimeSeconds}}, secret);
    return u"/object/sign/%1?token=%2"_s.arg(address.encodedKey(), QString::fromLatin1(token));
}

Check check(const QByteArray& token, const ObjectAddress& address, const QByteArray& secret,
            const QDateTime& now)
{
    const Jwt::Verified verified = Jwt::verify(token, secret, now);
    if (!verified.claims) {
        switch (*verified.failure) {
        case Jwt::Failure::expired:
            return Check::expired;
        case Jwt::Failure::badSignature:
            return Check::badSignature;
        case Jwt::Failure::malformed:
            return Check::malformed;
        }
    }
    const QJsonObject& claims = *verified.claims;
    if (!claims.value(u"exp"_s).isDouble()) {
        return Check::malformed; // a link without an expiry is none of ours
    }
    // A missing or non-text claim reads as an empty string here.
    if (claims.value(objectClaim).toString() != address.key()) {
        return Check::otherObject;
    }
    return Check::valid;
}

} // namespace SignedLinks
