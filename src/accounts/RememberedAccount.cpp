#include "accounts/RememberedAccount.h"

#include "records/Json.h"

RememberedAccount RememberedAccount::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    RememberedAccount account;
    reader.read("id", account.id);
    reader.read("email", account.email);
    reader.read("refreshToken", account.refreshToken);
    return account;
}

QJsonObject RememberedAccount::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("email", email);
    writer.write("refreshToken", refreshToken);
    return writer.object();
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
