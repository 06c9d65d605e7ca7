#pragma once

#include "ai/AIConsentStore.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The consent question: what the AI features send and to whom, with the
// buttons Not now and Allow AI. Escape answers Not now; Allow AI has no key
// of its own. Every click reports its answer; the sheet keeps no state.
// Its texts are those of the interface language when it is built.
class AIConsentSheet : public QWidget
{
    Q_OBJECT

public:
    explicit AIConsentSheet(std::function<void(AIConsentChoice)> onAnswer, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QPushButton* notNowButton() const { return m_notNow; }
    QPushButton* allowButton() const { return m_allow; }

    static constexpr int sheetWidth = 540;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(AIConsentChoice)> m_onAnswer;
    QLabel* m_title;
    QPushButton* m_notNow;
    QPushButton* m_allow;
    QWidget* m_badge;
};
