#include "brief/StoreCaptureSession.h"

#include "accounts/AuthStore.h"
#include "brief/BriefRules.h"
#include "store/AppStore.h"

#include <QPointer>

namespace {

QCoro::Task<CaptureOutcome> applyToStore(QPointer<AppStore> store, QPointer<AuthStore> auth,
                                         AIParseResult answer)
{
    if (!store || !auth)
        co_return CaptureOutcome{};
    const AIApplyOutcome outcome = co_await store->assistant().applyAIResult(std::move(answer), *auth);
    co_return CaptureOutcome{
        outcome.summary(),
        BriefRules::createdSomething(outcome.projectsCreated, outcome.tasksCreated, outcome.minutesLogged),
        outcome.focusProjectId, outcome.focusTaskId};
}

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
    auto settle = [heldStore, heldAuth](CaptureOutcome outcome) {
        return reloadAndSelect(heldStore, heldAuth, std::move(outcome));
    };
    return new CaptureSession(std::move(prompt), consent, bridge, std::move(projectNames), std::move(apply),
                              std::move(settle), parent);
}
