#pragma once

#include <QString>

#include <optional>

// How much of the tracked time of a task or project is invoiced, as a chip
// shows it. The labels are Dutch in every language.
namespace BilledShare {

// The colour of the chip.
enum class Tint { grey, primaryDeep, primary, success };

struct Bucket
{
    QString label;
    Tint tint = Tint::grey;

    bool operator==(const Bucket&) const = default;
};

// "GEEN TIJD" without a share, "OPEN" at 0 or below, "GEFACTUREERD" from
// 0.999, else the whole percentage ("37%", or "37% GEFACTUREERD" when not compact).
Bucket classify(std::optional<double> fraction, bool compact);

} // namespace BilledShare
