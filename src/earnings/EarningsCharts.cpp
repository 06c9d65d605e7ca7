#include "earnings/EarningsCharts.h"

#include <algorithm>
#include <cmath>

namespace EarningsCharts {

namespace {

double drawable(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

QList<Slice> donutSlices(const QList<EarningsFigures::ProjectEarn>& rows)
{
    double whole = 0;
    for (const auto& row : rows)
        whole += drawable(row.earnings);
    QList<Slice> slices;
    double start = 0;
    for (const auto& row : rows) {
        const double span = whole > 0 ? drawable(row.earnings) / whole * 360 : 0;
        slices.append({row.id, start, span});
        start += span;
    }
    return slices;
}

BarShares rankingBar(double billed, double unbilled)
{
    double whole = billed + unbilled;
    if (!(whole >= 0.0001))
        whole = 0.0001;
    auto share = [whole](double part) { return std::clamp(drawable(part) / whole, 0.0, 1.0); };
    return {share(billed), share(unbilled)};
}

QList<EarningsFigures::ProjectEarn> ranked(const QList<EarningsFigures::ProjectEarn>& rows)
{
    return rows.first(std::min<qsizetype>(rows.size(), rankedCount));
}

} // namespace EarningsCharts
