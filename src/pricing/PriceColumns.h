#pragma once

#include "records/Billing.h"
#include "records/Project.h"
#include "records/TaskItem.h"

#include <QJsonObject>

#include <optional>

// What goes into the price columns of a project or task row ("billing",
// "hourly_rate", "total_price") when a price is created or edited, and
// whether an edit changes anything at all. A result of std::nullopt means
// that nothing is written.
namespace Earnings {

// The three price columns of one row.
struct PriceColumns
{
    std::optional<Billing> billing;
    std::optional<double> hourlyRate;
    std::optional<double> totalPrice;

    // The body of the row update: all three columns, an absent value as
    // null so that the write clears it.
    QJsonObject toJson() const;

    bool operator==(const PriceColumns&) const = default;
};

// What a save of a project's billing stores.
struct ProjectBillingWrite
{
    Billing billing;
    std::optional<double> hourlyRate;

    // The body of the project update: "billing", "hourly_rate" (null when
    // absent) and "total_price", always null: the price lives in the billing.
    QJsonObject toJson() const;

    bool operator==(const ProjectBillingWrite&) const = default;
};

// The billing to store: an hourly `unit_price` that is not positive and
// finite becomes unset; nothing else changes.
Billing cleanBilling(const Billing& billing);

// The normal form used to compare two billings: cleanBilling(), then empty
// labels, zero amounts, a `day_hours` of 8 and a false `discount_is_pct`
// unset, since they mean the same as unset.
Billing comparableBilling(const Billing& billing);

// The write of the project editor's save, or none when `current` means the
// same as the billing it was opened with. Only an hourly billing keeps a
// plain `hourly_rate`.
std::optional<ProjectBillingWrite> projectBillingWrite(const std::optional<Billing>& loaded,
                                                       const Billing& current);

// The billing the project editor opens with: the project's own, else hourly
// at the project's `hourly_rate`, else `defaultHourlyRate`, else 0.
Billing editorBilling(const Project& project, const std::optional<double>& defaultHourlyRate);

// The columns of a project given a rate or a fixed price (the fixed price
// wins); a project given only a rate gets no billing.
PriceColumns projectPriceColumns(const std::optional<double>& rate, const std::optional<double>& fixed);

// The columns of a task given a rate or a fixed price (the fixed price
// wins); a task given a rate gets its own hourly billing; given neither, all
// three columns are cleared.
PriceColumns taskPriceColumns(const std::optional<double>& rate, const std::optional<double>& fixed);

// The columns for the task's edited own billing, or for its removal when
// `billing` is none; none when there is nothing to remove.
std::optional<PriceColumns> taskBillingWrite(const TaskItem& task, const std::optional<Billing>& billing);

// Whether the task's hourly-rate field applies: no own billing, or an own
// hourly billing.
bool rateFieldApplies(const TaskItem& task);

// The columns for a rate typed into the task's rate field (an entry that is
// not positive and finite means no rate), or none when the rate did not
// change or does not apply.
std::optional<PriceColumns> taskRateWrite(const TaskItem& task, const std::optional<double>& rate);

// The task's own positive, finite hourly rate: its own hourly billing's
// `unit_price`, or without an own billing its `hourly_rate`.
std::optional<double> ownHourlyRate(const TaskItem& task);

} // namespace Earnings
