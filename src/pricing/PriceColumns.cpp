/*
 * Turns an edited price into the values for a row's three price columns and decides when an edit
 * needs no write at all. An hourly rate passes through positiveFinite() before it is written, so a
 * zero or negative one is stored as no rate. A project save compares the old and new billing in a
 * normal form but stores the merely cleaned one. Task edits keep the unit_price of an hourly
 * billing and the plain hourly_rate column equal. The functions share no state and leave their
 * arguments unchanged.
 */
#include "pricing/PriceColumns.h"

#include "pricing/Earnings.h"
#include "records/Json.h"

namespace Earnings {

namespace {

std::optional<double> positiveFinite(const std::optional<double>& value)
{
    return isPositiveFinite(value) ? value : std::nullopt;
}

void unsetWhenEmpty(std::optional<QString>& label)
{
    if (label && label->isEmpty())
        label.reset();
}

void unsetWhenZero(std::optional<double>& value)
{
    if (value && *value == 0)
        value.reset();
}

Billing hourlyBilling(std::optional<double> unitPrice)
{
    Billing billing;
    billing.model = BillingModel::hourly;
    billing.unit_price = unitPrice;
    return billing;
}

Billing fixedBilling(double amount)
{
    Billing billing;
    billing.model = BillingModel::fixed;
    billing.amount = amount;
    return billing;
}

bool sameMeaning(const Billing& a, const Billing& b)
{
    return comparableBilling(a) == comparableBilling(b);
}

} // namespace

QJsonObject PriceColumns::toJson() const
{
    Json::ObjectWriter writer("PriceColumns");
    writer.write("billing", Json::Nullable<Billing>::orNull(billing));
    writer.write("hourly_rate", Json::Nullable<double>::orNull(hourlyRate));
    writer.write("total_price", Json::Nullable<double>::orNull(totalPrice));
    return writer.object();
}

QJsonObject ProjectBillingWrite::toJson() const
{
    Json::ObjectWriter writer("ProjectBillingWrite");
    writer.write("billing", billing);
    writer.write("hourly_rate", Json::Nullable<double>::orNull(hourlyRate));
    writer.write("total_price", Json::Nullable<double>(nullptr));
    return writer.object();
}

Billing cleanBilling(const Billing& billing)
{
    Billing clean = billing;
    if (clean.model == BillingModel::hourly)
        clean.unit_price = positiveFinite(clean.unit_price);
    return clean;
}

Billing comparableBilling(const Billing& billing)
{
    // Cleaning first makes an hourly unit_price of -5 equal to an unset one. Under the other
    // models a negative unit_price stays and counts as a difference.
    Billing normal = cleanBilling(billing);
    unsetWhenEmpty(normal.unit_label);
    unsetWhenEmpty(normal.surcharge_label);
    // This applies to the comparison only: a billing with a surcharge of 0 equals one without a
    // surcharge, yet cleanBilling() would still store the 0.
    for (std::optional<double>* amount :
         {&normal.unit_price, &normal.unit_quantity, &normal.amount, &normal.day_rate, &normal.min_charge,
          &normal.surcharge, &normal.materials, &normal.discount})
        unsetWhenZero(*amount);
    if (normal.day_hours == 8.0)
        normal.day_hours.reset();
    if (normal.discount_is_pct == false)
        normal.discount_is_pct.reset();
    return normal;
}

std::optional<ProjectBillingWrite> projectBillingWrite(const std::optional<Billing>& loaded,
                                                       const Billing& current)
{
    const Billing clean = cleanBilling(current);
    // Without a loaded billing there is always a write, even if the user changed nothing, so
    // saving gives such a project a billing of its own.
    if (loaded && sameMeaning(*loaded, clean))
        return std::nullopt;
    ProjectBillingWrite write{clean, std::nullopt};
    // For the other models the rate stays unset, which toJson() writes as null, clearing a rate
    // left from an earlier hourly price.
    if (clean.model == BillingModel::hourly)
        write.hourlyRate = clean.unit_price;
    return write;
}

Billing editorBilling(const Project& project, const std::optional<double>& defaultHourlyRate)
{
    if (project.billing)
        return *project.billing;
    // A rate that is set wins even when it is 0; only an unset one gives way to the default.
    if (project.hourly_rate)
        return hourlyBilling(project.hourly_rate);
    return hourlyBilling(defaultHourlyRate.value_or(0));
}

PriceColumns projectPriceColumns(const std::optional<double>& rate, const std::optional<double>& fixed)
{
    if (isPositiveFinite(fixed))
        return PriceColumns{fixedBilling(*fixed), std::nullopt, fixed};
    // With no billing on the project, unitKind() does not pool its tasks; those without a billing
    // of their own are priced as legacy.
    return PriceColumns{std::nullopt, positiveFinite(rate), std::nullopt};
}

PriceColumns taskPriceColumns(const std::optional<double>& rate, const std::optional<double>& fixed)
{
    if (isPositiveFinite(fixed))
        return PriceColumns{fixedBilling(*fixed), std::nullopt, fixed};
    // The billing makes unitKind() treat the task as own, so it leaves the project's pool.
    if (isPositiveFinite(rate))
        return PriceColumns{hourlyBilling(rate), rate, std::nullopt};
    return PriceColumns{};
}

std::optional<PriceColumns> taskBillingWrite(const TaskItem& task, const std::optional<Billing>& billing)
{
    if (billing) {
        const Billing clean = cleanBilling(*billing);
        std::optional<double> rate;
        if (clean.model == BillingModel::hourly)
            rate = positiveFinite(clean.unit_price);
        return PriceColumns{clean, rate, std::nullopt};
    }
    // Only a billing can be removed here: a task with just a plain hourly_rate keeps it. When
    // there is a billing, the empty columns clear the rate along with it.
    if (!task.billing)
        return std::nullopt;
    return PriceColumns{};
}

bool rateFieldApplies(const TaskItem& task)
{
    return !task.billing || task.billing->model == BillingModel::hourly;
}

std::optional<PriceColumns> taskRateWrite(const TaskItem& task, const std::optional<double>& rate)
{
    const std::optional<double> wanted = positiveFinite(rate);
    if (!task.billing) {
        // Both sides are filtered, so a stored rate of 0 and an emptied field count as the same
        // and cause no write.
        if (positiveFinite(task.hourly_rate) == wanted)
            return std::nullopt;
        return taskPriceColumns(wanted, std::nullopt);
    }
    const Billing& own = *task.billing;
    if (own.model != BillingModel::hourly)
        return std::nullopt;
    if (positiveFinite(own.unit_price) == wanted)
        return std::nullopt;
    if (wanted) {
        // Starting from a copy keeps the other parts of the billing, such as a minimum charge or a
        // discount.
        Billing changed = own;
        changed.unit_price = wanted;
        return PriceColumns{cleanBilling(changed), wanted, std::nullopt};
    }
    Billing withoutRate = own;
    withoutRate.unit_price.reset();
    // If nothing but the rate was set, the whole billing goes and the task can return to its
    // project's pool. With a min_charge of 50, say, the billing stays and only its rate is
    // dropped.
    if (sameMeaning(withoutRate, hourlyBilling(std::nullopt)))
        return PriceColumns{};
    return PriceColumns{cleanBilling(withoutRate), std::nullopt, std::nullopt};
}

std::optional<double> ownHourlyRate(const TaskItem& task)
{
    if (task.billing) {
        // A billing that is not hourly hides the hourly_rate column, even if that still holds a
        // value.
        if (task.billing->model != BillingModel::hourly)
            return std::nullopt;
        return positiveFinite(task.billing->unit_price);
    }
    return positiveFinite(task.hourly_rate);
}

} // namespace Earnings
