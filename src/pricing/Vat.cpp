/*
 * Groups invoice lines by VAT percentage and computes the tax of each group, or works back from a
 * known VAT amount to a percentage that explains it. Both computeVat() overloads pass accessors
 * for their line type to groupLines(), which picks a percent for each line, sums, rounds and
 * sorts. Line rates are fractions such as 0.21, while overrides, defaults and results are
 * percentages such as 21.
 */
#include "pricing/Vat.h"

#include "pricing/Earnings.h"

#include <algorithm>
#include <cmath>

namespace Earnings {

namespace {

double percentOfRate(double vatRate)
{
    // Rounding to four decimals removes binary noise: 0.07 * 100 gives 7.000000000000001, which
    // would not equal a plain 7 in the exact comparison of groupLines().
    return std::round(vatRate * 100 * 10000) / 10000;
}

// The running sums of one percent, kept in the order of its first line.
struct PercentSum
{
    double percent = 0;
    double sum = 0;
};

template <typename Line, typename AmountOf, typename RateOf>
VatResult groupLines(const QList<Line>& lines, const std::optional<double>& overridePercent,
                     const std::optional<double>& defaultPercent, AmountOf amountOf, RateOf rateOf)
{
    QList<PercentSum> sums;
    for (const Line& line : lines) {
        double percent = 0;
        // An override replaces the rate of every line, even when it is 0, so there is at most one
        // group.
        if (overridePercent)
            percent = *overridePercent;
        else
            percent = chargedPercent(rateOf(line), defaultPercent);
        auto found = std::find_if(sums.begin(), sums.end(),
                                  [percent](const PercentSum& known) { return known.percent == percent; });
        if (found == sums.end())
            sums.append(PercentSum{percent, amountOf(line)});
        else
            found->sum += amountOf(line);
    }

    VatResult result;
    double vatSum = 0;
    for (const PercentSum& known : std::as_const(sums)) {
        const double base = round2(known.sum);
        // Lines that cancel out, such as 100 and -100, leave no group, but their percent stays in
        // sums for the choice of rate below.
        if (base == 0)
            continue;
        // VAT is rounded per group, not per line: two lines of 10.02 at 21 give 20.04 and 4.21,
        // where rounding each line would give 2.10 twice, or 4.20.
        const VatGroup group{known.percent, base, round2(known.percent * base / 100)};
        vatSum += group.amount;
        result.groups.append(group);
    }
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const VatGroup& a, const VatGroup& b) { return a.percent > b.percent; });
    result.vatAmount = round2(vatSum);

    // One rate is reported only when it is unambiguous. Groups of 21 and 9 set none; lines that
    // cancel out at a single percent still report it.
    if (!result.groups.isEmpty()) {
        if (result.groups.size() == 1)
            result.rate = result.groups.first().percent;
    } else if (sums.size() == 1) {
        result.rate = sums.first().percent;
    } else if (sums.isEmpty()) {
        result.rate = overridePercent ? overridePercent : defaultPercent;
    }
    return result;
}

} // namespace

std::optional<double> designVatPercent(const InvoiceTemplate* chosen)
{
    if (!chosen || !chosen->style)
        return std::nullopt;
    return chosen->style->vat_rate;
}

double chargedPercent(const std::optional<double>& vatRate, const std::optional<double>& designPercent)
{
    // A rate of 0 on the line counts as set and does not fall back to the design's percentage.
    if (vatRate)
        return percentOfRate(*vatRate);
    return designPercent.value_or(0);
}

VatResult computeVat(const QList<VatLine>& lines, const std::optional<double>& overridePercent,
                     const std::optional<double>& defaultPercent)
{
    return groupLines(
        lines, overridePercent, defaultPercent, [](const VatLine& line) { return line.amount; },
        [](const VatLine& line) -> const std::optional<double>& { return line.vatRate; });
}

VatResult computeVat(const QList<BuiltLine>& lines, const std::optional<double>& overridePercent,
                     const std::optional<double>& defaultPercent)
{
    return groupLines(
        lines, overridePercent, defaultPercent, [](const BuiltLine& line) { return line.amount; },
        [](const BuiltLine& line) -> const std::optional<double>& { return line.vatRate; });
}

std::optional<double> inferVatPercent(double subtotal, double vatAmount,
                                      const QList<std::optional<double>>& candidates)
{
    // On a subtotal of 0 every percentage yields 0, so none could be told apart.
    if (subtotal == 0 || std::isnan(subtotal))
        return std::nullopt;
    QList<std::optional<double>> tries = candidates;
    // The caller's candidates come first and win when several percentages fit, as can happen on
    // small subtotals.
    tries << 21.0 << 9.0 << 0.0;
    QList<double> tried;
    for (const std::optional<double>& candidate : std::as_const(tries)) {
        if (!candidate || !std::isfinite(*candidate) || tried.contains(*candidate))
            continue;
        tried.append(*candidate);
        // Allows a difference of one cent; the extra 0.001 is needed because 21.01 - 21 comes out
        // slightly above 0.01 in binary.
        if (std::fabs(round2(subtotal * *candidate / 100) - vatAmount) <= 0.011)
            return candidate;
    }
    return std::nullopt;
}

} // namespace Earnings
