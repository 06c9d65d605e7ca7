#pragma once

#include <QWidget>

class ComposerState;
class DateStepper;
class QLabel;
class QPushButton;

// The period of the composer: quick presets, the two dates, the length in
// days and a refresh of the billing data.
class PeriodCard : public QWidget
{
    Q_OBJECT

public:
    explicit PeriodCard(ComposerState& state, QWidget* parent = nullptr);

    void refresh();

    QPushButton* quickButton() const { return m_quick; }
    DateStepper* fromField() const { return m_from; }
    DateStepper* toField() const { return m_to; }
    QLabel* summary() const { return m_summary; }
    QPushButton* refreshButton() const { return m_refresh; }

private:
    ComposerState& m_state;
    QPushButton* m_quick;
    DateStepper* m_from;
    DateStepper* m_to;
    QLabel* m_summary;
    QPushButton* m_refresh;
};
