/*
 * Fills a draft from the stored profile and the interface language, keeping the struct's defaults
 * where the profile has no value, and supplies the list of offered currencies.
 */
#include "settings/SettingsDraft.h"

#include "trips/TravelSettings.h"

SettingsDraft SettingsDraft::load(const std::optional<Profile>& profile, const QString& language)
{
    SettingsDraft draft;
    draft.language = language;
    // Done before the check for a missing profile, so that the travel defaults come from the
    // parser in that case too.
    const TravelSettings::Parsed travel = TravelSettings::parse(profile ? profile->travel : std::nullopt);
    draft.travelRate = travel.ratePerKm;
    draft.travelMode = travel.defaultMode.value_or(TripMode::car);
    if (!profile)
        return draft;
    draft.displayName = profile->display_name.value_or(QString());
    draft.rate = profile->default_hourly_rate;
    const QString currency = profile->currency.value_or(QString());
    // An empty currency counts as absent and leaves "EUR".
    if (!currency.isEmpty())
        draft.currency = currency;
    return draft;
}

const QStringList& SettingsDraft::currencies()
{
    static const QStringList codes{QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"),
                                   QStringLiteral("CHF"), QStringLiteral("SEK"), QStringLiteral("NOK"),
                                   QStringLiteral("DKK"), QStringLiteral("PLN"), QStringLiteral("CZK"),
                                   QStringLiteral("AUD"), QStringLiteral("CAD"), QStringLiteral("JPY")};
    return codes;
}
