#pragma once

#include "summaries/ReportWriter.h"
#include "summaries/views/SummarySheet.h"

#include <optional>

class AIConsentStore;
class AppStore;
class AuthStore;
class CopyButton;
class DraftCard;
class QLabel;

// The daily stand-up sheet. When it opens it asks for the user's AI consent
// and has the store draft the stand-up: the draft (the AI's checked lines or
// the fixed text) to copy or draft again, and the three fixed lines it was
// drafted from. Without consent it shows the AI-off notice. It writes nothing.
class StandupView : public SummaryDialog
{
    Q_OBJECT

public:
    StandupView(AppStore& store, AuthStore& auth, AIConsentStore& consent, QWidget* parent = nullptr);

    const std::optional<WorkSummary::DailyStandup>& standup() const { return m_standup; }

private:
    struct SourceRow
    {
        QLabel* label;
        QLabel* value;
    };

    QWidget* sourceCard();
    QCoro::Task<void> draft() override;
    void redraw() override;

    std::optional<WorkSummary::DailyStandup> m_standup;

    DraftCard* m_draft = nullptr;
    QList<SourceRow> m_sourceRows;
    CopyButton* m_copy;
};
