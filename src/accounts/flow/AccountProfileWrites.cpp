/*
 * Saves profile fields to the backend and mirrors the outcome in the central store. Both public
 * coroutines obtain a token and user id, build a patch and hand it to writeProfile, which sends it
 * and then either stores the returned row or sets the error text. The language is switched only
 * after a successful write. A store may be destroyed while a request is suspended, so it is
 * reached through a QPointer after each wait.
 */
#include "accounts/flow/AccountProfileWrites.h"

#include "accounts/AuthStore.h"
#include "accounts/ProfileOnboarding.h"
#include "backend/Supabase.h"
#include "records/Profile.h"
#include "store/AppStore.h"
#include "store/OnboardingArea.h"
#include "store/ProfileBodies.h"
#include "store/RowQueries.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"

#include <QPointer>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace AccountProfileWrites {

namespace {

const QString profilesTable = u"profiles"_s;

// Writes `patch` to the profile row of `user` and puts the stored row into
// the store. False when the store is gone or the write failed, which is then
// shown after `failurePrefix`.
template <typename Patch>
QCoro::Task<bool> writeProfile(QPointer<AppStore> app, StoreOperation::SignedIn user, Patch patch,
                               QString failurePrefix)
{
    // The failure is kept as text instead of being reported in the handler, so that one check of
    // `app` after the request covers both outcomes.
    QList<Profile> rows;
    QString failure;
    try {
        rows = co_await Supabase::shared().update<Profile>(profilesTable, user.token,
                                                           RowQueries::byId(user.userId), patch);
    } catch (...) {
        failure = StoreTexts::failure(failurePrefix);
    }
    if (!app)
        co_return false;
    if (!failure.isEmpty()) {
        app->setLastError(failure);
        co_return false;
    }
    // An update that matches no row still counts as success; the store then keeps the profile it
    // had.
    if (!rows.isEmpty())
        app->setProfile(rows.first());
    co_return true;
}

} // namespace

QCoro::Task<void> saveSignUp(AppStore& store, AuthStore& auth, SignUpProfile profile)
{
    QPointer<AppStore> app(&store);
    QPointer<AuthStore> session(&auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!user)
        co_return;

    // The read comes before the write because the patch carries the merged onboarding object as a
    // whole; when the stored one cannot be read, nothing is written.
    const std::optional<JSONValue::Object> stored =
        co_await ProfileOnboarding::readWithToken(Supabase::shared().address(), user->userId, user->token);
    if (!app)
        co_return;
    if (!stored) {
        app->setLastError(StoreTexts::onboardingAnswersUnreadable());
        co_return;
    }

    const OnboardingPatch patch{profile.displayName,
                                profile.language,
                                profile.hourlyRate,
                                profile.currency,
                                onboardingObject(*stored, profile.answers),
                                true,
                                QString::fromUtf8(QTimeZone::systemTimeZoneId())};
    const QString failurePrefix = StoreTexts::onboardingSaveFailed();
    if (!co_await writeProfile(app, *user, patch, failurePrefix))
        co_return;
    Loc::shared().setLang(profile.language);
    // writeProfile gives true only if the store is alive, and nothing suspends in between, so
    // `app` needs no second check. `session` has not been checked since before the first
    // suspension.
    if (session)
        co_await app->sync().refreshAll(*session);
}

QCoro::Task<void> saveLanguage(AppStore& store, AuthStore& auth, QString code)
{
    QPointer<AppStore> app(&store);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!user)
        co_return;

    ProfilePatch patch;
    patch.language = code;
    const QString failurePrefix = u"Update profile failed: "_s;
    if (!co_await writeProfile(app, *user, patch, failurePrefix))
        co_return;
    Loc::shared().setLang(code);
}

} // namespace AccountProfileWrites
