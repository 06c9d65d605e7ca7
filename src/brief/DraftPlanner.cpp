/*
 * Answers the review's two questions through optional callbacks, falling back to no recent time
 * and an empty snapshot.
 */
#include "brief/DraftPlanner.h"

#include "records/Clock.h"

QCoro::Task<QList<TimeEntry>> DraftPlanner::recent() const
{
    if (!readRecent)
        co_return QList<TimeEntry>();
    co_return co_await readRecent();
}

AIApplyPlan DraftPlanner::planOf(const AIParseResult& answer, const QList<TimeEntry>& recent) const
{
    if (plan)
        return plan(answer, recent);
    return AIApplyPlan::make(answer, AIApplyPlan::Snapshot(), Clock::now());
}
