#include "brief/StoreDrafts.h"

#include "accounts/AuthStore.h"
#include "brief/BriefRules.h"
#include "records/Clock.h"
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

namespace {

QCoro::Task<QList<TimeEntry>> storeDraftsRecent(QPointer<AuthStore> auth)
{
    if (!auth)
        co_return QList<TimeEntry>();
    const std::optional<QList<TimeEntry>> recent = co_await AssistantArea::recentEntries(*auth);
    co_return recent.value_or(QList<TimeEntry>());
}

} // namespace

DraftPlanner planner(QPointer<AppStore> store, QPointer<AuthStore> auth)
{
    DraftPlanner made;
    made.readRecent = [auth] { return storeDraftsRecent(auth); };
    made.plan = [store](const AIParseResult& answer, const QList<TimeEntry>& recent) {
        if (!store)
            return AIApplyPlan::make(answer, AIApplyPlan::Snapshot(), Clock::now());
        return store->assistant().planOf(answer, recent);
    };
    return made;
}

QCoro::Task<CaptureOutcome> apply(QPointer<AppStore> store, QPointer<AuthStore> auth, AIParseResult answer)
{
    if (!store || !auth)
        co_return CaptureOutcome{};
    const AIApplyOutcome outcome = co_await store->assistant().applyAIResult(std::move(answer), *auth);
    co_return CaptureOutcome{
        outcome.summary(),
        BriefRules::createdSomething(outcome.projectsCreated, outcome.tasksCreated, outcome.minutesLogged),
        outcome.failures > 0, outcome.focusProjectId, outcome.focusTaskId};
}

} // namespace StoreDrafts
