#include "calendar/RecurrenceRules.h"

#include <QTimeZone>

#include <algorithm>

namespace {

QList<int> values(const short* array, int size)
{
    QList<int> found;
    for (int index = 0; index < size && array[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index)
        found.append(array[index]);
    return found;
}

bool allows(const QList<int>& list, int value)
{
    return list.isEmpty() || list.contains(value);
}

// 1 for Monday to 7 for Sunday, as QDate counts.
int isoWeekday(icalrecurrencetype_weekday weekday)
{
    return weekday == ICAL_SUNDAY_WEEKDAY ? 7 : int(weekday) - 1;
}

// A day number that counts from the start (1, 2, ...) or from the end (-1 the last).
bool matchesCounted(const QList<int>& list, int value, int length)
{
    if (list.isEmpty())
        return true;
    return std::any_of(list.cbegin(), list.cend(), [&](int wanted) {
        return wanted > 0 ? wanted == value : length + 1 + wanted == value;
    });
}

struct DayParts
{
    QList<int> months;
    QList<int> monthDays;
    QList<int> yearDays;
    QList<int> weekdays;

    explicit DayParts(const icalrecurrencetype& rule)
    {
        for (int month : values(rule.by_month, ICAL_BY_MONTH_SIZE))
            months.append(icalrecurrencetype_month_month(short(month)));
        monthDays = values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
        yearDays = values(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
        for (int day : values(rule.by_day, ICAL_BY_DAY_SIZE))
            weekdays.append(isoWeekday(icalrecurrencetype_day_day_of_week(short(day))));
    }

    bool empty() const
    {
        return months.isEmpty() && monthDays.isEmpty() && yearDays.isEmpty() && weekdays.isEmpty();
    }

    bool matches(QDate day) const
    {
        return allows(months, day.month()) && matchesCounted(monthDays, day.day(), day.daysInMonth()) &&
               matchesCounted(yearDays, day.dayOfYear(), day.daysInYear()) &&
               allows(weekdays, day.dayOfWeek());
    }
};

bool hasOrdinalWeekday(const icalrecurrencetype& rule)
{
    const QList<int> days = values(rule.by_day, ICAL_BY_DAY_SIZE);
    return std::any_of(days.cbegin(), days.cend(),
                       [](int day) { return icalrecurrencetype_day_position(short(day)) != 0; });
}

QList<int> timeValues(const short* array, int size, int largest)
{
    QList<int> found;
    for (int value : values(array, size)) {
        if (value >= 0 && value <= largest)
            found.append(value);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The occurrences one step of a sub-daily rule gives, in time order.
class StepSet
{
public:
    StepSet(const icalrecurrencetype& rule, const QDateTime& first)
        : m_frequency(rule.freq)
        , m_days(rule)
        , m_first(first.time())
        , m_hours(timeValues(rule.by_hour, ICAL_BY_HOUR_SIZE, 23))
        , m_minutes(timeValues(rule.by_minute, ICAL_BY_MINUTE_SIZE, 59))
        , m_seconds(timeValues(rule.by_second, ICAL_BY_SECOND_SIZE, 59))
        , m_positions(values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
    {
        // A part that lists only impossible values lists nothing that can match.
        m_impossible = (m_hours.isEmpty() && rule.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX) ||
                       (m_minutes.isEmpty() && rule.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX) ||
                       (m_seconds.isEmpty() && rule.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX);
    }

    bool impossible() const { return m_impossible; }

    // Each step gives exactly one occurrence, its own start.
    bool plainGrid() const
    {
        return m_days.empty() && m_hours.isEmpty() && m_minutes.isEmpty() && m_seconds.isEmpty() &&
               m_positions.isEmpty();
    }

    QList<QDateTime> of(const QDateTime& base) const
    {
        QList<QDateTime> set;
        const QDate day = base.date();
        const QTime time = base.time();
        if (!m_days.matches(day) || !allows(m_hours, time.hour()))
            return set;
        const auto add = [&](int minute, int second) {
            set.append(QDateTime(day, QTime(time.hour(), minute, second), QTimeZone::utc()));
        };
        switch (m_frequency) {
        case ICAL_SECONDLY_RECURRENCE:
            if (allows(m_minutes, time.minute()) && allows(m_seconds, time.second()))
                set.append(base);
            break;
        case ICAL_MINUTELY_RECURRENCE:
            if (!allows(m_minutes, time.minute()))
                break;
            for (int second : m_seconds.isEmpty() ? QList<int>{m_first.second()} : m_seconds)
                add(time.minute(), second);
            break;
        default:
            for (int minute : m_minutes.isEmpty() ? QList<int>{m_first.minute()} : m_minutes) {
                for (int second : m_seconds.isEmpty() ? QList<int>{m_first.second()} : m_seconds)
                    add(minute, second);
            }
            break;
        }
        return m_positions.isEmpty() ? set : chosen(set);
    }

private:
    QList<QDateTime> chosen(const QList<QDateTime>& set) const
    {
        QList<QDateTime> picked;
        const qsizetype size = set.size();
        for (int position : m_positions) {
            const qsizetype index = position > 0 ? position - 1 : size + position;
            if (index >= 0 && index < size && !picked.contains(set[index]))
                picked.append(set[index]);
        }
        std::sort(picked.begin(), picked.end());
        return picked;
    }

    icalrecurrencetype_frequency m_frequency;
    DayParts m_days;
    QTime m_first;
    QList<int> m_hours;
    QList<int> m_minutes;
    QList<int> m_seconds;
    QList<int> m_positions;
    bool m_impossible = false;
};

qint64 stepSeconds(const icalrecurrencetype& rule)
{
    const qint64 unit = rule.freq == ICAL_HOURLY_RECURRENCE     ? 3600
                        : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                                                                : 1;
    return std::max<qint64>(1, rule.interval) * unit;
}

} // namespace

namespace RecurrenceRules {

bool canMatch(const icalrecurrencetype& rule)
{
    const bool monthlyOrYearly = rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE;
    if (!monthlyOrYearly && hasOrdinalWeekday(rule))
        return false;
    // Other calendars than the Gregorian are left to libical.
    if (rule.rscale && *rule.rscale)
        return true;
    const DayParts parts(rule);
    if (parts.empty())
        return true;
    // The Gregorian calendar repeats itself every 400 years, weekdays included.
    const QDate first(2000, 1, 1);
    for (qint64 offset = 0; offset < 146097; ++offset) {
        if (parts.matches(first.addDays(offset)))
            return true;
    }
    return false;
}

bool isSubDaily(const icalrecurrencetype& rule)
{
    return rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
           rule.freq == ICAL_HOURLY_RECURRENCE;
}

void visitSubDailyWalls(const icalrecurrencetype& rule, const QDateTime& first, const QDateTime& from,
                        const QDateTime& to, const std::function<bool(const QDateTime&)>& keep)
{
    if (!isSubDaily(rule) || (rule.rscale && *rule.rscale) || !first.isValid() || !canMatch(rule))
        return;
    const StepSet steps(rule, first);
    if (steps.impossible())
        return;
    const qint64 step = stepSeconds(rule);
    const bool counted = rule.count > 0;
    qint64 index = 0;
    qint64 occurrences = 0;
    int kept = 0;
    // Without COUNT, or with a grid that gives one occurrence per step, the
    // steps before the window need not be walked.
    if (from > first && (!counted || steps.plainGrid())) {
        index = first.secsTo(from) / step;
        occurrences = index;
    }
    for (qint64 walked = 0;; ++index, ++walked) {
        if (walked >= stepLimit)
            return;
        const QDateTime base = first.addSecs(index * step);
        if (!base.isValid() || base >= to)
            return;
        for (const QDateTime& at : steps.of(base)) {
            if (at < first)
                continue;
            if (counted && ++occurrences > rule.count)
                return;
            if (at >= from && at < to && keep(at) && ++kept >= occurrencesPerWindow)
                return;
        }
    }
}

} // namespace RecurrenceRules
