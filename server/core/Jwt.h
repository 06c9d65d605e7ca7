#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

#include <optional>

// HS256 JSON Web Tokens.
namespace Jwt {

QByteArray sign(const QJsonObject& claims, const QByteArray& secret);

enum class Failure { malformed, badSignature, expired };

struct Verified
{
    std::optional<QJsonObject> claims;
    std::optional<Failure> failure;
};

// Checks the signature and, when the token has "exp", that it lies after now.
Verified verify(const QByteArray& token, const QByteArray& secret, const QDateTime& now);

} // namespace Jwt
