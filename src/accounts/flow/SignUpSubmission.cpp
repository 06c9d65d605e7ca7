/*
 * Registers an account and sends the wizard's answers where the backend's reply calls for: into
 * UserDefaults while the e-mail awaits confirmation, into the profile row when a session opened at
 * once, and nowhere when registration failed or the e-mail exists.
 */
#include "accounts/flow/SignUpSubmission.h"

#include "accounts/flow/AccountProfileWrites.h"
#include "records/MoneyInput.h"
#include "records/UserDefaults.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Loc.h"

namespace SignUpSubmission {

QCoro::Task<AuthStore::RegisterResult> submit(AuthStore& auth, AppStore& store, Onboarding answers)
{
    const Alive alive(&auth, &store);
    const QString name = SignUpForm::trimmedBlanks(answers.name);
    const QString email = SignUpForm::trimmedBlanks(answers.email);
    const AuthStore::RegisterResult result = co_await auth.registerAccount(email, answers.password, name);
    switch (result.kind()) {
    case AuthStore::RegisterResult::Kind::needsConfirmation:
        UserDefaults::open().setValue(SignUpForm::pendingKey(),
                                      SignUpForm::pendingObject(answers, Loc::shared().lang()));
        break;
    case AuthStore::RegisterResult::Kind::signedIn:
        // Registration may outlast the stores; the profile write is then skipped, but the caller
        // still gets the result.
        if (alive) {
            // A named value: g++ 12 does not keep a braced temporary alive across the suspension.
            AccountProfileWrites::SignUpProfile profile{name, Loc::shared().lang(),
                                                        MoneyInput::parseDecimal(answers.rate),
                                                        answers.currency, SignUpForm::answersMap(answers)};
            co_await AccountProfileWrites::saveSignUp(store, auth, std::move(profile));
        }
        break;
    case AuthStore::RegisterResult::Kind::failed:
    case AuthStore::RegisterResult::Kind::emailExists:
        break;
    }
    // A failed profile write does not change this result, since saveSignUp reports it through the
    // store's `lastError`.
    co_return result;
}

} // namespace SignUpSubmission
