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

// What the creation of a draft came to: the store's one-line summary and
// whether it made anything (see BriefRules::createdSomething).
struct BriefOutcome
{
    QString summary;
    bool created = false;
    // Some writes failed: creating again finishes the rest.
    bool unfinished = false;

    bool operator==(const BriefOutcome&) const = default;
};

// The state and the two requests of the project brief sheet: drafting the
// pasted text into projects and tasks through the AI gateway, which the
// review shows as its plan and the user may change, and handing the answer as
// reviewed to `apply`. After a creation that made everything it reloads
// through `reload`, waits a second and emits finished(); one that made
// nothing or failed half-way keeps the sheet open with the plan made again.
// `working` keeps both requests from starting twice.
class BriefSession : public QObject
{
    Q_OBJECT

public:
    using Apply = std::function<QCoro::Task<BriefOutcome>(AIParseResult)>;
    using Reload = std::function<QCoro::Task<void>()>;
    using ProjectNames = std::function<QStringList()>;

    BriefSession(AIConsentStore& consent, const ClaudeBridge& bridge, ProjectNames projectNames, Apply apply,
                 Reload reload, QObject* parent = nullptr);

    const QString& transcript() const { return m_transcript; }
    void setTranscript(const QString& text);
    bool working() const { return m_working; }
    const std::optional<AIParseResult>& parsed() const { return m_draft.answer(); }
    // What creating `parsed` would write now.
    const AIApplyPlan& plan() const { return m_draft.plan(); }
    // Plans against the store; without one every draft is new.
    void setPlanner(DraftPlanner planner);
    // The answer as the review changed it; not while a request runs.
    void editDraft(AIParseResult answer);
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<BriefOutcome>& outcome() const { return m_outcome; }

    bool canDraft() const;
    bool canCreate() const;

    // Asks for consent first; without it nothing changes.
    QCoro::Task<void> runParse();
    QCoro::Task<void> materialize();

signals:
    void transcriptChanged();
    void workingChanged();
    void parsedChanged();
    void lastErrorChanged();
    void outcomeChanged();
    // The work is created and the store reloaded: the sheet may close.
    void finished();

private:
    void setWorking(bool working);

    AIConsentStore& m_consent;
    const ClaudeBridge& m_bridge;
    ProjectNames m_projectNames;
    Apply m_apply;
    Reload m_reload;

    QString m_transcript;
    bool m_working = false;
    ReviewedDraft m_draft;
    std::optional<QString> m_lastError;
    std::optional<BriefOutcome> m_outcome;
};
