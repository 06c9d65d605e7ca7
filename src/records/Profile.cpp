#include "records/Profile.h"

#include "records/Json.h"

Profile Profile::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Profile profile;
    reader.read("id", profile.id);
    reader.read("email", profile.email);
    reader.read("display_name", profile.display_name);
    reader.read("default_hourly_rate", profile.default_hourly_rate);
    reader.read("currency", profile.currency);
    reader.read("language", profile.language);
    reader.read("travel", profile.travel);
    return profile;
}

QJsonObject Profile::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("email", email);
    writer.write("display_name", display_name);
    writer.write("default_hourly_rate", default_hourly_rate);
    writer.write("currency", currency);
    writer.write("language", language);
    writer.write("travel", travel);
    return writer.object();
}
