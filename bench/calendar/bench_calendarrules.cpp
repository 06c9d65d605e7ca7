#include "calendar/IcsReader.h"

#include <benchmark/benchmark.h>

// Days of the rules that libical read wrongly and walked long on, as the
// import screen reads them, one day after another from the same parsed file:
// twenty yearly rules on the 31st from 30 June on an event of years (6-14 s
// a day before, each rule walked to the year 2582 before finding nothing),
// ten events of twenty rules on the 29th every fourth year from 28 February
// 2001 (32 s a day before), rules of positions, week numbers and days of the
// year that libical gave no day of, a year of days; daily and weekly rules
// of last days, positions and week starts, and weeks from Sunday, a year of
// days; twenty rules of a week 53 in June, which never comes, on an event of
// years (13-14 s a day when libical walked them). The first read of a file
// and the first days of the rules that are cut short are each read once.

namespace {

const QTimeZone amsterdam("Europe/Amsterdam");

QByteArray calendarOf(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray event(int index, const QByteArray& lines)
{
    return "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(index) + "\r\nSUMMARY:Event " +
           QByteArray::number(index) + "\r\n" + lines + "END:VEVENT\r\n";
}

QByteArray repeated(const QByteArray& rule, int times)
{
    QByteArray rules;
    for (int index = 0; index < times; ++index)
        rules += "RRULE:" + rule + "\r\n";
    return rules;
}

QByteArray thirtyFirstsFromJune()
{
    return calendarOf(event(0, "DTSTART:20200630T090000Z\r\nDTEND:21000101T000000Z\r\n" +
                                   repeated("FREQ=YEARLY;BYMONTHDAY=31", 20)));
}

QByteArray twentyNinthsEveryFourthYear()
{
    QByteArray events;
    for (int index = 0; index < 10; ++index)
        events += event(index, "DTSTART:20010228T090000Z\r\nDTEND:21000101T000000Z\r\n" +
                                   repeated("FREQ=YEARLY;INTERVAL=4;BYMONTHDAY=29", 20));
    return calendarOf(events);
}

QByteArray narrowedYearlyRules()
{
    const QList<QByteArray> rules{"FREQ=YEARLY;BYDAY=FR;BYMONTHDAY=13;BYSETPOS=1",
                                  "FREQ=YEARLY;BYDAY=FR;BYMONTHDAY=13;BYHOUR=9,17;BYSETPOS=-1",
                                  "FREQ=YEARLY;BYYEARDAY=1,100,200;BYMONTH=4",
                                  "FREQ=YEARLY;BYWEEKNO=20;BYMONTHDAY=15",
                                  "FREQ=YEARLY;BYWEEKNO=1;BYMONTH=12;BYDAY=MO",
                                  "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"};
    QByteArray events;
    for (int index = 0; index < rules.size(); ++index)
        events += event(index, "DTSTART:20200101T090000\r\nDURATION:PT1H\r\nRRULE:" + rules[index] + "\r\n");
    return calendarOf(events);
}

QByteArray dailyAndWeeklyRules()
{
    const QList<QByteArray> rules{"FREQ=DAILY;BYMONTHDAY=-1",
                                  "FREQ=DAILY;BYMONTHDAY=15,-1",
                                  "FREQ=WEEKLY;BYDAY=MO,TU,WE;BYSETPOS=1",
                                  "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;WKST=SA",
                                  "FREQ=YEARLY;BYWEEKNO=1;BYDAY=SU,SA;WKST=SU",
                                  "FREQ=DAILY;BYHOUR=9,17;BYSETPOS=-1"};
    QByteArray events;
    for (int index = 0; index < rules.size(); ++index)
        events += event(index, "DTSTART:20200101T090000\r\nDURATION:PT1H\r\nRRULE:" + rules[index] + "\r\n");
    return calendarOf(events);
}

QByteArray weekFiftyThreeInJune()
{
    return calendarOf(event(0, "DTSTART:20200101T090000Z\r\nDTEND:21000101T000000Z\r\n" +
                                   repeated("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;WKST=SU", 20)));
}

void daysOf(benchmark::State& state, const QByteArray& text, QDate first, int days)
{
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
    qsizetype shown = 0;
    for (auto _ : state) {
        for (QDate day = first; day < first.addDays(days); day = day.addDays(1)) {
            shown = calendar
                        ->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                        amsterdam)
                        .size();
            benchmark::DoNotOptimize(shown);
        }
    }
    state.counters["events"] = double(shown);
}

void BM_DaysOfThirtyFirstsFromJune(benchmark::State& state)
{
    daysOf(state, thirtyFirstsFromJune(), QDate(2026, 12, 29), 4);
}

void BM_DaysOfTwentyNinthsEveryFourthYear(benchmark::State& state)
{
    daysOf(state, twentyNinthsEveryFourthYear(), QDate(2026, 12, 29), 4);
}

void BM_YearOfNarrowedYearlyRules(benchmark::State& state)
{
    daysOf(state, narrowedYearlyRules(), QDate(2026, 1, 1), 365);
}

void BM_YearOfDailyAndWeeklyRules(benchmark::State& state)
{
    daysOf(state, dailyAndWeeklyRules(), QDate(2026, 1, 1), 365);
}

void BM_DaysOfWeekFiftyThreeInJune(benchmark::State& state)
{
    daysOf(state, weekFiftyThreeInJune(), QDate(2026, 12, 29), 4);
}

} // namespace

BENCHMARK(BM_DaysOfThirtyFirstsFromJune)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaysOfTwentyNinthsEveryFourthYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOfNarrowedYearlyRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOfDailyAndWeeklyRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaysOfWeekFiftyThreeInJune)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
