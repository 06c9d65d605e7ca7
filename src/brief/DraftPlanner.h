#pragma once

#include "records/AIParseResult.h"
#include "records/TimeEntry.h"
#include "store/AIApplyPlan.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

// What the review of a draft asks of the store: the user's time logged a
// short while ago, read once per draft, and the plan of an answer against the
// store's lists at this moment. Without a store every project and task of a
// draft is new.
struct DraftPlanner
{
    using ReadRecent = std::function<QCoro::Task<QList<TimeEntry>>()>;
    using Plan = std::function<AIApplyPlan(const AIParseResult&, const QList<TimeEntry>&)>;

    ReadRecent readRecent;
    Plan plan;

    QCoro::Task<QList<TimeEntry>> recent() const;
    AIApplyPlan planOf(const AIParseResult& answer, const QList<TimeEntry>& recent) const;
};
