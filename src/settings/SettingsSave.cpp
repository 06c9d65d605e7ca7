#include "settings/SettingsSave.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/ProfileBodies.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"
#include "trips/TravelSettings.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double highestTravelRate = 10;

ProfilePatch profilePatch(const SettingsDraft& draft)
{
    ProfilePatch patch;
    if (!draft.displayName.isEmpty())
        patch.display_name = draft.displayName;
    patch.default_hourly_rate = draft.rate;
    patch.currency = draft.currency;
    patch.language = draft.language;
    return patch;
}

} // namespace

namespace SettingsSave {

TravelChange travelChange(const SettingsDraft& draft, const std::optional<Profile>& profile)
{
    const TravelSettings::Parsed stored = TravelSettings::parse(profile ? profile->travel : std::nullopt);
    TravelChange change;
    if (draft.travelRate && !draft.travelRateInvalid) {
        const double rate = *draft.travelRate;
        if (rate < 0 || rate > highestTravelRate)
            change.restoredRate = stored.ratePerKm;
        else if (rate != stored.ratePerKm)
            change.rate = rate;
    }
    if (draft.travelMode != stored.defaultMode.value_or(TripMode::car))
        change.mode = draft.travelMode;
    return change;
}

QCoro::Task<Outcome> save(AppStore& store, AuthStore& auth, SettingsDraft draft)
{
    Outcome outcome;
    if (draft.rateInvalid || draft.travelRateInvalid) {
        outcome.failed = draft.rateInvalid ? Write::profile : Write::travel;
        co_return outcome;
    }
    const Alive alive(&store, &auth);
    // The store shows another account's rows after a switch: what comes back
    // then is not put into it.
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account) {
        outcome.stopped = true;
        co_return outcome;
    }
    const std::optional<QString> userId = auth.userId();
    if (token && userId) {
        const ProfilePatch patch = profilePatch(draft);
        const QueryItems query = RowQueries::byId(*userId);
        QList<Profile> rows;
        QString failure;
        try {
            rows = co_await Supabase::shared().update<Profile>(u"profiles"_s, *token, query, patch);
        } catch (...) {
            failure = StoreTexts::failure(u"Update profile failed: "_s);
        }
        if (!alive || !account) {
            outcome.stopped = true;
            co_return outcome;
        }
        if (!failure.isEmpty()) {
            store.setLastError(failure);
            outcome.failed = Write::profile;
        } else if (!rows.isEmpty()) {
            store.setProfile(rows.first());
        }
    } else {
        outcome.failed = Write::profile;
    }

    const TravelChange travel = travelChange(draft, store.profile());
    outcome.restoredTravelRate = travel.restoredRate;
    if (!travel.isEmpty()) {
        const bool written = co_await store.travel().setTravelSettings(travel.rate, travel.mode, auth);
        if (!alive || !account) {
            outcome.stopped = true;
            co_return outcome;
        }
        if (!written && !outcome.failed)
            outcome.failed = Write::travel;
    }

    if (Loc::shared().lang() != draft.language)
        Loc::shared().setLang(draft.language);
    co_return outcome;
}

} // namespace SettingsSave
