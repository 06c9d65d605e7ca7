#pragma once

#include "records/JSONValue.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// The profile row brought up to date at launch and sign-in: the answers
// kept from a sign-up that needed confirmation, and a display name with the
// onboarding mark for everyone. It publishes nothing of its own: a write
// puts the returned profile into the store and reloads.
class OnboardingArea : public QObject
{
    Q_OBJECT

public:
    explicit OnboardingArea(AppStore& store);

    // Writes the answers kept from a sign-up that needed confirmation, then
    // reloads; the kept answers are forgotten only after a successful write.
    QCoro::Task<void> applyPendingOnboarding(AuthStore& auth);
    // Gives a profile without a display name one and marks it onboarded.
    QCoro::Task<void> ensureOnboarded(AuthStore& auth);

private:
    // The write shared by both steps; true once written and reloaded.
    QCoro::Task<bool> writeOnboarding(std::optional<QString> displayName, QString language,
                                      std::optional<double> rate, QString currency,
                                      QMap<QString, QString> answers, AuthStore& auth);

    AppStore& m_store;
};

// The stored onboarding record with every answer written over it as a text.
JSONValue::Object onboardingObject(const JSONValue::Object& stored, const QMap<QString, QString>& answers);

// The name for a profile without one: the browser sign-in's guess, else the
// e-mail address before the "@", else "Vornelo".
QString onboardingDisplayName(const std::optional<QString>& nameGuess, const std::optional<QString>& email);
