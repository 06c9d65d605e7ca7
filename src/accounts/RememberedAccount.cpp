/*
 * Converts remembered accounts to and from JSON, singly or as the text of a whole list.
 */
#include "accounts/RememberedAccount.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

// Reading and writing share this one table, so the two forms cannot drift apart; renaming a key
// here makes lists stored under the old name unreadable.
constexpr auto accountFields =
    std::tuple(Json::field("id", &RememberedAccount::id), Json::field("email", &RememberedAccount::email),
               Json::field("refreshToken", &RememberedAccount::refreshToken));

} // namespace

RememberedAccount RememberedAccount::fromJson(const QJsonValue& json)
{
    return Json::readFields<RememberedAccount>(json, accountFields);
}

QJsonObject RememberedAccount::toJson() const
{
    return Json::writeFields(*this, recordName, accountFields);
}

QString RememberedAccount::encodeList(const QList<RememberedAccount>& accounts)
{
    return QString::fromUtf8(Json::serialize(Json::encodeList(accounts)));
}

std::optional<QList<RememberedAccount>> RememberedAccount::decodeList(const QString& text)
{
    try {
        return Json::decodeList<RememberedAccount>(Json::parse(text.toUtf8()));
    } catch (const Json::FieldError&) {
        return std::nullopt;
    }
}
