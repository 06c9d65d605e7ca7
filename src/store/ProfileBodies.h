#pragma once

#include "records/JSONValue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The bodies of profile writes.

// The onboarding write of the profile row.
struct OnboardingPatch
{
    std::optional<QString> display_name; // left out when absent or empty
    QString language;
    std::optional<double> default_hourly_rate;
    QString currency;
    std::optional<JSONValue::Object> onboarding;
    bool onboarding_complete = true;
    std::optional<QString> timezone;

    QJsonObject toJson() const;
};

// A profile change from the settings or the sign-in screen; absent fields are left out.
struct ProfilePatch
{
    std::optional<QString> display_name;
    std::optional<double> default_hourly_rate;
    std::optional<QString> currency;
    std::optional<QString> language;

    QJsonObject toJson() const;
};
