#pragma once

#include "summaries/WorkFacts.h"
#include "summaries/views/SummarySheet.h"

#include <optional>

class AIConsentStore;
class AppStore;
class AuthStore;
class CopyButton;
class DraftCard;
class QVBoxLayout;

// The weekly recap sheet: a short recap of the user's own tracked work of the
// last 7 days, compared with the 7 days before, written by the AI when the
// user allows it and its answer passes the checks (else the fixed recap),
// beside the figures it was written from. Without consent it shows the
// AI-off notice. It writes nothing.
class WeeklyRecapView : public SummaryDialog
{
    Q_OBJECT

public:
    WeeklyRecapView(AppStore& store, AuthStore& auth, AIConsentStore& consent, QWidget* parent = nullptr);

    const std::optional<QString>& recap() const { return m_recap; }
    const std::optional<WorkSummary::RecapFacts>& facts() const { return m_facts; }

private:
    QCoro::Task<void> draft() override;
    void redraw() override;
    void redrawFacts();

    std::optional<QString> m_recap;
    // Why the AI did not write the recap: it is not set up here.
    std::optional<QString> m_notSetUp;
    std::optional<WorkSummary::RecapFacts> m_facts;

    DraftCard* m_recapCard = nullptr;
    QWidget* m_factsCard;
    QVBoxLayout* m_factsColumn;
    CopyButton* m_copy;
};
