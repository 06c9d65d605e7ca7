/*
 * Maps a profile to and from JSON through one table of keys and members, which both directions
 * share. A new column needs an entry there, since a member without one is neither read nor
 * written.
 */
#include "records/Profile.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

constexpr auto profileFields =
    std::tuple(Json::field("id", &Profile::id), Json::field("email", &Profile::email),
               Json::field("display_name", &Profile::display_name),
               Json::field("default_hourly_rate", &Profile::default_hourly_rate),
               Json::field("currency", &Profile::currency), Json::field("language", &Profile::language),
               Json::field("travel", &Profile::travel));

} // namespace

Profile Profile::fromJson(const Json::Value& json)
{
    return Json::readFields<Profile>(json, profileFields);
}

QJsonObject Profile::toJson() const
{
    return Json::writeFields(*this, recordName, profileFields);
}
