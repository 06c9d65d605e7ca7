#include "accounts/flow/AccountProfileWrites.h"

#include "accounts/AuthStore.h"
#include "accounts/ProfileOnboarding.h"
#include "backend/Supabase.h"
#include "records/Profile.h"
#include "store/AppStore.h"
#include "store/OnboardingArea.h"
#include "store/ProfileBodies.h"
#include "store/RowQueries.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"

#include <QPointer>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace AccountProfileWrites {

namespace {

const QString profilesTable = u"profiles"_s;

} // namespace

QCoro::Task<void> saveSignUp(AppStore& store, AuthStore& auth, SignUpProfile profile)
{
    QPointer<AppStore> app(&store);
    QPointer<AuthStore> session(&auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token || !session || !session->userId())
        co_return;
    const QString userId = *session->userId();

    const std::optional<JSONValue::Object> stored =
        co_await ProfileOnboarding::readWithToken(Supabase::shared().address(), userId, *token);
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
    QList<Profile> rows;
    QString failure;
    try {
        rows = co_await Supabase::shared().update<Profile>(profilesTable, *token, RowQueries::byId(userId),
                                                           patch);
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::onboardingSaveFailed());
    }
    if (!app)
        co_return;
    if (!failure.isEmpty()) {
        app->setLastError(failure);
        co_return;
    }
    if (!rows.isEmpty())
        app->setProfile(rows.first());
    Loc::shared().setLang(profile.language);
    if (session)
        co_await app->sync().refreshAll(*session);
}

QCoro::Task<void> saveLanguage(AppStore& store, AuthStore& auth, QString code)
{
    QPointer<AppStore> app(&store);
    QPointer<AuthStore> session(&auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!token || !session || !session->userId())
        co_return;
    const QString userId = *session->userId();

    ProfilePatch patch;
    patch.language = code;
    QList<Profile> rows;
    QString failure;
    try {
        rows = co_await Supabase::shared().update<Profile>(profilesTable, *token, RowQueries::byId(userId),
                                                           patch);
    } catch (...) {
        failure = StoreTexts::failure(u"Update profile failed: "_s);
    }
    if (!app)
        co_return;
    if (!failure.isEmpty()) {
        app->setLastError(failure);
        co_return;
    }
    if (!rows.isEmpty())
        app->setProfile(rows.first());
    Loc::shared().setLang(code);
}

} // namespace AccountProfileWrites
