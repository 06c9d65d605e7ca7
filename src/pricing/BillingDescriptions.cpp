/*
 * Writes a billing as short display texts: describe() gives the price in the form its model calls
 * for, and describeExtras() joins the extras in a fixed order. Neither works out a total. The
 * tests for usable and non-zero values are those of the pricing engine, so unset and zero extras
 * are left out.
 */
#include "pricing/BillingDescriptions.h"

#include "pricing/Earnings.h"
#include "pricing/NumberTexts.h"
#include "text/Formats.h"

#include <QStringList>

#include <cmath>

namespace Earnings {

namespace {

// With a legacy rate this makes the same choice as base(), NaN fallback to 0 included. Without
// one, a set price is shown as it stands, even when zero.
double hourlyRate(const Billing& billing, const std::optional<double>& legacyRate)
{
    if (!legacyRate)
        return billing.unit_price.value_or(0);
    if (isUsableRate(billing.unit_price))
        return *billing.unit_price;
    return std::isnan(*legacyRate) ? 0 : *legacyRate;
}

} // namespace

QString describe(const Billing& billing, const QString& currency, const std::optional<double>& legacyRate)
{
    switch (billing.model) {
    case BillingModel::hourly:
        return formatMoney(hourlyRate(billing, legacyRate), currency) + QStringLiteral("/h");
    case BillingModel::fixed:
        return QStringLiteral("Fixed ") + formatMoney(billing.amount.value_or(0), currency);
    case BillingModel::perUnit:
        return formatQty(billing.unit_quantity.value_or(0)) + u' ' +
               billing.unit_label.value_or(QStringLiteral("unit")) + QStringLiteral(" × ") +
               formatMoney(billing.unit_price.value_or(0), currency);
    case BillingModel::daily:
        return formatMoney(billing.day_rate.value_or(0), currency) + QStringLiteral("/day");
    }
    return QString();
}

std::optional<QString> describeExtras(const Billing& billing, const QString& currency)
{
    QStringList parts;
    if (isAboveZero(billing.surcharge))
        parts.append(QStringLiteral("+ ") +
                     billing.surcharge_label.value_or(QStringLiteral("Voorrijkosten")));
    if (isAboveZero(billing.materials))
        parts.append(QStringLiteral("+ materiaal"));
    if (isNotZero(billing.discount)) {
        // Unless the flag is true the discount is an amount, and the text then mentions it without
        // its figure.
        if (billing.discount_is_pct == true)
            parts.append(QStringLiteral("− ") + formatQty(*billing.discount) + QStringLiteral("% korting"));
        else
            parts.append(QStringLiteral("− korting"));
    }
    if (isAboveZero(billing.min_charge))
        parts.append(QStringLiteral("min. ") + formatMoney(*billing.min_charge, currency));
    // The rate is a fraction: 0.21 is written as 21 percent.
    if (isAboveZero(billing.vat_rate))
        parts.append(formatQty(*billing.vat_rate * 100) + QStringLiteral("% BTW"));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

} // namespace Earnings
