#include "Jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace Jwt {

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray& signingInput, const QByteArray& secret)
{
    return QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256)
        .toBase64(base64Url);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace

QByteArray sign(const QJsonObject& claims, const QByteArray& secret)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(base64Url) +
                                    '.' +
                                    QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64Url);
    return signingInput + '.' + signature(signingInput, secret);
}

Verified verify(const QByteArray& token, const QByteArray& secret, const QDateTime& now)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        return {std::nullopt, Failure::malformed};
    }
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (!constantTimeEquals(signature(signingInput, secret), parts[2])) {
        return {std::nullopt, Failure::badSignature};
    }
    const auto header = QJsonDocument::fromJson(QByteArray::fromBase64(parts[0], base64Url)).object();
    if (header.value(QStringLiteral("alg")).toString() != QStringLiteral("HS256")) {
        return {std::nullopt, Failure::malformed};
    }
    const QJsonDocument payload = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], base64Url));
    if (!payload.isObject()) {
        return {std::nullopt, Failure::malformed};
    }
    const QJsonObject claims = payload.object();
    const QJsonValue expiry = claims.value(QStringLiteral("exp"));
    if (!expiry.isUndefined() && (!expiry.isDouble() || expiry.toInteger() <= now.toSecsSinceEpoch())) {
        return {std::nullopt, Failure::expired};
    }
    return {claims, std::nullopt};
}

} // namespace Jwt
