#pragma once

#include "accounts/AuthStore.h"
#include "accounts/SignUpForm.h"

#include <QCoro/QCoroTask>

class AppStore;

namespace SignUpSubmission {

// Creates the account from the wizard's answers. When the backend signs the
// user in at once, the answers go into the profile row; when it asks for the
// e-mail to be confirmed first, they are kept under the pending key until the
// first sign-in. Gives what the backend answered, for the wizard to show.
QCoro::Task<AuthStore::RegisterResult> submit(AuthStore& auth, AppStore& store, Onboarding answers);

} // namespace SignUpSubmission
