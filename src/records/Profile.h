#pragma once

#include "records/Hashing.h"
#include "records/JSONValue.h"
#include "records/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in user's row of the table "profiles". Other columns (such as
// "onboarding", which the account code reads and writes on its own) are not
// part of it.
struct Profile
{
    static constexpr const char* recordName = "Profile";

    QString id;
    std::optional<QString> email;
    std::optional<QString> display_name;
    std::optional<double> default_hourly_rate;
    std::optional<QString> currency;
    std::optional<QString> language;
    std::optional<JSONValue> travel; // the travel settings; any JSON value but null

    static Profile fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Profile&) const = default;
    friend size_t qHash(const Profile& p, size_t seed = 0)
    {
        return RecordHash::combine(seed, p.id, p.email, p.display_name, p.default_hourly_rate, p.currency,
                                   p.language, p.travel);
    }
};
