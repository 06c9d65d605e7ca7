/*
 * Builds the JSON bodies of the two profile writes, the onboarding one mixing writer output with
 * keys inserted by hand.
 */
#include "store/ProfileBodies.h"

#include "records/Json.h"

using namespace Qt::StringLiterals;

QJsonObject OnboardingPatch::toJson() const
{
    Json::ObjectWriter writer("OnboardingPatch");
    // An empty name counts as absent, so this write cannot blank a stored name.
    if (display_name && !display_name->isEmpty())
        writer.write("display_name", *display_name);
    writer.write("language", language);
    writer.write("default_hourly_rate", default_hourly_rate);
    writer.write("currency", currency);
    QJsonObject object = writer.object();
    // Without a record the key is missing altogether instead of being sent as null.
    if (onboarding)
        object.insert(u"onboarding"_s, JSONValue(*onboarding).toJson());
    object.insert(u"onboarding_complete"_s, onboarding_complete);
    if (timezone)
        object.insert(u"timezone"_s, *timezone);
    return object;
}

QJsonObject ProfilePatch::toJson() const
{
    Json::ObjectWriter writer("ProfilePatch");
    writer.write("display_name", display_name);
    writer.write("default_hourly_rate", default_hourly_rate);
    writer.write("currency", currency);
    writer.write("language", language);
    return writer.object();
}
