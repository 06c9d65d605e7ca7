#include "LongLivedCalendar.h"
#include "calendar/CalendarImporter.h"
#include "calendar/IcsReader.h"
#include "calendar/ParsedCalendars.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The import screen reads one day at a time. Its cost must follow the day,
// not the file: a day of a calendar of 100,000 events once it has been read,
// a day of 20 endless once-a-second rules (which used to show nothing after
// 3.4 s), a day of the two rules that used to keep libical's iterator busy
// for 522 s (it can never match) and 27 s, a day of a hundred COUNT rules
// that match once in 28 years counted from the year 1 (0.92 s each), of
// twenty rules with impossible ordinals or positions (15 s together), of a
// rule that needs more steps than a read allows and of twenty that together
// do (bounded by the step limits),
// and calendars whose own time zone changes every minute since 1601 (which
// never finished) or every day (worked out for the years read only). The
// first read of an event of 1,000 rules that can never match (8 s before
// the rules were checked by arithmetic; now the file is refused) and of 500
// events of 20 such rules (the most a file may carry), of an event of 20
// rules of a week 53 in June that never comes (13-14 s when libical walked
// them), days of 300 time
// zones whose rule can never match, in years far apart, and a day of 100
// rare rules of an event that lasts from the year 1 (41 s before). Rules whose steps build thousands
// of times to keep a few, alone and twenty in a file (26-51 s a day before). And the
// large file's first day beside a slow small file, which no longer waits for it.
// Rules that build many times in one period, each a day (processor time) and
// the peak memory that day's read adds ("peakMB"): a minutely rule of every
// second counted out in April 2020, twenty of them, a yearly rule of every
// second, and a minutely rule counted twice a day at nine from 2024 beside a
// daily event. A work calendar of 300 counted series that ended years ago
// beside live counted meetings: its first day read, and a week of its days
// (where the live meetings used to show on none). Calendars kept for years, 1,500
// or 800 ended series ahead of their live meetings: the first day (which showed
// none of the live ones) and two weeks of later days.

namespace {

const QTimeZone amsterdam("Europe/Amsterdam");
const QDate shownDay(2026, 12, 14);

QByteArray calendarOf(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray event(int index, const QByteArray& lines)
{
    return "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(index) + "\r\nSUMMARY:Event " +
           QByteArray::number(index) + "\r\n" + lines + "END:VEVENT\r\n";
}

// 100,000 half-hour events, one an hour, the shown day among them.
QByteArray largeCalendar()
{
    QByteArray events;
    const QDateTime first = shownDay.startOfDay(QTimeZone::utc()).addSecs(-qint64(90000) * 3600);
    for (int index = 0; index < 100000; ++index) {
        const QByteArray start =
            first.addSecs(qint64(index) * 3600).toString(u"yyyyMMdd'T'HHmmss'Z'").toLatin1();
        events += event(index, "DTSTART:" + start + "\r\nDURATION:PT30M\r\n");
    }
    return calendarOf(events);
}

QByteArray secondlyRules()
{
    QByteArray events;
    for (int index = 0; index < 20; ++index)
        events += event(index, "DTSTART:20200101T0000" + QByteArray::number(10 + index) +
                                   "\r\nDURATION:PT2M\r\nRRULE:FREQ=SECONDLY\r\n");
    return calendarOf(events);
}

QByteArray neverMatching()
{
    return calendarOf(
        event(1,
              "DTSTART:20200101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n") +
        event(2, "DTSTART:20200101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=SECONDLY;BYDAY=MO;BYHOUR=4\r\n"));
}

QByteArray rareCountedRules()
{
    QByteArray events;
    for (int index = 0; index < 100; ++index)
        events += event(index, "DTSTART:00010101T090000Z\r\nDURATION:PT1H\r\n"
                               "RRULE:FREQ=DAILY;COUNT=99999;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO\r\n");
    return calendarOf(events);
}

QByteArray impossibleOrdinals()
{
    const QList<QByteArray> rules{"FREQ=MONTHLY;BYDAY=6MO", "FREQ=MONTHLY;BYDAY=-6FR",
                                  "FREQ=YEARLY;BYMONTH=3;BYDAY=6TU", "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6",
                                  "RSCALE=GREGORIAN;FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30"};
    QByteArray events;
    for (int index = 0; index < 20; ++index)
        events +=
            event(index, "DTSTART:20200106T090000\r\nDURATION:PT1H\r\nRRULE:" + rules[index % rules.size()] +
                             "\r\n");
    return calendarOf(events);
}

// Counted a weekday at a time from 1800 (every day's count of the same times would plainly be over).
QByteArray ruleAtTheStepLimit()
{
    return calendarOf(
        event(1, "DTSTART:18000101T090000\r\nDURATION:PT30M\r\n"
                 "RRULE:FREQ=DAILY;COUNT=100000;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10;BYSETPOS=1,2\r\n"));
}

// Twenty rules that each need some 33,000 steps (a day at a time from 1936,
// counted by place): together they meet the limit of one read.
QByteArray manyCostlyRules()
{
    QByteArray events;
    for (int index = 0; index < 20; ++index)
        events += event(index, "DTSTART:19360101T090000\r\nDURATION:PT30M\r\n"
                               "RRULE:FREQ=DAILY;COUNT=33300;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYSETPOS=1\r\n");
    return calendarOf(events);
}

// A small calendar that takes long to read: an event of thirty years with
// twenty yearly rules of a week number and a month that never meet (some
// 10 s of work when this was written).
QByteArray slowSmallCalendar()
{
    QByteArray rules;
    for (int index = 0; index < 20; ++index)
        rules +=
            "RRULE:FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;WKST=SU;BYMINUTE=" + QByteArray::number(index) + "\r\n";
    return calendarOf(event(1, "DTSTART:20000103T090000\r\nDTEND:20300103T090000\r\n" + rules));
}

QByteArray zoneChanging(const QByteArray& rule)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Odd/Zone\r\nBEGIN:STANDARD\r\n"
           "DTSTART:16010101T000000\r\nRRULE:" +
           rule + "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
           event(1, "DTSTART;TZID=Odd/Zone:20261214T100000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY\r\n") +
           "END:VCALENDAR\r\n";
}

void daysOf(benchmark::State& state, const QByteArray& text, const QList<QDate>& days)
{
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
    qsizetype shown = 0;
    for (auto _ : state) {
        for (const QDate day : days) {
            shown = calendar
                        ->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                        amsterdam)
                        .size();
            benchmark::DoNotOptimize(shown);
        }
    }
    state.counters["events"] = double(shown);
}

void dayOf(benchmark::State& state, const QByteArray& text)
{
    daysOf(state, text, {shownDay});
}

void BM_DayOfLargeCalendarOnceRead(benchmark::State& state)
{
    dayOf(state, largeCalendar());
}

void BM_DayOfSecondlyRules(benchmark::State& state)
{
    dayOf(state, secondlyRules());
}

void BM_DayOfRulesThatHungTheIterator(benchmark::State& state)
{
    dayOf(state, neverMatching());
}

void BM_DayOfRareCountedRules(benchmark::State& state)
{
    dayOf(state, rareCountedRules());
}

// The one day in 28 years that the rare rules match: counted by days, not walked.
void BM_MatchingDayOfRareCountedRules(benchmark::State& state)
{
    daysOf(state, rareCountedRules(), {QDate(2044, 2, 29)});
}

void BM_DayOfImpossibleOrdinals(benchmark::State& state)
{
    dayOf(state, impossibleOrdinals());
}

void BM_DayOfRuleAtTheStepLimit(benchmark::State& state)
{
    dayOf(state, ruleAtTheStepLimit());
}

void BM_DayOfManyCostlyRules(benchmark::State& state)
{
    dayOf(state, manyCostlyRules());
}

QByteArray everyValue(int count)
{
    QByteArray values = "0";
    for (int value = 1; value < count; ++value)
        values += "," + QByteArray::number(value);
    return values;
}

QByteArray rulesOfManyTimes(qint64 kind)
{
    const QByteArray counted =
        "DTSTART:20200101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;BYSECOND=" + everyValue(60) +
        ";COUNT=10000000\r\n";
    QByteArray events;
    switch (kind) {
    case 0:
        events = event(1, counted);
        break;
    case 1:
        for (int index = 0; index < 20; ++index)
            events += event(index, counted);
        break;
    case 2:
        events = event(1, "DTSTART:20240101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=YEARLY;"
                          "BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYHOUR=" +
                              everyValue(24) + ";BYMINUTE=" + everyValue(60) + ";BYSECOND=" + everyValue(60) +
                              "\r\n");
        break;
    default:
        events = event(1, "DTSTART:20240101T090000\r\nDURATION:PT15M\r\n"
                          "RRULE:FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30;COUNT=1000\r\n") +
                 event(2, "DTSTART:20240101T140000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n");
        break;
    }
    return calendarOf(events);
}

// A figure of this process's memory from /proc/self/status, in kB.
qint64 memoryFigure(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void BM_DayOfRulesOfManyTimes(benchmark::State& state)
{
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar =
        IcsReader::ParsedCalendar::parse(rulesOfManyTimes(state.range(0)));
    const QDate day = state.range(0) == 3 ? QDate(2025, 3, 3) : shownDay;
    // The peak is counted from here: writing 5 to clear_refs lowers it to what is held now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 held = memoryFigure("VmRSS");
    qsizetype shown = 0;
    IcsReader::ReadNotes notes;
    for (auto _ : state) {
        notes = {};
        shown = calendar
                    ->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                    amsterdam, {}, &notes)
                    .size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["events"] = double(shown);
    state.counters["cutShort"] = double(notes.cutShort.size());
    state.counters["peakMB"] = double(memoryFigure("VmHWM") - held) / 1024;
}

// Rules whose steps build thousands of times to keep a few, counted from long ago, beside five ordinary
// events: the first second of every fifth hour from the 3,600 seconds of each (51 s of processor time its
// first day and 26 s the next, when a step cost what it kept), and 385 places of each day's 1,440 minutes
// (twenty lines 9-15 s a day); one line of each, and twenty. A fresh file's first day and the next.
QByteArray rulesBuildingMuchToKeepLittle(qint64 kind)
{
    QByteArray places = "1";
    for (int place = 2; place <= 366; ++place)
        places += "," + QByteArray::number(place);
    for (int place = 1; place <= 19; ++place)
        places += ",-" + QByteArray::number(place);
    const QByteArray rule =
        kind < 2 ? "DTSTART:19900101T000000\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;INTERVAL=5;BYMINUTE=" +
                       everyValue(60) + ";BYSECOND=" + everyValue(60) + ";BYSETPOS=1;COUNT=100000000\r\n"
                 : "DTSTART:19000101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=DAILY;BYHOUR=" + everyValue(24) +
                       ";BYMINUTE=" + everyValue(60) + ";BYSETPOS=" + places + ";COUNT=30000000\r\n";
    QByteArray events;
    for (int index = 0; index < (kind % 2 == 0 ? 1 : 20); ++index)
        events += event(index, rule);
    for (int hour = 10; hour < 15; ++hour)
        events +=
            event(100 + hour, "DTSTART:20261214T" + QByteArray::number(hour) + "0000\r\nDURATION:PT30M\r\n");
    return calendarOf(events);
}

void BM_DaysOfRulesBuildingMuchToKeepLittle(benchmark::State& state)
{
    const QByteArray text = rulesBuildingMuchToKeepLittle(state.range(0));
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 held = memoryFigure("VmRSS");
    qsizetype shown = 0;
    IcsReader::ReadNotes notes;
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
        state.ResumeTiming();
        for (const QDate day : {shownDay, shownDay.addDays(1)}) {
            notes = {};
            shown = calendar
                        ->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                        amsterdam, {}, &notes)
                        .size();
            benchmark::DoNotOptimize(shown);
        }
    }
    state.counters["events"] = double(shown);
    state.counters["cutShort"] = double(notes.cutShort.size() + notes.moreCutShort);
    state.counters["peakMB"] = double(memoryFigure("VmHWM") - held) / 1024;
}

QByteArray neverMatchingLines(int events, int rulesEach)
{
    QByteArray text;
    for (int index = 0; index < events; ++index) {
        QByteArray lines = "DTSTART:20260101T090000Z\r\nDURATION:PT1H\r\n";
        for (int rule = 0; rule < rulesEach; ++rule)
            lines += "RRULE:FREQ=DAILY;INTERVAL=2;BYMONTH=2;BYMONTHDAY=30\r\n";
        text += event(index, lines);
    }
    return calendarOf(text);
}

// `day` of a calendar parsed afresh: the events shown, and the events named as cut short.
void firstDayOf(benchmark::State& state, const QByteArray& text, QDate day = shownDay)
{
    IcsReader::ReadNotes notes;
    qsizetype shown = 0;
    for (auto _ : state) {
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
        notes = {};
        shown = calendar
                    ->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                    amsterdam, {}, &notes)
                    .size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["events"] = double(shown);
    state.counters["named"] = double(notes.cutShort.size() + notes.moreCutShort);
}

// A work calendar of 300 series of every weekday begun from 2000 to 2004,
// counted 3,000 to 5,000 times and over by 2025, before the live ones: every
// weekday of every third week from 2010 (1,900 times), of every other month
// from 2012 (2,000 times), and forty of the last weekday of each month (400
// times from 2003 on).
QByteArray workCalendarOfEndedSeries()
{
    QByteArray events;
    const auto series = [&events](const QByteArray& title, QDate day, int hour, const QByteArray& rule) {
        events += "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title +
                  "\r\nDTSTART:" + day.toString(u"yyyyMMdd").toLatin1() + "T" +
                  QByteArray::number(hour).rightJustified(2, '0') +
                  "0000\r\nDURATION:PT30M\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n";
    };
    for (int index = 0; index < 300; ++index)
        series("Ended " + QByteArray::number(index), QDate(2000, 1, 3).addDays(7 * (index * 37 % 260)), 7,
               "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;COUNT=" + QByteArray::number(3000 + index * 53 % 2001));
    series("Every third week", QDate(2010, 1, 4), 9,
           "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,TU,WE,TH,FR;COUNT=1900");
    series("Every other month", QDate(2012, 1, 2), 11,
           "FREQ=MONTHLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR;COUNT=2000");
    for (int index = 0; index < 40; ++index) {
        const QDate month = QDate(2003, 1, 1).addMonths(index);
        QDate last(month.year(), month.month(), month.daysInMonth());
        while (last.dayOfWeek() > 5)
            last = last.addDays(-1);
        series("Month end " + QByteArray::number(index), last, 13,
               "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400");
    }
    return calendarOf(events);
}

// Its first day, 31 December 2026 (the forty month ends), parsed and read.
void BM_FirstDayOfWorkCalendarOfEndedSeries(benchmark::State& state)
{
    firstDayOf(state, workCalendarOfEndedSeries(), QDate(2026, 12, 31));
}

// A week of its days, the calendar kept: the 21st to the 23rd of December show every third week's
// meeting, the 31st the month ends, 4 and 5 January every other month's.
void BM_DaysOfWorkCalendarOfEndedSeries(benchmark::State& state)
{
    daysOf(state, workCalendarOfEndedSeries(),
           {QDate(2026, 12, 21), QDate(2026, 12, 22), QDate(2026, 12, 23), QDate(2026, 12, 31),
            QDate(2027, 1, 4), QDate(2027, 1, 5)});
}

// A calendar kept for years, its ended series ahead of its live meetings: 1,500 of fifteen shapes (the
// argument 0), 800 of the last weekday of the month (1) or 800 of every other week (2).
QByteArray longLivedCalendar(const benchmark::State& state)
{
    const std::pair<int, LongLivedCalendar::Ended> sizes[] = {
        {1500, LongLivedCalendar::Ended::fifteenShapes},
        {800, LongLivedCalendar::Ended::lastWeekdayOfTheMonth},
        {800, LongLivedCalendar::Ended::everyOtherWeek}};
    const auto [ended, kind] = sizes[state.range(0)];
    return LongLivedCalendar::text(ended, kind);
}

// Its first day, 31 December 2026, parsed and read.
void BM_FirstDayOfLongLivedCalendar(benchmark::State& state)
{
    firstDayOf(state, longLivedCalendar(state), QDate(2026, 12, 31));
}

// Later days of the kept calendar: the two weeks from 28 December 2026, read after its first day.
void BM_LaterDaysOfLongLivedCalendar(benchmark::State& state)
{
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar =
        IcsReader::ParsedCalendar::parse(longLivedCalendar(state));
    const QDate first(2026, 12, 31);
    calendar->eventsBetween({}, first.startOfDay(amsterdam), first.addDays(1).startOfDay(amsterdam),
                            amsterdam);
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (QDate day(2026, 12, 28); day < QDate(2027, 1, 11); day = day.addDays(1))
            shown += calendar
                         ->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                         amsterdam)
                         .size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["events"] = double(shown);
}

// Twenty rules of a week 53 in June, with weeks from Sunday, on an event of
// years: no such week ever comes.
void BM_FirstDayOfWeekFiftyThreeInJune(benchmark::State& state)
{
    QByteArray rules;
    for (int index = 0; index < 20; ++index)
        rules += "RRULE:FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;WKST=SU\r\n";
    firstDayOf(state, calendarOf(event(1, "DTSTART:20200101T090000Z\r\nDTEND:21000101T000000Z\r\n" + rules)));
}

void BM_FirstDayOfThousandNeverMatchingLines(benchmark::State& state)
{
    firstDayOf(state, neverMatchingLines(1, 1000));
}

void BM_FirstDayOfTheMostNeverMatchingRules(benchmark::State& state)
{
    firstDayOf(state, neverMatchingLines(500, 20));
}

void BM_DaysOfNeverMatchingZones(benchmark::State& state)
{
    QByteArray zones;
    for (int index = 0; index < 300; ++index)
        zones += "BEGIN:VTIMEZONE\r\nTZID:Z" + QByteArray::number(index) +
                 "\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
                 "RRULE:FREQ=DAILY;INTERVAL=2;BYMONTH=2;BYMONTHDAY=30\r\nTZOFFSETFROM:+0100\r\n"
                 "TZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const QByteArray text = calendarOf(
        zones + event(1, "DTSTART;TZID=Z1:20261214T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY\r\n"));
    for (auto _ : state) {
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
        for (const QDate day : {shownDay, QDate(1990, 7, 2), QDate(2050, 7, 4)})
            benchmark::DoNotOptimize(calendar
                                         ->eventsBetween({}, day.startOfDay(amsterdam),
                                                         day.addDays(1).startOfDay(amsterdam), amsterdam)
                                         .size());
    }
}

void BM_DayOfRareRulesLastingCenturies(benchmark::State& state)
{
    QByteArray events;
    for (int index = 0; index < 100; ++index)
        events += event(index, "DTSTART:00010101T090000Z\r\nDTEND:20261215T120000Z\r\n"
                               "RRULE:FREQ=DAILY;COUNT=99999;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO\r\n");
    dayOf(state, calendarOf(events));
}

// Rules whose interval never comes round to a period holding their days:
// left out when first looked at.
void BM_FirstDayOfIntervalsNeverReachingTheirDays(benchmark::State& state)
{
    QByteArray lines = "DTSTART:20260630T090000\r\nDURATION:PT1H\r\n";
    for (int rule = 0; rule < 20; ++rule)
        lines += "RRULE:FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=31;BYHOUR=" + QByteArray::number(rule) + "\r\n";
    QByteArray events;
    for (int index = 0; index < 10; ++index)
        events += event(index, lines);
    firstDayOf(state, calendarOf(events));
}

// One event holding 100,000 parts, each named apart, that never end.
void BM_ReadOfManyUnendedParts(benchmark::State& state)
{
    QByteArray parts;
    for (int index = 0; index < 100'000; ++index)
        parts += "BEGIN:X-PART-" + QByteArray::number(index) + "\r\n";
    const QByteArray text = calendarOf(event(1, "DTSTART:20261214T090000Z\r\nDURATION:PT1H\r\n" + parts));
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsReader::ParsedCalendar::parse(text)->eventCount());
}

// Refused as it is read.
void BM_ReadOfMinutelyZone(benchmark::State& state)
{
    const QByteArray text = zoneChanging("FREQ=MINUTELY");
    for (auto _ : state)
        benchmark::DoNotOptimize(IcsReader::ParsedCalendar::parse(text)->refusedZone());
}

// Days in years far apart, each working the zone out for its own years.
void BM_DaysOfDailyZoneAcrossYears(benchmark::State& state)
{
    daysOf(state, zoneChanging("FREQ=DAILY"), {shownDay, QDate(2040, 6, 1), QDate(1990, 1, 1)});
}

// Reading the large file the first time, off the screen's thread.
void BM_FirstReadOfLargeCalendar(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.ics"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(largeCalendar()) < 0)
        qFatal("cannot write the calendar");
    file.close();
    for (auto _ : state) {
        ParsedCalendars parsed;
        benchmark::DoNotOptimize(parsed.calendar(path));
    }
}

// The importer's answer, waited for in the event loop.
void awaitDay(CalendarImporter& importer)
{
    QEventLoop loop;
    QObject::connect(&importer, &CalendarImporter::loadingChanged, &loop, [&importer, &loop] {
        if (!importer.loading())
            loop.quit();
    });
    if (importer.loading())
        loop.exec();
}

QString writtenLargeCalendar(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("large.ics"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(largeCalendar()) < 0)
        qFatal("cannot write the calendar");
    return path;
}

// As the import sheet reads it: the reading process started, the file read
// there and the first day's events sent back.
void BM_FirstDayOfLargeCalendarThroughTheProcess(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString path = writtenLargeCalendar(dir);
    for (auto _ : state) {
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        importer.load(shownDay);
        awaitDay(importer);
        benchmark::DoNotOptimize(importer.events().size());
    }
}

// What the process adds: started, the calendar module opened, a day of a
// week's calendar read and sent back.
void BM_DayOfSmallCalendarThroughANewProcess(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.ics"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            calendarOf(event(1, "DTSTART:20261214T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n"))) < 0)
        qFatal("cannot write the calendar");
    file.close();
    for (auto _ : state) {
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        importer.load(shownDay);
        awaitDay(importer);
        benchmark::DoNotOptimize(importer.events().size());
    }
}

// The first day of the large file listed beside a slow small one: the time
// until the large file's part is shown (it used to wait for the small one,
// read first as the smaller).
void BM_LargeCalendarBesideASlowSmallOne(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString large = writtenLargeCalendar(dir);
    const QString slow = dir.filePath(QStringLiteral("slow.ics"));
    QFile file(slow);
    if (!file.open(QIODevice::WriteOnly) || file.write(slowSmallCalendar()) < 0)
        qFatal("cannot write the calendar");
    file.close();
    for (auto _ : state) {
        CalendarImporter importer(
            [slow, large] {
                return QList<CalendarFolders::CalendarFile>{{slow, {}}, {large, {}}};
            },
            amsterdam);
        QEventLoop loop;
        QObject::connect(&importer, &CalendarImporter::eventsChanged, &loop, [&importer, &loop] {
            for (const CalendarEventDraft& shown : importer.events()) {
                if (shown.id.startsWith(QStringLiteral("e900")))
                    loop.quit();
            }
        });
        importer.load(shownDay);
        loop.exec();
        state.PauseTiming();
        awaitDay(importer);
        state.ResumeTiming();
    }
}

// Later days of the file the reading process keeps parsed.
void BM_DayOfLargeCalendarThroughTheProcess(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString path = writtenLargeCalendar(dir);
    CalendarImporter importer([path] { return QList<CalendarFolders::CalendarFile>{{path, {}}}; }, amsterdam);
    importer.load(shownDay);
    awaitDay(importer);
    int offset = 0;
    for (auto _ : state) {
        importer.load(shownDay.addDays(-(++offset % 30)));
        awaitDay(importer);
        benchmark::DoNotOptimize(importer.events().size());
    }
}

} // namespace

BENCHMARK(BM_DayOfLargeCalendarOnceRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfSecondlyRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfRulesThatHungTheIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfRareCountedRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchingDayOfRareCountedRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfImpossibleOrdinals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfRuleAtTheStepLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfManyCostlyRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfRulesOfManyTimes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DaysOfRulesBuildingMuchToKeepLittle)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOfMinutelyZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaysOfDailyZoneAcrossYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDayOfThousandNeverMatchingLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDayOfWeekFiftyThreeInJune)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDayOfWorkCalendarOfEndedSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaysOfWorkCalendarOfEndedSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDayOfLongLivedCalendar)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterDaysOfLongLivedCalendar)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDayOfTheMostNeverMatchingRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaysOfNeverMatchingZones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfRareRulesLastingCenturies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDayOfIntervalsNeverReachingTheirDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOfManyUnendedParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReadOfLargeCalendar)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstDayOfLargeCalendarThroughTheProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DayOfLargeCalendarThroughTheProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeCalendarBesideASlowSmallOne)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DayOfSmallCalendarThroughANewProcess)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The importer waits for its reading process in the event loop.
    const QCoreApplication app(argc, argv);
    CalendarImporter::setReadingProgram(QStringLiteral(VORNELO_CALENDAR_PROGRAM));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
