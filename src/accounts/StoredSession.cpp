/*
 * Turns the signed-in session into the text of one keychain item and back, and reads the user id
 * out of an access token. read() prefers the single session item and turns to the three separate
 * earlier items only when that one is absent.
 */
#include "accounts/StoredSession.h"

#include "accounts/KeychainItems.h"
#include "platform/keychain/Keychain.h"
#include "records/JsonFields.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <tuple>

namespace {

constexpr auto storedSessionFields =
    std::tuple(Json::field("refreshToken", &StoredSession::refreshToken),
               Json::field("email", &StoredSession::email), Json::field("userId", &StoredSession::userId));

} // namespace

QString StoredSession::encode() const
{
    return QString::fromUtf8(Json::serialize(Json::writeFields(*this, recordName, storedSessionFields)));
}

std::optional<StoredSession> StoredSession::decode(const QString& text)
{
    try {
        return Json::readFields<StoredSession>(Json::parse(text.toUtf8()), storedSessionFields);
    } catch (const Json::FieldError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<StoredSession>> StoredSession::read()
{
    const std::optional<QString> text = co_await Keychain::get(KeychainItems::session());
    // A session item that exists settles the matter: if its text cannot be decoded the result is
    // none, and the earlier items are not consulted.
    if (text)
        co_return decode(*text);
    StoredSession earlier;
    earlier.refreshToken = co_await Keychain::get(KeychainItems::legacyRefreshToken());
    earlier.email = co_await Keychain::get(KeychainItems::legacyEmail());
    earlier.userId = co_await Keychain::get(KeychainItems::legacyUserId());
    // One value found among the three is enough for a session, so a refresh token may be missing
    // from the result.
    if (earlier == StoredSession{})
        co_return std::nullopt;
    co_return earlier;
}

std::optional<QString> accessTokenSubject(const QString& accessToken)
{
    const QStringList parts = accessToken.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    // Base64url without its padding.
    QByteArray encoded = parts.at(1).toLatin1();
    // Fills up to a multiple of 4: a length of 10 gets two signs and 11 gets one. The outer % 4
    // keeps a length of 12 from getting four.
    encoded.append(QByteArray((4 - encoded.size() % 4) % 4, '='));
    // Without the abort flag, characters outside the alphabet would be skipped and a damaged token
    // could still decode.
    const QByteArray::FromBase64Result payload = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return std::nullopt;
    try {
        const QJsonValue subject = Json::parse(*payload).toObject().value(QStringLiteral("sub"));
        if (!subject.isString() || subject.toString().isEmpty())
            return std::nullopt;
        return subject.toString();
    } catch (const Json::FieldError&) {
        return std::nullopt;
    }
}
