#include "earnings/EarningsTotals.h"

#include <cmath>

namespace EarningsTotals {

Totals sum(const QList<EarningsFigures::ProjectEarn>& rows)
{
    Totals totals;
    for (const auto& row : rows) {
        totals.total += row.earnings;
        totals.billed += row.billed;
        totals.unbilled += row.unbilled;
        totals.seconds += row.seconds;
    }
    return totals;
}

InvoiceAmounts invoiceAmounts(const QList<Invoice>& invoices)
{
    InvoiceAmounts amounts;
    for (const Invoice& invoice : invoices) {
        if (invoice.status == InvoiceStatus::draft || invoice.status == InvoiceStatus::sent)
            amounts.open += invoice.total;
        else if (invoice.status == InvoiceStatus::paid)
            amounts.paid += invoice.total;
    }
    return amounts;
}

Split split(double billed, double unbilled)
{
    double whole = billed + unbilled;
    if (!(whole >= 0.0001))
        whole = 0.0001;
    Split result;
    result.billedShare = billed / whole;
    result.unbilledShare = unbilled / whole;
    auto percent = [](double share) {
        const double value = std::round(share * 100); // halves away from zero
        return std::isfinite(value) ? int(value) : 0;
    };
    result.billedPercent = percent(result.billedShare);
    result.unbilledPercent = percent(result.unbilledShare);
    return result;
}

bool leftToBill(double amount)
{
    return amount > 0.01;
}

} // namespace EarningsTotals
