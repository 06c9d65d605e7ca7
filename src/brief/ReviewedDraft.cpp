#include "brief/ReviewedDraft.h"

#include <QPointer>

void ReviewedDraft::setPlanner(DraftPlanner planner)
{
    m_planner = std::move(planner);
}

void ReviewedDraft::set(std::optional<AIParseResult> answer)
{
    m_answer = std::move(answer);
    m_plan = m_answer ? m_planner.planOf(*m_answer, m_recent) : AIApplyPlan();
    emit changed();
}

void ReviewedDraft::clear()
{
    set(std::nullopt);
}

void ReviewedDraft::edit(AIParseResult answer)
{
    set(std::move(answer));
}

QCoro::Task<void> ReviewedDraft::take(AIParseResult answer)
{
    const QPointer<ReviewedDraft> alive(this);
    QList<TimeEntry> recent = co_await m_planner.recent();
    if (!alive)
        co_return;
    m_recent = std::move(recent);
    set(std::move(answer));
}

QCoro::Task<void> ReviewedDraft::planAgain()
{
    if (m_answer)
        co_await take(*m_answer);
}

#include "moc_ReviewedDraft.cpp"
