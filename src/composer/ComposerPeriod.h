#pragma once

#include "pricing/InvoiceLines.h"

#include <QDateTime>

#include <optional>

// The composer's period: the presets of its period card, the whole days it
// covers and the length shown under the dates. Calendar work happens in the
// local time zone; the results are points in time.
namespace ComposerPeriod {

struct Period
{
    QDateTime from;
    QDateTime to;

    bool operator==(const Period&) const = default;
};

// From the start of the earlier date's day up to the start of the day after
// the later date's, whichever order the two dates are in: the period of one
// month ends where the next month's begins.
Earnings::TimeWindow wholeDays(const QDateTime& from, const QDateTime& to);

// The start of today `days` calendar days back, up to `now`.
Period daysBack(const QDateTime& now, int days);
// The first to the last day of the month `offset` months from now's month
// (both at the start of their day); 0 is this month, -1 the last.
std::optional<Period> month(const QDateTime& now, int offset);
// The first day of now's quarter up to now.
Period quarter(const QDateTime& now);

// The whole days between the two moments, signed and rounded towards zero, plus one.
int dayCount(const QDateTime& from, const QDateTime& to);

} // namespace ComposerPeriod
