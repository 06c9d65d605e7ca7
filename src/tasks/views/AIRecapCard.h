#pragma once

#include "ai/views/AIOffNotice.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class AIConsentStore;
class QLabel;
class QPushButton;
class BusySpinner;

// The inspector's weekly recap: on Generate, once AI is allowed, the store's
// weekly recap (the one of the recap sheet) of all of the user's tracked work
// of the last seven days against the seven before (not only the shown task):
// the model's wording when it passes the checks, else the facts in plain
// sentences. With AI declined and no recap yet, the card
// shows the AI-off notice, whose Allow starts the recap.
class AIRecapCard : public Card
{
    Q_OBJECT

public:
    // Asks the store's AI gateway once the application's consent store allows it.
    AIRecapCard(InspectorContext context, QWidget* parent = nullptr);

    // Asks `consent` instead, and waits at most `timeoutSeconds` for the model.
    void useConsent(AIConsentStore& consent, double timeoutSeconds);

    bool isRunning() const { return m_running; }
    const std::optional<QString>& recap() const { return m_recap; }
    QPushButton* generateButton() const { return m_generate; }
    QLabel* recapLabel() const { return m_recapLabel; }
    QLabel* emptyNote() const { return m_empty; }
    // Above the fixed recap when AI is not set up here: what is missing and what to do.
    QLabel* notSetUpNote() const { return m_notSetUp; }
    // The AI-off notice, while it is the card's body.
    AIOffNotice* offNotice() const { return m_notice; }

    // Asks for consent and writes the recap; the card shows it when done.
    QCoro::Task<void> runRecap();

private:
    void makeNotice();
    void refresh();
    void setRunning(bool running);

    InspectorContext m_context;
    AIConsentStore* m_consent;
    double m_timeoutSeconds = 120;
    std::optional<QString> m_recap;
    std::optional<QString> m_notSetUpText;
    bool m_running = false;
    QPushButton* m_generate;
    BusySpinner* m_spinner;
    QLabel* m_notSetUp;
    QLabel* m_recapLabel;
    QLabel* m_empty;
    QPointer<AIOffNotice> m_notice;
    QWidget* m_body;
};
