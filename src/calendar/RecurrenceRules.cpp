#include "calendar/RecurrenceRules.h"

#include <QByteArray>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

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

// A day's place in its month and year, as a rule's day parts read it.
struct RuleDay
{
    int month = 1;
    int day = 1;
    int daysInMonth = 31;
    int dayOfYear = 1;
    int daysInYear = 365;
    int weekday = 1; // 1 for Monday to 7 for Sunday

    static RuleDay of(QDate date)
    {
        return {date.month(),     date.day(),        date.daysInMonth(),
                date.dayOfYear(), date.daysInYear(), date.dayOfWeek()};
    }
};

int ruleDaysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && QDate::isLeapYear(year) ? 29 : lengths[month - 1];
}

// Hands `visit` the `count` days from `first` on, each with its offset from
// `first`, until it answers true; answers whether it did. Steps through the
// calendar by counting, which is many times quicker than a QDate a day.
template <typename Visit>
bool visitDays(QDate first, qint64 count, Visit visit)
{
    if (!first.isValid())
        return false;
    int year = first.year();
    RuleDay day = RuleDay::of(first);
    for (qint64 offset = 0; offset < count; ++offset) {
        if (visit(day, offset))
            return true;
        day.weekday = day.weekday % 7 + 1;
        ++day.dayOfYear;
        if (++day.day > day.daysInMonth) {
            day.day = 1;
            if (++day.month > 12) {
                day.month = 1;
                day.dayOfYear = 1;
                // The proleptic Gregorian calendar has no year 0.
                year = year == -1 ? 1 : year + 1;
                day.daysInYear = QDate::isLeapYear(year) ? 366 : 365;
            }
            day.daysInMonth = ruleDaysInMonth(year, day.month);
        }
    }
    return false;
}

struct WeekdayPart
{
    int weekday = 0; // 1 for Monday to 7 for Sunday
    int ordinal = 0; // 0 for every such weekday, else counted from the start or the end
};

struct DayParts
{
    QList<int> months;
    QList<int> monthDays;
    QList<int> yearDays;
    QList<WeekdayPart> weekdays;
    // An ordinal weekday counts within the month (monthly rules, yearly ones
    // with months) or else within the year; with week numbers it is not read.
    bool ordinalsInMonth = false;

    explicit DayParts(const icalrecurrencetype& rule)
    {
        for (int month : values(rule.by_month, ICAL_BY_MONTH_SIZE))
            months.append(icalrecurrencetype_month_month(short(month)));
        monthDays = values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
        yearDays = values(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
        const bool weekNumbers = rule.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX;
        for (int day : values(rule.by_day, ICAL_BY_DAY_SIZE)) {
            weekdays.append({isoWeekday(icalrecurrencetype_day_day_of_week(short(day))),
                             weekNumbers ? 0 : int(icalrecurrencetype_day_position(short(day)))});
        }
        ordinalsInMonth = rule.freq == ICAL_MONTHLY_RECURRENCE || !months.isEmpty();
    }

    bool empty() const
    {
        return months.isEmpty() && monthDays.isEmpty() && yearDays.isEmpty() && weekdays.isEmpty();
    }

    bool matchesWeekday(const RuleDay& day) const
    {
        if (weekdays.isEmpty())
            return true;
        return std::any_of(weekdays.cbegin(), weekdays.cend(), [&](const WeekdayPart& part) {
            if (part.weekday != day.weekday)
                return false;
            if (part.ordinal == 0)
                return true;
            const int place = ordinalsInMonth ? day.day : day.dayOfYear;
            const int length = ordinalsInMonth ? day.daysInMonth : day.daysInYear;
            return part.ordinal > 0 ? (place - 1) / 7 + 1 == part.ordinal
                                    : (length - place) / 7 + 1 == -part.ordinal;
        });
    }

    bool matches(const RuleDay& day) const
    {
        return allows(months, day.month) && matchesCounted(monthDays, day.day, day.daysInMonth) &&
               matchesCounted(yearDays, day.dayOfYear, day.daysInYear) && matchesWeekday(day);
    }

    bool matches(QDate day) const { return day.isValid() && matches(RuleDay::of(day)); }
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

// The Gregorian calendar repeats itself every 400 years, weekdays included.
constexpr qint64 gregorianCycleDays = 146097;
const QDate gregorianCycleStart(2000, 1, 1);

qsizetype listed(const short* array, int size)
{
    return values(array, size).size();
}

// The occurrences one step of a sub-daily rule can give at most.
qint64 mostPerStep(const icalrecurrencetype& rule)
{
    const qint64 minutes = std::max<qsizetype>(1, listed(rule.by_minute, ICAL_BY_MINUTE_SIZE));
    const qint64 seconds = std::max<qsizetype>(1, listed(rule.by_second, ICAL_BY_SECOND_SIZE));
    if (rule.freq == ICAL_HOURLY_RECURRENCE)
        return minutes * seconds;
    return rule.freq == ICAL_MINUTELY_RECURRENCE ? seconds : 1;
}

// Whether some period of the rule's frequency holds `wanted` days that
// satisfy its day parts.
bool somePeriodHolds(const icalrecurrencetype& rule, const DayParts& parts, qint64 wanted)
{
    if (rule.freq == ICAL_DAILY_RECURRENCE)
        return wanted <= 1;
    // Weeks begin on the rule's first day of the week; 2000-01-01 was a Saturday.
    const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? 1 : isoWeekday(rule.week_start);
    const qint64 firstWeekShift = (6 - weekStart + 7) % 7;
    qint64 period = -1;
    qint64 held = 0;
    return visitDays(gregorianCycleStart, gregorianCycleDays + 366, [&](const RuleDay& day, qint64 offset) {
        qint64 current = offset;
        if (rule.freq == ICAL_WEEKLY_RECURRENCE)
            current = (offset + firstWeekShift) / 7;
        else if (rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE)
            current = day.dayOfYear == 1 || (rule.freq == ICAL_MONTHLY_RECURRENCE && day.day == 1)
                          ? period + 1
                          : period;
        if (current != period) {
            period = current;
            held = 0;
        }
        return parts.matches(day) && ++held >= wanted;
    });
}

// Days satisfying the parts in [from, to], both included.
qint64 matchingDays(const DayParts& parts, QDate from, QDate to)
{
    qint64 count = 0;
    visitDays(from, from.daysTo(to) + 1, [&](const RuleDay& day, qint64) {
        if (parts.matches(day))
            ++count;
        return false;
    });
    return count;
}

} // namespace

namespace RecurrenceRules {

bool isGregorian(const icalrecurrencetype& rule)
{
    return !rule.rscale || !*rule.rscale || qstricmp(rule.rscale, "GREGORIAN") == 0;
}

bool canMatch(const icalrecurrencetype& rule, QDate first)
{
    if (rule.freq == ICAL_NO_RECURRENCE)
        return false;
    const bool monthlyOrYearly = rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE;
    if (!monthlyOrYearly && hasOrdinalWeekday(rule))
        return false;
    if (!isGregorian(rule))
        return true;
    const DayParts parts(rule);
    if (!parts.empty()) {
        bool found = false;
        const qint64 interval = std::max<qint64>(1, rule.interval);
        if (rule.freq == ICAL_DAILY_RECURRENCE && interval > 1 && first.isValid()) {
            // The days a daily rule reaches repeat their place in the cycle
            // after cycle / gcd(interval, cycle) steps.
            const qint64 steps = gregorianCycleDays / std::gcd(interval, gregorianCycleDays);
            for (qint64 step = 0; step < steps && !found; ++step)
                found = parts.matches(first.addDays(step * interval));
        } else {
            found = visitDays(gregorianCycleStart, gregorianCycleDays,
                              [&parts](const RuleDay& day, qint64) { return parts.matches(day); });
        }
        if (!found)
            return false;
    }
    const QList<int> positions = values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    if (positions.isEmpty() || isSubDaily(rule))
        return true;
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (int position : positions) {
        if (position != 0)
            nearest = std::min<qint64>(nearest, std::abs(position));
    }
    if (nearest == std::numeric_limits<qint64>::max())
        return false;
    const qint64 times = timesPerDay(rule);
    return somePeriodHolds(rule, parts, (nearest + times - 1) / times);
}

bool mayFallWithin(const icalrecurrencetype& rule, QDate from, QDate to)
{
    if (!isGregorian(rule))
        return true;
    const DayParts parts(rule);
    if (parts.empty())
        return from <= to;
    // A long span is not worth looking through day by day.
    if (from.daysTo(to) > 800)
        return true;
    return visitDays(from, from.daysTo(to) + 1,
                     [&parts](const RuleDay& day, qint64) { return parts.matches(day); });
}

qint64 mostOccurrences(const icalrecurrencetype& rule, QDate first, QDate last)
{
    if (!isGregorian(rule) || !first.isValid() || !last.isValid())
        return std::numeric_limits<qint64>::max();
    if (last < first)
        return 1;
    qint64 days = first.daysTo(last) + 1;
    if (rule.freq == ICAL_DAILY_RECURRENCE)
        days = (days + std::max<qint64>(1, rule.interval) - 1) / std::max<qint64>(1, rule.interval);
    const DayParts parts(rule);
    if (!parts.empty()) {
        // Whole cycles hold the same number of matching days.
        const qint64 span = first.daysTo(last) + 1;
        const qint64 cycles = span / gregorianCycleDays;
        qint64 matching = matchingDays(parts, first.addDays(cycles * gregorianCycleDays), last);
        if (cycles > 0)
            matching += cycles * matchingDays(parts, gregorianCycleStart,
                                              gregorianCycleStart.addDays(gregorianCycleDays - 1));
        days = std::min(days, matching);
    }
    // The start counts as an occurrence even where the rule does not give it.
    return days * timesPerDay(rule) + 1;
}

std::optional<QDate> lastDayOfPlainCount(const icalrecurrencetype& rule, QDate first)
{
    const bool plain =
        listed(rule.by_second, ICAL_BY_SECOND_SIZE) == 0 &&
        listed(rule.by_minute, ICAL_BY_MINUTE_SIZE) == 0 && listed(rule.by_hour, ICAL_BY_HOUR_SIZE) == 0 &&
        listed(rule.by_day, ICAL_BY_DAY_SIZE) == 0 && listed(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) == 0 &&
        listed(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) == 0 &&
        listed(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) == 0 && listed(rule.by_month, ICAL_BY_MONTH_SIZE) == 0 &&
        listed(rule.by_set_pos, ICAL_BY_SETPOS_SIZE) == 0;
    if (!plain || rule.count <= 0 || !isGregorian(rule) || !first.isValid() ||
        (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE))
        return std::nullopt;
    const qint64 period = std::max<qint64>(1, rule.interval) * (rule.freq == ICAL_WEEKLY_RECURRENCE ? 7 : 1);
    const qint64 lastPossible = first.daysTo(QDate(9999, 12, 31));
    return first.addDays(std::min(lastPossible, (qint64(rule.count) - 1) * period));
}

qint64 timesPerDay(const icalrecurrencetype& rule)
{
    const qint64 hours = std::max<qsizetype>(1, timeValues(rule.by_hour, ICAL_BY_HOUR_SIZE, 23).size());
    const qint64 minutes = std::max<qsizetype>(1, timeValues(rule.by_minute, ICAL_BY_MINUTE_SIZE, 59).size());
    const qint64 seconds = std::max<qsizetype>(1, timeValues(rule.by_second, ICAL_BY_SECOND_SIZE, 59).size());
    return hours * minutes * seconds;
}

QTime latestTimeOfDay(const icalrecurrencetype& rule, QTime start)
{
    const auto latest = [](const QList<int>& listed, int otherwise) {
        return listed.isEmpty() ? otherwise : listed.last();
    };
    return QTime(latest(timeValues(rule.by_hour, ICAL_BY_HOUR_SIZE, 23), start.hour()),
                 latest(timeValues(rule.by_minute, ICAL_BY_MINUTE_SIZE, 59), start.minute()),
                 latest(timeValues(rule.by_second, ICAL_BY_SECOND_SIZE, 59), start.second()));
}

bool isSubDaily(const icalrecurrencetype& rule)
{
    return rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
           rule.freq == ICAL_HOURLY_RECURRENCE;
}

bool isFinerThanDaily(const icalrecurrencetype& rule)
{
    return isSubDaily(rule) || listed(rule.by_hour, ICAL_BY_HOUR_SIZE) > 1 ||
           listed(rule.by_minute, ICAL_BY_MINUTE_SIZE) > 1 || listed(rule.by_second, ICAL_BY_SECOND_SIZE) > 1;
}

Walk visitSubDailyWalls(const icalrecurrencetype& rule, const QDateTime& first, const QDateTime& from,
                        const QDateTime& to, const std::function<bool(const QDateTime&)>& keep,
                        const std::function<bool()>& stop, qint64& allowance)
{
    if (!isSubDaily(rule) || !isGregorian(rule) || !first.isValid() || !canMatch(rule, first.date()))
        return Walk::complete;
    const StepSet steps(rule, first);
    if (steps.impossible())
        return Walk::complete;
    const qint64 step = stepSeconds(rule);
    // A count that cannot run out before the window's end need not be walked.
    const qint64 stepsToEnd = std::max<qint64>(0, first.secsTo(to)) / step + 1;
    const bool counted =
        rule.count > 0 && (stepsToEnd > std::numeric_limits<qint64>::max() / mostPerStep(rule) ||
                           rule.count < stepsToEnd * mostPerStep(rule));
    qint64 index = 0;
    qint64 occurrences = 0;
    int kept = 0;
    // Without a count that binds, or with a grid that gives one occurrence
    // per step, the steps before the window need not be walked.
    if (from > first && (!counted || steps.plainGrid())) {
        index = first.secsTo(from) / step;
        occurrences = index;
    }
    const qint64 limit = std::min(stepLimit, allowance);
    for (qint64 walked = 0;; ++index, ++walked, --allowance) {
        if (walked >= limit)
            return Walk::cutShort;
        if (stop && walked % 4096 == 4095 && stop())
            return Walk::stopped;
        const QDateTime base = first.addSecs(index * step);
        if (!base.isValid() || base >= to)
            return Walk::complete;
        for (const QDateTime& at : steps.of(base)) {
            if (at < first)
                continue;
            if (counted && ++occurrences > rule.count)
                return Walk::complete;
            if (at >= from && at < to && keep(at) && ++kept >= occurrencesPerWindow)
                return Walk::complete;
        }
    }
}

} // namespace RecurrenceRules
