#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ObjectAddress;

// Time-limited download links: an HS256 token over the object's key with an
// expiry, signed with the server's secret, carried in the link's query.
namespace SignedLinks {

// The link below the storage service: "/object/sign/<bucket>/<name>?token=...".
QString link(const ObjectAddress& address, qint64 lifetimeSeconds, const QByteArray& secret,
             const QDateTime& now);

enum class Check { valid, malformed, badSignature, expired, otherObject };

// Whether the token opens the object at the address now.
Check check(const QByteArray& token, const ObjectAddress& address, const QByteArray& secret,
            const QDateTime& now);

} // namespace SignedLinks
