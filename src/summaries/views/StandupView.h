#pragma once

#include "summaries/ReportWriter.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class AIConsentStore;
class AIOffNotice;
class AppStore;
class AuthStore;
class BrandLoader;
class DraftingSpinner;
class CopyButton;
class QLabel;
class QPushButton;

// The daily stand-up sheet. When it opens it asks for the user's AI consent
// and has the store draft the stand-up: the draft (the AI's checked lines or
// the fixed text) to copy or draft again, and the three fixed lines it was
// drafted from. Without consent it shows the AI-off notice. It writes nothing.
class StandupView : public QDialog
{
    Q_OBJECT

public:
    StandupView(AppStore& store, AuthStore& auth, AIConsentStore& consent, QWidget* parent = nullptr);

    const std::optional<WorkSummary::DailyStandup>& standup() const { return m_standup; }
    bool isGenerating() const { return m_generating; }

    // Asks for consent and drafts the stand-up afresh.
    QCoro::Task<void> regenerate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct SourceRow
    {
        QLabel* label;
        QLabel* value;
    };

    QWidget* draftCard();
    QWidget* sourceCard();
    void redraw();

    AppStore& m_store;
    AuthStore& m_auth;
    AIConsentStore& m_consent;
    std::optional<WorkSummary::DailyStandup> m_standup;
    // True from the start, so that the first look is the loader, never the notice.
    bool m_generating = true;
    bool m_started = false;

    AIOffNotice* m_notice;
    BrandLoader* m_loader;
    QWidget* m_cards;
    QLabel* m_draft = nullptr;
    QPushButton* m_regenerate = nullptr;
    DraftingSpinner* m_spinner = nullptr;
    QList<SourceRow> m_sourceRows;
    CopyButton* m_copy;
};
