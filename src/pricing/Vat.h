#pragma once

#include "pricing/InvoiceLines.h"
#include "records/InvoiceTemplate.h"

#include <QList>

#include <optional>

// The VAT of an invoice per percentage, and the percentage of an invoice
// stored without its groups. Percents are plain numbers (21); a line's VAT
// rate is a fraction (0.21).
namespace Earnings {

struct VatGroup
{
    double percent = 0;
    double base = 0;   // the line amounts at this percent, in cents
    double amount = 0; // the VAT on the base, in cents

    bool operator==(const VatGroup&) const = default;
};

struct VatResult
{
    QList<VatGroup> groups;     // highest percent first
    std::optional<double> rate; // the one VAT percent of the whole invoice, when there is one
    double vatAmount = 0;

    bool operator==(const VatResult&) const = default;
};

struct VatLine
{
    double amount = 0;
    std::optional<double> vatRate;
};

// The VAT percent an invoice of the template taxes work without a rate of
// its own at: the one its style names; none without a template or a rate.
std::optional<double> designVatPercent(const InvoiceTemplate* chosen);

// The VAT percent of work whose billing has `vatRate` (a fraction; 0 is
// "No VAT") on an invoice of a design that names `designPercent`: the
// billing's own rate × 100 (to four decimals), else the design's, else 0.
double chargedPercent(const std::optional<double>& vatRate, const std::optional<double>& designPercent);

// Groups the lines by percent: `overridePercent` for every line when given,
// else `chargedPercent` of the line's rate under `defaultPercent`. Groups
// whose base is 0 are dropped; a negative base (a credit) stays.
VatResult computeVat(const QList<VatLine>& lines, const std::optional<double>& overridePercent,
                     const std::optional<double>& defaultPercent);
VatResult computeVat(const QList<BuiltLine>& lines, const std::optional<double>& overridePercent,
                     const std::optional<double>& defaultPercent);

// The first percent among `candidates`, then 21, 9 and 0, whose VAT on
// `subtotal` is within 0.011 of `vatAmount`; none for a zero or NaN subtotal.
std::optional<double> inferVatPercent(double subtotal, double vatAmount,
                                      const QList<std::optional<double>>& candidates);

} // namespace Earnings
