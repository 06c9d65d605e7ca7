#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// The profile writes of the account screens, the only places where they reach
// the central store: the answers of a sign-up that opened a session at once,
// and the interface language picked while signed in. Both report failures in
// the store's `lastError` and never throw.
namespace AccountProfileWrites {

struct SignUpProfile
{
    QString displayName; // trimmed; left out of the write when empty
    QString language;
    std::optional<double> hourlyRate;
    QString currency;
    // "role", "track", "teamSize" and "referral", empty texts included.
    QMap<QString, QString> answers;
};

// Merges the answers into the stored onboarding object, writes the profile
// row with them (marked onboarded, with this machine's time zone), takes the
// returned row, applies the language again and reloads the store. Without a
// token or user id nothing happens.
QCoro::Task<void> saveSignUp(AppStore& store, AuthStore& auth, SignUpProfile profile);

// Writes the language alone into the profile row, takes the returned row and
// applies the language again.
QCoro::Task<void> saveLanguage(AppStore& store, AuthStore& auth, QString code);

} // namespace AccountProfileWrites
