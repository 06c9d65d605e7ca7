#include "composer/ComposerPeriod.h"

namespace ComposerPeriod {

namespace {

QDateTime startOfDay(const QDate& day)
{
    return day.startOfDay(Qt::LocalTime);
}

} // namespace

Earnings::TimeWindow wholeDays(const QDateTime& from, const QDateTime& to)
{
    const QDateTime earlier = to < from ? to : from;
    const QDateTime later = to < from ? from : to;
    const QDateTime nextDay = startOfDay(later.toLocalTime().date().addDays(1));
    // Without a next day the later date itself is the period's last moment.
    return Earnings::TimeWindow{startOfDay(earlier.toLocalTime().date()),
                                nextDay.isValid() ? nextDay : later.addMSecs(1)};
}

Period daysBack(const QDateTime& now, int days)
{
    return Period{startOfDay(now.toLocalTime().date().addDays(-days)), now};
}

std::optional<Period> month(const QDateTime& now, int offset)
{
    const QDate today = now.toLocalTime().date();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(offset);
    if (!first.isValid())
        return std::nullopt;
    return Period{startOfDay(first), startOfDay(first.addMonths(1).addDays(-1))};
}

Period quarter(const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    const int firstMonth = (today.month() - 1) / 3 * 3 + 1;
    return Period{startOfDay(QDate(today.year(), firstMonth, 1)), now};
}

int dayCount(const QDateTime& from, const QDateTime& to)
{
    const QDateTime a = from.toLocalTime();
    const QDateTime b = to.toLocalTime();
    qint64 days = a.date().daysTo(b.date());
    // A day counts only once its time of day is reached again.
    if (days > 0 && b.time() < a.time())
        --days;
    else if (days < 0 && b.time() > a.time())
        ++days;
    return int(days) + 1;
}

} // namespace ComposerPeriod
