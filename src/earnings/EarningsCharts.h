#pragma once

#include "earnings/EarningsFigures.h"

#include <QList>
#include <QString>

// The geometry of the earnings screen's pictures of the rows: the donut of
// earnings by project and the billed / open bars of the ranking.
namespace EarningsCharts {

// One ring segment: degrees clockwise from twelve o'clock.
struct Slice
{
    QString id;
    double start = 0;
    double span = 0;

    bool operator==(const Slice&) const = default;
};

// One slice per row, in order, sized by its share of the earnings. A row
// without positive earnings keeps its place with a span of 0.
QList<Slice> donutSlices(const QList<EarningsFigures::ProjectEarn>& rows);

// The parts of a ranking bar as fractions of its width: the billed money and
// the open money, each divided by their sum (at least 0.0001). Money that is
// negative or not a number draws nothing.
struct BarShares
{
    double billed = 0;
    double open = 0;

    bool operator==(const BarShares&) const = default;
};

BarShares rankingBar(double billed, double unbilled);

// The rows the ranking lists: the first eight.
inline constexpr int rankedCount = 8;
QList<EarningsFigures::ProjectEarn> ranked(const QList<EarningsFigures::ProjectEarn>& rows);

} // namespace EarningsCharts
