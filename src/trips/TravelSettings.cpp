/*
 * Reads the profile's travel settings into a plain struct and prepares changed settings for
 * storing. parse falls back on a default for each key it cannot use, while merged works on the
 * stored entries, so keys it does not know survive a change.
 */
#include "trips/TravelSettings.h"

#include <cmath>

namespace TravelSettings {

Parsed parse(const std::optional<JSONValue>& stored)
{
    Parsed settings;
    const JSONValue::Object* object = stored ? stored->object() : nullptr;
    if (!object)
        return settings;
    // Zero is accepted as a chosen rate; a negative or non-finite number leaves the default in
    // place.
    const std::optional<double> rate = object->value(QStringLiteral("rate_per_km")).number();
    if (rate && std::isfinite(*rate) && *rate >= 0)
        settings.ratePerKm = *rate;
    const JSONValue mode = object->value(QStringLiteral("default_mode"));
    if (const QString* text = mode.string())
        settings.defaultMode = fromRaw<TripMode>(*text);
    settings.detect = object->value(QStringLiteral("detect")).boolean().value_or(false);
    return settings;
}

QMap<QString, JSONValue> merged(const std::optional<JSONValue>& stored, std::optional<double> ratePerKm,
                                std::optional<TripMode> defaultMode)
{
    QMap<QString, JSONValue> entries;
    if (const JSONValue::Object* object = stored ? stored->object() : nullptr)
        entries = *object;
    // An absent argument leaves the stored entry as it was, so this cannot remove a key. The rate
    // is written unchecked.
    if (ratePerKm)
        entries.insert(QStringLiteral("rate_per_km"), JSONValue(*ratePerKm));
    if (defaultMode)
        entries.insert(QStringLiteral("default_mode"), JSONValue(toRaw(*defaultMode)));
    return entries;
}

} // namespace TravelSettings
