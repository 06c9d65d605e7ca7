#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the earnings screen suggests next: the three steps towards the first
// invoice and the call to action above the charts.
namespace EarningsGuide {

enum class StepState { done, active, todo };

struct Step
{
    int index = 0;
    QString title;
    QString body;
    StepState state = StepState::todo;
    std::optional<QString> ctaLabel;

    bool operator==(const Step&) const = default;
};

struct Progress
{
    bool hasTasks = false;
    bool hasTime = false;
    int invoiceCount = 0;
    bool hasDesigns = false;
};

QList<Step> steps(const Progress& progress);

enum class CallToAction { none, design, billing };

// Nothing without rows; the design card while there is no invoice design;
// the billing card when more than a cent waits to be billed.
CallToAction callToAction(bool hasRows, bool hasDesigns, double unbilled);

} // namespace EarningsGuide
