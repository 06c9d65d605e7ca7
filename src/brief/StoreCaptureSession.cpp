#include "brief/StoreCaptureSession.h"

#include "accounts/AuthStore.h"
#include "brief/StoreDrafts.h"
#include "store/AppStore.h"

#include <QPointer>

namespace {

QCoro::Task<void> reloadAndSelect(QPointer<AppStore> store, QPointer<AuthStore> auth, CaptureOutcome outcome)
{
    if (!store || !auth)
        co_return;
    co_await store->sync().refreshAll(*auth);
    if (!store || !outcome.focusProjectId)
        co_return;
    ViewState& view = store->view();
    view.setSidebarSelection(ViewState::SidebarSelection::project(outcome.focusProjectId));
    view.setSelectedProjectId(outcome.focusProjectId);
    view.setSelectedTaskId(outcome.focusTaskId);
}

} // namespace

CaptureSession* storeCaptureSession(CapturePrompt prompt, AppStore& store, AuthStore& auth,
                                    AIConsentStore& consent, const ClaudeBridge& bridge, QObject* parent)
{
    const QPointer<AppStore> heldStore(&store);
    const QPointer<AuthStore> heldAuth(&auth);
    auto apply = [heldStore, heldAuth](AIParseResult answer) {
        return StoreDrafts::apply(heldStore, heldAuth, std::move(answer));
    };
    auto settle = [heldStore, heldAuth](CaptureOutcome outcome) {
        return reloadAndSelect(heldStore, heldAuth, std::move(outcome));
    };
    auto* session =
        new CaptureSession(std::move(prompt), consent, bridge, StoreDrafts::projectNames(heldStore),
                           std::move(apply), std::move(settle), parent);
    session->setPlanner(StoreDrafts::planner(heldStore, heldAuth));
    return session;
}
