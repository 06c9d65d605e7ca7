#include "calendar/RecurrenceRules.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <bit>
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
        m_givenPerStep = m_positions.isEmpty() ? builtPerStep() : pickedPlaces(builtPerStep()).size();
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

    bool dayMatches(QDate day) const { return m_days.matches(day); }

    // How many times a step whose time the rule allows builds before BYSETPOS picks: every step the
    // same, the minutes and seconds it expands to.
    qint64 builtPerStep() const
    {
        switch (m_frequency) {
        case ICAL_SECONDLY_RECURRENCE:
            return 1;
        case ICAL_MINUTELY_RECURRENCE:
            return std::max<qint64>(1, m_seconds.size());
        default:
            return std::max<qint64>(1, m_minutes.size()) * std::max<qint64>(1, m_seconds.size());
        }
    }

    // Whether some steps give nothing for their day or time: the rule lists days, hours, or the minutes
    // of a minutely or secondly rule or the seconds of a secondly one.
    bool passesOverSteps() const
    {
        return !m_days.empty() || !m_hours.isEmpty() ||
               (m_frequency != ICAL_HOURLY_RECURRENCE && !m_minutes.isEmpty()) ||
               (m_frequency == ICAL_SECONDLY_RECURRENCE && !m_seconds.isEmpty());
    }

    // The earliest time from `at` on, before `until`, at which a step gives anything: on a day the rule's
    // day parts allow (`days` finds it), at an hour it lists, and for a minutely or secondly rule a minute,
    // for a secondly one a second; none when no such time comes before `until`.
    std::optional<QDateTime> firstAllowedFrom(QDateTime at, const QDateTime& until,
                                              const RecurrenceRules::DayFilter& days) const
    {
        while (at < until) {
            const QDate day = at.date();
            if (!m_days.matches(day)) {
                const std::optional<QDate> next = days.firstWithin(day.addDays(1), until.date());
                if (!next)
                    return std::nullopt;
                at = QDateTime(*next, QTime(0, 0), QTimeZone::utc());
                continue;
            }
            if (const std::optional<QTime> time = firstAllowedTimeFrom(at.time())) {
                const QDateTime allowed(day, *time, QTimeZone::utc());
                return allowed < until ? std::optional(allowed) : std::nullopt;
            }
            at = QDateTime(day.addDays(1), QTime(0, 0), QTimeZone::utc());
        }
        return std::nullopt;
    }

    // How many occurrences the step at `time` gives on a day the rule's day parts allow, without building
    // them.
    qint64 countAt(QTime time) const { return allowsTime(time) ? m_givenPerStep : 0; }

private:
    // The first value of a sorted list after `value`.
    static std::optional<int> listedAfter(const QList<int>& listed, int value)
    {
        const auto next = std::upper_bound(listed.cbegin(), listed.cend(), value);
        return next == listed.cend() ? std::nullopt : std::optional(*next);
    }

    // The earliest time of the day from `from` on that allowsTime(); none when the day holds no more.
    std::optional<QTime> firstAllowedTimeFrom(QTime from) const
    {
        int hour = from.hour();
        int minute = from.minute();
        int second = from.second();
        const bool minutesFilter = m_frequency != ICAL_HOURLY_RECURRENCE;
        const bool secondsFilter = m_frequency == ICAL_SECONDLY_RECURRENCE;
        // Each turn moves on to a later time of the day.
        while (hour < 24) {
            if (!allows(m_hours, hour)) {
                const std::optional<int> next = listedAfter(m_hours, hour);
                if (!next)
                    return std::nullopt;
                hour = *next;
                minute = 0;
                second = 0;
            } else if (minutesFilter && !allows(m_minutes, minute)) {
                const std::optional<int> next = listedAfter(m_minutes, minute);
                hour += next ? 0 : 1;
                minute = next.value_or(0);
                second = 0;
            } else if (secondsFilter && !allows(m_seconds, second)) {
                const std::optional<int> next = listedAfter(m_seconds, second);
                second = next.value_or(0);
                if (!next && ++minute == 60) {
                    minute = 0;
                    ++hour;
                }
            } else {
                return QTime(hour, minute, second);
            }
        }
        return std::nullopt;
    }

    // Whether a step at `time` gives anything before BYSETPOS: its hour, and the minute of a minutely or
    // secondly rule and the second of a secondly one, are among those the rule lists.
    bool allowsTime(QTime time) const
    {
        return allows(m_hours, time.hour()) &&
               (m_frequency == ICAL_HOURLY_RECURRENCE || allows(m_minutes, time.minute())) &&
               (m_frequency != ICAL_SECONDLY_RECURRENCE || allows(m_seconds, time.second()));
    }

    // The places in a set of `size` that BYSETPOS picks, in order.
    QList<qsizetype> pickedPlaces(qsizetype size) const
    {
        QList<qsizetype> places;
        for (int position : m_positions) {
            const qsizetype index = position > 0 ? position - 1 : size + position;
            if (index >= 0 && index < size)
                places.append(index);
        }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }

    QList<QDateTime> chosen(const QList<QDateTime>& set) const
    {
        QList<QDateTime> picked;
        for (qsizetype place : pickedPlaces(set.size()))
            picked.append(set[place]);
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
    // What a step whose time the rule allows gives, BYSETPOS applied.
    qint64 m_givenPerStep = 0;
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
constexpr int gregorianCycleYears = 400;
// Days before the year 1 are read as the year 1.
const QDate firstGregorianDay(1, 1, 1);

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

// A year's kind: whether it is a leap year and the weekday of its 1 January.
// Whether a day satisfies a rule's day parts depends on its place in the
// year and on the year's kind only.
constexpr int yearKinds = 14;

int yearKindOf(int year)
{
    if (year < 1)
        return (QDate::isLeapYear(year) ? 7 : 0) + QDate(year, 1, 1).dayOfWeek() - 1;
    // The weekday of 1 January by Gauss's rule, 0 for Sunday: counted without a QDate, as it is asked
    // for every year a count goes through.
    const int before = year - 1;
    const int sundayFirst = (1 + 5 * (before % 4) + 4 * (before % 100) + 6 * (before % 400)) % 7;
    return (QDate::isLeapYear(year) ? 7 : 0) + (sundayFirst == 0 ? 7 : sundayFirst) - 1;
}

// One year of each shape that a period of a rule can see: its kind and
// whether the year after it is a leap year (a week can reach into it). All
// 21 shapes occur within 2000 to 2027.
const QList<int>& shapeYears()
{
    static const QList<int> years = [] {
        QList<int> found;
        QSet<int> seen;
        for (int year = 2000; year < 2000 + gregorianCycleYears; ++year) {
            const int shape = yearKindOf(year) * 2 + (QDate::isLeapYear(year + 1) ? 1 : 0);
            if (!seen.contains(shape)) {
                seen.insert(shape);
                found.append(year);
            }
        }
        return found;
    }();
    return years;
}

// The days a check of a rule looked at, and the most it may look at; `stop`
// is asked every 4,096 days.
struct DaysLooked
{
    qint64 count = 0;
    qint64 most = std::numeric_limits<qint64>::max();
    const std::function<bool()>* stop = nullptr;
    bool stopped = false;

    // Counts `days` more looked at: false once past the most, or when `stop` asked for an end.
    bool look(qint64 days = 1)
    {
        const qint64 before = count;
        count += days;
        if (stop && *stop && count / 4096 != before / 4096 && (*stop)())
            stopped = true;
        return !spent();
    }

    // Looked at more than it may, or stopped: what it found so far settles nothing.
    bool spent() const { return stopped || count > most; }
    bool fits(qint64 more) const { return more <= most - count; }
};

// Hands `visit` each day of each year shape, with the first week of the year
// after it, until it answers true; answers whether it did. The offset starts
// again at 0 with each year, where a new period begins. Some 7,800 days.
template <typename Visit>
bool visitYearShapes(Visit visit)
{
    for (int year : shapeYears()) {
        if (visitDays(QDate(year, 1, 1), QDate(year, 1, 1).daysInYear() + 7, visit))
            return true;
    }
    return false;
}

// Whether some period of the rule's frequency holds `wanted` days that
// satisfy its day parts; false once it looked at more than it may.
bool somePeriodHolds(const icalrecurrencetype& rule, const DayParts& parts, qint64 wanted, DaysLooked& looked)
{
    if (rule.freq == ICAL_DAILY_RECURRENCE)
        return wanted <= 1;
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && wanted > 7)
        return false;
    const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? 1 : isoWeekday(rule.week_start);
    qint64 held = 0;
    bool found = false;
    visitYearShapes([&](const RuleDay& day, qint64 offset) {
        if (!looked.look())
            return true;
        // A week runs on into the next year.
        const bool newPeriod = offset == 0 || (rule.freq == ICAL_YEARLY_RECURRENCE && day.dayOfYear == 1) ||
                               (rule.freq == ICAL_WEEKLY_RECURRENCE && day.weekday == weekStart) ||
                               (rule.freq == ICAL_MONTHLY_RECURRENCE && day.day == 1);
        if (newPeriod)
            held = 0;
        found = parts.matches(day) && ++held >= wanted;
        return found;
    });
    return found;
}

// The days of each kind of year that satisfy a rule's day parts, one bit a day.
class KindDays
{
public:
    explicit KindDays(const DayParts& parts)
    {
        for (int year : shapeYears()) {
            const int kind = yearKindOf(year);
            if (m_built[kind])
                continue;
            m_built[kind] = true;
            visitDays(QDate(year, 1, 1), QDate(year, 1, 1).daysInYear(),
                      [&](const RuleDay& day, qint64 offset) {
                          if (parts.matches(day)) {
                              m_days[kind][offset / 64] |= quint64(1) << (offset % 64);
                              ++m_perYear[kind];
                          }
                          return false;
                      });
        }
    }

    // The first matching day of `year` from its day `first` (0-based) on, or -1.
    int firstFrom(int year, int first) const
    {
        const auto& words = m_days[yearKindOf(year)];
        for (int word = first / 64; word < int(words.size()); ++word) {
            quint64 bits = words[word];
            if (word == first / 64)
                bits &= ~quint64(0) << (first % 64);
            if (bits)
                return word * 64 + std::countr_zero(bits);
        }
        return -1;
    }

    // The last matching day of `year` up to its day `last` (0-based), or -1.
    int lastUpTo(int year, int last) const
    {
        const auto& words = m_days[yearKindOf(year)];
        for (int word = last / 64; word >= 0; --word) {
            quint64 bits = words[word];
            if (word == last / 64 && last % 64 != 63)
                bits &= (quint64(1) << (last % 64 + 1)) - 1;
            if (bits)
                return word * 64 + 63 - std::countl_zero(bits);
        }
        return -1;
    }

    bool matches(int year, int dayOfYear) const
    {
        return (m_days[yearKindOf(year)][dayOfYear / 64] >> (dayOfYear % 64)) & 1;
    }

    // The matching days of `year` in its days [first, last] (0-based).
    qint64 countIn(int year, int first, int last) const
    {
        const auto& words = m_days[yearKindOf(year)];
        qint64 count = 0;
        for (int word = first / 64; word <= last / 64; ++word) {
            quint64 bits = words[word];
            if (word == first / 64)
                bits &= ~quint64(0) << (first % 64);
            if (word == last / 64 && last % 64 != 63)
                bits &= (quint64(1) << (last % 64 + 1)) - 1;
            count += std::popcount(bits);
        }
        return count;
    }

    qint64 perYear(int year) const { return m_perYear[yearKindOf(year)]; }

    // The matching days of `year`, in order.
    QList<QDate> daysOf(int year) const
    {
        QList<QDate> found;
        const QDate january(year, 1, 1);
        const auto& words = m_days[yearKindOf(year)];
        for (int word = 0; word < int(words.size()); ++word) {
            for (quint64 bits = words[word]; bits; bits &= bits - 1)
                found.append(january.addDays(word * 64 + std::countr_zero(bits)));
        }
        return found;
    }

    qint64 perCycle() const
    {
        qint64 count = 0;
        for (int year = 2000; year < 2000 + gregorianCycleYears; ++year)
            count += perYear(year);
        return count;
    }

private:
    std::array<std::array<quint64, 6>, yearKinds> m_days{};
    std::array<qint64, yearKinds> m_perYear{};
    std::array<bool, yearKinds> m_built{};
};

// The periods of its frequency a rule stepping `interval` of them reaches:
// those whose distance from its first is a multiple of what this gives, the
// greatest common divisor of the interval and the periods after which the
// Gregorian calendar repeats itself. 1 where every period is reached.
qint64 strideOf(const icalrecurrencetype& rule, qint64 interval)
{
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        return std::gcd(interval, gregorianCycleDays);
    case ICAL_WEEKLY_RECURRENCE:
        return std::gcd(interval, gregorianCycleDays / 7);
    case ICAL_MONTHLY_RECURRENCE:
        return std::gcd(interval, qint64(gregorianCycleYears) * 12);
    case ICAL_YEARLY_RECURRENCE:
        return std::gcd(interval, qint64(gregorianCycleYears));
    default:
        return 1;
    }
}

// Whether a daily rule reaching every `stride`th day from `first` reaches a
// day that satisfies its parts: the 400 years from `first` are looked through
// by that stride, at most 48,700 days (for a stride of 3); false once it
// looked at more than it may.
bool dailyStrideReaches(const KindDays& days, QDate first, qint64 stride, DaysLooked& looked)
{
    const qint64 firstDay = first.toJulianDay();
    int year = std::max(first, firstGregorianDay).year();
    for (int count = 0; count <= gregorianCycleYears; ++count, ++year) {
        const QDate january(year, 1, 1);
        const qint64 start = january.toJulianDay();
        const int length = january.daysInYear();
        for (qint64 day = ((firstDay - start) % stride + stride) % stride; day < length; day += stride) {
            if (!looked.look())
                return false;
            if (days.matches(year, int(day)))
                return true;
        }
    }
    return false;
}

// The periods of a weekly, monthly or yearly rule, for telling which of them
// its interval reaches: the Gregorian calendar repeats itself after
// `cycle` of them.
struct Periods
{
    qint64 cycle = 0;
    // The first day and the length of the period `index` periods after the first.
    std::function<std::pair<QDate, int>(qint64 index)> at;
};

std::optional<Periods> periodsOf(const icalrecurrencetype& rule, QDate first)
{
    switch (rule.freq) {
    case ICAL_WEEKLY_RECURRENCE: {
        const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? 1 : isoWeekday(rule.week_start);
        const QDate week = first.addDays(-((first.dayOfWeek() - weekStart + 7) % 7));
        return Periods{gregorianCycleDays / 7, [week](qint64 index) {
                           return std::pair{week.addDays(7 * index), 7};
                       }};
    }
    case ICAL_MONTHLY_RECURRENCE: {
        const QDate month(first.year(), first.month(), 1);
        return Periods{gregorianCycleYears * 12, [month](qint64 index) {
                           const QDate start = month.addMonths(int(index));
                           return std::pair{start, start.daysInMonth()};
                       }};
    }
    case ICAL_YEARLY_RECURRENCE: {
        const QDate year(first.year(), 1, 1);
        return Periods{gregorianCycleYears, [year](qint64 index) {
                           const QDate start = year.addYears(int(index));
                           return std::pair{start, start.daysInYear()};
                       }};
    }
    default:
        return std::nullopt;
    }
}

// Whether a weekly, monthly or yearly rule reaching every `stride`th period
// from the one of `first` reaches a period holding a day that satisfies its
// parts: a June every twelve months never holds a 31st, nor every fourth
// year from 2001 a 29 February. All are found within one cycle, at most some
// 73,000 days (every other month for 400 years); false once it looked at
// more than it may.
bool periodStrideReaches(const KindDays& days, const icalrecurrencetype& rule, QDate first, qint64 stride,
                         DaysLooked& looked)
{
    const std::optional<Periods> periods = periodsOf(rule, std::max(first, firstGregorianDay));
    if (!periods)
        return true;
    for (qint64 index = 0; index < periods->cycle; index += stride) {
        const auto [start, length] = periods->at(index);
        if (!looked.look(length))
            return false;
        const QDate end = start.addDays(length);
        for (QDate day = start; day < end; day = day.addDays(1)) {
            if (days.matches(day.year(), day.dayOfYear() - 1))
                return true;
        }
    }
    return false;
}

bool unlisted(const short* array)
{
    return array[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool hasWeekNumbers(const icalrecurrencetype& rule)
{
    return !unlisted(rule.by_week_no);
}

// The day a rule's weeks begin on, 1 for Monday.
int weekStartOf(const icalrecurrencetype& rule)
{
    return rule.week_start == ICAL_NO_WEEKDAY ? 1 : isoWeekday(rule.week_start);
}

qint64 floorDivision(qint64 value, qint64 divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The first day of week 1 of `year`, for weeks beginning on `weekStart`: the
// week that holds 4 January, the first with four days of the year.
QDate firstWeekDay(int year, int weekStart)
{
    const QDate january4(year, 1, 4);
    return january4.addDays(-((january4.dayOfWeek() - weekStart + 7) % 7));
}

// The days of `year`'s weeks `weeks` (negative ones counted from the year's
// last week), for weeks beginning on `weekStart`, that fall on `weekdays` (1
// for Monday), in order. A week of the year can begin in the year before or
// end in the year after.
QList<QDate> daysOfWeekNumbers(int year, int weekStart, const QList<int>& weeks, const QList<int>& weekdays)
{
    const QDate firstDay = firstWeekDay(year, weekStart);
    const qint64 yearWeeks = firstDay.daysTo(firstWeekDay(year + 1, weekStart)) / 7;
    QList<QDate> days;
    for (int week : weeks) {
        const qint64 counted = week < 0 ? yearWeeks + 1 + week : week;
        if (counted < 1 || counted > yearWeeks)
            continue;
        for (int weekday : weekdays)
            days.append(firstDay.addDays(7 * (counted - 1) + (weekday - weekStart + 7) % 7));
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

// The times of day of a rule's occurrences, in order: its hours, minutes and
// seconds, the start's where it lists none; none where a part lists only
// values that no time has.
QList<QTime> timesOfDay(const icalrecurrencetype& rule, QTime start)
{
    if ((listed(rule.by_hour, ICAL_BY_HOUR_SIZE) > 0 &&
         timeValues(rule.by_hour, ICAL_BY_HOUR_SIZE, 23).isEmpty()) ||
        (listed(rule.by_minute, ICAL_BY_MINUTE_SIZE) > 0 &&
         timeValues(rule.by_minute, ICAL_BY_MINUTE_SIZE, 59).isEmpty()) ||
        (listed(rule.by_second, ICAL_BY_SECOND_SIZE) > 0 &&
         timeValues(rule.by_second, ICAL_BY_SECOND_SIZE, 59).isEmpty()))
        return {};
    const auto orStart = [](const QList<int>& listed, int start) {
        return listed.isEmpty() ? QList<int>{start} : listed;
    };
    QList<QTime> times;
    for (int hour : orStart(timeValues(rule.by_hour, ICAL_BY_HOUR_SIZE, 23), start.hour())) {
        for (int minute : orStart(timeValues(rule.by_minute, ICAL_BY_MINUTE_SIZE, 59), start.minute())) {
            for (int second : orStart(timeValues(rule.by_second, ICAL_BY_SECOND_SIZE, 59), start.second()))
                times.append(QTime(hour, minute, second));
        }
    }
    return times;
}

// The occurrences of one period of a rule, found by their place in the period's set: every day of the
// period that the day parts allow at each time of day, BYSETPOS picking from that whole set. Only the
// occurrences asked for are built; a year of every second holds 31 million.
class PeriodSet
{
public:
    PeriodSet(QList<QDate> days, const QList<QTime>& times, const QList<int>& positions)
        : m_days(std::move(days)), m_times(times)
    {
        const qsizetype whole = m_days.size() * m_times.size();
        m_positioned = !positions.isEmpty();
        m_places = placesPicked(positions, whole);
        m_size = m_positioned ? m_places.size() : whole;
    }

    // The places of a set of `whole` that BYSETPOS `positions` picks, in order.
    static QList<qsizetype> placesPicked(const QList<int>& positions, qsizetype whole)
    {
        QList<qsizetype> places;
        for (int position : positions) {
            const qsizetype place = position > 0 ? position - 1 : whole + position;
            if (place >= 0 && place < whole)
                places.append(place);
        }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }

    qsizetype size() const { return m_size; }

    // What was built to find the occurrences: the period's days and the places BYSETPOS picks.
    qsizetype built() const { return m_days.size() + m_places.size(); }

    // The occurrence at `index` (0 the first of the period).
    QDateTime at(qsizetype index) const
    {
        const qsizetype place = m_positioned ? m_places[index] : index;
        return QDateTime(m_days[place / m_times.size()], m_times[place % m_times.size()], QTimeZone::utc());
    }

    // How many of the occurrences lie before `wall`.
    qsizetype countBefore(const QDateTime& wall) const
    {
        if (m_positioned) {
            qsizetype low = 0;
            qsizetype high = m_size;
            while (low < high) {
                const qsizetype middle = low + (high - low) / 2;
                if (at(middle) < wall)
                    low = middle + 1;
                else
                    high = middle;
            }
            return low;
        }
        const auto day = std::lower_bound(m_days.cbegin(), m_days.cend(), wall.date());
        qsizetype before = (day - m_days.cbegin()) * m_times.size();
        if (day != m_days.cend() && *day == wall.date())
            before += std::lower_bound(m_times.cbegin(), m_times.cend(), wall.time()) - m_times.cbegin();
        return before;
    }

private:
    QList<QDate> m_days;
    const QList<QTime>& m_times;
    QList<qsizetype> m_places;
    bool m_positioned = false;
    qsizetype m_size = 0;
};

// The periods of a daily, weekly, monthly or yearly rule, numbered: days,
// weeks beginning on the rule's week start, months, years, or the years of
// weeks for a rule of week numbers.
class PeriodGrid
{
public:
    enum class Kind { days, weeks, months, years, weekYears };

    explicit PeriodGrid(const icalrecurrencetype& rule) : m_kind(kindOf(rule)), m_weekStart(weekStartOf(rule))
    {}

    Kind kind() const { return m_kind; }
    int weekStart() const { return m_weekStart; }

    qint64 periodOf(QDate day) const
    {
        switch (m_kind) {
        case Kind::days:
            return day.toJulianDay();
        case Kind::weeks:
            // The Julian day 0 is a Monday.
            return floorDivision(day.toJulianDay() - (m_weekStart - 1), 7);
        case Kind::months:
            return qint64(day.year()) * 12 + day.month() - 1;
        case Kind::weekYears:
            if (day < firstWeekDay(day.year(), m_weekStart))
                return day.year() - 1;
            return day >= firstWeekDay(day.year() + 1, m_weekStart) ? day.year() + 1 : day.year();
        case Kind::years:
            break;
        }
        return day.year();
    }

    // The first and the last day of `period`.
    std::pair<QDate, QDate> daysSpanned(qint64 period) const
    {
        switch (m_kind) {
        case Kind::days:
            return {QDate::fromJulianDay(period), QDate::fromJulianDay(period)};
        case Kind::weeks: {
            const QDate first = QDate::fromJulianDay(period * 7 + m_weekStart - 1);
            return {first, first.addDays(6)};
        }
        case Kind::months: {
            const QDate first(int(floorDivision(period, 12)),
                              int(period - floorDivision(period, 12) * 12) + 1, 1);
            return {first, first.addDays(first.daysInMonth() - 1)};
        }
        case Kind::weekYears:
            return {firstWeekDay(int(period), m_weekStart),
                    firstWeekDay(int(period) + 1, m_weekStart).addDays(-1)};
        case Kind::years:
            break;
        }
        return {QDate(int(period), 1, 1), QDate(int(period), 12, 31)};
    }

private:
    static Kind kindOf(const icalrecurrencetype& rule)
    {
        switch (rule.freq) {
        case ICAL_DAILY_RECURRENCE:
            return Kind::days;
        case ICAL_WEEKLY_RECURRENCE:
            return Kind::weeks;
        case ICAL_MONTHLY_RECURRENCE:
            return Kind::months;
        default:
            return hasWeekNumbers(rule) ? Kind::weekYears : Kind::years;
        }
    }

    Kind m_kind;
    int m_weekStart;
};

// The periods of a rule (see PeriodGrid), each giving its days that satisfy
// the rule's day parts and its occurrences, BYSETPOS applied to the whole set.
class RulePeriods : public PeriodGrid
{
public:
    RulePeriods(const icalrecurrencetype& rule, QTime start)
        : PeriodGrid(rule)
        , m_parts(rule)
        , m_weeks(values(rule.by_week_no, ICAL_BY_WEEKNO_SIZE))
        , m_times(timesOfDay(rule, start))
        , m_positions(values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
    {
        for (const WeekdayPart& part : std::as_const(m_parts.weekdays)) {
            if (!m_weekdays.contains(part.weekday))
                m_weekdays.append(part.weekday);
        }
        std::sort(m_weekdays.begin(), m_weekdays.end());
        // Weeks narrowed by days of the month or year hold all their days.
        if (m_weekdays.isEmpty())
            m_weekdays = {1, 2, 3, 4, 5, 6, 7};
        if (kind() == Kind::years)
            m_kinds.emplace(m_parts);
    }

    // The occurrences of `period` as wall-clock times (zone-less, in UTC), in order, worked out by their
    // place rather than built all at once.
    PeriodSet occurrences(qint64 period) const { return PeriodSet(daysOf(period), m_times, m_positions); }

    // Whether the occurrences of a period can be counted without building its days: all but the years of
    // weeks, whose days the day parts of the rule do not tell alone.
    bool countable() const { return kind() != Kind::weekYears; }

    bool picksPlaces() const { return !m_positions.isEmpty(); }

    // How many occurrences `period` gives, counted from the days of `filter` (made from the same rule).
    qint64 countOf(qint64 period, const RecurrenceRules::DayFilter& filter) const
    {
        const qint64 whole = countWithin(period, period, filter);
        if (m_positions.isEmpty())
            return whole;
        // Periods of a walk hold one of a few sizes; BYSETPOS picks as many of each every time.
        auto picked = m_pickedOfWhole.constFind(whole);
        if (picked == m_pickedOfWhole.cend())
            picked = m_pickedOfWhole.insert(whole, PeriodSet::placesPicked(m_positions, whole).size());
        return *picked;
    }

    // How many times of day the days of the periods from `first` to `through` give, before BYSETPOS picks.
    qint64 countWithin(qint64 first, qint64 through, const RecurrenceRules::DayFilter& filter) const
    {
        const QDate firstDay = daysSpanned(first).first;
        const QDate lastDay = daysSpanned(through).second;
        if (!firstDay.isValid() || firstDay < firstGregorianDay || !lastDay.isValid() ||
            lastDay.year() > 9999)
            return 0;
        return filter.daysWithin(firstDay, lastDay) * m_times.size();
    }

private:
    QList<QDate> daysOf(qint64 period) const
    {
        const std::pair<QDate, QDate> spanned = daysSpanned(period);
        const QDate first = spanned.first;
        const QDate last = spanned.second;
        // The proleptic Gregorian calendar is read from the year 1 on.
        if (!first.isValid() || first < firstGregorianDay || last.year() > 9999)
            return {};
        if (m_kinds)
            return m_kinds->daysOf(first.year());
        QList<QDate> days;
        if (kind() == Kind::weekYears) {
            for (const QDate& day : daysOfWeekNumbers(int(period), weekStart(), m_weeks, m_weekdays)) {
                if (m_parts.matches(day))
                    days.append(day);
            }
            return days;
        }
        visitDays(first, first.daysTo(last) + 1, [&](const RuleDay& day, qint64 offset) {
            if (m_parts.matches(day))
                days.append(first.addDays(offset));
            return false;
        });
        return days;
    }

    DayParts m_parts;
    QList<int> m_weeks;
    QList<int> m_weekdays;
    QList<QTime> m_times;
    QList<int> m_positions;
    std::optional<KindDays> m_kinds;
    mutable QHash<qint64, qint64> m_pickedOfWhole;
};

// Whether a yearly rule of week numbers gives an occurrence in some year of
// weeks its interval reaches: the weeks repeat every 400 years.
bool weekYearsGive(const icalrecurrencetype& rule, QDate first, DaysLooked& looked)
{
    const RulePeriods periods(rule, QTime(0, 0));
    const qint64 interval = std::max<qint64>(1, rule.interval);
    const qint64 firstPeriod = periods.periodOf(std::max(first, firstGregorianDay));
    for (int count = 0; count < gregorianCycleYears; ++count) {
        if (!looked.look(7))
            return false;
        if (periods.occurrences(firstPeriod + count * interval).size() > 0)
            return true;
    }
    return false;
}

constexpr qint64 secondsPerDay = 86400;

// The most periods whose count of occurrences before them one counted rule keeps.
constexpr qsizetype countsKept = 64;

// Whether a sub-daily rule's steps fall on the same times of day every day.
bool dayRepeatsItsSteps(qint64 step)
{
    return secondsPerDay % step == 0;
}

// The occurrences that the steps of a day the rule allows give at the seconds of the day in [from, to),
// of the steps that fall `phase` seconds after a multiple of the step.
qint64 countInDay(const StepSet& steps, qint64 step, qint64 phase, qint64 from, qint64 to)
{
    qint64 count = 0;
    const qint64 firstStep = from <= phase ? phase : phase + (from - phase + step - 1) / step * step;
    for (qint64 second = firstStep; second < to; second += step)
        count += steps.countAt(QTime(0, 0).addSecs(int(second)));
    return count;
}

// The occurrences of a counted sub-daily rule whose steps repeat each day, counted from the first (the
// start, whether or not the rule gives it) up to `base`, a step of its grid after the start, that step not
// included: the start's own step and the rest of its day, the whole days between, each the same, and the
// day of that step up to it.
qint64 countedBeforeStep(const StepSet& steps, const icalrecurrencetype& rule, const QDateTime& first,
                         const QDateTime& base)
{
    if (base <= first)
        return 1;
    const qint64 step = std::max<qint64>(1, stepSeconds(rule));
    const qint64 firstSecond = first.time().msecsSinceStartOfDay() / 1000;
    const qint64 baseSecond = base.time().msecsSinceStartOfDay() / 1000;
    const qint64 phase = firstSecond % step;
    const QList<QDateTime> own = steps.of(first);
    qint64 count =
        1 + std::count_if(own.cbegin(), own.cend(), [&first](const QDateTime& at) { return at > first; });
    if (base.date() == first.date()) {
        if (steps.dayMatches(first.date()))
            count += countInDay(steps, step, phase, firstSecond + step, baseSecond);
        return count;
    }
    if (steps.dayMatches(first.date()))
        count += countInDay(steps, step, phase, firstSecond + step, secondsPerDay);
    const RecurrenceRules::DayFilter filter(rule);
    const qint64 perDay = countInDay(steps, step, phase, 0, secondsPerDay);
    count += perDay * filter.daysWithin(first.date().addDays(1), base.date().addDays(-1));
    if (steps.dayMatches(base.date()))
        count += countInDay(steps, step, phase, 0, baseSecond);
    return count;
}

// At most how many periods of a rule's interval's grid, from the period of
// `first`, reach from `first` to `last`, and the most days one can hold;
// none for sub-daily rules.
struct GridBound
{
    qint64 periods = 0;
    qint64 daysPerPeriod = 0;
};

std::optional<GridBound> gridBoundOf(const icalrecurrencetype& rule, QDate first, QDate last)
{
    const qint64 interval = std::max<qint64>(1, rule.interval);
    const auto across = [interval](qint64 firstPeriod, qint64 lastPeriod, qint64 days) {
        return GridBound{std::max<qint64>(0, lastPeriod - firstPeriod) / interval + 1, days};
    };
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        return across(first.toJulianDay(), last.toJulianDay(), 1);
    case ICAL_WEEKLY_RECURRENCE: {
        const qint64 weekStart = weekStartOf(rule) - 1;
        return across(floorDivision(first.toJulianDay() - weekStart, 7),
                      floorDivision(last.toJulianDay() - weekStart, 7), 7);
    }
    case ICAL_MONTHLY_RECURRENCE:
        return across(qint64(first.year()) * 12 + first.month(), qint64(last.year()) * 12 + last.month(), 31);
    case ICAL_YEARLY_RECURRENCE:
        // A year of weeks can begin in the year before and end in the year after, and hold 53 weeks.
        if (hasWeekNumbers(rule))
            return across(first.year() - 1, last.year() + 1, 371);
        return across(first.year(), last.year(), 366);
    default:
        return std::nullopt;
    }
}

// Of the days a list counts from the start of a period (1, 2, ...) or from
// its end (-1 the last), how many are days of every period of at least
// `shortest` days: those counted from one side at least (one counted from
// the start may be one counted from the end).
qint64 fewestListedDays(const QList<int>& listed, int shortest)
{
    QSet<int> fromStart;
    QSet<int> fromEnd;
    for (int value : listed) {
        if (value >= 1 && value <= shortest)
            fromStart.insert(value);
        else if (value <= -1 && value >= -shortest)
            fromEnd.insert(value);
    }
    return std::max(fromStart.size(), fromEnd.size());
}

// How many days weekdays give in every period that holds `each` of every
// weekday at least: `each` for a weekday without an ordinal, one for each
// ordinal within `each`.
qint64 fewestWeekdays(const QList<WeekdayPart>& weekdays, int each)
{
    qint64 days = 0;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        QList<int> ordinals;
        bool every = false;
        for (const WeekdayPart& part : weekdays) {
            if (part.weekday == weekday) {
                every = every || part.ordinal == 0;
                ordinals.append(part.ordinal);
            }
        }
        days += every ? each : fewestListedDays(ordinals, each);
    }
    return days;
}

// How many days every month gives a rule's days of the month or its
// weekdays (not both, and no days of the year).
qint64 fewestDaysOfEveryMonth(const DayParts& parts)
{
    if (!parts.yearDays.isEmpty() || (!parts.monthDays.isEmpty() && !parts.weekdays.isEmpty()))
        return 0;
    if (!parts.monthDays.isEmpty())
        return fewestListedDays(parts.monthDays, 28);
    return parts.weekdays.isEmpty() ? 28 : fewestWeekdays(parts.weekdays, 4);
}

// The fewest occurrences every period of a daily, weekly, monthly or yearly
// rule (its days left to its start filled in) gives, whichever period it is;
// 0 where some period may give none, and where that is not worked out (week
// numbers, days of two kinds that narrow each other).
qint64 fewestPerPeriod(const icalrecurrencetype& rule)
{
    const DayParts parts(rule);
    qint64 days = 0;
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        days = parts.empty() ? 1 : 0;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        if (parts.months.isEmpty() && parts.monthDays.isEmpty() && parts.yearDays.isEmpty())
            days = fewestWeekdays(parts.weekdays, 1);
        break;
    case ICAL_MONTHLY_RECURRENCE:
        if (parts.months.isEmpty())
            days = fewestDaysOfEveryMonth(parts);
        break;
    case ICAL_YEARLY_RECURRENCE:
        if (hasWeekNumbers(rule)) {
            days = 0;
        } else if (!parts.months.isEmpty()) {
            QSet<int> months;
            for (int month : parts.months) {
                if (month >= 1 && month <= 12)
                    months.insert(month);
            }
            days = months.size() * fewestDaysOfEveryMonth(parts);
        } else if (parts.monthDays.isEmpty() && parts.yearDays.isEmpty()) {
            // Ordinal weekdays count within the year.
            days = fewestWeekdays(parts.weekdays, 52);
        } else if (parts.weekdays.isEmpty() && parts.yearDays.isEmpty()) {
            days = 12 * fewestListedDays(parts.monthDays, 28);
        } else if (parts.weekdays.isEmpty() && parts.monthDays.isEmpty()) {
            days = fewestListedDays(parts.yearDays, 365);
        }
        break;
    default:
        break;
    }
    const qint64 whole = days * timesOfDay(rule, QTime(0, 0)).size();
    const QList<int> positions = values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    if (positions.isEmpty() || whole == 0)
        return whole;
    return fewestListedDays(positions, int(std::min<qint64>(whole, std::numeric_limits<int>::max())));
}

// Whether the count of a rule (its days left to its start filled in), were
// it to step `interval` periods of `grid`, is used up before the period that
// holds `day`: the start is the first occurrence, and each period of the
// grid after the start's gives fewestPerPeriod() at least.
bool countUsedUpBefore(const icalrecurrencetype& rule, const PeriodGrid& grid, qint64 interval, QDate first,
                       QDate day)
{
    if (rule.count <= 0)
        return false;
    const qint64 fewest = fewestPerPeriod(rule);
    if (fewest == 0)
        return false;
    const qint64 gap = grid.periodOf(day) - 1 - grid.periodOf(first);
    const qint64 between = gap >= interval ? gap / interval : 0;
    return between >= (qint64(rule.count) - 1 + fewest - 1) / fewest;
}

} // namespace

namespace RecurrenceRules {

icalrecurrencetype withStartDays(icalrecurrencetype rule, QDate first)
{
    if (!isGregorian(rule) || !first.isValid())
        return rule;
    const auto only = [](short* array, int value) {
        array[0] = short(value);
        array[1] = ICAL_RECURRENCE_ARRAY_MAX;
    };
    // Monday is 2 to libical, Sunday 1.
    const int startWeekday = first.dayOfWeek() % 7 + 1;
    if (rule.freq == ICAL_WEEKLY_RECURRENCE) {
        if (unlisted(rule.by_day))
            only(rule.by_day, startWeekday);
        return rule;
    }
    const bool noDays = unlisted(rule.by_month_day) && unlisted(rule.by_day) && unlisted(rule.by_year_day);
    if (!noDays)
        return rule;
    if (rule.freq == ICAL_MONTHLY_RECURRENCE) {
        only(rule.by_month_day, first.day());
    } else if (rule.freq == ICAL_YEARLY_RECURRENCE && hasWeekNumbers(rule)) {
        only(rule.by_day, startWeekday);
    } else if (rule.freq == ICAL_YEARLY_RECURRENCE) {
        if (unlisted(rule.by_month))
            only(rule.by_month, first.month());
        only(rule.by_month_day, first.day());
    }
    return rule;
}

bool walksPeriods(const icalrecurrencetype& rule)
{
    if (!isGregorian(rule) || (hasWeekNumbers(rule) && rule.freq != ICAL_YEARLY_RECURRENCE))
        return false;
    return rule.freq == ICAL_DAILY_RECURRENCE || rule.freq == ICAL_WEEKLY_RECURRENCE ||
           rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE;
}

Walk visitPeriodWalls(const icalrecurrencetype& given, const QDateTime& first, const QDateTime& from,
                      const QDateTime& end, const std::function<bool(const QDateTime&)>& keep,
                      const std::function<bool()>& stop, qint64& allowance, CountProgress* progress)
{
    const icalrecurrencetype rule = withStartDays(given, first.date());
    if (!walksPeriods(rule) || !first.isValid() || from >= end)
        return Walk::complete;
    QDateTime to = end;
    // A count whose last occurrence an earlier walk reached ends there.
    const std::optional<QDateTime> knownLast =
        rule.count > 0 && progress ? progress->last : std::optional<QDateTime>();
    if (knownLast) {
        to = std::min(to, knownLast->addSecs(1));
        if (from >= to)
            return Walk::complete;
    }
    const DayFilter filter(rule);
    // No day of the window that the rule's day parts allow: nothing to walk.
    if (!filter.mayFallWithin(from.date(), to.date()))
        return Walk::complete;
    // A count that cannot run out before the window's end need not be
    // counted, nor one whose last day is known.
    bool counted =
        rule.count > 0 && !knownLast && rule.count < mostOccurrences(rule, filter, first.date(), to.date());
    if (const std::optional<QDate> lastDay = lastDayOfPlainCount(given, first.date()); counted && lastDay) {
        to = std::min(to, QDateTime(lastDay->addDays(1), QTime(0, 0), QTimeZone::utc()));
        counted = false;
        if (from >= to)
            return Walk::complete;
    }
    const RulePeriods periods(rule, first.time());
    const qint64 interval = std::max<qint64>(1, rule.interval);
    const qint64 firstPeriod = periods.periodOf(first.date());
    const qint64 lastPeriod = periods.periodOf(to.date());
    // The first and the last period of the grid that hold a day the rule's
    // day parts allow, from `period` on or back.
    const auto onGrid = [&](qint64 period, bool later) {
        const qint64 off = ((period - firstPeriod) % interval + interval) % interval;
        return off == 0 ? period : later ? period + interval - off : period - off;
    };
    const auto nextHolding = [&](qint64 period) -> std::optional<qint64> {
        const QDate day = periods.daysSpanned(period).second.addDays(1);
        const std::optional<QDate> found = filter.firstWithin(day, to.date());
        return found ? std::optional(onGrid(periods.periodOf(*found), true)) : std::nullopt;
    };
    const auto previousHolding = [&](qint64 period, QDate earliest) -> std::optional<qint64> {
        const QDate day = periods.daysSpanned(period).first.addDays(-1);
        const std::optional<QDate> found = filter.lastWithin(earliest, day);
        return found ? std::optional(onGrid(periods.periodOf(*found), false)) : std::nullopt;
    };
    qint64 walked = 0;
    qint64 asked = 0;
    const qint64 limit = allowance;
    // A step that would take more than is left is not taken: what the walk leaves is the other rules'.
    const auto step = [&](qint64 cost) -> std::optional<Walk> {
        if (walked + cost > limit)
            return Walk::cutShort;
        if (stop && ++asked % 256 == 0 && stop())
            return Walk::stopped;
        walked += cost;
        allowance -= cost;
        return std::nullopt;
    };
    // A period costs what it builds, one at least.
    const auto periodStep = [&](const PeriodSet& set) { return step(std::max<qint64>(1, set.built())); };
    int kept = 0;
    if (counted) {
        // The start is the first occurrence, whether or not the rule gives it.
        qint64 occurrences = 1;
        const auto reachedLast = [progress](const QDateTime& last) {
            if (progress)
                progress->last = last;
            return Walk::complete;
        };
        if (rule.count == 1)
            return reachedLast(first);
        const QDateTime afterFirst = first.addSecs(1);
        // The periods before the one the window begins in.
        const qint64 windowPeriod = periods.periodOf(from.date());
        std::optional<qint64> period = firstPeriod;
        if (progress) {
            auto resumed = progress->before.upperBound(windowPeriod);
            if (resumed != progress->before.cbegin()) {
                --resumed;
                period = resumed.key();
                occurrences = resumed.value();
            }
        }
        // A year of periods at a time where each period of the grid counts all its days' times.
        const bool countsYears = interval == 1 && !periods.picksPlaces();
        while (period && *period <= lastPeriod) {
            if (walked >= limit)
                return Walk::cutShort;
            if (*period != firstPeriod && *period < windowPeriod && periods.countable()) {
                qint64 through = *period;
                qint64 given = 0;
                if (countsYears) {
                    const QDate yearOn = periods.daysSpanned(*period).first.addYears(1);
                    if (yearOn.isValid())
                        through = std::max(*period, std::min(windowPeriod - 1, periods.periodOf(yearOn) - 1));
                    given = periods.countWithin(*period, through, filter);
                    if (occurrences + given >= rule.count && through > *period) {
                        through = *period;
                        given = periods.countWithin(*period, through, filter);
                    }
                } else {
                    given = periods.countOf(*period, filter);
                }
                if (const std::optional<Walk> ended = step(1))
                    return *ended;
                if (occurrences + given < rule.count) {
                    occurrences += given;
                    period = given == 0 && through == *period ? nextHolding(*period)
                                                              : std::optional(through + interval);
                    continue;
                }
                // The count runs out in this period, before the window: its last occurrence is kept.
                const PeriodSet set = periods.occurrences(*period);
                if (const std::optional<Walk> ended = periodStep(set))
                    return *ended;
                const qint64 place = rule.count - occurrences - 1;
                return place < set.size() ? reachedLast(set.at(place)) : Walk::complete;
            }
            if (progress && *period != firstPeriod && progress->before.size() < countsKept)
                progress->before.insert(*period, occurrences);
            const PeriodSet set = periods.occurrences(*period);
            if (const std::optional<Walk> ended = periodStep(set))
                return *ended;
            // Those before the window are counted, not built.
            const qsizetype untilFirst = set.countBefore(afterFirst);
            const qsizetype windowFirst = std::max(untilFirst, set.countBefore(from));
            if (occurrences + (windowFirst - untilFirst) >= rule.count)
                return reachedLast(set.at(untilFirst + (rule.count - occurrences) - 1));
            occurrences += windowFirst - untilFirst;
            for (qsizetype index = windowFirst; index < set.size(); ++index) {
                if (const std::optional<Walk> ended = step(1))
                    return *ended;
                const QDateTime at = set.at(index);
                if (at >= to)
                    return Walk::complete;
                ++occurrences;
                if (keep(at) && ++kept > occurrencesPerWindow)
                    return Walk::capped;
                if (occurrences == rule.count)
                    return reachedLast(at);
            }
            period = set.size() == 0 ? nextHolding(*period) : std::optional(*period + interval);
        }
        return Walk::complete;
    }
    if (lastPeriod < firstPeriod)
        return Walk::complete;
    const QDate earliestDay = std::max({from.date(), first.date(), firstGregorianDay});
    const qint64 earliest = std::max(firstPeriod, periods.periodOf(earliestDay));
    const QDateTime windowStart = std::max(from, first);
    for (std::optional<qint64> period = onGrid(lastPeriod, false); period && *period >= earliest;) {
        if (walked >= limit)
            return Walk::cutShort;
        const PeriodSet set = periods.occurrences(*period);
        if (const std::optional<Walk> ended = periodStep(set))
            return *ended;
        const qsizetype lowest = set.countBefore(windowStart);
        for (qsizetype index = set.countBefore(to) - 1; index >= lowest; --index) {
            if (const std::optional<Walk> ended = step(1))
                return *ended;
            if (keep(set.at(index)) && ++kept > occurrencesPerWindow)
                return Walk::capped;
        }
        period = set.size() == 0 ? previousHolding(*period, earliestDay) : std::optional(*period - interval);
    }
    return Walk::complete;
}

bool countRunsOutBefore(const icalrecurrencetype& given, QDate first, QDate day)
{
    const icalrecurrencetype rule = withStartDays(given, first);
    if (rule.count <= 0 || !walksPeriods(rule) || !first.isValid() || !day.isValid())
        return false;
    return countUsedUpBefore(rule, PeriodGrid(rule), std::max<qint64>(1, rule.interval), first, day);
}

bool mayFallWithin(const icalrecurrencetype& given, qint64 interval, const QDateTime& first,
                   const QDateTime& from, const QDateTime& to)
{
    const icalrecurrencetype rule = withStartDays(given, first.date());
    if (!isGregorian(rule) || !first.isValid() || !from.isValid() || !to.isValid())
        return true;
    if (from >= to || to <= first)
        return false;
    const DayParts parts(rule);
    if (isSubDaily(rule)) {
        const qint64 unit = rule.freq == ICAL_HOURLY_RECURRENCE     ? 3600
                            : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                                                                    : 1;
        // A step gives times within a unit of its own; one past the calendar's
        // years gives nothing.
        const qint64 step = std::clamp<qint64>(interval, 1, gregorianCycleDays * 25 * secondsPerDay) * unit;
        const qint64 reach = first.secsTo(from) - unit + 1;
        const qint64 lastIndex = first.secsTo(to) / step;
        // Each step whose day the rule's days allow may give one; a window of
        // more steps than are looked at may too.
        qint64 index = reach <= 0 ? 0 : (reach + step - 1) / step;
        for (int looked = 0; index <= lastIndex; ++index, ++looked) {
            if (index > 0 && rule.count == 1)
                return false;
            const QDateTime at = first.addSecs(index * step);
            if (at >= to)
                return false;
            if (looked >= 1000 || parts.matches(at.date()))
                return true;
        }
        return false;
    }
    if (!walksPeriods(rule))
        return true;
    const QList<QTime> times = timesOfDay(rule, first.time());
    if (times.isEmpty())
        return false;
    const PeriodGrid grid(rule);
    const DayFilter filter(rule);
    // More periods than the calendar holds: only the first is reached.
    const qint64 periods = std::clamp<qint64>(interval, 1, gregorianCycleDays * 25);
    const qint64 firstPeriod = grid.periodOf(first.date());
    // The days of the window that hold one of the rule's times of day in it.
    const QDate fromDay =
        std::max(times.last() < from.time() ? from.date().addDays(1) : from.date(), first.date());
    const QDate toDay = times.first() >= to.time() ? to.date().addDays(-1) : to.date();
    if (fromDay > toDay)
        return false;
    const qint64 lastPeriod = grid.periodOf(toDay);
    const qint64 after = grid.periodOf(fromDay) - firstPeriod;
    for (qint64 period = firstPeriod + (after + periods - 1) / periods * periods; period <= lastPeriod;
         period += periods) {
        const auto [start, end] = grid.daysSpanned(period);
        if (countUsedUpBefore(rule, grid, periods, first.date(), start))
            return false;
        if (filter.mayFallWithin(std::max(start, fromDay), std::min(end, toDay)))
            return true;
    }
    return false;
}

bool isGregorian(const icalrecurrencetype& rule)
{
    return !rule.rscale || !*rule.rscale || qstricmp(rule.rscale, "GREGORIAN") == 0;
}

Match canMatch(const icalrecurrencetype& given, QDate first, const std::function<bool()>& stop,
               qint64* looked, qint64 mostDays)
{
    const icalrecurrencetype rule = withStartDays(given, first);
    DaysLooked days{0, mostDays, &stop};
    const auto verdict = [&](Match match) {
        if (looked)
            *looked += days.count;
        return match;
    };
    // Nothing found within the days it looked at.
    const auto notFound = [&] {
        return verdict(days.stopped ? Match::stopped : days.spent() ? Match::unsettled : Match::never);
    };
    if (rule.freq == ICAL_NO_RECURRENCE)
        return verdict(Match::never);
    const bool monthlyOrYearly = rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE;
    if (!monthlyOrYearly && hasOrdinalWeekday(rule))
        return verdict(Match::never);
    // Week numbers belong to yearly rules only.
    if (hasWeekNumbers(rule) && rule.freq != ICAL_YEARLY_RECURRENCE)
        return verdict(Match::never);
    if (!isGregorian(rule))
        return verdict(Match::possible);
    // Looked through in pieces, asking `stop` between them and now and then within.
    const auto stopped = [&] { return stop && stop(); };
    const DayParts parts(rule);
    if (!parts.empty()) {
        // An interval that reaches only some periods is looked at by the
        // periods it reaches; that of a rule of week numbers below (a year of
        // weeks can begin in the year before).
        const qint64 stride = first.isValid() && !isSubDaily(rule) && !hasWeekNumbers(rule)
                                  ? strideOf(rule, std::max<qint64>(1, rule.interval))
                                  : 1;
        bool found = false;
        if (stride > 1) {
            if (!days.fits(366 * yearKinds))
                return verdict(Match::unsettled);
            const KindDays kinds(parts);
            days.count += 366 * yearKinds;
            if (stopped())
                return verdict(Match::stopped);
            found = rule.freq == ICAL_DAILY_RECURRENCE
                        ? dailyStrideReaches(kinds, first, stride, days)
                        : periodStrideReaches(kinds, rule, first, stride, days);
        } else {
            found = visitYearShapes(
                        [&](const RuleDay& day, qint64) { return !days.look() || parts.matches(day); }) &&
                    !days.spent();
        }
        if (!found)
            return notFound();
    }
    if (hasWeekNumbers(rule)) {
        if (stopped())
            return verdict(Match::stopped);
        return weekYearsGive(rule, first, days) ? verdict(Match::possible) : notFound();
    }
    const QList<int> positions = values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    if (positions.isEmpty() || isSubDaily(rule))
        return verdict(Match::possible);
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (int position : positions) {
        if (position != 0)
            nearest = std::min<qint64>(nearest, std::abs(position));
    }
    if (nearest == std::numeric_limits<qint64>::max())
        return verdict(Match::never);
    if (stopped())
        return verdict(Match::stopped);
    const qint64 times = timesPerDay(rule);
    return somePeriodHolds(rule, parts, (nearest + times - 1) / times, days) ? verdict(Match::possible)
                                                                             : notFound();
}

struct DayFilter::Days
{
    explicit Days(const icalrecurrencetype& rule) : parts(rule), gregorian(isGregorian(rule)) {}

    const KindDays& kinds() const
    {
        if (!built)
            built.emplace(parts);
        return *built;
    }

    DayParts parts;
    bool gregorian;
    mutable std::optional<KindDays> built;
};

DayFilter::DayFilter(const icalrecurrencetype& rule) : m_days(std::make_unique<Days>(rule)) {}

DayFilter::~DayFilter() = default;

std::optional<QDate> DayFilter::firstWithin(QDate from, QDate to) const
{
    from = std::max(from, firstGregorianDay);
    if (!from.isValid() || !to.isValid() || to < from)
        return std::nullopt;
    if (!m_days->gregorian || m_days->parts.empty())
        return from;
    // A short span is looked through day by day; a longer one a year at a time.
    std::optional<QDate> found;
    if (from.daysTo(to) <= 62) {
        visitDays(from, from.daysTo(to) + 1, [&](const RuleDay& day, qint64 offset) {
            if (m_days->parts.matches(day))
                found = from.addDays(offset);
            return found.has_value();
        });
        return found;
    }
    const KindDays& kinds = m_days->kinds();
    int year = from.year();
    // The calendar repeats after 400 years: what none of them holds, no later year does.
    for (int count = 0; count <= gregorianCycleYears && year <= to.year(); ++count, ++year) {
        const int first = year == from.year() ? from.dayOfYear() - 1 : 0;
        const int day = kinds.firstFrom(year, first);
        if (day < 0)
            continue;
        const QDate date = QDate(year, 1, 1).addDays(day);
        return date <= to ? std::optional(date) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDate> DayFilter::lastWithin(QDate from, QDate to) const
{
    from = std::max(from, firstGregorianDay);
    if (!from.isValid() || !to.isValid() || to < from)
        return std::nullopt;
    if (!m_days->gregorian || m_days->parts.empty())
        return to;
    std::optional<QDate> found;
    if (from.daysTo(to) <= 62) {
        for (QDate day = to; day >= from && !found; day = day.addDays(-1)) {
            if (m_days->parts.matches(day))
                found = day;
        }
        return found;
    }
    const KindDays& kinds = m_days->kinds();
    int year = to.year();
    for (int count = 0; count <= gregorianCycleYears && year >= from.year(); ++count, --year) {
        const int last = year == to.year() ? to.dayOfYear() - 1 : QDate(year, 1, 1).daysInYear() - 1;
        const int day = kinds.lastUpTo(year, last);
        if (day < 0)
            continue;
        const QDate date = QDate(year, 1, 1).addDays(day);
        return date >= from ? std::optional(date) : std::nullopt;
    }
    return std::nullopt;
}

bool DayFilter::mayFallWithin(QDate from, QDate to) const
{
    return firstWithin(from, to).has_value();
}

qint64 DayFilter::daysWithin(QDate from, QDate to) const
{
    from = std::max(from, firstGregorianDay);
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    if (!m_days->gregorian || m_days->parts.empty())
        return from.daysTo(to) + 1;
    const KindDays& kinds = m_days->kinds();
    const auto lastDayOf = [](int year) { return QDate(year, 1, 1).daysInYear() - 1; };
    if (from.year() == to.year())
        return kinds.countIn(from.year(), from.dayOfYear() - 1, to.dayOfYear() - 1);
    qint64 count = kinds.countIn(from.year(), from.dayOfYear() - 1, lastDayOf(from.year())) +
                   kinds.countIn(to.year(), 0, to.dayOfYear() - 1);
    // The years between: whole cycles hold the same number of matching days.
    const int between = to.year() - from.year() - 1;
    if (between >= gregorianCycleYears)
        count += qint64(between / gregorianCycleYears) * kinds.perCycle();
    for (int year = to.year() - between % gregorianCycleYears; year < to.year(); ++year)
        count += kinds.perYear(year);
    return count;
}

qint64 mostOccurrences(const icalrecurrencetype& rule, const DayFilter& filter, QDate first, QDate last)
{
    if (!isGregorian(rule) || !first.isValid() || !last.isValid())
        return std::numeric_limits<qint64>::max();
    if (last < first)
        return 1;
    const qint64 times = timesPerDay(rule);
    qint64 most = filter.daysWithin(first, last) * times;
    if (const std::optional<GridBound> grid = gridBoundOf(rule, first, last)) {
        qint64 perPeriod = grid->daysPerPeriod * times;
        QList<int> positions = values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
        positions.removeAll(0);
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        if (!positions.isEmpty())
            perPeriod = std::min<qint64>(perPeriod, positions.size());
        most = std::min(most, grid->periods * perPeriod);
    }
    // The start counts as an occurrence even where the rule does not give it.
    return most + 1;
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
    if (!isSubDaily(rule) || !isGregorian(rule) || !first.isValid())
        return Walk::complete;
    const StepSet steps(rule, first);
    if (steps.impossible())
        return Walk::complete;
    const qint64 step = stepSeconds(rule);
    // A count that cannot run out before the window's end need not be walked: at most each step's
    // occurrences, and the start where the rule does not give it.
    const qint64 stepsToEnd = std::max<qint64>(0, first.secsTo(to)) / step + 1;
    const bool counted =
        rule.count > 0 && (stepsToEnd > std::numeric_limits<qint64>::max() / mostPerStep(rule) - 1 ||
                           rule.count < stepsToEnd * mostPerStep(rule) + 1);
    qint64 index = 0;
    // The start is the first occurrence, whether or not the rule gives it.
    qint64 occurrences = 1;
    int kept = 0;
    // Without a count that binds, or with a grid that gives one occurrence
    // per step, the steps before the window need not be walked; with a count
    // whose steps fall on the same times every day, the days before the
    // window are counted rather than walked.
    if (from > first && (!counted || steps.plainGrid())) {
        index = first.secsTo(from) / step;
        occurrences = std::max<qint64>(1, index);
    } else if (from > first && dayRepeatsItsSteps(step)) {
        index = first.secsTo(from) / step;
        const QDateTime base = first.addSecs(index * step);
        if (!base.isValid())
            return Walk::complete;
        occurrences = countedBeforeStep(steps, rule, first, base);
        if (occurrences > rule.count)
            return Walk::complete;
    }
    qint64 walked = 0;
    const qint64 limit = std::min(stepLimit, allowance);
    // Each step costs what it builds before BYSETPOS picks, one at least, and so does each jump over the
    // steps at times the rule does not allow.
    const auto spend = [&](qint64 cost) {
        walked += cost;
        allowance -= cost;
    };
    const DayFilter days(rule);
    for (qint64 asked = 0;; ++index, ++asked) {
        if (walked >= limit)
            return Walk::cutShort;
        if (stop && asked % 4096 == 4095 && stop())
            return Walk::stopped;
        const QDateTime base = first.addSecs(index * step);
        if (!base.isValid() || base >= to)
            return Walk::complete;
        const std::optional<QDateTime> allowed =
            steps.passesOverSteps() ? steps.firstAllowedFrom(base, to, days) : std::optional(base);
        if (!allowed)
            return Walk::complete;
        if (*allowed > base) {
            // The first step at or after it, less the one the loop adds.
            index += (base.secsTo(*allowed) + step - 1) / step - 1;
            spend(1);
            continue;
        }
        if (walked + steps.builtPerStep() > limit)
            return Walk::cutShort;
        const QList<QDateTime> set = steps.of(base);
        spend(steps.builtPerStep());
        for (const QDateTime& at : set) {
            if (at <= first)
                continue;
            if (counted && ++occurrences > rule.count)
                return Walk::complete;
            if (at >= from && at < to && keep(at) && ++kept > occurrencesPerWindow)
                return Walk::capped;
        }
    }
}

} // namespace RecurrenceRules
