#include "calendar/CalendarImporter.h"
#include "calendar/IcsReader.h"
#include "calendar/ParsedCalendars.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The import screen reads one day at a time. Its cost must follow the day,
// not the file: a day of a calendar of 100,000 events once it has been read,
// a day of 20 endless once-a-second rules (which used to show nothing after
// 3.4 s), and a day of the two rules that used to keep libical's iterator
// busy for 522 s (it can never match) and 27 s.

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

void dayOf(benchmark::State& state, const QByteArray& text)
{
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
    const QDateTime from = shownDay.startOfDay(amsterdam);
    const QDateTime to = shownDay.addDays(1).startOfDay(amsterdam);
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = calendar->eventsBetween({}, from, to, amsterdam).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["events"] = double(shown);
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

} // namespace

BENCHMARK(BM_DayOfLargeCalendarOnceRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfSecondlyRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayOfRulesThatHungTheIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReadOfLargeCalendar)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
