#include "brief/StoreBriefSession.h"

#include "accounts/AuthStore.h"
#include "brief/BriefSession.h"
#include "brief/StoreDrafts.h"
#include "store/AppStore.h"

#include <QPointer>

namespace {

QCoro::Task<BriefOutcome> applyToStore(QPointer<AppStore> store, QPointer<AuthStore> auth,
                                       AIParseResult answer)
{
    const CaptureOutcome outcome =
        co_await StoreDrafts::apply(std::move(store), std::move(auth), std::move(answer));
    co_return BriefOutcome{outcome.summary, outcome.created, outcome.unfinished};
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
    auto apply = [heldStore, heldAuth](AIParseResult answer) {
        return applyToStore(heldStore, heldAuth, std::move(answer));
    };
    auto reload = [heldStore, heldAuth] { return reloadStore(heldStore, heldAuth); };
    auto* session = new BriefSession(consent, bridge, StoreDrafts::projectNames(heldStore), std::move(apply),
                                     std::move(reload), parent);
    session->setPlanner(StoreDrafts::planner(heldStore, heldAuth));
    return session;
}
