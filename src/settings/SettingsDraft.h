#pragma once

#include "records/Profile.h"
#include "records/Trip.h"

#include <QString>
#include <QStringList>

#include <optional>

// The values the settings window edits before they are saved: the profile's
// name, default rate, currency and language, and the travel settings.
struct SettingsDraft
{
    QString displayName;
    std::optional<double> rate;
    bool rateInvalid = false;
    QString currency = QStringLiteral("EUR");
    QString language = QStringLiteral("en");
    std::optional<double> travelRate;
    bool travelRateInvalid = false;
    TripMode travelMode = TripMode::car;

    // From the stored profile (absent values give the defaults: no name, no
    // rate, "EUR") and the interface language.
    static SettingsDraft load(const std::optional<Profile>& profile, const QString& language);

    // The currencies offered, in order.
    static const QStringList& currencies();

    bool operator==(const SettingsDraft&) const = default;
};
