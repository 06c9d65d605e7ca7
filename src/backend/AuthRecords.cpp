/*
 * Converts the authentication records to and from JSON by way of one field table per record. Each
 * table pairs a JSON key with a member pointer, and a record's fromJson and toJson share it, so
 * the key read is the key written. The records nest: AuthTokens may hold an AuthUser, which may
 * hold Metadata.
 */
#include "backend/AuthRecords.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

// A member added to the struct is neither read nor written until it is listed here.
constexpr auto refreshResponseFields =
    std::tuple(Json::field("access_token", &RefreshResponse::access_token),
               Json::field("refresh_token", &RefreshResponse::refresh_token),
               Json::field("expires_in", &RefreshResponse::expires_in));

constexpr auto metadataFields = std::tuple(Json::field("full_name", &AuthUser::Metadata::full_name),
                                           Json::field("name", &AuthUser::Metadata::name),
                                           Json::field("display_name", &AuthUser::Metadata::display_name));

// Only the id is required: an answer without email or user_metadata still decodes.
constexpr auto authUserFields =
    std::tuple(Json::field("id", &AuthUser::id), Json::field("email", &AuthUser::email),
               Json::field("user_metadata", &AuthUser::user_metadata));

// A missing user leaves the member empty, but a missing expires_in throws instead of keeping the
// struct's 0.
constexpr auto authTokensFields =
    std::tuple(Json::field("access_token", &AuthTokens::access_token),
               Json::field("refresh_token", &AuthTokens::refresh_token),
               Json::field("expires_in", &AuthTokens::expires_in), Json::field("user", &AuthTokens::user));

} // namespace

RefreshResponse RefreshResponse::fromJson(const Json::Value& json)
{
    return Json::readFields<RefreshResponse>(json, refreshResponseFields);
}

QJsonObject RefreshResponse::toJson() const
{
    return Json::writeFields(*this, recordName, refreshResponseFields);
}

AuthUser::Metadata AuthUser::Metadata::fromJson(const Json::Value& json)
{
    return Json::readFields<Metadata>(json, metadataFields);
}

QJsonObject AuthUser::Metadata::toJson() const
{
    return Json::writeFields(*this, recordName, metadataFields);
}

AuthUser AuthUser::fromJson(const Json::Value& json)
{
    return Json::readFields<AuthUser>(json, authUserFields);
}

QJsonObject AuthUser::toJson() const
{
    return Json::writeFields(*this, recordName, authUserFields);
}

AuthTokens AuthTokens::fromJson(const Json::Value& json)
{
    return Json::readFields<AuthTokens>(json, authTokensFields);
}

QJsonObject AuthTokens::toJson() const
{
    return Json::writeFields(*this, recordName, authTokensFields);
}
