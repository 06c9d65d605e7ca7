/*
 * Turns notes or a meeting transcript into a reviewed draft, then into created work. analyze()
 * checks the length, asks for consent, sends the prompt and gives the answer to the draft;
 * create() passes a reviewed answer to the apply callback, then either plans again or settles and
 * finishes. One busy flag covers both requests, and a guarded pointer is tested after each wait
 * because the session may be gone by then.
 */
#include "brief/CaptureSession.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "brief/CaptureRules.h"
#include "brief/DraftRequest.h"
#include "text/Loc.h"

#include <QPointer>

CapturePrompt CapturePrompt::typedNotes(const QString& lang)
{
    // The values fill preamble, minimumLength and tooShort by position, so their order must match
    // the struct.
    return {
        QStringLiteral("The following is a spoken or typed description of work to capture. Extract every "
                       "concrete project and task that was requested. Put each distinct deliverable as its "
                       "own task with a clear title; add priority, an hourly rate or a fixed price, and a "
                       "due date only when explicitly stated. Keep it faithful to what was said. Input:"),
        3, Loc::text(QStringLiteral("add.tooShort"), lang)};
}

CapturePrompt CapturePrompt::meetingTranscript()
{
    return {
        QStringLiteral("The following is a transcript of a client/work meeting. Extract every concrete "
                       "project and task that was actually agreed or requested. Ignore small talk. If "
                       "multiple projects were discussed, return all of them. Put each distinct deliverable "
                       "as its own task with a clear title; add priority and a due date only when "
                       "explicitly stated. Transcript:"),
        20, QStringLiteral("Transcript too short to extract anything.")};
}

CaptureSession::CaptureSession(CapturePrompt prompt, AIConsentStore& consent, const ClaudeBridge& bridge,
                               ProjectNames projectNames, Apply apply, Settle settle, QObject* parent)
    : QObject(parent)
    , m_prompt(std::move(prompt))
    , m_consent(consent)
    , m_bridge(bridge)
    , m_projectNames(std::move(projectNames))
    , m_apply(std::move(apply))
    , m_settle(std::move(settle))
{
    connect(&m_draft, &ReviewedDraft::changed, this, &CaptureSession::parsedChanged);
}

bool CaptureSession::proposesWork(const AIParseResult& answer)
{
    return (answer.projects && !answer.projects->isEmpty()) || answer.task_title.has_value();
}

void CaptureSession::setPlanner(DraftPlanner planner)
{
    m_draft.setPlanner(std::move(planner));
}

void CaptureSession::editDraft(AIParseResult answer)
{
    if (m_analyzing || !m_draft.answer())
        return;
    m_draft.edit(std::move(answer));
}

void CaptureSession::setAnalyzing(bool analyzing)
{
    m_analyzing = analyzing;
    emit analyzingChanged();
}

void CaptureSession::setAnalyzeError(std::optional<QString> error)
{
    m_analyzeError = std::move(error);
    emit analyzeErrorChanged();
}

void CaptureSession::setOutcome(std::optional<CaptureOutcome> outcome)
{
    m_outcome = std::move(outcome);
    emit outcomeChanged();
}

void CaptureSession::clearResults()
{
    // Each of these steps reports its own change, so listeners may see the draft gone before the
    // outcome and the error are.
    m_draft.clear();
    setOutcome(std::nullopt);
    setAnalyzeError(std::nullopt);
}

QCoro::Task<void> CaptureSession::analyze(QString text)
{
    const QString trimmed = CaptureRules::trimmed(text);
    // Comes before the consent question, so a short text never raises it. For typed notes "ab"
    // followed by spaces counts 2, below 3, and stops here.
    if (CaptureRules::perceivedLength(trimmed) < m_prompt.minimumLength) {
        setAnalyzeError(m_prompt.tooShort);
        co_return;
    }
    const QPointer<CaptureSession> alive(this);
    const bool allowed = co_await m_consent.ensure(this);
    if (!alive || !allowed)
        co_return;
    setAnalyzing(true);
    // Only the error and the outcome are reset. The draft is left alone, so after a failed request
    // the earlier one can still be reviewed and created.
    setAnalyzeError(std::nullopt);
    setOutcome(std::nullopt);

    // The trimmed text is sent, the same one that was measured. The project names are read now,
    // after consent, and without a callback the list is empty.
    QCoro::Task<AIParseResult> request =
        m_bridge.parse(draftInput(m_prompt.preamble + QStringLiteral("\n\n") + trimmed,
                                  m_projectNames ? m_projectNames() : QStringList()));
    DraftReply reply = co_await draftReply(std::move(request));
    if (!alive)
        co_return;
    if (reply.answer) {
        co_await m_draft.take(std::move(*reply.answer));
        if (!alive)
            co_return;
    } else {
        setAnalyzeError(reply.failure);
    }
    setAnalyzing(false);
}

QCoro::Task<void> CaptureSession::create(AIParseResult answer)
{
    // The answer comes from the caller, not from m_draft, so this flag is the only condition
    // tested here.
    if (m_analyzing)
        co_return;
    const QPointer<CaptureSession> alive(this);
    setAnalyzing(true);
    const CaptureOutcome outcome = co_await m_apply(std::move(answer));
    if (!alive)
        co_return;
    setOutcome(outcome);
    // A half-done creation has both created and unfinished set, and must take this branch to keep
    // the sheet open.
    if (!outcome.created || outcome.unfinished) {
        // What was made now exists: the review shows what is still missing.
        co_await m_draft.planAgain();
        if (!alive)
            co_return;
        setAnalyzing(false);
        co_return;
    }
    // The callback is optional and gets the whole outcome, including the project and task to
    // focus.
    if (m_settle)
        co_await m_settle(outcome);
    if (!alive)
        co_return;
    co_await pauseBeforeClosing();
    if (!alive)
        co_return;
    emit finished();
    setAnalyzing(false);
}

#include "moc_CaptureSession.cpp"
