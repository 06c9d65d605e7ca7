#include "backend/AuthRecords.h"

#include "records/Json.h"

RefreshResponse RefreshResponse::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    RefreshResponse response;
    reader.read("access_token", response.access_token);
    reader.read("refresh_token", response.refresh_token);
    reader.read("expires_in", response.expires_in);
    return response;
}

QJsonObject RefreshResponse::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("access_token", access_token);
    writer.write("refresh_token", refresh_token);
    writer.write("expires_in", expires_in);
    return writer.object();
}

AuthUser::Metadata AuthUser::Metadata::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Metadata metadata;
    reader.read("full_name", metadata.full_name);
    reader.read("name", metadata.name);
    reader.read("display_name", metadata.display_name);
    return metadata;
}

QJsonObject AuthUser::Metadata::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("full_name", full_name);
    writer.write("name", name);
    writer.write("display_name", display_name);
    return writer.object();
}

AuthUser AuthUser::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    AuthUser user;
    reader.read("id", user.id);
    reader.read("email", user.email);
    reader.read("user_metadata", user.user_metadata);
    return user;
}

QJsonObject AuthUser::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("email", email);
    writer.write("user_metadata", user_metadata);
    return writer.object();
}

AuthTokens AuthTokens::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    AuthTokens tokens;
    reader.read("access_token", tokens.access_token);
    reader.read("refresh_token", tokens.refresh_token);
    reader.read("expires_in", tokens.expires_in);
    reader.read("user", tokens.user);
    return tokens;
}

QJsonObject AuthTokens::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("access_token", access_token);
    writer.write("refresh_token", refresh_token);
    writer.write("expires_in", expires_in);
    writer.write("user", user);
    return writer.object();
}
