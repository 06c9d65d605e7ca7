#pragma once

#include "records/JSONValue.h"
#include "records/Trip.h"

#include <QMap>
#include <QString>

#include <optional>

// The user's own travel settings: the object in the profile's "travel"
// column. This code reads and writes "rate_per_km" (a number) and
// "default_mode" (a trip mode); every other key is kept as stored.
namespace TravelSettings {

// The rate per kilometre when the profile sets none usable.
constexpr double defaultRatePerKm = 0.23;

struct Parsed
{
    double ratePerKm = defaultRatePerKm;
    std::optional<TripMode> defaultMode;
    bool detect = false; // "detect": kept for the phone application, acted on nowhere here

    bool operator==(const Parsed&) const = default;
};

// The settings of the stored value: its "rate_per_km" when that is a finite
// number of at least 0, else the default rate (also for an absent value or
// one that is not an object); its "default_mode" when that names a mode;
// its "detect" when that is a boolean.
Parsed parse(const std::optional<JSONValue>& stored);

// The stored object's entries (none when the value is absent or not an
// object) with "rate_per_km" set to the rate and "default_mode" to the
// mode's text, each only when given.
QMap<QString, JSONValue> merged(const std::optional<JSONValue>& stored, std::optional<double> ratePerKm,
                                std::optional<TripMode> defaultMode);

} // namespace TravelSettings
