/*
 * Runs the brief sheet's two requests as coroutines: runParse() turns the transcript into a draft,
 * and materialize() hands that draft to the apply callback. Both share the working flag and report
 * through signals. The session may be destroyed during a wait, so a guarded pointer is tested
 * after each wait before members are touched again.
 */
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
{
    connect(&m_draft, &ReviewedDraft::changed, this, &BriefSession::parsedChanged);
}

void BriefSession::setTranscript(const QString& text)
{
    m_transcript = text;
    emit transcriptChanged();
}

void BriefSession::setPlanner(DraftPlanner planner)
{
    m_draft.setPlanner(std::move(planner));
}

void BriefSession::editDraft(AIParseResult answer)
{
    if (m_working || !m_draft.answer())
        return;
    m_draft.edit(std::move(answer));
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
    const std::optional<AIParseResult>& parsed = m_draft.answer();
    // Projects are required here; a task title alone, which CaptureSession accepts, is not enough.
    return !m_working && parsed && parsed->projects && !parsed->projects->isEmpty();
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
    // The earlier draft goes before the request is sent, so a failed request does not bring it
    // back.
    m_draft.clear();

    QCoro::Task<AIParseResult> request =
        m_bridge.parse(draftInput(m_transcript, m_projectNames ? m_projectNames() : QStringList()));
    // A standard exception comes back as failure text, so the flag is still released below.
    DraftReply reply = co_await draftReply(std::move(request));
    if (!alive)
        co_return;
    if (reply.answer) {
        co_await m_draft.take(std::move(*reply.answer));
        if (!alive)
            co_return;
    } else {
        m_lastError = reply.failure;
        emit lastErrorChanged();
    }
    setWorking(false);
}

QCoro::Task<void> BriefSession::materialize()
{
    if (!m_draft.answer() || m_working)
        co_return;
    const QPointer<BriefSession> alive(this);
    setWorking(true);
    const BriefOutcome outcome = co_await m_apply(*m_draft.answer());
    if (!alive)
        co_return;
    m_outcome = outcome;
    emit outcomeChanged();
    // Created but unfinished stays open, as does nothing created; only created and finished goes
    // on to reload and close.
    if (!outcome.created || outcome.unfinished) {
        // What was made now exists: the review shows what is still missing.
        co_await m_draft.planAgain();
        if (!alive)
            co_return;
        setWorking(false);
        co_return;
    }
    // The working flag stays set through the reload and the pause, so a second call cannot create
    // the same work again.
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
