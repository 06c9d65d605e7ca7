#pragma once

#include "settings/SettingsDraft.h"
#include "store/ProfileBodies.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppStore;
class AuthStore;

// Saving the settings window: the profile row, then the travel settings,
// then the interface language. The outcome names the first write that did
// not go through, so the window never reports a failed save as saved.
namespace SettingsSave {

enum class Write { profile, travel };

// What the travel settings need written: only what differs from the stored
// values. A rate outside 0 to 10 is not sent and the stored rate is shown again.
struct TravelChange
{
    std::optional<double> rate;
    std::optional<TripMode> mode;
    std::optional<double> restoredRate;

    bool isEmpty() const { return !rate && !mode; }
};
TravelChange travelChange(const SettingsDraft& draft, const std::optional<Profile>& profile);

// What the profile row needs written: only the values the window changed from
// the stored profile, so that a stored value the backend would no longer take
// (a name longer than today's bound) does not stop a save of the others. An
// empty name is never sent.
ProfilePatch profileChange(const SettingsDraft& draft, const SettingsDraft& stored);

struct Outcome
{
    // None when every write went through.
    std::optional<Write> failed;
    // Why the backend refused the profile, in words, when it says (a value too long).
    QString refusal;
    // The stored rate put back into the travel field.
    std::optional<double> restoredTravelRate;
    // The store or the session went away meanwhile, or another account was
    // signed in: nothing more was written or shown.
    bool stopped = false;
};

// Nothing is written while a rate field holds invalid text (the outcome then
// names the write that was refused). The store's error banner tells why a
// backend write failed; without a session the profile counts as not written.
QCoro::Task<Outcome> save(AppStore& store, AuthStore& auth, SettingsDraft draft);

} // namespace SettingsSave
