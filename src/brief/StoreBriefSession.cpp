#include "brief/StoreBriefSession.h"

#include "accounts/AuthStore.h"
#include "brief/BriefRules.h"
#include "brief/BriefSession.h"
#include "store/AppStore.h"

#include <QPointer>

namespace {

QCoro::Task<BriefOutcome> applyToStore(QPointer<AppStore> store, QPointer<AuthStore> auth,
                                       AIParseResult answer)
{
    if (!store || !auth)
        co_return BriefOutcome{};
    const AIApplyOutcome outcome = co_await store->assistant().applyAIResult(std::move(answer), *auth);
    co_return BriefOutcome{
        outcome.summary(),
        BriefRules::createdSomething(outcome.projectsCreated, outcome.tasksCreated, outcome.minutesLogged)};
}

QCoro::Task<void> reloadStore(QPointer<AppStore> store, QPointer<AuthStore> auth)
{
    if (store && auth)
        co_await store->sync().refreshAll(*auth);
}

} // namespace

BriefSession* storeBriefSession(AppStore& store, AuthStore& auth, AIConsentStore& consent,
                                const ClaudeBridge& bridge, QObject* parent)
{
    const QPointer<AppStore> heldStore(&store);
    const QPointer<AuthStore> heldAuth(&auth);
    auto projectNames = [heldStore] {
        QStringList names;
        if (heldStore) {
            for (const Project& project : heldStore->account().projects())
                names.append(project.name);
        }
        return names;
    };
    auto apply = [heldStore, heldAuth](AIParseResult answer) {
        return applyToStore(heldStore, heldAuth, std::move(answer));
    };
    auto reload = [heldStore, heldAuth] { return reloadStore(heldStore, heldAuth); };
    return new BriefSession(consent, bridge, std::move(projectNames), std::move(apply), std::move(reload),
                            parent);
}
