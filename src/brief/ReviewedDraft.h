#pragma once

#include "brief/DraftPlanner.h"
#include "records/AIParseResult.h"
#include "records/TimeEntry.h"
#include "store/AIApplyPlan.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

// The AI answer a sheet reviews and its plan: what creating it would write
// now. The plan is made anew at every change, against the store and the time
// the user logged a short while ago, which is read for each new answer and
// again after a creation. changed() follows every change of either.
class ReviewedDraft : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Plans against the store; without one every draft is new.
    void setPlanner(DraftPlanner planner);
    const std::optional<AIParseResult>& answer() const { return m_answer; }
    const AIApplyPlan& plan() const { return m_plan; }

    void clear();
    // The answer as the review changed it, planned against the time read before.
    void edit(AIParseResult answer);
    // A new answer, planned once the time logged a short while ago is read.
    QCoro::Task<void> take(AIParseResult answer);
    // Reads that time again and plans the answer anew: after a creation, what
    // it made exists.
    QCoro::Task<void> planAgain();

signals:
    void changed();

private:
    void set(std::optional<AIParseResult> answer);

    DraftPlanner m_planner;
    std::optional<AIParseResult> m_answer;
    QList<TimeEntry> m_recent;
    AIApplyPlan m_plan;
};
