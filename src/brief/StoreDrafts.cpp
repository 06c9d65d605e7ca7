#include "brief/StoreDrafts.h"

#include "accounts/AuthStore.h"
#include "brief/BriefRules.h"
#include "store/AppStore.h"

namespace StoreDrafts {

std::function<QStringList()> projectNames(QPointer<AppStore> store)
{
    return [store] {
        QStringList names;
        if (store) {
            for (const Project& project : store->account().projects())
                names.append(project.name);
        }
        return names;
    };
}

QCoro::Task<CaptureOutcome> apply(QPointer<AppStore> store, QPointer<AuthStore> auth, AIParseResult answer)
{
    if (!store || !auth)
        co_return CaptureOutcome{};
    const AIApplyOutcome outcome = co_await store->assistant().applyAIResult(std::move(answer), *auth);
    co_return CaptureOutcome{
        outcome.summary(),
        BriefRules::createdSomething(outcome.projectsCreated, outcome.tasksCreated, outcome.minutesLogged),
        outcome.focusProjectId, outcome.focusTaskId};
}

} // namespace StoreDrafts
