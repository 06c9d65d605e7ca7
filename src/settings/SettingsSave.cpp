/*
 * Compares an edited draft with what the store holds and writes only the differences. save() turns
 * away invalid rates first, then writes the profile columns, then the travel settings, and
 * switches the interface language last. After each wait it checks that the stores still exist and
 * the account is the same, and otherwise stops without touching them. A failed profile write does
 * not stop the travel write; the outcome keeps the first failure.
 */
#include "settings/SettingsSave.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/ProfileBodies.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "trips/TravelSettings.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The limit itself is accepted: 10 passes, 10.01 does not.
constexpr double highestTravelRate = 10;

// A column added to profileChange() must be tested here as well, or a change to it alone would not
// be sent.
bool isEmpty(const ProfilePatch& patch)
{
    return !patch.display_name && !patch.default_hourly_rate && !patch.currency && !patch.language;
}

// The window's caption of a profile column the backend holds to a length.
std::optional<QString> fieldLabel(const QString& column)
{
    static const QHash<QString, QString> labelKeys{{u"display_name"_s, u"settings.displayName"_s},
                                                   {u"currency"_s, u"settings.currency"_s},
                                                   {u"language"_s, u"settings.language"_s}};
    const auto key = labelKeys.constFind(column);
    if (key == labelKeys.cend())
        return std::nullopt;
    return Loc::shared().t(*key);
}

// A refusal of a profile value over its length ("profiles_display_name_length"),
// in words; empty for any other refusal.
QString tooLongInWords(const SupabaseError& error)
{
    if (Supabase::errorCode(error) != u"23514"_s)
        return {};
    static const QRegularExpression lengthCheck(u"\"profiles_([a-z_]+)_length\""_s);
    const QString message =
        QJsonDocument::fromJson(error.body().toUtf8()).object().value(u"message"_s).toString();
    // Without a match captured(1) is empty, fieldLabel() finds nothing and the result is empty; a
    // body that is not JSON ends the same way. The constraint name quoted above gives
    // "display_name".
    const std::optional<QString> field = fieldLabel(lengthCheck.match(message).captured(1));
    if (!field)
        return {};
    return TextFill::braces(settingsText(u"profileFieldTooLong"_s, Loc::currentCode()),
                            {{u"field"_s, *field}});
}

} // namespace

namespace SettingsSave {

ProfilePatch profileChange(const SettingsDraft& draft, const SettingsDraft& stored)
{
    ProfilePatch patch;
    // An emptied name is left out of the patch, so the stored one stays.
    if (!draft.displayName.isEmpty() && draft.displayName != stored.displayName)
        patch.display_name = draft.displayName;
    if (draft.rate != stored.rate)
        patch.default_hourly_rate = draft.rate;
    if (draft.currency != stored.currency)
        patch.currency = draft.currency;
    if (draft.language != stored.language)
        patch.language = draft.language;
    return patch;
}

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
    // An unset mode counts as car, as in SettingsDraft::load(), so saving an untouched draft does
    // not write one.
    if (draft.travelMode != stored.defaultMode.value_or(TripMode::car))
        change.mode = draft.travelMode;
    return change;
}

// Takes the draft by value, because the coroutine still reads it after its waits, when the
// caller's object may have changed or gone.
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
    const ProfilePatch patch =
        profileChange(draft, SettingsDraft::load(store.profile(), Loc::shared().lang()));
    if (!isEmpty(patch) && (!token || !userId)) {
        outcome.failed = Write::profile;
    } else if (!isEmpty(patch)) {
        const QueryItems query = RowQueries::byId(*userId);
        QList<Profile> rows;
        // The handlers only note the failure: they run after a wait, so the store may be gone and
        // is touched only once the check below has passed.
        QString failure;
        try {
            rows = co_await Supabase::shared().update<Profile>(u"profiles"_s, *token, query, patch);
        } catch (const SupabaseError& error) {
            outcome.refusal = tooLongInWords(error);
            failure = outcome.refusal.isEmpty() ? StoreTexts::failure(u"Update profile failed: "_s)
                                                : u"Update profile failed: "_s + outcome.refusal;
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

    // Comes last because the comparison above takes this same setting as the stored language;
    // changed earlier, the difference would vanish and the profile column would not be written.
    if (Loc::shared().lang() != draft.language)
        Loc::shared().setLang(draft.language);
    co_return outcome;
}

} // namespace SettingsSave
