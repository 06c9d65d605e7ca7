#pragma once

#include "brief/ReviewedDraft.h"
#include "records/AIParseResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AIConsentStore;
class ClaudeBridge;

// What a creation came to: the store's one-line summary, whether it made
// anything, and the project and task to select afterwards.
struct CaptureOutcome
{
    QString summary;
    bool created = false;
    // Some writes failed: creating again finishes the rest.
    bool unfinished = false;
    std::optional<QString> focusProjectId;
    std::optional<QString> focusTaskId;

    bool operator==(const CaptureOutcome&) const = default;
};

// How a text is put to the AI: the fixed preamble (the text follows after
// two line feeds), the fewest characters worth sending, and the message for
// a shorter text.
struct CapturePrompt
{
    QString preamble;
    int minimumLength = 1;
    QString tooShort;

    // The add-by-details sheet: typed or dictated notes.
    static CapturePrompt typedNotes(const QString& lang);
    // The meeting recorder: a recorded or pasted meeting transcript.
    static CapturePrompt meetingTranscript();
};

// The AI half of the capture sheet and the meeting recorder: a text becomes
// drafted projects and tasks through the gateway, which the review shows as
// its plan (what exists, what is made with which values, where time goes)
// and the user may change before the answer, as reviewed, goes to `apply`.
// After a creation that made everything `settle` reloads and selects the new
// work; a second later finished() says the sheet may close. One that made
// nothing or failed half-way keeps the sheet open with the plan made again,
// so that creating again finishes it without doubling what it made.
// `analyzing` is the one busy flag of both requests.
class CaptureSession : public QObject
{
    Q_OBJECT

public:
    using Apply = std::function<QCoro::Task<CaptureOutcome>(AIParseResult)>;
    using Settle = std::function<QCoro::Task<void>(CaptureOutcome)>;
    using ProjectNames = std::function<QStringList()>;

    CaptureSession(CapturePrompt prompt, AIConsentStore& consent, const ClaudeBridge& bridge,
                   ProjectNames projectNames, Apply apply, Settle settle, QObject* parent = nullptr);

    const CapturePrompt& prompt() const { return m_prompt; }
    bool analyzing() const { return m_analyzing; }
    const std::optional<AIParseResult>& parsed() const { return m_draft.answer(); }
    // What creating `parsed` would write now.
    const AIApplyPlan& plan() const { return m_draft.plan(); }
    // Plans against the store; without one every draft is new.
    void setPlanner(DraftPlanner planner);
    // The answer as the review changed it; not while a request runs.
    void editDraft(AIParseResult answer);
    const std::optional<CaptureOutcome>& outcome() const { return m_outcome; }
    const std::optional<QString>& analyzeError() const { return m_analyzeError; }

    // Whether an answer proposes anything to create: projects or a task title.
    static bool proposesWork(const AIParseResult& answer);
    bool canCreate() const { return !m_analyzing && m_draft.answer() && proposesWork(*m_draft.answer()); }

    // A text too short after trimming only sets the message; without consent
    // nothing changes. An earlier draft stays until the new answer replaces it.
    QCoro::Task<void> analyze(QString text);
    QCoro::Task<void> create(AIParseResult answer);
    // A new recording starts: the draft, the outcome and the error go.
    void clearResults();

signals:
    void analyzingChanged();
    void parsedChanged();
    void outcomeChanged();
    void analyzeErrorChanged();
    // The work is created and the store reloaded: the sheet may close.
    void finished();

private:
    void setAnalyzing(bool analyzing);
    void setAnalyzeError(std::optional<QString> error);
    void setOutcome(std::optional<CaptureOutcome> outcome);

    CapturePrompt m_prompt;
    AIConsentStore& m_consent;
    const ClaudeBridge& m_bridge;
    ProjectNames m_projectNames;
    Apply m_apply;
    Settle m_settle;

    bool m_analyzing = false;
    ReviewedDraft m_draft;
    std::optional<CaptureOutcome> m_outcome;
    std::optional<QString> m_analyzeError;
};
