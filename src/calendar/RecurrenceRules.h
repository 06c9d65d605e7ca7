#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>

#include <functional>
#include <libical/ical.h>
#include <limits>
#include <memory>
#include <optional>

// The expansion of a repeating event's rule of the Gregorian calendar, in
// bounded steps: rules whose parts can never match are refused once, rules
// that repeat more often than daily are walked step by step within the
// window, the others a day, week, month or year at a time. libical only
// reads the rules (its iterator looks for the next occurrence in one call
// that nothing can stop, and reads several forms wrongly).
namespace RecurrenceRules {

// `unsettled`: the days it may look at did not tell.
enum class Match { possible, never, stopped, unsettled };

// Whether the rule can ever give an occurrence from `first` (the day of its
// start) on: some day of the Gregorian calendar satisfies its months, days of
// the month, days of the year and weekdays (an ordinal weekday such as "6MO"
// counted within the month or year it names), BYSETPOS picks a place that a
// period's set can hold, and the rule's interval reaches such a day (a
// weekly, monthly or yearly one in a period that holds one). A
// weekday with an ordinal is refused outside monthly and yearly rules, as
// the standard says, and week numbers outside yearly rules. RSCALE=GREGORIAN is the Gregorian calendar; other
// calendars are left to libical. The calendar is looked at through one year
// of each shape (some 7,800 days) and an interval that reaches some periods
// only by its residues (at most some 73,000 days); the days looked at are
// added to `looked`. Past `mostDays` it gives up, `unsettled` (a piece that
// would take it past them is not begun, a walk through days ends there), and
// `stop` is asked between the pieces and every 4,096 days within them.
Match canMatch(const icalrecurrencetype& rule, QDate first, const std::function<bool()>& stop = {},
               qint64* looked = nullptr, qint64 mostDays = std::numeric_limits<qint64>::max());

// The rule with the days that it leaves to its start filled in, as the
// standard reads it: a weekly rule without weekdays falls on the start's
// weekday, a monthly rule without days on the start's day of the month, a yearly one on the start's day of
// its months (of the start's month when it names none), a yearly rule of week numbers on the start's weekday.
// Rules of other calendars are left as they are.
icalrecurrencetype withStartDays(icalrecurrencetype rule, QDate first);

// The days that a rule's day parts allow. Spans longer than two months are
// looked through a year at a time, from the days of each kind of year (leap
// or not, and the weekday of 1 January) worked out once. Rules of other
// calendars allow every day.
class DayFilter
{
public:
    explicit DayFilter(const icalrecurrencetype& rule);
    ~DayFilter();
    DayFilter(const DayFilter&) = delete;
    DayFilter& operator=(const DayFilter&) = delete;

    // The first allowed day in [from, to], both included.
    std::optional<QDate> firstWithin(QDate from, QDate to) const;
    // The last allowed day in [from, to], both included.
    std::optional<QDate> lastWithin(QDate from, QDate to) const;
    bool mayFallWithin(QDate from, QDate to) const;
    // How many days of [from, to] are allowed.
    qint64 daysWithin(QDate from, QDate to) const;

private:
    struct Days;
    std::unique_ptr<Days> m_days;
};

// At most how many occurrences a rule can give from `first` to `last`, both
// days included, the start among them: each day its day parts allow at each
// of its times of day, and no more than each period of its interval's grid
// can hold (its days at its times, or the places BYSETPOS picks); used to
// tell that a COUNT cannot run out before a day.
qint64 mostOccurrences(const icalrecurrencetype& rule, const DayFilter& filter, QDate first, QDate last);

// Whether the COUNT of a daily, weekly, monthly or yearly rule begun on
// `first` is plainly used up before the period of its frequency that holds
// `day`: the start is the first occurrence, and every period of its
// interval's grid after the start's gives at least as many as its day parts,
// times of day and BYSETPOS give in the period of that kind that gives the
// fewest. Worked out by counting periods, not walking them; false where
// some period may give none, and where that is not worked out (week numbers,
// days of the month and weekdays that narrow each other).
bool countRunsOutBefore(const icalrecurrencetype& rule, QDate first, QDate day);

// Whether a rule stepping `interval` periods of its frequency (in place of an
// interval libical cannot hold) can give an occurrence whose wall-clock time
// lies in [from, to), `first` being the start's: for a sub-daily rule, a step
// within one of its units before the window's end, on a day its day parts
// allow; for the others, a period of that grid that meets the window on such
// a day at one of the rule's times of day, its count not plainly used up
// before (see countRunsOutBefore). UNTIL is left to the caller; rules of
// other calendars can.
bool mayFallWithin(const icalrecurrencetype& rule, qint64 interval, const QDateTime& first,
                   const QDateTime& from, const QDateTime& to);

// What the walks of one counted rule from one start learnt, kept with the
// rule for the reads after: the wall-clock time of the last occurrence of its
// count once a walk reached it, and how many occurrences (the start the
// first) come before some periods of its grid, where later walks go on.
struct CountProgress
{
    std::optional<QDateTime> last;
    QMap<qint64, qint64> before;
};

// The day of the last occurrence of a daily or weekly rule with COUNT and
// no parts beside its interval (each period gives one occurrence, on the
// start's weekday); none for other rules.
std::optional<QDate> lastDayOfPlainCount(const icalrecurrencetype& rule, QDate first);

// At most how many occurrences the rule gives on one day (its hours,
// minutes and seconds), and the latest time of day among them.
qint64 timesPerDay(const icalrecurrencetype& rule);
QTime latestTimeOfDay(const icalrecurrencetype& rule, QTime start);

bool isSubDaily(const icalrecurrencetype& rule);
// Repeats more often than once a day: a sub-daily frequency, or more than
// one hour, minute or second a day.
bool isFinerThanDaily(const icalrecurrencetype& rule);
bool isGregorian(const icalrecurrencetype& rule);

// The most steps one expansion takes, and the most occurrences of one rule
// in a window (one a minute for a day).
inline constexpr qint64 stepLimit = 400'000;
inline constexpr int occurrencesPerWindow = 1440;

// How a walk over a rule ended, the worse the later: `capped` when the window
// holds more occurrences than a window keeps.
enum class Walk { complete, capped, cutShort, stopped };

// Hands `keep` the occurrences of a secondly, minutely or hourly rule whose
// wall-clock time (the event's local time, as a zone-less date and time in
// UTC) lies in [from, to), in order, until it has kept `occurrencesPerWindow`
// of them and one more, which ends the walk capped (it answers whether it kept one): the grid
// of its interval from `first`, the finer parts expanded and the others
// filtered, BYSETPOS applied to each step's set. A rule with COUNT is counted
// from `first`, the first occurrence whether or not the rule gives it, unless the count cannot run out before
// the window or each step gives one occurrence. A step costs the times it builds before BYSETPOS picks,
// one at least; the steps at times the rule's parts do not allow are passed over, each stretch of them a
// step. No walk takes more than `stepLimit` steps, nor more than
// `allowance` (which it lowers by the steps it took), and a walk cut short there says so. `stop` is asked now
// and then. UNTIL is left to `keep`; a rule that can never match is left to the caller (see canMatch).
Walk visitSubDailyWalls(const icalrecurrencetype& rule, const QDateTime& first, const QDateTime& from,
                        const QDateTime& to, const std::function<bool(const QDateTime&)>& keep,
                        const std::function<bool()>& stop, qint64& allowance);

// Whether a rule's occurrences are worked out here a period at a time
// (visitPeriodWalls): Gregorian daily, weekly, monthly and yearly rules,
// week numbers in yearly ones only.
bool walksPeriods(const icalrecurrencetype& rule);

// Hands `keep` the occurrences of a rule that walksPeriods() takes whose
// wall-clock time lies in [from, to), as visitSubDailyWalls does, with
// `first` the start's wall-clock time. Each day, week (from the rule's week
// start), month, year or year of weeks (whose week 1 holds 4 January) of the
// rule's interval gives the days of its day parts (those the rule leaves to
// its start filled in), at each of its times of day, and BYSETPOS picks from
// that whole set. Without a COUNT that binds the periods are looked at from
// the window's end back, nearest first; with one they are counted from the
// start, the start being the first (a count whose last day is known without
// counting ends the walk there, as does one whose last occurrence `progress`
// holds). The periods wholly before the window are counted, not built, a
// step each (a year of them at once where every period of the grid counts
// and BYSETPOS picks nothing); `progress` keeps where the count ran out and
// where the window's periods began, and a later walk goes on from the
// nearest such period before its window. A period built costs a step for
// each of its days and BYSETPOS places (one at least), an occurrence built
// one more, and each jump over periods that hold no day the day parts allow
// one.
Walk visitPeriodWalls(const icalrecurrencetype& rule, const QDateTime& first, const QDateTime& from,
                      const QDateTime& to, const std::function<bool(const QDateTime&)>& keep,
                      const std::function<bool()>& stop, qint64& allowance,
                      CountProgress* progress = nullptr);

} // namespace RecurrenceRules
