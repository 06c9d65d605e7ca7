#include "brief/BriefSession.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "brief/BriefRules.h"
#include "brief/DraftRequest.h"

#include <QPointer>

BriefSession::BriefSession(AIConsentStore& consent, const ClaudeBridge& bridge, ProjectNames projectNames,
                           Apply apply, Reload reload, QObject* parent)
    : QObject(parent)
    , m_consent(consent)
    , m_bridge(bridge)
    , m_projectNames(std::move(projectNames))
    , m_apply(std::move(apply))
    , m_reload(std::move(reload))
{}

void BriefSession::setTranscript(const QString& text)
{
    m_transcript = text;
    emit transcriptChanged();
}

void BriefSession::setPlanner(DraftPlanner planner)
{
    m_planner = std::move(planner);
}

void BriefSession::setParsed(std::optional<AIParseResult> parsed)
{
    m_parsed = std::move(parsed);
    m_plan = m_parsed ? m_planner.planOf(*m_parsed, m_recent) : AIApplyPlan();
    emit parsedChanged();
}

void BriefSession::editDraft(AIParseResult answer)
{
    if (m_working || !m_parsed)
        return;
    setParsed(std::move(answer));
}

QCoro::Task<void> BriefSession::planAgain()
{
    const QPointer<BriefSession> alive(this);
    QList<TimeEntry> recent = co_await m_planner.recent();
    if (!alive)
        co_return;
    m_recent = std::move(recent);
    setParsed(m_parsed);
}

void BriefSession::setWorking(bool working)
{
    m_working = working;
    emit workingChanged();
}

bool BriefSession::canDraft() const
{
    return !m_working && BriefRules::hasEnoughText(m_transcript);
}

bool BriefSession::canCreate() const
{
    return !m_working && m_parsed && m_parsed->projects && !m_parsed->projects->isEmpty();
}

QCoro::Task<void> BriefSession::runParse()
{
    const QPointer<BriefSession> alive(this);
    const bool allowed = co_await m_consent.ensure(this);
    if (!alive || !allowed)
        co_return;
    setWorking(true);
    m_lastError.reset();
    emit lastErrorChanged();
    m_outcome.reset();
    emit outcomeChanged();
    setParsed(std::nullopt);

    QCoro::Task<AIParseResult> request =
        m_bridge.parse(draftInput(m_transcript, m_projectNames ? m_projectNames() : QStringList()));
    DraftReply reply = co_await draftReply(std::move(request));
    if (!alive)
        co_return;
    if (reply.answer) {
        QList<TimeEntry> recent = co_await m_planner.recent();
        if (!alive)
            co_return;
        m_recent = std::move(recent);
        setParsed(std::move(reply.answer));
    } else {
        m_lastError = reply.failure;
        emit lastErrorChanged();
    }
    setWorking(false);
}

QCoro::Task<void> BriefSession::materialize()
{
    if (!m_parsed || m_working)
        co_return;
    const QPointer<BriefSession> alive(this);
    setWorking(true);
    const BriefOutcome outcome = co_await m_apply(*m_parsed);
    if (!alive)
        co_return;
    m_outcome = outcome;
    emit outcomeChanged();
    if (!outcome.created || outcome.unfinished) {
        // What was made now exists: the review shows what is still missing.
        co_await planAgain();
        if (!alive)
            co_return;
        setWorking(false);
        co_return;
    }
    if (m_reload)
        co_await m_reload();
    if (!alive)
        co_return;
    co_await pauseBeforeClosing();
    if (!alive)
        co_return;
    emit finished();
    setWorking(false);
}

#include "moc_BriefSession.cpp"
