#pragma once

#include "summaries/WorkFacts.h"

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
class QVBoxLayout;

// The weekly recap sheet: a short recap of the user's own tracked work of the
// last 7 days, compared with the 7 days before, written by the AI when the
// user allows it and its answer passes the checks (else the fixed recap),
// beside the figures it was written from. Without consent it shows the
// AI-off notice. It writes nothing.
class WeeklyRecapView : public QDialog
{
    Q_OBJECT

public:
    WeeklyRecapView(AppStore& store, AuthStore& auth, AIConsentStore& consent, QWidget* parent = nullptr);

    const std::optional<QString>& recap() const { return m_recap; }
    const std::optional<WorkSummary::RecapFacts>& facts() const { return m_facts; }
    bool isGenerating() const { return m_generating; }

    // Asks for consent, then takes the facts and writes the recap afresh.
    QCoro::Task<void> regenerate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* recapCard();
    void redraw();
    void redrawFacts();

    AppStore& m_store;
    AuthStore& m_auth;
    AIConsentStore& m_consent;
    std::optional<QString> m_recap;
    std::optional<WorkSummary::RecapFacts> m_facts;
    bool m_generating = false;
    bool m_started = false;

    AIOffNotice* m_notice;
    BrandLoader* m_loader;
    QWidget* m_cards;
    QLabel* m_recapText = nullptr;
    QPushButton* m_regenerate = nullptr;
    DraftingSpinner* m_spinner = nullptr;
    QWidget* m_factsCard;
    QVBoxLayout* m_factsColumn;
    CopyButton* m_copy;
};
