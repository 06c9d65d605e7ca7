#pragma once

#include "updater/Updater.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace UpdateProgressParts {
class StepDot;
class Bar;
class PulsingDot;
} // namespace UpdateProgressParts

// What an installation shows while it runs: its four steps as dots, an overall
// bar, a status line with an explanation, and when the new version is in
// place the restart countdown with a button that restarts at once. Everything
// it shows follows the updater's phase and countdown.
class UpdateProgressBlock : public QWidget
{
    Q_OBJECT

public:
    UpdateProgressBlock(Updater& updater, const QString& toVersion, QWidget* parent = nullptr);

    QString primaryText() const;
    QString secondaryText() const;
    QPushButton* restartButton() const { return m_restart; }
    // Whether the pulsing dot of work going on is shown.
    bool showsPulse() const;
    // How many step dots are done, and whether the next is active.
    int doneSteps() const;
    double barFraction() const;

private:
    void follow();

    QPointer<Updater> m_updater;
    QString m_toVersion;
    QList<UpdateProgressParts::StepDot*> m_dots;
    UpdateProgressParts::PulsingDot* m_pulse = nullptr;
    UpdateProgressParts::Bar* m_bar = nullptr;
    QLabel* m_primary = nullptr;
    QLabel* m_secondary = nullptr;
    QPushButton* m_restart = nullptr;
};
