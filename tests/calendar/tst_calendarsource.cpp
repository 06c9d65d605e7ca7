#include "IcsFixture.h"
#include "LongLivedCalendar.h"
#include "calendar/CalendarFolders.h"
#include "calendar/CalendarImport.h"
#include "calendar/CalendarImporter.h"
#include "calendar/CalendarReadingWire.h"
#include "calendar/IcsDayReader.h"
#include "calendar/IcsReader.h"
#include "calendar/ParsedCalendars.h"
#include "calendar/RecurrenceRules.h"
#include "support/TestMain.h"
#include "support/TestZones.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Whether a rule falls on a day, worked out with QDate alone.
using RuleDays = std::function<bool(QDate)>;
Q_DECLARE_METATYPE(RuleDays)
Q_DECLARE_METATYPE(LongLivedCalendar::Ended)

namespace {

using TestZones::amsterdam;

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// A calendar of one event in the user's zone (no zone of its own), with the
// lines given (its start, length and rules).
QByteArray oneEvent(const QByteArray& lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nSUMMARY:Event\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Whether `day` is the first (or, with `last`, the last) day of its year
// that `matches`.
bool firstOfYear(QDate day, const RuleDays& matches, bool last = false)
{
    if (!matches(day))
        return false;
    const QDate end = last ? QDate(day.year(), 12, 31) : QDate(day.year(), 1, 1);
    for (QDate other = end; other != day; other = other.addDays(last ? -1 : 1)) {
        if (matches(other))
            return false;
    }
    return true;
}

// A calendar of one event in its own zone "Office", which changes its clocks
// as Europe does.
QByteArray inOwnZone(const QByteArray& lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Office\r\n"
           "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
           "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
           "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:Event\r\n" +
           lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The year and the number of the week that holds `day`, for weeks that
// begin on `weekStart` (1 for Monday): a week belongs to the year that holds
// its fourth day, and counts from the first such week of that year.
std::pair<int, int> weekOf(QDate day, int weekStart)
{
    const QDate fourth = day.addDays(3 - (day.dayOfWeek() - weekStart + 7) % 7);
    return {fourth.year(), (fourth.dayOfYear() - 1) / 7 + 1};
}

// Whether the week of `day` (as weekOf counts) is the last of its year.
bool inLastWeek(QDate day, int weekStart)
{
    return weekOf(day.addDays(7), weekStart).first != weekOf(day, weekStart).first;
}

QList<CalendarEventDraft> eventsOfDay(const QByteArray& text, QDate day)
{
    return IcsReader::eventsBetween(text, {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                    amsterdam);
}

// Reads `day` of `calendar` with a stop that answers yes at its `stopAt`th
// question: how often it was asked, or -1 when the read still gave events.
int asksUntilStopped(IcsReader::ParsedCalendar& calendar, QDate day, int stopAt)
{
    int asked = 0;
    const QList<CalendarEventDraft> events =
        calendar.eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam,
                               [&asked, stopAt] { return ++asked >= stopAt; });
    return events.isEmpty() ? asked : -1;
}

// `count` events "Costly 1", "Costly 2"... whose rules each need more steps than a read gives one rule:
// counted a day at a time (their times picked by place, on weekdays only) from 1800.
QByteArray costlyEvents(int count)
{
    QByteArray events;
    for (int index = 1; index <= count; ++index)
        events +=
            "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(index) + "\r\nSUMMARY:Costly " +
            QByteArray::number(index) +
            "\r\nDTSTART:18000101T090000\r\nDURATION:PT30M\r\n"
            "RRULE:FREQ=DAILY;COUNT=100000;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10;BYSETPOS=1,2\r\nEND:VEVENT\r\n";
    return events;
}

// The occurrences of a day as "dd HH:mm" in Amsterdam (":ss" added when not on the minute), the
// day of the month naming the day each began.
QString occurrencesShown(const QList<CalendarEventDraft>& events, bool withTitles = false)
{
    QStringList shown;
    for (const CalendarEventDraft& event : events) {
        const QDateTime start = event.start.toTimeZone(amsterdam);
        QString text = start.toString(start.time().second() ? u"dd HH:mm:ss"_s : u"dd HH:mm"_s);
        if (withTitles)
            text += u' ' + event.title;
        shown.append(text);
    }
    return shown.join(u", "_s);
}

// "0,1,...": the `count` values from 0 on, as a rule lists them.
QByteArray valuesFromZero(int count)
{
    QByteArray values = "0";
    for (int value = 1; value < count; ++value)
        values += "," + QByteArray::number(value);
    return values;
}

// Each problem as its kind's number, then the titles it names and how many more.
QStringList problemsShown(const QList<CalendarFileProblem>& problems)
{
    QStringList shown;
    for (const CalendarFileProblem& problem : problems)
        shown.append(u"%1: %2 (+%3)"_s.arg(int(problem.kind))
                         .arg(problem.titles.join(u", "_s))
                         .arg(problem.moreTitles));
    return shown;
}

// The reading program the build made.
QString calendarSourceReadingProgram()
{
    return qEnvironmentVariable("VORNELO_BUILD_DIR") + u"/src/app/vornelo-calendar"_s;
}

bool calendarSourceWriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// `line` folded as the standard asks: no line longer than 75 octets, each one after the first beginning
// with a blank.
QByteArray calendarSourceFolded(const QByteArray& line)
{
    QByteArray folded = line.first(std::min<qsizetype>(75, line.size()));
    for (qsizetype at = 75; at < line.size(); at += 74)
        folded += "\r\n " + line.mid(at, 74);
    return folded + "\r\n";
}

// A series of a work calendar, with what it gives worked out with QDate alone: the days it falls on
// (from its start, which it gives) until its count runs out.
struct CalendarSourceSeries
{
    QByteArray title;
    QDateTime start;
    QByteArray rule;
    int count = 0;
    std::function<bool(QDate)> fallsOn;

    QByteArray event() const
    {
        return "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title +
               "\r\nDTSTART:" + start.toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1() +
               "\r\nDURATION:PT30M\r\nRRULE:" + rule + ";COUNT=" + QByteArray::number(count) +
               "\r\nEND:VEVENT\r\n";
    }

    // Whether it gives an occurrence on `day`: one of its days, with fewer than `count` before it.
    bool shownOn(QDate day) const
    {
        if (!fallsOn(day) || day < start.date())
            return false;
        int before = 0;
        for (QDate earlier = start.date(); earlier < day && before < count; earlier = earlier.addDays(1))
            before += fallsOn(earlier) ? 1 : 0;
        return before < count;
    }
};

bool calendarSourceWeekday(QDate day)
{
    return day.dayOfWeek() <= 5;
}

// A work calendar as calendar programs write it: `ended` series of every weekday, begun from 2000 to
// 2004 and counted 3,000 to 5,000 times, all over by 2025; then the live ones: every weekday of every
// third week from 2010, 1,900 times; every weekday of every other month from 2012, 2,000 times; and
// forty of the last weekday of each month, 400 times from 2003 to 2006.
QList<CalendarSourceSeries> calendarSourceWorkSeries(int ended)
{
    QList<CalendarSourceSeries> series;
    for (int index = 0; index < ended; ++index) {
        const QDate start = QDate(2000, 1, 3).addDays(7 * (index * 37 % 260));
        series.append({"Ended " + QByteArray::number(index), QDateTime(start, QTime(7, 0)),
                       "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", 3000 + index * 53 % 2001, calendarSourceWeekday});
    }
    const QDate everyThirdWeek(2010, 1, 4);
    series.append({"Every third week", QDateTime(everyThirdWeek, QTime(9, 0)),
                   "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,TU,WE,TH,FR", 1900, [everyThirdWeek](QDate day) {
                       const qint64 week = everyThirdWeek.daysTo(day.addDays(1 - day.dayOfWeek())) / 7;
                       return calendarSourceWeekday(day) && week % 3 == 0;
                   }});
    series.append({"Every other month", QDateTime(QDate(2012, 1, 2), QTime(11, 0)),
                   "FREQ=MONTHLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR", 2000, [](QDate day) {
                       return calendarSourceWeekday(day) &&
                              ((day.year() - 2012) * 12 + day.month() - 1) % 2 == 0;
                   }});
    const auto lastWeekday = [](QDate day) {
        const QDate monthEnd(day.year(), day.month(), day.daysInMonth());
        return day == monthEnd.addDays(-std::max(0, monthEnd.dayOfWeek() - 5));
    };
    for (int index = 0; index < 40; ++index) {
        const QDate month = QDate(2003, 1, 1).addMonths(index);
        QDate first(month.year(), month.month(), month.daysInMonth());
        while (!lastWeekday(first))
            first = first.addDays(-1);
        series.append({"Month end " + QByteArray::number(index),
                       QDateTime(first, QTime(13, 0).addSecs(60 * index)),
                       "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", 400, lastWeekday});
    }
    return series;
}

Project project(const QString& id, ProjectStatus status)
{
    Project made;
    made.id = id;
    made.name = id;
    made.status = status;
    return made;
}

TaskItem task(const QString& id, const QString& projectId, const QString& title,
              TaskStatus status = TaskStatus::notStarted)
{
    TaskItem made;
    made.id = id;
    made.project_id = projectId;
    made.title = title;
    made.status = status;
    return made;
}

} // namespace

// The day's events of iCalendar files: repeating events expanded with their
// moved and cancelled occurrences, zones, all-day and too-short events left
// out; where the desktop keeps its calendars; and the proposed destination.
class CalendarSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheDayOfTheUser()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, IcsFixture::week()));
        const QDate day(2026, 12, 14);
        const QList<CalendarEventDraft> events =
            IcsDayReader::importableOnce({{path, {}}}, day.startOfDay(amsterdam),
                                         day.addDays(1).startOfDay(amsterdam), amsterdam)
                .events;

        QStringList titles;
        for (const CalendarEventDraft& event : events)
            titles.append(event.title);
        QCOMPARE(titles, (QStringList{u"Late deploy"_s, u"Weekly sync"_s, u"Untitled event"_s,
                                      u"Call with NY"_s, u"Evening review"_s}));

        const CalendarEventDraft& deploy = events[0];
        QCOMPARE(deploy.id, u"deploy-1"_s);
        QCOMPARE(deploy.start, utc("2026-12-13T22:30:00Z"));
        QCOMPARE(deploy.durationSeconds, 3600);
        QCOMPARE(deploy.calendar, u"Work"_s);
        QCOMPARE(deploy.calendarColorHex, std::optional(u"#1BADF8"_s));

        const CalendarEventDraft& sync = events[1];
        QCOMPARE(sync.id, u"sync-1@20261214T083000Z"_s);
        QCOMPARE(sync.start, utc("2026-12-14T10:00:00Z"));
        QCOMPARE(sync.durationSeconds, 2700);

        QCOMPARE(events[2].durationSeconds, 60);

        const CalendarEventDraft& call = events[3];
        QCOMPARE(call.start, utc("2026-12-14T14:00:00Z"));
        QCOMPARE(call.end, utc("2026-12-14T15:00:00Z"));
        QCOMPARE(call.location, std::optional(u"Video call"_s));
        QCOMPARE(call.attendeeCount, 2);
        QCOMPARE(call.notes, std::optional(u"Agenda: roadmap"_s));
        QCOMPARE(events[4].notes, std::nullopt);
    }

    void repeatingEventsGiveOneRecordPerOccurrence()
    {
        const QDate day(2026, 12, 15);
        const QList<CalendarEventDraft> events =
            IcsReader::eventsBetween(IcsFixture::week(), {}, day.startOfDay(amsterdam),
                                     day.addDays(1).startOfDay(amsterdam), amsterdam);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].title, u"Standup"_s);
        QCOMPARE(events[0].id, u"standup-1@20261215T080000Z"_s);
        QCOMPARE(events[0].start, utc("2026-12-15T08:00:00Z"));
        // The series ended after ten days.
        const QDate later(2026, 12, 21);
        const QList<CalendarEventDraft> monday =
            IcsReader::eventsBetween(IcsFixture::week(), {}, later.startOfDay(amsterdam),
                                     later.addDays(1).startOfDay(amsterdam), amsterdam);
        QCOMPARE(monday.size(), 1);
        QCOMPARE(monday[0].title, u"Weekly sync"_s);
        QCOMPARE(monday[0].start, utc("2026-12-21T08:30:00Z"));
    }

    // Rules are expanded within the day only, however long ago they began;
    // rules that can never match end at once; a rule that repeats every
    // second gives at most one occurrence a minute's worth in a day.
    void repeatingRulesWithinTheDay_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDateTime>("first");
        QTest::newRow("daily since 1700")
            << QByteArray("DTSTART:17000101T093000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n") << 1
            << utc("2026-12-14T08:30:00Z");
        QTest::newRow("every five minutes since 2025")
            << QByteArray("DTSTART:20250101T000300\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;INTERVAL=5\r\n")
            << 288 << utc("2026-12-13T23:03:00Z");
        QTest::newRow("minutely on the 30th of February")
            << QByteArray("DTSTART:20200101T000000\r\nDURATION:PT1M\r\n"
                          "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n")
            << 0 << QDateTime();
        QTest::newRow("daily on the 30th of February")
            << QByteArray("DTSTART:20200101T000000\r\nDURATION:PT1M\r\n"
                          "RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30\r\n")
            << 0 << QDateTime();
        QTest::newRow("every second of Monday's fifth hour")
            << QByteArray(
                   "DTSTART:20200101T000000\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;BYDAY=MO;BYHOUR=4\r\n")
            << 1440 << utc("2026-12-14T03:00:00Z");
        QTest::newRow("hourly, three times")
            << QByteArray("DTSTART:20261214T080000\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=3\r\n") << 3
            << utc("2026-12-14T07:00:00Z");
        QTest::newRow("hourly until ten UTC") << QByteArray("DTSTART:20261214T080000\r\nDURATION:PT30M\r\n"
                                                            "RRULE:FREQ=HOURLY;UNTIL=20261214T100000Z\r\n")
                                              << 4 << utc("2026-12-14T07:00:00Z");
        QTest::newRow("twice a day with seconds expanded")
            << QByteArray("DTSTART:20261201T060000\r\nDURATION:PT20S\r\n"
                          "RRULE:FREQ=MINUTELY;INTERVAL=720;BYSECOND=0,30\r\n")
            << 4 << utc("2026-12-14T05:00:00Z");
        QTest::newRow("ordinal weekday in a daily rule")
            << QByteArray("DTSTART:20200101T000000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;BYDAY=1MO\r\n") << 0
            << QDateTime();
    }

    void repeatingRulesWithinTheDay()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, count);
        QFETCH(QDateTime, first);
        const QList<CalendarEventDraft> events = eventsOfDay(oneEvent(lines), QDate(2026, 12, 14));
        QCOMPARE(events.size(), count);
        if (count > 0)
            QCOMPARE(events.first().start, first);
    }

    // Rules whose matches are rare or impossible, and counts far from the
    // start: a day holds what the rule gives on it, and a rule that would
    // need more steps than a read allows is named instead of shown.
    void rulesFarFromTheirStart_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("cutShort");
        const QDate monday(2026, 12, 14);
        const QByteArray rareSinceYearOne(
            "DTSTART:00010101T090000Z\r\nDURATION:PT1H\r\n"
            "RRULE:FREQ=DAILY;COUNT=99999;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO\r\n");
        QTest::newRow("29 February on a Monday, counted from year 1: another day")
            << rareSinceYearOne << monday << 0 << false;
        QTest::newRow("29 February on a Monday, counted from year 1: such a day")
            << rareSinceYearOne << QDate(2044, 2, 29) << 1 << false;
        const auto never = [](const char* rule) {
            return "DTSTART:20200106T090000\r\nDURATION:PT1H\r\nRRULE:" + QByteArray(rule) + "\r\n";
        };
        QTest::newRow("Gregorian scale on the 30th of February")
            << never("RSCALE=GREGORIAN;FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30") << monday << 0 << false;
        QTest::newRow("sixth Monday of a month") << never("FREQ=MONTHLY;BYDAY=6MO") << monday << 0 << false;
        QTest::newRow("sixth Friday from a month's end")
            << never("FREQ=MONTHLY;BYDAY=-6FR") << monday << 0 << false;
        QTest::newRow("fifth Monday of February, in December")
            << never("FREQ=YEARLY;BYMONTH=2;BYDAY=5MO;COUNT=50000") << monday << 0 << false;
        QTest::newRow("sixth Monday of a month by position")
            << never("FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6") << monday << 0 << false;
        QTest::newRow("every seven days on Tuesdays from a Monday")
            << never("FREQ=DAILY;INTERVAL=7;BYDAY=TU") << monday << 0 << false;
        QTest::newRow("second Monday of the month, by position")
            << QByteArray("DTSTART:20200113T090000\r\nDURATION:PT1H\r\n"
                          "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=2\r\n")
            << monday << 1 << false;

        const auto counted = [](const char* start, const char* rule) {
            return "DTSTART:" + QByteArray(start) + "\r\nDURATION:PT30M\r\nRRULE:" + QByteArray(rule) +
                   "\r\n";
        };
        QTest::newRow("daily a million times since 1700")
            << counted("17000101T093000", "FREQ=DAILY;COUNT=1000000") << monday << 1 << false;
        QTest::newRow("daily a thousand times since 1700")
            << counted("17000101T093000", "FREQ=DAILY;COUNT=1000") << monday << 0 << false;
        QTest::newRow("two weekdays, thirteen times: the last today")
            << counted("20261102T093000", "FREQ=WEEKLY;COUNT=13;BYDAY=MO,WE") << monday << 1 << false;
        QTest::newRow("two weekdays, twelve times: ended last week")
            << counted("20261102T093000", "FREQ=WEEKLY;COUNT=12;BYDAY=MO,WE") << monday << 0 << false;
        QTest::newRow("monthly 3000 times since 1800: still going")
            << counted("18000114T093000", "FREQ=MONTHLY;COUNT=3000;BYMONTHDAY=14") << monday << 1 << false;
        QTest::newRow("monthly 2700 times since 1800: ended in 2024")
            << counted("18000114T093000", "FREQ=MONTHLY;COUNT=2700;BYMONTHDAY=14") << monday << 0 << false;
        QTest::newRow("twice a day, 200,000 times since 1800: cannot run out")
            << counted("18000101T090000", "FREQ=DAILY;COUNT=200000;BYHOUR=9,10") << monday << 2 << false;
        // Counted a year at a time: it ended in 2005.
        QTest::newRow("twice a day, 150,000 times since 1800: ended")
            << counted("18000101T090000", "FREQ=DAILY;COUNT=150000;BYHOUR=9,10") << monday << 0 << false;
        // The same times picked by their places: plainly over, for every day gives both.
        QTest::newRow("twice a day by place, 150,000 times since 1800: ended")
            << counted("18000101T090000", "FREQ=DAILY;COUNT=150000;BYHOUR=9,10;BYSETPOS=1,2") << monday << 0
            << false;
        // On weekdays only: each day counted on its own.
        QTest::newRow("twice a weekday by place, 100,000 times since 1800: too far to count")
            << counted("18000101T090000",
                       "FREQ=DAILY;COUNT=100000;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10;BYSETPOS=1,2")
            << monday << 0 << true;
        QTest::newRow("half-hourly five million times since 1900: cannot run out")
            << counted("19000101T000000", "FREQ=HOURLY;COUNT=5000000;BYMINUTE=0,30") << monday << 48 << false;
        QTest::newRow("Mondays from the year 1000, a thousand times: a Monday")
            << counted("10000106T093000", "FREQ=WEEKLY;COUNT=1000;BYDAY=MO") << QDate(1000, 1, 13) << 1
            << false;
        QTest::newRow("Mondays from the year 1000, a thousand times: a Wednesday")
            << counted("10000106T093000", "FREQ=WEEKLY;COUNT=1000;BYDAY=MO") << QDate(1000, 1, 15) << 0
            << false;
        QTest::newRow("Mondays from the year 1000, endless: a Monday in 1200")
            << counted("10000106T093000", "FREQ=WEEKLY;BYDAY=MO") << QDate(1200, 1, 3) << 1 << false;
        QTest::newRow("29 February on a Monday 500 times since 1601: cannot run out")
            << counted("16010101T090000", "FREQ=DAILY;COUNT=500;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO")
            << QDate(2044, 2, 29) << 1 << false;
        // The start is the first occurrence, whether or not the rule gives it.
        const QByteArray firstOfThree =
            counted("20261125T093000", "FREQ=WEEKLY;COUNT=3;BYDAY=MO,TU,WE;BYSETPOS=1");
        QTest::newRow("first weekday of three weeks, from a Wednesday: the third")
            << firstOfThree << QDate(2026, 12, 7) << 1 << false;
        QTest::newRow("first weekday of three weeks, from a Wednesday: past the count")
            << firstOfThree << QDate(2026, 12, 14) << 0 << false;
        QTest::newRow("first weekday of three weeks, from a Wednesday: its Tuesday")
            << firstOfThree << QDate(2026, 12, 1) << 0 << false;
        const QByteArray lastDays = counted("20261015T093000", "FREQ=DAILY;COUNT=3;BYMONTHDAY=-1");
        QTest::newRow("last days, three times from a 15th: the third")
            << lastDays << QDate(2026, 11, 30) << 1 << false;
        QTest::newRow("last days, three times from a 15th: past the count")
            << lastDays << QDate(2026, 12, 31) << 0 << false;
        QTest::newRow("half past, three times from the hour")
            << counted("20261214T080000", "FREQ=HOURLY;COUNT=3;BYMINUTE=30") << monday << 3 << false;
        // From Thursday 1 January 2026: that day, then Sunday 4 and Saturday 10 January.
        const QByteArray weekOneFromSunday =
            counted("20260101T093000", "FREQ=YEARLY;COUNT=3;BYWEEKNO=1;BYDAY=SU,SA;WKST=SU");
        QTest::newRow("week 1 from Sunday, three times: the third")
            << weekOneFromSunday << QDate(2026, 1, 10) << 1 << false;
        QTest::newRow("week 1 from Sunday, three times: past the count")
            << weekOneFromSunday << QDate(2027, 1, 3) << 0 << false;
        // Counted a whole day at a time, 48 a day.
        QTest::newRow("half-hourly two million times since 1900: ended in 2014")
            << counted("19000101T000000", "FREQ=HOURLY;COUNT=2000000;BYMINUTE=0,30") << monday << 0 << false;
        QTest::newRow("half-hourly since 1900, counted out at noon of the day")
            << counted("19000101T000000", "FREQ=HOURLY;BYMINUTE=0,30;COUNT=" +
                                              QByteArray::number(48 * QDate(1900, 1, 1).daysTo(monday) + 24))
            << monday << 24 << false;
        // Their steps fall on other times each day: walked from the start over the hours they allow only,
        // a minute's nine o'clocks within a read, a second's too far for one.
        QTest::newRow("every seven minutes at nine since 2000, counted")
            << counted("20000101T000000", "FREQ=MINUTELY;INTERVAL=7;BYHOUR=9;COUNT=1000000") << monday << 9
            << false;
        QTest::newRow("every seven seconds at nine since 2000, counted")
            << counted("20000101T000000", "FREQ=SECONDLY;INTERVAL=7;BYHOUR=9;COUNT=100000000") << monday << 0
            << true;
    }

    void rulesFarFromTheirStart()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QDate, day);
        QFETCH(int, count);
        QFETCH(bool, cutShort);
        IcsReader::ReadNotes notes;
        const QList<CalendarEventDraft> events =
            IcsReader::eventsBetween(oneEvent(lines), {}, day.startOfDay(amsterdam),
                                     day.addDays(1).startOfDay(amsterdam), amsterdam, &notes);
        QCOMPARE(events.size(), count);
        QCOMPARE(notes.cutShort, cutShort ? QStringList{u"Event"_s} : QStringList());
    }

    // The rules of one calendar share the steps of a read: seven rules of
    // some 33,000 steps each (daily ones counted a day at a time from 1936, by
    // place, whose count ends two days after the day) come to more than a read allows; those that find
    // the read's steps spent are named, and what each leaves for the rules
    // after it still shows the cheap event at the end.
    void theRulesOfACalendarShareTheReadsSteps()
    {
        QByteArray events;
        const QByteArray count = QByteArray::number(QDate(1936, 1, 1).daysTo(QDate(2026, 12, 14)) + 2);
        for (int index = 1; index <= 7; ++index) {
            events += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(index) + "\r\nSUMMARY:Costly " +
                      QByteArray::number(index) +
                      "\r\nDTSTART:19360101T090000\r\nDURATION:PT30M\r\n"
                      "RRULE:FREQ=DAILY;COUNT=" +
                      count + ";BYDAY=MO,TU,WE,TH,FR,SA,SU;BYSETPOS=1\r\nEND:VEVENT\r\n";
        }
        events += "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Standup\r\nDTSTART:20260105T093000\r\n"
                  "DURATION:PT15M\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\n";
        IcsReader::ReadNotes notes;
        const QDate day(2026, 12, 14);
        const QList<CalendarEventDraft> found = IcsReader::eventsBetween(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n", {},
            day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam, &notes);
        QCOMPARE(notes.cutShort, (QStringList{u"Costly 6"_s, u"Costly 7"_s}));
        QStringList titles;
        for (const CalendarEventDraft& event : found)
            titles.append(event.title);
        QCOMPARE(titles.count(u"Standup"_s), 1);
        QCOMPARE(titles.size(), 6);
    }

    // Past the first ten, the events cut short are counted: twelve rules
    // that each need more than a read gives.
    void eventsCutShortPastTheNamedAreCounted()
    {
        const QByteArray events = costlyEvents(12);
        IcsReader::ReadNotes notes;
        const QDate day(2026, 12, 14);
        IcsReader::eventsBetween("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n", {},
                                 day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam,
                                 &notes);
        QCOMPARE(notes.cutShort.size(), IcsReader::cutShortNamed);
        QCOMPARE(notes.cutShort.first(), u"Costly 1"_s);
        QCOMPARE(notes.moreCutShort, 2);
    }

    // A DURATION of days is that many days on the calendar from each
    // occurrence: across a change of the clocks the occurrence lasts an hour
    // less or more than the first did; its hours stay exact.
    void durationsOfDaysAcrossAChangeOfTheClocks_data()
    {
        QTest::addColumn<QByteArray>("duration");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("a day, clocks forward")
            << QByteArray("P1D") << QDate(2026, 3, 28) << utc("2026-03-29T08:00:00Z");
        QTest::newRow("a week, clocks back")
            << QByteArray("P1W") << QDate(2026, 10, 24) << utc("2026-10-31T09:00:00Z");
        QTest::newRow("a day and an hour, clocks forward")
            << QByteArray("P1DT1H") << QDate(2026, 3, 28) << utc("2026-03-29T09:00:00Z");
        QTest::newRow("24 hours, clocks forward")
            << QByteArray("PT24H") << QDate(2026, 3, 28) << utc("2026-03-29T09:00:00Z");
        QTest::newRow("a day, no change")
            << QByteArray("P1D") << QDate(2026, 3, 21) << utc("2026-03-22T09:00:00Z");
    }

    void durationsOfDaysAcrossAChangeOfTheClocks()
    {
        QFETCH(QByteArray, duration);
        QFETCH(QDate, day);
        QFETCH(QDateTime, end);
        // Saturdays at 10:00 from 7 March 2026.
        const QByteArray text = inOwnZone("DTSTART;TZID=Office:20260307T100000\r\nDURATION:" + duration +
                                          "\r\nRRULE:FREQ=WEEKLY\r\n");
        const QList<CalendarEventDraft> events = eventsOfDay(text, day);
        const auto starting =
            std::find_if(events.cbegin(), events.cend(), [day](const CalendarEventDraft& event) {
                return event.start.toTimeZone(amsterdam).date() == day;
            });
        QVERIFY(starting != events.cend());
        QCOMPARE(starting->end.toUTC(), end);
        QCOMPARE(starting->durationSeconds, starting->start.secsTo(end));
    }

    // An event that lasts from the year 1 to the day shows every repeat that
    // began since and still runs, found by days rather than walked day by day.
    void anEventOfCenturiesShowsItsRepeats()
    {
        const QDate day(2026, 12, 14);
        int expected = 1;
        for (int year = 4; year <= 2026; year += 4) {
            if (QDate(year, 2, 29).isValid() && QDate(year, 2, 29).dayOfWeek() == Qt::Monday)
                ++expected;
        }
        IcsReader::ReadNotes notes;
        const QList<CalendarEventDraft> events = IcsReader::eventsBetween(
            oneEvent("DTSTART:00010101T090000Z\r\nDTEND:20261215T120000Z\r\n"
                     "RRULE:FREQ=DAILY;COUNT=99999;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO\r\n"),
            {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam, &notes);
        QCOMPARE(events.size(), expected);
        QVERIFY(notes.cutShort.isEmpty());
        for (const CalendarEventDraft& event : events) {
            const QDate start = event.start.date();
            QVERIFY2(start == QDate(1, 1, 1) ||
                         (start.month() == 2 && start.day() == 29 && start.dayOfWeek() == Qt::Monday),
                     qPrintable(start.toString(Qt::ISODate)));
        }
    }

    // Checking whether rules can ever match counts against the read's steps,
    // each rule's check against its own share: what a read leaves is checked
    // by the next ones, meanwhile named, and the meeting after them shows
    // from the first read on.
    void checkingRulesSharesTheReadsSteps()
    {
        QByteArray events;
        for (int index = 0; index < 1000; ++index) {
            events += "BEGIN:VEVENT\r\nUID:n" + QByteArray::number(index) + "\r\nSUMMARY:Never " +
                      QByteArray::number(index) +
                      "\r\nDTSTART:20260101T090000\r\nDURATION:PT1H\r\n"
                      "RRULE:FREQ=DAILY;INTERVAL=3;BYMONTH=2;BYMONTHDAY=30\r\nEND:VEVENT\r\n";
        }
        events += "BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:20261201T090000\r\n"
                  "DURATION:PT15M\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n";
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n");
        const QDate day(2026, 12, 14);
        IcsReader::ReadNotes first;
        QCOMPARE(occurrencesShown(calendar->eventsBetween({}, day.startOfDay(amsterdam),
                                                          day.addDays(1).startOfDay(amsterdam), amsterdam, {},
                                                          &first),
                                  true),
                 u"14 09:00 Standup"_s);
        QCOMPARE(first.cutShort.size(), IcsReader::cutShortNamed);
        QVERIFY(!first.cutShort.contains(u"Standup"_s));
        int reads = 1;
        for (IcsReader::ReadNotes notes = first; !notes.cutShort.isEmpty() && reads < 20; ++reads) {
            notes = {};
            calendar->eventsBetween({}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam),
                                    amsterdam, {}, &notes);
        }
        QVERIFY(reads < 20);
    }

    // A stop asked for while the rules are first checked ends the read.
    void aStopEndsTheCheckOfRules()
    {
        QByteArray rules;
        for (int index = 0; index < IcsReader::rulesPerEventLimit; ++index)
            rules += "RRULE:FREQ=DAILY;INTERVAL=2;BYMONTH=2;BYMONTHDAY=30\r\n";
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            oneEvent("DTSTART:20261214T090000\r\nDURATION:PT1H\r\n" + rules));
        QCOMPARE(asksUntilStopped(*calendar, QDate(2026, 12, 14), 1), 1);
    }

    // A calendar whose events or time zones carry more repeat rules than are
    // read shows nothing and says so.
    void tooManyRulesAreNotRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("refused");
        const auto event = [](int index, int rules) {
            QByteArray lines = "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(index) +
                               "\r\nDTSTART:20261214T090000\r\nDURATION:PT1H\r\n";
            for (int rule = 0; rule < rules; ++rule)
                lines += "RRULE:FREQ=WEEKLY\r\n";
            return lines + "END:VEVENT\r\n";
        };
        const auto calendar = [](const QByteArray& body) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n";
        };
        QTest::newRow("an event at the limit") << calendar(event(0, IcsReader::rulesPerEventLimit)) << false;
        QTest::newRow("an event over the limit")
            << calendar(event(0, IcsReader::rulesPerEventLimit + 1)) << true;
        QByteArray events;
        for (int index = 0; index < IcsReader::rulesPerFileLimit / IcsReader::rulesPerEventLimit; ++index)
            events += event(index, IcsReader::rulesPerEventLimit);
        QTest::newRow("a file at the limit") << calendar(events) << false;
        QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
                          "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\n"
                          "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
        QTest::newRow("a file over the limit with a zone's rule") << calendar(zone + events) << true;
    }

    void tooManyRulesAreNotRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, refused);
        IcsReader::ReadNotes notes;
        const QDate day(2026, 12, 14);
        const QList<CalendarEventDraft> events = IcsReader::eventsBetween(
            content, {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam, &notes);
        QCOMPARE(notes.tooManyRules, refused);
        QCOMPARE(events.isEmpty(), refused);
    }

    // A stop asked for while one long rule is walked ends the read there.
    void aStopEndsTheWalkOfOneRule()
    {
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            oneEvent("DTSTART:18000101T090000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=100000;"
                     "BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10;BYSETPOS=1,2\r\n"));
        QCOMPARE(asksUntilStopped(*calendar, QDate(2026, 12, 14), 3), 3);
    }

    // A stop asked for while the text is read ends the reading: it is not
    // read on to its end, asking again now and then.
    void aStopEndsTheReadingOfTheText()
    {
        QByteArray events;
        for (int index = 0; index < 20'000; ++index)
            events += "BEGIN:VEVENT\r\nUID:s" + QByteArray::number(index) +
                      "\r\nDTSTART:20261214T090000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n";
        int asked = 0;
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n", [&asked] {
                ++asked;
                return true;
            });
        QCOMPARE(calendar->eventCount(), 0);
        QCOMPARE(asked, 1);
    }

    // A rule whose interval steps over every period that holds its days can
    // never match (libical would look for one until the year 2582); one whose
    // interval comes round to such a period can.
    void intervalsThatNeverReachTheirDays_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<bool>("possible");
        const QByteArray yearlyLeapDay = "FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=29";
        const QByteArray monthly31st = "FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=31";
        QTest::newRow("a June every twelve months, on the 31st")
            << monthly31st << QDate(2026, 6, 30) << false;
        QTest::newRow("a July every twelve months, on the 31st") << monthly31st << QDate(2026, 7, 31) << true;
        QTest::newRow("every eleven months from June, on the 31st")
            << QByteArray("FREQ=MONTHLY;INTERVAL=11;BYMONTHDAY=31") << QDate(2026, 6, 30) << true;
        QTest::newRow("a February every twelve months, on the 30th")
            << QByteArray("FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=30") << QDate(2026, 2, 1) << false;
        QTest::newRow("every three months from June, on the 31st")
            << QByteArray("FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=31") << QDate(2026, 6, 30) << true;
        QTest::newRow("29 February every four years from 2001")
            << yearlyLeapDay << QDate(2001, 1, 1) << false;
        QTest::newRow("29 February every four years from 2000") << yearlyLeapDay << QDate(2000, 1, 1) << true;
        QTest::newRow("29 February every century from 2100: 2400 is one")
            << QByteArray("FREQ=YEARLY;INTERVAL=100;BYMONTH=2;BYMONTHDAY=29") << QDate(2100, 1, 1) << true;
        QTest::newRow("29 February every century from 2101")
            << QByteArray("FREQ=YEARLY;INTERVAL=100;BYMONTH=2;BYMONTHDAY=29") << QDate(2101, 1, 1) << false;
        QTest::newRow("day 366 every other year from 2001")
            << QByteArray("FREQ=YEARLY;INTERVAL=2;BYYEARDAY=366") << QDate(2001, 1, 1) << false;
        QTest::newRow("every third week in January")
            << QByteArray("FREQ=WEEKLY;INTERVAL=3;BYMONTH=1") << QDate(2026, 6, 1) << true;
        QTest::newRow("the sixth Monday of a month, every other month")
            << QByteArray("FREQ=MONTHLY;INTERVAL=2;BYDAY=6MO") << QDate(2026, 6, 1) << false;
    }

    void intervalsThatNeverReachTheirDays()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QDate, first);
        QFETCH(bool, possible);
        const icalrecurrencetype parsed = icalrecurrencetype_from_string(rule.constData());
        QCOMPARE(RecurrenceRules::canMatch(parsed, first) == RecurrenceRules::Match::possible, possible);
    }

    // Whether a rule of week numbers can ever match, with weeks that begin
    // on any day: a week 53 never lies in June, whatever day it begins on.
    // Found by looking at the 400 years after which the weeks repeat, not
    // by walking the rule.
    void weekNumbersThatNeverCome_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<bool>("possible");
        QTest::newRow("week 53 in June, weeks from Sunday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;WKST=SU") << false;
        QTest::newRow("week 53 in June, weeks from Monday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6") << false;
        QTest::newRow("week 53 in January on Saturdays, weeks from Sunday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=1;BYDAY=SA;WKST=SU") << true;
        QTest::newRow("week 53 in January on the start's Wednesday, weeks from Sunday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=1;WKST=SU") << false;
        // A week 1 that begins in December begins on 29 December at the latest.
        QTest::newRow("week 1 in December on Saturdays, weeks from Sunday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=1;BYMONTH=12;BYDAY=SA;WKST=SU") << false;
        QTest::newRow("week 1 in December on Saturdays, weeks from Saturday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=1;BYMONTH=12;BYDAY=SA;WKST=SA") << true;
        QTest::newRow("week 10 of a weekly rule") << QByteArray("FREQ=WEEKLY;BYWEEKNO=10") << false;
    }

    void weekNumbersThatNeverCome()
    {
        QFETCH(QByteArray, rule);
        QFETCH(bool, possible);
        const icalrecurrencetype parsed = icalrecurrencetype_from_string(rule.constData());
        qint64 looked = 0;
        QCOMPARE(RecurrenceRules::canMatch(parsed, QDate(2020, 1, 1), {}, &looked) ==
                     RecurrenceRules::Match::possible,
                 possible);
        // Some 400 years of a week each.
        QVERIFY(looked < 20'000);
    }

    // Twenty rules of a week 53 in June on an event of decades are left out
    // once, when first read: no read walks them, none is named.
    void rulesThatNeverComeAreLeftOutOnce()
    {
        QByteArray rules;
        for (int index = 0; index < IcsReader::rulesPerEventLimit; ++index)
            rules += "RRULE:FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;WKST=SU;BYHOUR=" + QByteArray::number(index) +
                     "\r\n";
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            oneEvent("DTSTART:20200101T090000Z\r\nDTEND:21000101T000000Z\r\n" + rules));
        for (const QDate day : {QDate(2026, 6, 29), QDate(2026, 6, 30), QDate(2026, 12, 31)}) {
            int asked = 0;
            IcsReader::ReadNotes notes;
            const QList<CalendarEventDraft> events = calendar->eventsBetween(
                {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam,
                [&asked] { return ++asked < 0; }, &notes);
            QVERIFY(notes.cutShort.isEmpty());
            // The event's own first occurrence, which lasts to 2100.
            QCOMPARE(events.size(), 1);
            QCOMPARE(events.first().start, utc("2020-01-01T09:00:00Z"));
            // The first read checks each rule once; later reads have none left.
            QVERIFY2(asked <= (day == QDate(2026, 6, 29) ? 2 * IcsReader::rulesPerEventLimit : 2),
                     qPrintable(QString::number(asked)));
        }
    }

    // Rules of ISO week numbers give the days of those weeks, also where a
    // week of one year begins in the year before or ends in the year after:
    // checked day by day around the turns of years far apart against the
    // weeks QDate counts.
    void weekNumbersAtTheTurnOfTheYear_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("week");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::newRow("week 1, Mondays and Thursdays")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,TH") << 1 << QList<int>{1, 4};
        QTest::newRow("week 53, Sundays")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYDAY=SU") << 53 << QList<int>{7};
        QTest::newRow("week 53, Mondays and Fridays")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYDAY=MO,FR") << 53 << QList<int>{1, 5};
        QTest::newRow("week 52, Wednesdays and Saturdays")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=52;BYDAY=WE,SA") << 52 << QList<int>{3, 6};
    }

    void weekNumbersAtTheTurnOfTheYear()
    {
        QFETCH(QByteArray, rule);
        QFETCH(int, week);
        QFETCH(QList<int>, weekdays);
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            oneEvent("DTSTART:20000103T090000\r\nDURATION:PT1H\r\nRRULE:" + rule + "\r\n"));
        for (int year : {2004, 2015, 2020, 2025, 2026, 2027, 2098, 2099, 2100}) {
            for (QDate day(year, 12, 18); day <= QDate(year + 1, 1, 12); day = day.addDays(1)) {
                const bool expected = weekdays.contains(day.dayOfWeek()) && day.weekNumber() == week;
                IcsReader::ReadNotes notes;
                const QList<CalendarEventDraft> events =
                    calendar->eventsBetween({}, day.startOfDay(amsterdam),
                                            day.addDays(1).startOfDay(amsterdam), amsterdam, {}, &notes);
                QVERIFY2(events.size() == (expected ? 1 : 0), qPrintable(day.toString(Qt::ISODate)));
                QVERIFY(notes.cutShort.isEmpty());
            }
        }
    }

    // The start counts as the first of a rule of week numbers; an interval
    // skips years.
    void weekNumbersCountedAndSpaced_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("count");
        const QByteArray fourTimes = "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,TH;COUNT=4";
        QTest::newRow("fourth of four") << fourTimes << QDate(2001, 1, 4) << 1;
        QTest::newRow("past the count") << fourTimes << QDate(2001, 12, 31) << 0;
        const QByteArray otherYears = "FREQ=YEARLY;INTERVAL=2;BYWEEKNO=1;BYDAY=MO";
        QTest::newRow("a year of the interval") << otherYears << QDate(2025, 12, 29) << 1;
        QTest::newRow("a year between") << otherYears << QDate(2026, 12, 28) << 0;
        QTest::newRow("until the day before")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO;UNTIL=20251228T000000Z") << QDate(2025, 12, 29)
            << 0;
        QTest::newRow("the last week, counted from the end")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=-1;BYDAY=FR") << QDate(2027, 1, 1) << 1;
    }

    void weekNumbersCountedAndSpaced()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QDate, day);
        QFETCH(int, count);
        QCOMPARE(
            eventsOfDay(oneEvent("DTSTART:20000103T090000\r\nDURATION:PT1H\r\nRRULE:" + rule + "\r\n"), day)
                .size(),
            count);
    }

    // Monthly and yearly rules read as the standard reads them, against the
    // days QDate gives, in whole years and day by day: BYMONTHDAY without
    // BYMONTH in a yearly rule is that day of every month, BYSETPOS picks
    // from the whole period's set (times of day included), BYYEARDAY and
    // week numbers narrowed by months and days of the month, and days a rule
    // leaves to its start.
    void rulesFallOnTheirDays_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<RuleDays>("days");
        const QTime nine(9, 0);
        const auto friday13 = [](QDate day) { return day.day() == 13 && day.dayOfWeek() == Qt::Friday; };
        QTest::newRow("yearly on the 31st, from 30 June")
            << QByteArray("FREQ=YEARLY;BYMONTHDAY=31") << QDate(2020, 6, 30) << nine
            << RuleDays([](QDate day) { return day.day() == 31; });
        QTest::newRow("every fourth year on the 29th, from 28 February 2001")
            << QByteArray("FREQ=YEARLY;INTERVAL=4;BYMONTHDAY=29") << QDate(2001, 2, 28) << nine
            << RuleDays([](QDate day) { return (day.year() - 2001) % 4 == 0 && day.day() == 29; });
        QTest::newRow("every Friday the 13th, yearly") << QByteArray("FREQ=YEARLY;BYDAY=FR;BYMONTHDAY=13")
                                                       << QDate(2020, 1, 1) << nine << RuleDays(friday13);
        QTest::newRow("the first Friday the 13th of each year")
            << QByteArray("FREQ=YEARLY;BYDAY=FR;BYMONTHDAY=13;BYSETPOS=1") << QDate(2020, 1, 1) << nine
            << RuleDays([friday13](QDate day) { return firstOfYear(day, friday13); });
        QTest::newRow("the last Friday the 13th of each year")
            << QByteArray("FREQ=YEARLY;BYDAY=FR;BYMONTHDAY=13;BYSETPOS=-1") << QDate(2020, 1, 1) << nine
            << RuleDays([friday13](QDate day) { return firstOfYear(day, friday13, true); });
        QTest::newRow("the later hour of the first Friday the 13th")
            << QByteArray("FREQ=YEARLY;BYDAY=FR;BYMONTHDAY=13;BYHOUR=9,17;BYSETPOS=2") << QDate(2020, 1, 1)
            << QTime(17, 0) << RuleDays([friday13](QDate day) { return firstOfYear(day, friday13); });
        QTest::newRow("the last day of every month, yearly")
            << QByteArray("FREQ=YEARLY;BYMONTHDAY=-1") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) { return day.day() == day.daysInMonth(); });
        QTest::newRow("the third of the 30ths and 31sts of a year")
            << QByteArray("FREQ=YEARLY;BYMONTHDAY=30,31;BYSETPOS=3") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) { return day.month() == 3 && day.day() == 30; });
        QTest::newRow("days 1, 100 and 200 in April")
            << QByteArray("FREQ=YEARLY;BYYEARDAY=1,100,200;BYMONTH=4") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.dayOfYear() == 100; });
        QTest::newRow("days 1, 32 and 60 on a first")
            << QByteArray("FREQ=YEARLY;BYYEARDAY=1,32,60;BYMONTHDAY=1") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) {
                   return day.day() == 1 && QList<int>{1, 32, 60}.contains(day.dayOfYear());
               });
        QTest::newRow("the 15th in week 20")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=20;BYMONTHDAY=15") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.day() == 15 && day.weekNumber() == 20; });
        QTest::newRow("Mondays of week 1 in December")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=1;BYMONTH=12;BYDAY=MO") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) {
                   return day.month() == 12 && day.weekNumber() == 1 && day.dayOfWeek() == Qt::Monday;
               });
        QTest::newRow("the later of Monday and Friday of week 20")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO,FR;BYSETPOS=-1") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.weekNumber() == 20 && day.dayOfWeek() == Qt::Friday; });
        QTest::newRow("days 130 to 140 in week 20")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=20;BYYEARDAY=130,131,132,133,134,135,136,137,138,139,140")
            << QDate(2020, 1, 1) << nine << RuleDays([](QDate day) {
                   return day.weekNumber() == 20 && day.dayOfYear() >= 130 && day.dayOfYear() <= 140;
               });
        QTest::newRow("week 20 on the start's weekday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=20") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.weekNumber() == 20 && day.dayOfWeek() == Qt::Wednesday; });
        QTest::newRow("February from 30 January: never")
            << QByteArray("FREQ=YEARLY;BYMONTH=2") << QDate(2020, 1, 30) << nine
            << RuleDays([](QDate) { return false; });
        QTest::newRow("yearly from 29 February")
            << QByteArray("FREQ=YEARLY") << QDate(2020, 2, 29) << nine
            << RuleDays([](QDate day) { return day.month() == 2 && day.day() == 29; });
        QTest::newRow("monthly on Fridays the 13th") << QByteArray("FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13")
                                                     << QDate(2020, 1, 15) << nine << RuleDays(friday13);
        QTest::newRow("the last weekday of every month")
            << QByteArray("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) {
                   for (QDate later = day.addDays(1); later.month() == day.month();
                        later = later.addDays(1)) {
                       if (later.dayOfWeek() <= 5)
                           return false;
                   }
                   return day.dayOfWeek() <= 5;
               });
        QTest::newRow("the second of a month's first and last day")
            << QByteArray("FREQ=MONTHLY;BYMONTHDAY=1,-1;BYSETPOS=2") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) { return day.day() == day.daysInMonth(); });
        QTest::newRow("monthly from a 31st") << QByteArray("FREQ=MONTHLY") << QDate(2020, 1, 31) << nine
                                             << RuleDays([](QDate day) { return day.day() == 31; });
        QTest::newRow("monthly in March, from a 15th")
            << QByteArray("FREQ=MONTHLY;BYMONTH=3") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) { return day.month() == 3 && day.day() == 15; });
        QTest::newRow("the later of two hours, monthly")
            << QByteArray("FREQ=MONTHLY;BYHOUR=9,17;BYSETPOS=-1") << QDate(2020, 1, 15) << QTime(17, 0)
            << RuleDays([](QDate day) { return day.day() == 15; });
        QTest::newRow("the last day of every month, daily")
            << QByteArray("FREQ=DAILY;BYMONTHDAY=-1") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) { return day.day() == day.daysInMonth(); });
        QTest::newRow("the 15th and the last day, daily")
            << QByteArray("FREQ=DAILY;BYMONTHDAY=15,-1") << QDate(2020, 1, 15) << nine
            << RuleDays([](QDate day) { return day.day() == 15 || day.day() == day.daysInMonth(); });
        QTest::newRow("every third day")
            << QByteArray("FREQ=DAILY;INTERVAL=3") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return QDate(2020, 1, 1).daysTo(day) % 3 == 0; });
        QTest::newRow("Mondays in February, daily")
            << QByteArray("FREQ=DAILY;BYMONTH=2;BYDAY=MO") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.month() == 2 && day.dayOfWeek() == Qt::Monday; });
        QTest::newRow("the later of two hours, daily")
            << QByteArray("FREQ=DAILY;BYHOUR=9,17;BYSETPOS=-1") << QDate(2020, 1, 1) << QTime(17, 0)
            << RuleDays([](QDate) { return true; });
        QTest::newRow("the first of Monday to Wednesday, weekly")
            << QByteArray("FREQ=WEEKLY;BYDAY=MO,TU,WE;BYSETPOS=1") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.dayOfWeek() == Qt::Monday; });
        QTest::newRow("the last of Monday and Thursday in January, weekly")
            << QByteArray("FREQ=WEEKLY;BYMONTH=1;BYDAY=MO,TH;BYSETPOS=-1") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) {
                   // Where January ends between the two, the week's last of them in January.
                   return day.month() == 1 &&
                          (day.dayOfWeek() == Qt::Thursday ||
                           (day.dayOfWeek() == Qt::Monday && day.addDays(3).month() != 1));
               });
        const auto everyOtherWeek = [](QDate day, int weekStart) {
            const QDate weekBegins = day.addDays(-((day.dayOfWeek() - weekStart + 7) % 7));
            // 28 December 2019 is a Saturday, 30 December a Monday: the start's weeks.
            const QDate firstWeek = weekStart == Qt::Saturday ? QDate(2019, 12, 28) : QDate(2019, 12, 30);
            return (firstWeek.daysTo(weekBegins) / 7) % 2 == 0 &&
                   (day.dayOfWeek() == Qt::Tuesday || day.dayOfWeek() == Qt::Sunday);
        };
        QTest::newRow("every other week on Tuesday and Sunday, weeks from Saturday")
            << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;WKST=SA") << QDate(2020, 1, 1) << nine
            << RuleDays([everyOtherWeek](QDate day) { return everyOtherWeek(day, Qt::Saturday); });
        QTest::newRow("every other week on Tuesday and Sunday, weeks from Monday")
            << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU") << QDate(2020, 1, 1) << nine
            << RuleDays([everyOtherWeek](QDate day) { return everyOtherWeek(day, Qt::Monday); });
        QTest::newRow("every third week on the start's weekday")
            << QByteArray("FREQ=WEEKLY;INTERVAL=3") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return QDate(2020, 1, 1).daysTo(day) % 21 == 0; });
        QTest::newRow("Wednesdays in March, weekly")
            << QByteArray("FREQ=WEEKLY;BYMONTH=3") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) { return day.month() == 3 && day.dayOfWeek() == Qt::Wednesday; });
        QTest::newRow("Sunday and Saturday of week 1, weeks from Sunday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=1;BYDAY=SU,SA;WKST=SU") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) {
                   return weekOf(day, Qt::Sunday).second == 1 &&
                          (day.dayOfWeek() == Qt::Sunday || day.dayOfWeek() == Qt::Saturday);
               });
        QTest::newRow("Saturdays of week 53, weeks from Sunday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYDAY=SA;WKST=SU") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) {
                   return weekOf(day, Qt::Sunday).second == 53 && day.dayOfWeek() == Qt::Saturday;
               });
        QTest::newRow("Wednesday of the last week, weeks from Thursday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=-1;BYDAY=WE;WKST=TH") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate day) {
                   return day.dayOfWeek() == Qt::Wednesday && inLastWeek(day, Qt::Thursday);
               });
        QTest::newRow("the first day of week 2 in the year, weeks from Friday")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=2;BYDAY=MO,TU,WE,TH,FR,SA,SU;WKST=FR;BYSETPOS=1")
            << QDate(2020, 1, 1) << nine << RuleDays([](QDate day) {
                   return weekOf(day, Qt::Friday).second == 2 && day.dayOfWeek() == Qt::Friday;
               });
        QTest::newRow("week 53 in June, weeks from Sunday: never")
            << QByteArray("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6;WKST=SU") << QDate(2020, 1, 1) << nine
            << RuleDays([](QDate) { return false; });
    }

    void rulesFallOnTheirDays()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QDate, first);
        QFETCH(QTime, at);
        QFETCH(RuleDays, days);
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar =
            IcsReader::ParsedCalendar::parse(oneEvent("DTSTART:" + first.toString(u"yyyyMMdd").toLatin1() +
                                                      "T090000\r\nDURATION:PT30M\r\nRRULE:" + rule + "\r\n"));
        // Whole years, near and far.
        for (int year : {2024, 2025, 2026, 2027, 2028, 2400}) {
            const QDate january(year, 1, 1);
            IcsReader::ReadNotes notes;
            const QList<CalendarEventDraft> events =
                calendar->eventsBetween({}, january.startOfDay(amsterdam),
                                        january.addYears(1).startOfDay(amsterdam), amsterdam, {}, &notes);
            QList<QDate> shown;
            for (const CalendarEventDraft& event : events) {
                QCOMPARE(event.start.toTimeZone(amsterdam).time(), at);
                shown.append(event.start.toTimeZone(amsterdam).date());
            }
            std::sort(shown.begin(), shown.end());
            QList<QDate> expected;
            for (QDate day = january; day.year() == year; day = day.addDays(1)) {
                if (days(day))
                    expected.append(day);
            }
            QCOMPARE(shown, expected);
            QVERIFY(notes.cutShort.isEmpty());
        }
        // A day at a time, as the import sheet reads them.
        for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
            QVERIFY2(calendar->eventsBetween({}, day.startOfDay(amsterdam),
                                             day.addDays(1).startOfDay(amsterdam), amsterdam)
                             .size() == (days(day) ? 1 : 0),
                     qPrintable(day.toString(Qt::ISODate)));
        }
    }

    // Twenty yearly rules on the 31st from 30 June, at hours 0 to 19, on an
    // event of three days: each gives the 31sts of every month at once, and
    // a read of any day asks the stop now and then only.
    void yearlyRulesOfTheThirtyFirstOnALongEvent()
    {
        QByteArray rules;
        for (int index = 0; index < IcsReader::rulesPerEventLimit; ++index)
            rules += "RRULE:FREQ=YEARLY;BYMONTHDAY=31;BYHOUR=" + QByteArray::number(index) + "\r\n";
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar =
            IcsReader::ParsedCalendar::parse(oneEvent("DTSTART:20200630T000000\r\nDURATION:P3D\r\n" + rules));
        for (const QDate day :
             {QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 1, 2), QDate(2027, 1, 3)}) {
            int asked = 0;
            IcsReader::ReadNotes notes;
            const QList<CalendarEventDraft> events = calendar->eventsBetween(
                {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam,
                [&asked] { return ++asked > 1000; }, &notes);
            QVERIFY(notes.cutShort.isEmpty());
            // The one at midnight has ended when 3 January begins.
            QCOMPARE(events.size(), IcsReader::rulesPerEventLimit - (day == QDate(2027, 1, 3) ? 1 : 0));
            QVERIFY(asked < 10);
        }
    }

    // A rule whose walk is cut short by its own bounds is remembered for the
    // calendar's life: later reads name it without walking it again.
    void aRuleCutShortIsNotWalkedAgain()
    {
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            oneEvent("DTSTART:18000101T090000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=100000;"
                     "BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10;BYSETPOS=1,2\r\n"));
        for (const QDate day : {QDate(2026, 12, 14), QDate(2026, 12, 15), QDate(2026, 12, 16)}) {
            int asked = 0;
            IcsReader::ReadNotes notes;
            calendar->eventsBetween(
                {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam,
                [&asked] { return ++asked < 0; }, &notes);
            QCOMPARE(notes.cutShort, QStringList{u"Event"_s});
            if (day == QDate(2026, 12, 14))
                QVERIFY(asked > 100);
            else
                QCOMPARE(asked, 0);
        }
    }

    // A rule of week numbers whose start lies in the last ISO week of the
    // year before keeps the rest of that week.
    void aWeekNumberRuleFromTheYearBefore()
    {
        const QByteArray text = oneEvent(
            "DTSTART:20000101T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=YEARLY;BYWEEKNO=52;BYDAY=SA,SU\r\n");
        QCOMPARE(eventsOfDay(text, QDate(2000, 1, 1)).size(), 1);
        QCOMPARE(eventsOfDay(text, QDate(2000, 1, 2)).size(), 1);
        QCOMPARE(eventsOfDay(text, QDate(2000, 1, 3)).size(), 0);
        QCOMPARE(eventsOfDay(text, QDate(2000, 12, 30)).size(), 1);
    }

    // Clocks go back at 03:00 on 25 October 2026 in Amsterdam: 02:30 comes
    // twice that night, and an event at 02:30 takes the first (summer time).
    void wallTimeInTheRepeatedHour_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("without zone")
            << oneEvent("DTSTART:20261025T023000\r\nDURATION:PT1H\r\n") << utc("2026-10-25T00:30:00Z");
        QTest::newRow("without zone, daily")
            << oneEvent("DTSTART:20261020T023000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n")
            << utc("2026-10-25T00:30:00Z");
        QTest::newRow("in the calendar's own zone")
            << IcsFixture::week().replace("END:VCALENDAR\r\n",
                                          "BEGIN:VEVENT\r\nUID:r\r\nSUMMARY:Event\r\n"
                                          "DTSTART;TZID=Europe/Amsterdam:20261025T023000\r\nDURATION:PT1H\r\n"
                                          "END:VEVENT\r\nEND:VCALENDAR\r\n")
            << utc("2026-10-25T00:30:00Z");
        QTest::newRow("in a zone named without its rules")
            << oneEvent("DTSTART;TZID=Europe/Berlin:20261025T023000\r\nDURATION:PT1H\r\n")
            << utc("2026-10-25T00:30:00Z");
    }

    void wallTimeInTheRepeatedHour()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expected);
        QList<CalendarEventDraft> events = eventsOfDay(text, QDate(2026, 10, 25));
        events.removeIf([](const CalendarEventDraft& event) { return event.title != u"Event"_s; });
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].start, expected);
        QCOMPARE(events[0].durationSeconds, 3600);
    }

    // An event of 30,000 exceptions: its reading asks the stop while the
    // event's lines are handed on once the text has been read (the lines
    // are read asking every 4,096 of them), and a read of a day while it
    // goes through the exceptions.
    void aReadThroughManyExceptionsHearsAStop()
    {
        QByteArray exceptions;
        for (int index = 0; index < 30'000; ++index)
            exceptions +=
                "EXDATE:" + QDate(2000, 1, 1).addDays(index).toString(u"yyyyMMdd").toLatin1() + "T090000\r\n";
        const QByteArray text = oneEvent("DTSTART:20261214T090000\r\nDURATION:PT1H\r\n" + exceptions);
        int askedWhileRead = 0;
        const qsizetype askedForLines = text.count('\n') / 4096;
        const auto stopAfterTheLines = [&] { return ++askedWhileRead > askedForLines; };
        QCOMPARE(IcsReader::ParsedCalendar::parse(text, stopAfterTheLines)->eventCount(), 0);
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
        QCOMPARE(calendar->eventCount(), 1);
        QCOMPARE(asksUntilStopped(*calendar, QDate(2026, 12, 14), 1), 1);
    }

    // An event whose rules are cut short is not named on the days before it
    // begins, not even when the read's steps are spent.
    void noRepeatsAreNamedBeforeTheEventBegins()
    {
        // Four rules, each taking all the steps one rule may, spend the read's.
        QByteArray events = costlyEvents(4);
        events += "BEGIN:VEVENT\r\nUID:later\r\nSUMMARY:Later\r\nDTSTART:20270104T090000\r\nDURATION:PT1H\r\n"
                  "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\n";
        IcsReader::ReadNotes notes;
        const QDate day(2026, 12, 14);
        IcsReader::eventsBetween("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n", {},
                                 day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam,
                                 &notes);
        QVERIFY(!notes.cutShort.isEmpty());
        QVERIFY2(!notes.cutShort.contains(u"Later"_s), qPrintable(notes.cutShort.join(u", ")));
    }

    // A link to a device or a pipe is no calendar file: named as such
    // without being read (a pipe would hold the read), the others shown.
    void devicesAndPipesAreNoCalendars()
    {
        const QTemporaryDir dir;
        const QString good = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(good, IcsFixture::week()));
        const QString zero = dir.filePath(u"zero.ics"_s);
        QVERIFY(QFile::link(u"/dev/zero"_s, zero));
        const QString pipe = dir.filePath(u"pipe.ics"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QDate day(2026, 12, 14);
        const CalendarDay read =
            IcsDayReader::importableOnce({{zero, {}}, {pipe, {}}, {good, {}}}, day.startOfDay(amsterdam),
                                         day.addDays(1).startOfDay(amsterdam), amsterdam);
        QCOMPARE(read.events.size(), 5);
        QCOMPARE(read.problems.size(), 2);
        for (const CalendarFileProblem& problem : read.problems)
            QCOMPARE(int(problem.kind), int(CalendarFileProblem::Kind::notACalendar));
        QCOMPARE(read.problems[0].calendar, u"zero"_s);
        QCOMPARE(read.problems[1].calendar, u"pipe"_s);
    }

    // A calendar's own zones keep giving the right offsets in years far
    // apart, read one after another from the same parsed file.
    void ownZonesAcrossTheYears()
    {
        const QList<std::pair<QDate, QDateTime>> days{{QDate(2026, 7, 1), utc("2026-07-01T13:00:00Z")},
                                                      {QDate(1990, 7, 2), utc("1990-07-02T13:00:00Z")},
                                                      {QDate(2061, 1, 14), utc("2061-01-14T14:00:00Z")},
                                                      {QDate(2026, 12, 15), utc("2026-12-15T14:00:00Z")}};
        QByteArray calls;
        for (const auto& [day, expected] : days) {
            calls += "BEGIN:VEVENT\r\nUID:far-" + day.toString(u"yyyyMMdd").toLatin1() +
                     "\r\nSUMMARY:Far call\r\nDTSTART;TZID=America/New_York:" +
                     day.toString(u"yyyyMMdd").toLatin1() + "T090000\r\nDURATION:PT1H\r\nEND:VEVENT\r\n";
        }
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(
            IcsFixture::week().replace("END:VCALENDAR\r\n", calls + "END:VCALENDAR\r\n"));
        for (const auto& [day, expected] : days) {
            const QList<CalendarEventDraft> events = calendar->eventsBetween(
                {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam);
            const auto call =
                std::find_if(events.cbegin(), events.cend(),
                             [](const CalendarEventDraft& event) { return event.title == u"Far call"_s; });
            QVERIFY2(call != events.cend(), qPrintable(day.toString(Qt::ISODate)));
            QCOMPARE(call->start, expected);
        }
    }

    // A file that cannot be read as it is shows nothing and says why, while
    // the calendar beside it shows its day.
    void troubledFilesFailAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        const auto zone = [](const QByteArray& observances) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Odd\r\nBEGIN:VTIMEZONE\r\nTZID:Odd/"
                   "Zone\r\n" +
                   observances +
                   "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:o\r\nSUMMARY:Odd\r\n"
                   "DTSTART;TZID=Odd/"
                   "Zone:20261214T100000\r\nDURATION:PT1H\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        };
        const auto observance = [](const QByteArray& rule) {
            return "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nRRULE:" + rule +
                   "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\n";
        };
        const int zoneKind = int(CalendarFileProblem::Kind::badTimeZone);
        QTest::newRow("zone changing every minute since 1601")
            << zone(observance("FREQ=MINUTELY")) << qint64(-1) << zoneKind << u"Odd/Zone"_s;
        QTest::newRow("zone changing at two hours of every day")
            << zone(observance("FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYHOUR=1,2")) << qint64(-1)
            << zoneKind << u"Odd/Zone"_s;
        QByteArray daily;
        for (int index = 0; index < 20; ++index)
            daily += observance("FREQ=DAILY");
        QTest::newRow("zone of twenty daily changes")
            << zone(daily) << qint64(-1) << zoneKind << u"Odd/Zone"_s;
        QTest::newRow("larger than the limit") << QByteArray() << largestCalendarFileBytes + 1
                                               << int(CalendarFileProblem::Kind::tooLarge) << QString();
    }

    void troubledFilesFailAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        const QTemporaryDir dir;
        const QString good = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(good, IcsFixture::week()));
        const QString odd = dir.filePath(u"odd.ics"_s);
        QVERIFY(calendarSourceWriteFile(odd, content));
        if (size >= 0) {
            // A sparse file: its size is all that is looked at.
            QFile file(odd);
            QVERIFY(file.resize(size));
        }
        const QDate day(2026, 12, 14);
        const CalendarDay read =
            IcsDayReader::importableOnce({{odd, {}}, {good, {}}}, day.startOfDay(amsterdam),
                                         day.addDays(1).startOfDay(amsterdam), amsterdam);
        QCOMPARE(read.events.size(), 5);
        QCOMPARE(read.problems.size(), 1);
        QCOMPARE(read.problems[0].calendar, size >= 0 ? u"odd"_s : u"Odd"_s);
        QCOMPARE(int(read.problems[0].kind), kind);
        QCOMPARE(read.problems[0].detail, detail);
    }

    // A file that stops early (a download or copy cut off) or has an event
    // without its end shows the events that are complete in it and says so;
    // an event that does not end is left out. A file without a calendar is
    // named as such.
    void filesEndingEarlyShowTheirCompleteEvents_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("kinds");
        const QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
        const QByteArray calendarEnd = "END:VCALENDAR\r\n";
        const auto begun = [](const QByteArray& title, const QByteArray& hour) {
            return "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDTSTART:20261214T" + hour +
                   "0000Z\r\nDURATION:PT1H\r\n";
        };
        const QByteArray checkIn = begun("Check-in", "08") + "END:VEVENT\r\n";
        const QByteArray visit = begun("Site visit", "10") + "END:VEVENT\r\n";
        const QByteArray dinner = begun("Dinner", "18");
        const QStringList both{u"Check-in"_s, u"Site visit"_s};
        const QList<int> endsEarly{int(CalendarFileProblem::Kind::endsEarly)};
        const QList<int> notACalendar{int(CalendarFileProblem::Kind::notACalendar)};

        QTest::newRow("whole") << calendar + checkIn + visit + calendarEnd << both << QList<int>();
        QTest::newRow("whole after a byte order mark")
            << "\xEF\xBB\xBF" + calendar + checkIn + visit + calendarEnd << both << QList<int>();
        QTest::newRow("stops after an event") << calendar + checkIn + visit << both << endsEarly;
        QTest::newRow("stops inside the last event")
            << calendar + checkIn + visit + dinner.first(dinner.indexOf("DTSTART") + 12) << both << endsEarly;
        QTest::newRow("last event without its end")
            << calendar + checkIn + visit + dinner + calendarEnd << both << endsEarly;
        QTest::newRow("event without its end between others")
            << calendar + checkIn + dinner + visit + calendarEnd << both << endsEarly;
        QTest::newRow("stops inside an alarm")
            << calendar + checkIn + begun("Site visit", "10") + "BEGIN:VALARM\r\nACTION:DISPLAY\r\n"
            << QStringList{u"Check-in"_s} << endsEarly;
        QTest::newRow("second calendar stops early")
            << calendar + checkIn + calendarEnd + calendar + visit << both << endsEarly;
        QTest::newRow("stops before any event") << calendar << QStringList() << endsEarly;
        QTest::newRow("events without a calendar") << checkIn + visit << QStringList() << notACalendar;
        QTest::newRow("a contact card") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n")
                                        << QStringList() << notACalendar;
        QTest::newRow("a table") << QByteArray("Date,Title\n2026-12-14,Check-in\n") << QStringList()
                                 << notACalendar;
        QTest::newRow("empty") << QByteArray("\r\n") << QStringList() << QList<int>();
        QTest::newRow("an event's end before any event")
            << calendar + "END:VEVENT\r\n" + checkIn + visit + calendarEnd << both << QList<int>();
        QTest::newRow("an event's end twice")
            << calendar + checkIn + "END:VEVENT\r\n" + visit + calendarEnd << both << QList<int>();
        QTest::newRow("an alarm's end in an event without one")
            << calendar + begun("Check-in", "08") + "END:VALARM\r\nEND:VEVENT\r\n" + visit + calendarEnd
            << both << QList<int>();
        QTest::newRow("a to-do's end between events")
            << calendar + checkIn + "END:VTODO\r\n" + visit + calendarEnd << both << QList<int>();
    }

    void filesEndingEarlyShowTheirCompleteEvents()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, kinds);
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"trip.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, content));
        const QDate day(2026, 12, 14);
        const CalendarDay read = IcsDayReader::importableOnce(
            {{path, {}}}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam);
        QStringList shown;
        for (const CalendarEventDraft& event : read.events)
            shown.append(event.title);
        QCOMPARE(shown, titles);
        QList<int> named;
        for (const CalendarFileProblem& problem : read.problems) {
            named.append(int(problem.kind));
            QCOMPARE(problem.calendar, u"trip"_s);
        }
        QCOMPARE(named, kinds);
    }

    // The size is looked at before the file is read, and a file that grew
    // past the limit after that is not read either.
    void sizeLimitComesBeforeReading()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, IcsFixture::week()));
        ParsedCalendars parsed;
        const qint64 size = IcsFixture::week().size();
        QVERIFY(parsed.calendar(path, {}, size).calendar);
        ParsedCalendars smaller;
        const ParsedCalendars::Opened refused = smaller.calendar(path, {}, size - 1);
        QVERIFY(refused.tooLarge);
        QVERIFY(!refused.calendar);
        QCOMPARE(smaller.readings(), 0);
    }

    // Clocks go forward at 02:00 on 29 March 2026 in Berlin and Amsterdam
    // (01:00 UTC) and on 8 March 2026 in New York (07:00 UTC): a time in the
    // skipped hour is read with the offset before it (02:30 shows as 03:30
    // summer time) and keeps its length on the clock; the other occurrences
    // of its series keep their wall-clock time. Each row: the event's lines,
    // the day read (an Amsterdam day), and its occurrences that day as
    // "start end" in UTC.
    void timesInTheSkippedHour_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("expected");
        // The same event read in libical's Berlin, in a zone of the file's own with the same rules, and
        // without a zone (in the user's Amsterdam).
        const auto inEachZone = [](const char* name, const QByteArray& lines, QDate day,
                                   const QStringList& expected) {
            QByteArray berlin = lines;
            QTest::addRow("%s, Berlin", name)
                << oneEvent(berlin.replace("DTSTART:", "DTSTART;TZID=Europe/Berlin:")
                                .replace("DTEND:", "DTEND;TZID=Europe/Berlin:"))
                << day << expected;
            QByteArray own = lines;
            QTest::addRow("%s, the file's own zone", name)
                << inOwnZone(own.replace("DTSTART:", "DTSTART;TZID=Office:")
                                 .replace("DTEND:", "DTEND;TZID=Office:"))
                << day << expected;
            QTest::addRow("%s, without zone", name) << oneEvent(lines) << day << expected;
        };
        const QByteArray weeklyFromTheGap =
            "DTSTART:20260329T023000\r\nDTEND:20260329T033000\r\nRRULE:FREQ=WEEKLY\r\n";
        inEachZone("weekly from the gap, its first day", weeklyFromTheGap, QDate(2026, 3, 29),
                   {u"2026-03-29T01:30:00Z 2026-03-29T02:30:00Z"_s});
        inEachZone("weekly from the gap, a week on", weeklyFromTheGap, QDate(2026, 4, 5),
                   {u"2026-04-05T00:30:00Z 2026-04-05T01:30:00Z"_s});
        const QByteArray dailyAcross =
            "DTSTART:20260327T021500\r\nDTEND:20260327T031500\r\nRRULE:FREQ=DAILY\r\n";
        inEachZone("daily, the day before the change", dailyAcross, QDate(2026, 3, 28),
                   {u"2026-03-28T01:15:00Z 2026-03-28T02:15:00Z"_s});
        inEachZone("daily, the day of the change", dailyAcross, QDate(2026, 3, 29),
                   {u"2026-03-29T01:15:00Z 2026-03-29T02:15:00Z"_s});
        inEachZone("daily, the day after the change", dailyAcross, QDate(2026, 3, 30),
                   {u"2026-03-30T00:15:00Z 2026-03-30T01:15:00Z"_s});
        inEachZone("ending in the gap", "DTSTART:20260329T013000\r\nDTEND:20260329T023000\r\n",
                   QDate(2026, 3, 29), {u"2026-03-29T00:30:00Z 2026-03-29T01:30:00Z"_s});
        const QByteArray endingAfter =
            "DTSTART:20260329T023000\r\nDTEND:20260329T040000\r\nRRULE:FREQ=WEEKLY\r\n";
        inEachZone("ending after the gap", endingAfter, QDate(2026, 3, 29),
                   {u"2026-03-29T01:30:00Z 2026-03-29T03:00:00Z"_s});
        inEachZone("ending after the gap, a week on", endingAfter, QDate(2026, 4, 5),
                   {u"2026-04-05T00:30:00Z 2026-04-05T02:00:00Z"_s});
        const QByteArray lasting = "DTSTART:20260322T023000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY\r\n";
        inEachZone("an hour long, weekly", lasting, QDate(2026, 3, 29),
                   {u"2026-03-29T01:30:00Z 2026-03-29T02:30:00Z"_s});
        inEachZone("a day long, into the gap", "DTSTART:20260328T023000\r\nDURATION:P1D\r\n",
                   QDate(2026, 3, 29), {u"2026-03-28T01:30:00Z 2026-03-29T01:30:00Z"_s});

        const auto newYork = [](const char* start, const char* end, const char* rule) {
            return oneEvent("DTSTART;TZID=America/New_York:" + QByteArray(start) +
                            "\r\nDTEND;TZID=America/New_York:" + end + "\r\nRRULE:" + rule + "\r\n");
        };
        const QByteArray nyDaily = newYork("20260306T021500", "20260306T031500", "FREQ=DAILY");
        QTest::newRow("New York, daily, the day of the change")
            << nyDaily << QDate(2026, 3, 8) << QStringList{u"2026-03-08T07:15:00Z 2026-03-08T08:15:00Z"_s};
        QTest::newRow("New York, daily, the day after the change")
            << nyDaily << QDate(2026, 3, 9) << QStringList{u"2026-03-09T06:15:00Z 2026-03-09T07:15:00Z"_s};
        const QByteArray nyWeekly = newYork("20260308T023000", "20260308T033000", "FREQ=WEEKLY");
        QTest::newRow("New York, weekly from the gap, its first day")
            << nyWeekly << QDate(2026, 3, 8) << QStringList{u"2026-03-08T07:30:00Z 2026-03-08T08:30:00Z"_s};
        QTest::newRow("New York, weekly from the gap, a week on")
            << nyWeekly << QDate(2026, 3, 15) << QStringList{u"2026-03-15T06:30:00Z 2026-03-15T07:30:00Z"_s};
    }

    void timesInTheSkippedHour()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDate, day);
        QFETCH(QStringList, expected);
        QStringList shown;
        for (const CalendarEventDraft& event : eventsOfDay(text, day))
            shown.append(event.start.toUTC().toString(Qt::ISODate) + u' ' +
                         event.end.toUTC().toString(Qt::ISODate));
        QCOMPARE(shown, expected);
    }

    void eachFileIsParsedOnceUntilItChanges()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, IcsFixture::week()));
        ParsedCalendars parsed;
        const QList<CalendarFolders::CalendarFile> files{{path, {}}};
        for (int day = 13; day <= 15; ++day) {
            const QDate date(2026, 12, day);
            IcsDayReader::importable(parsed, files, date.startOfDay(amsterdam),
                                     date.addDays(1).startOfDay(amsterdam), amsterdam);
        }
        QCOMPARE(parsed.readings(), 1);

        QVERIFY(calendarSourceWriteFile(path, oneEvent("DTSTART:20261214T100000\r\nDURATION:PT1H\r\n")));
        const QDate day(2026, 12, 14);
        const QList<CalendarEventDraft> events =
            IcsDayReader::importable(parsed, files, day.startOfDay(amsterdam),
                                     day.addDays(1).startOfDay(amsterdam), amsterdam)
                .events;
        QCOMPARE(parsed.readings(), 2);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].title, u"Event"_s);
    }

    // The files are read in the reading program's process, kept between
    // loads (so each file is parsed once); only the last day asked for is shown.
    void importerReadsInAProcessAndShowsTheLastDayAsked()
    {
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, IcsFixture::week()));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        bool firstDayShown = false;
        QObject::connect(&importer, &CalendarImporter::eventsChanged, &importer, [&importer, &firstDayShown] {
            for (const CalendarEventDraft& event : importer.events())
                firstDayShown = firstDayShown || event.title == u"Call with NY"_s;
        });
        importer.load(QDate(2026, 12, 14));
        QVERIFY(importer.loading());
        importer.load(QDate(2026, 12, 15));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QVERIFY(!firstDayShown);
        QCOMPARE(importer.events().size(), 1);
        QCOMPARE(importer.events()[0].title, u"Standup"_s);
        QCOMPARE(importer.events()[0].start, utc("2026-12-15T08:00:00Z"));
        const qint64 reading = importer.readingProcessOf(path);
        QVERIFY(reading > 0 && reading != QCoreApplication::applicationPid());
        importer.load(QDate(2026, 12, 14));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QCOMPARE(importer.events().size(), 5);
        QVERIFY(importer.problems().isEmpty());
        // The process stays for the importer's next loads.
        QCOMPARE(importer.readingProcessOf(path), reading);
    }

    // Rules that build many times in a period, read as the import sheet reads them: each shows what it
    // gives on the day, within a reading process whose memory is capped far below a period's whole set,
    // and none keeps the events after it from showing.
    void rulesOfManyTimesThroughTheReadingProcess_data()
    {
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<qsizetype>("more");
        // The events named for the times a window does not keep.
        QTest::addColumn<QStringList>("named");
        QByteArray everySecond = "0";
        for (int second = 1; second < 60; ++second)
            everySecond += "," + QByteArray::number(second);
        QByteArray everyMinute = everySecond;
        QByteArray everyHour = "0";
        for (int hour = 1; hour < 24; ++hour)
            everyHour += "," + QByteArray::number(hour);
        const auto event = [](const char* uid, const QByteArray& lines) {
            return "BEGIN:VEVENT\r\nUID:" + QByteArray(uid) + "\r\nSUMMARY:" + QByteArray(uid) + "\r\n" +
                   lines + "END:VEVENT\r\n";
        };
        const QByteArray daily =
            event("Daily", "DTSTART:20240101T140000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n");
        // Its ten million seconds ran out in April 2020.
        QTest::newRow("every second of each minute, counted out")
            << event("Seconds", "DTSTART:20200101T000000\r\nDURATION:PT1M\r\n"
                                "RRULE:FREQ=MINUTELY;BYSECOND=" +
                                    everySecond + ";COUNT=10000000\r\n") +
                   daily
            << QDate(2026, 12, 14) << QStringList{u"Daily"_s} << qsizetype(0) << QStringList();
        // A year of 31 million times: a window keeps the last 1440 of the day (from 23:36), the sheet lists
        // the first hundred of the day's events and names the rule.
        QTest::newRow("every second of every day of the year")
            << event("Year", "DTSTART:20240101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=YEARLY;"
                             "BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYHOUR=" +
                                 everyHour + ";BYMINUTE=" + everyMinute + ";BYSECOND=" + everySecond +
                                 "\r\n") +
                   daily
            << QDate(2026, 12, 14) << QStringList{u"Daily"_s} + QStringList(99, u"Year"_s)
            << qsizetype(1 + 1440 - 100) << QStringList{u"Year"_s};
        // The first 1440 of its times that run on the day: from a minute before it.
        QTest::newRow("every second")
            << event("Seconds", "DTSTART:20261201T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=SECONDLY\r\n")
            << QDate(2026, 12, 14) << QStringList(100, u"Seconds"_s) << qsizetype(1440 - 100)
            << QStringList{u"Seconds"_s};
        // All its 1440 times of the day: the one that ends as the day begins takes no place.
        QTest::newRow("every minute, a minute long")
            << event("Minutes", "DTSTART:20261201T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY\r\n")
            << QDate(2026, 12, 14) << QStringList(100, u"Minutes"_s) << qsizetype(1440 - 100)
            << QStringList();
        // Twice a day for 500 days from 1 January 2024, to mid-May 2025.
        QTest::newRow("counted twice an hour at nine, then a daily event")
            << event("Counted", "DTSTART:20240101T090000\r\nDURATION:PT15M\r\n"
                                "RRULE:FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30;COUNT=1000\r\n") +
                   daily
            << QDate(2025, 3, 3) << QStringList{u"Counted"_s, u"Counted"_s, u"Daily"_s} << qsizetype(0)
            << QStringList();
        QTest::newRow("counted twice an hour at nine, after its count")
            << event("Counted", "DTSTART:20240101T090000\r\nDURATION:PT15M\r\n"
                                "RRULE:FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30;COUNT=1000\r\n") +
                   daily
            << QDate(2025, 5, 20) << QStringList{u"Daily"_s} << qsizetype(0) << QStringList();
    }

    void rulesOfManyTimesThroughTheReadingProcess()
    {
        QFETCH(QByteArray, events);
        QFETCH(QDate, day);
        QFETCH(QStringList, titles);
        QFETCH(qsizetype, more);
        QFETCH(QStringList, named);
        qputenv("VORNELO_READ_CALENDAR_MEGABYTES", "512");
        const auto uncapped = qScopeGuard([] { qunsetenv("VORNELO_READ_CALENDAR_MEGABYTES"); });
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"many.ics"_s);
        QVERIFY(calendarSourceWriteFile(path,
                                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n"));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        importer.load(day);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QCOMPARE(problemsShown(importer.problems()),
                 named.isEmpty() ? QStringList()
                                 : QStringList{u"%1: %2 (+0)"_s.arg(int(CalendarFileProblem::Kind::cutShort))
                                                   .arg(named.join(u", "_s))});
        QStringList shown;
        for (const CalendarEventDraft& event : importer.events())
            shown.append(event.title);
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, titles);
        QCOMPARE(importer.moreEvents(), more);
    }

    // A rule counted twice a day at nine for ten days, beside a lone meeting, read as the sheet reads it:
    // one day at a time in one reading process, whichever day comes first. Each day of its count shows
    // its two times (with a length of a day and more, also those of the day before that still run), and
    // no day after it.
    void aCountedRuleShowsOnEachOfItsDays_data()
    {
        QTest::addColumn<QByteArray>("duration");
        QTest::addColumn<QStringList>("days");
        const QStringList quarterOfAnHour{u"16: 16 09:00 Standup, 16 09:30 Standup"_s,
                                          u"17: 17 09:00 Standup, 17 09:30 Standup, 17 14:00 Lone meeting"_s,
                                          u"18: 18 09:00 Standup, 18 09:30 Standup"_s,
                                          u"25: 25 09:00 Standup, 25 09:30 Standup"_s, u"26: "_s};
        QTest::newRow("a quarter of an hour") << QByteArray("PT15M") << quarterOfAnHour;
        QTest::newRow("a quarter of an hour, its second day first")
            << QByteArray("PT15M") << QStringList{quarterOfAnHour[1], quarterOfAnHour[0], quarterOfAnHour[2]};
        const QStringList dayAndSixHours{
            u"16: 16 09:00 Standup, 16 09:30 Standup"_s,
            u"17: 16 09:00 Standup, 16 09:30 Standup, 17 09:00 Standup, 17 09:30 Standup, 17 14:00 Lone meeting"_s,
            u"18: 17 09:00 Standup, 17 09:30 Standup, 18 09:00 Standup, 18 09:30 Standup"_s,
            u"19: 18 09:00 Standup, 18 09:30 Standup, 19 09:00 Standup, 19 09:30 Standup"_s,
            u"26: 25 09:00 Standup, 25 09:30 Standup"_s};
        QTest::newRow("a day and six hours") << QByteArray("P1DT6H") << dayAndSixHours;
        QTest::newRow("a day and six hours, its fourth day first")
            << QByteArray("P1DT6H") << QStringList{dayAndSixHours[3], dayAndSixHours[1], dayAndSixHours[2]};
    }

    void aCountedRuleShowsOnEachOfItsDays()
    {
        QFETCH(QByteArray, duration);
        QFETCH(QStringList, days);
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"standup.ics"_s);
        QVERIFY(calendarSourceWriteFile(
            path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                  "BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:20261216T090000\r\n"
                  "DURATION:" +
                      duration +
                      "\r\nRRULE:FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30;COUNT=20\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:lone\r\nSUMMARY:Lone meeting\r\n"
                      "DTSTART:20261217T140000\r\nDURATION:PT1H\r\nEND:VEVENT\r\n"
                      "END:VCALENDAR\r\n"));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        QStringList shown;
        for (const QString& expected : std::as_const(days)) {
            const QString dayOfMonth = expected.section(u':', 0, 0);
            importer.load(QDate(2026, 12, dayOfMonth.toInt()));
            QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
            QVERIFY(importer.problems().isEmpty());
            shown.append(dayOfMonth + u": "_s + occurrencesShown(importer.events(), true));
        }
        QCOMPARE(shown, days);
    }

    // A work calendar of hundreds of counted series that ended years ago beside live counted meetings,
    // read as the sheet reads it, its days in no order: each live series shows on each of its days, the
    // ended ones on none, and no day carries a note, for nothing is lost.
    void liveCountedSeriesBesideHundredsThatEnded()
    {
        const QList<CalendarSourceSeries> series = calendarSourceWorkSeries(300);
        QByteArray events;
        for (const CalendarSourceSeries& one : series)
            events += one.event();
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(path,
                                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n"));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        for (const QDate day :
             {QDate(2026, 12, 23), QDate(2026, 12, 21), QDate(2026, 12, 31), QDate(2027, 1, 5),
              QDate(2026, 12, 22), QDate(2027, 1, 1), QDate(2027, 1, 4)}) {
            QStringList expected;
            for (const CalendarSourceSeries& one : series) {
                if (one.shownOn(day))
                    expected.append(QDateTime(day, one.start.time()).toString(u"dd HH:mm"_s) + u' ' +
                                    QString::fromLatin1(one.title));
            }
            QVERIFY(!expected.isEmpty());
            importer.load(day);
            QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
            QCOMPARE(problemsShown(importer.problems()), QStringList());
            QCOMPARE(occurrencesShown(importer.events(), true), expected.join(u", "_s));
        }
    }

    // A calendar kept for years, its ended series ahead of the live meetings, read as the sheet reads it:
    // the first day a fresh reading process is asked for shows every live meeting of the day, as does a
    // later day, with no note.
    void firstDayOfALongLivedCalendar_data()
    {
        QTest::addColumn<int>("ended");
        QTest::addColumn<LongLivedCalendar::Ended>("kind");
        QTest::newRow("1,500 ended series of fifteen shapes")
            << 1500 << LongLivedCalendar::Ended::fifteenShapes;
        QTest::newRow("800 ended on the last weekday of the month")
            << 800 << LongLivedCalendar::Ended::lastWeekdayOfTheMonth;
        QTest::newRow("800 ended every other week") << 800 << LongLivedCalendar::Ended::everyOtherWeek;
    }

    void firstDayOfALongLivedCalendar()
    {
        QFETCH(int, ended);
        QFETCH(LongLivedCalendar::Ended, kind);
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"kept.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, LongLivedCalendar::text(ended, kind)));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        for (const QDate day : {QDate(2026, 12, 31), QDate(2026, 12, 30)}) {
            QStringList expected;
            for (const LongLivedCalendar::Series& series : LongLivedCalendar::live()) {
                if (!series.fallsOn(day))
                    continue;
                expected.append(QDateTime(day, series.start.time()).toString(u"dd HH:mm"_s) + u' ' +
                                QString::fromLatin1(series.title));
                // Its rule's other hour of the day.
                if (series.rule.startsWith("FREQ=HOURLY"))
                    expected.append(day.toString(u"dd"_s) + u" 16:00 "_s + QString::fromLatin1(series.title));
            }
            std::sort(expected.begin(), expected.end());
            importer.load(day);
            QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
            QCOMPARE(problemsShown(importer.problems()), QStringList());
            QCOMPARE(occurrencesShown(importer.events(), true), expected.join(u", "_s));
        }
    }

    // Cancelled days and extra dates listed by the thousand on one folded line, read as the sheet reads
    // them: every value counts, the last as the first. Each day asked: "yyyy-MM-dd:" and its occurrences
    // as "dd HH:mm" in Amsterdam with their minutes.
    void longListsOfDatesThroughTheReadingProcess_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("days");
        const auto list = [](const QByteArray& name, const QDateTime& first, int count,
                             const QByteArray& after) {
            QByteArray line = name + ':';
            for (int index = 0; index < count; ++index)
                line += (index ? "," : "") +
                        first.addDays(index).toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1() + after;
            return calendarSourceFolded(line);
        };
        // 1 January 2024 to 31 December 2026; the 501st is 15 May 2025.
        QTest::newRow("a daily meeting with 1,096 cancelled days on one line")
            << "DTSTART:20240101T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n" +
                   list("EXDATE", QDateTime(QDate(2024, 1, 1), QTime(9, 0)), 1096, {})
            << QStringList{u"2025-05-14: "_s, u"2025-05-15: "_s, u"2026-12-17: "_s, u"2026-12-31: "_s,
                           u"2027-01-01: 01 09:00 60"_s};
        // 5 January 2021 to 13 July 2026; the 501st is 20 May 2022.
        QTest::newRow("2,016 extra dates on one line")
            << "DTSTART:20210104T100000\r\nDURATION:PT1H\r\n" +
                   list("RDATE", QDateTime(QDate(2021, 1, 5), QTime(10, 0)), 2016, {})
            << QStringList{u"2022-05-19: 19 10:00 60"_s, u"2022-05-20: 20 10:00 60"_s,
                           u"2026-07-13: 13 10:00 60"_s, u"2026-07-14: "_s};
        // Each keeps the zone its line names: nine in New York is three in Amsterdam in winter.
        QTest::newRow("extra dates of another zone on one line")
            << "DTSTART:20260601T090000\r\nDURATION:PT1H\r\n" +
                   list("RDATE;TZID=America/New_York", QDateTime(QDate(2026, 6, 1), QTime(9, 0)), 700, {})
            << QStringList{u"2026-06-01: 01 09:00 60, 01 15:00 60"_s, u"2027-12-17: 17 15:00 60"_s,
                           u"2028-05-01: "_s};
        QTest::newRow("extra periods on one line")
            << "DTSTART:20260101T080000Z\r\nDURATION:PT1H\r\n" +
                   list("RDATE;VALUE=PERIOD", QDateTime(QDate(2026, 1, 2), QTime(12, 0), QTimeZone::utc()),
                        700, "Z/PT2H")
            << QStringList{u"2026-01-02: 02 13:00 120"_s, u"2027-12-02: 02 13:00 120"_s, u"2027-12-03: "_s};
    }

    void longListsOfDatesThroughTheReadingProcess()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, days);
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"lists.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, oneEvent(lines)));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        QStringList shown;
        for (const QString& expected : std::as_const(days)) {
            const QDate day = QDate::fromString(expected.section(u':', 0, 0), Qt::ISODate);
            importer.load(day);
            QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
            QCOMPARE(problemsShown(importer.problems()), QStringList());
            QStringList occurrences;
            for (const CalendarEventDraft& event : importer.events())
                occurrences.append(occurrencesShown({event}) + u' ' +
                                   QString::number(event.durationSeconds / 60));
            shown.append(day.toString(Qt::ISODate) + u": "_s + occurrences.join(u", "_s));
        }
        QCOMPARE(shown, days);
    }

    // One event read as the sheet reads it, a day after another: each day's occurrences with their
    // lengths, and the note of a rule that could not be worked out.
    void oneEventThroughTheReadingProcess_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("days");
        const QString named = u" / %1: Event (+0)"_s.arg(int(CalendarFileProblem::Kind::cutShort));
        // Each period shows on its day with its own length, one that runs past midnight on the next day
        // too; the event's own length is an hour.
        QTest::newRow("extra dates as periods")
            << QByteArray("DTSTART:20261201T100000Z\r\nDURATION:PT1H\r\n"
                          "RDATE;VALUE=PERIOD:20261217T130000Z/20261217T150000Z,20261218T090000Z/PT3H\r\n"
                          "RDATE;VALUE=PERIOD:20261218T220000Z/PT4H\r\n"
                          "RDATE;VALUE=PERIOD;TZID=America/New_York:20261220T090000/20261220T103000\r\n"
                          "RDATE:20261221T080000Z\r\n")
            << QStringList{u"16: "_s,
                           u"17: 17 14:00 120"_s,
                           u"18: 18 10:00 180, 18 23:00 240"_s,
                           u"19: 18 23:00 240"_s,
                           u"20: 20 15:00 90"_s,
                           u"21: 21 09:00 60"_s};
        QTest::newRow("an extra period left out")
            << QByteArray("DTSTART:20261201T100000Z\r\nDURATION:PT1H\r\n"
                          "RDATE;VALUE=PERIOD:20261217T130000Z/PT2H,20261218T090000Z/PT3H\r\n"
                          "EXDATE:20261218T090000Z\r\n")
            << QStringList{u"17: 17 14:00 120"_s, u"18: "_s};
        // The start counts as the first of two though the rule, on its twentieth second, does not give it.
        QTest::newRow("twice every twelve hours from a start off the rule")
            << QByteArray("DTSTART:20261217T013000Z\r\nDURATION:PT30M\r\n"
                          "RRULE:FREQ=HOURLY;INTERVAL=12;BYSECOND=20;COUNT=2\r\n")
            << QStringList{u"16: "_s, u"17: 17 02:30 30, 17 02:30:20 30"_s, u"18: "_s};
        // An interval libical cannot hold is not read as another: the start shows, and the rule is named on
        // the days it could fall on only (a second before nine the next day; the day of its start).
        QTest::newRow("an interval past what libical holds")
            << QByteArray(
                   "DTSTART:20261216T090000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=SECONDLY;INTERVAL=86399\r\n")
            << QStringList{u"16: 16 10:00 30"_s + named, u"17: "_s + named};
        QTest::newRow("a daily interval past what libical holds")
            << QByteArray("DTSTART:20261216T090000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;INTERVAL=65537\r\n")
            << QStringList{u"16: 16 10:00 30"_s + named, u"17: "_s, u"31: "_s};
        // 40,000 minutes after nine on 18 November: 03:40 on 16 December, and then in January.
        QTest::newRow("a minutely interval past what libical holds")
            << QByteArray(
                   "DTSTART:20261118T090000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=MINUTELY;INTERVAL=40000\r\n")
            << QStringList{u"15: "_s, u"16: "_s + named, u"17: "_s, u"31: "_s};
        QTest::newRow("a weekly interval past what libical holds, on two days until the day after its start")
            << QByteArray("DTSTART:20261214T090000Z\r\nDURATION:PT30M\r\n"
                          "RRULE:FREQ=WEEKLY;INTERVAL=40000;BYDAY=MO,WE;UNTIL=20261215T120000Z\r\n")
            << QStringList{u"14: 14 10:00 30"_s + named, u"15: "_s, u"16: "_s, u"17: "_s};
    }

    void oneEventThroughTheReadingProcess()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, days);
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"event.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, oneEvent(lines)));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        QStringList shown;
        for (const QString& expected : std::as_const(days)) {
            const QString dayOfMonth = expected.section(u':', 0, 0);
            importer.load(QDate(2026, 12, dayOfMonth.toInt()));
            QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
            QStringList occurrences;
            for (const CalendarEventDraft& event : importer.events())
                occurrences.append(occurrencesShown({event}) + u' ' +
                                   QString::number(event.durationSeconds / 60));
            QString day = dayOfMonth + u": "_s + occurrences.join(u", "_s);
            if (!importer.problems().isEmpty())
                day += u" / "_s + problemsShown(importer.problems()).join(u"; "_s);
            shown.append(day);
        }
        QCOMPARE(shown, days);
    }

    // Counted hourly, minutely and secondly rules over the days around their count, in the user's zone,
    // in UTC and in another zone: a calendar kept and asked day after day, and one read afresh for each
    // day, show each day's times, "dd HH:mm" in Amsterdam, from the day before the start on.
    void countedRulesOfTheDayOverTheirDays_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("days");
        const auto rule = [](const char* start, const char* duration, const char* rule) {
            return "DTSTART" + QByteArray(start) + "\r\nDURATION:" + duration + "\r\nRRULE:" + rule + "\r\n";
        };
        QTest::newRow("every six hours on the hour and half past, eleven times")
            << rule(":20261216T030000", "PT15M", "FREQ=HOURLY;INTERVAL=6;BYMINUTE=0,30;COUNT=11")
            << QStringList{
                   u""_s, u"16 03:00, 16 03:30, 16 09:00, 16 09:30, 16 15:00, 16 15:30, 16 21:00, 16 21:30"_s,
                   u"17 03:00, 17 03:30, 17 09:00"_s, u""_s};
        QTest::newRow("twice a day with its seconds, five times")
            << rule(":20261216T060000", "PT1M", "FREQ=MINUTELY;INTERVAL=720;BYSECOND=0,30;COUNT=5")
            << QStringList{u""_s, u"16 06:00, 16 06:00:30, 16 18:00, 16 18:00:30"_s, u"17 06:00"_s, u""_s};
        QTest::newRow("every half hour of two hours, by the second, six times")
            << rule(":20261216T080000", "PT15M", "FREQ=SECONDLY;INTERVAL=1800;BYHOUR=8,20;COUNT=6")
            << QStringList{u""_s, u"16 08:00, 16 08:30, 16 20:00, 16 20:30"_s, u"17 08:00, 17 08:30"_s,
                           u""_s};
        QTest::newRow("at nine and half past on three weekdays, five times")
            << rule(":20261216T090000", "PT15M", "FREQ=MINUTELY;INTERVAL=30;BYHOUR=9;BYDAY=MO,WE,FR;COUNT=5")
            << QStringList{u""_s, u"16 09:00, 16 09:30"_s, u""_s, u"18 09:00, 18 09:30"_s, u""_s,
                           u""_s, u"21 09:00"_s,           u""_s};
        // The start is the first of the count, though the rule does not give it.
        QTest::newRow("from a start the rule does not give, five times")
            << rule(":20261216T091500", "PT15M", "FREQ=HOURLY;BYHOUR=10,14;COUNT=5")
            << QStringList{u""_s, u"16 09:15, 16 10:15, 16 14:15"_s, u"17 10:15, 17 14:15"_s, u""_s};
        QTest::newRow("half past eleven at night for two hours, three times")
            << rule(":20261216T233000", "PT2H", "FREQ=MINUTELY;BYHOUR=23;BYMINUTE=30;COUNT=3")
            << QStringList{u""_s,         u"16 23:30"_s, u"16 23:30, 17 23:30"_s, u"17 23:30, 18 23:30"_s,
                           u"18 23:30"_s, u""_s};
        // 86,400 seconds are six more than a multiple of seven: the grid is at 06:51:07 every seventh day.
        QTest::newRow("every seven seconds, at one second of the day, ten times")
            << rule(":20261201T065107", "PT15M",
                    "FREQ=SECONDLY;INTERVAL=7;BYHOUR=6;BYMINUTE=51;BYSECOND=7;COUNT=10")
            << QStringList{u"15 06:51:07"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"22 06:51:07"_s};
        QTest::newRow("in UTC, four times")
            << rule(":20261216T090000Z", "PT15M", "FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30;COUNT=4")
            << QStringList{u""_s, u"16 10:00, 16 10:30"_s, u"17 10:00, 17 10:30"_s, u""_s};
        QTest::newRow("in New York, four times")
            << rule(";TZID=America/New_York:20261216T090000", "PT15M", "FREQ=HOURLY;BYHOUR=9,10;COUNT=4")
            << QStringList{u""_s, u"16 15:00, 16 16:00"_s, u"17 15:00, 17 16:00"_s, u""_s};
    }

    void countedRulesOfTheDayOverTheirDays()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, days);
        const QByteArray text = oneEvent(lines);
        const std::shared_ptr<IcsReader::ParsedCalendar> kept = IcsReader::ParsedCalendar::parse(text);
        QStringList dayAfterDay;
        QStringList afresh;
        for (QDate day(2026, 12, 15); dayAfterDay.size() < days.size(); day = day.addDays(1)) {
            const QDateTime from = day.startOfDay(amsterdam);
            const QDateTime to = day.addDays(1).startOfDay(amsterdam);
            IcsReader::ReadNotes notes;
            dayAfterDay.append(occurrencesShown(kept->eventsBetween({}, from, to, amsterdam, {}, &notes)));
            QCOMPARE(notes.cutShort, QStringList());
            afresh.append(occurrencesShown(IcsReader::eventsBetween(text, {}, from, to, amsterdam)));
        }
        QCOMPARE(dayAfterDay, days);
        QCOMPARE(afresh, days);
    }

    // Rules whose steps build thousands of times to keep a few, counted from long ago, before four meetings
    // and a daily standup, read as the sheet reads them, a day and the next: each such rule is cut short
    // within its own steps and named, one line of them or twenty, and the other events show; the file's
    // time limit is never what ends the read.
    void rulesBuildingMuchToKeepLittle_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("lines");
        // The first second of every fifth hour, from 3,600 built a step.
        const QByteArray firstSeconds = "DTSTART:19900101T000000\r\nDURATION:PT30M\r\n"
                                        "RRULE:FREQ=HOURLY;INTERVAL=5;BYMINUTE=" +
                                        valuesFromZero(60) + ";BYSECOND=" + valuesFromZero(60) +
                                        ";BYSETPOS=1;COUNT=100000000\r\n";
        // 385 of each weekday's 1,440 minutes, counted a day at a time from 1800 (every day's would plainly
        // be over: each day gives 385).
        QByteArray places = "1";
        for (int place = 2; place <= 366; ++place)
            places += "," + QByteArray::number(place);
        for (int place = 1; place <= 19; ++place)
            places += ",-" + QByteArray::number(place);
        const QByteArray minutesByPlace = "DTSTART:18000101T000000\r\nDURATION:PT1M\r\n"
                                          "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=" +
                                          valuesFromZero(24) + ";BYMINUTE=" + valuesFromZero(60) +
                                          ";BYSETPOS=" + places + ";COUNT=20000000\r\n";
        QTest::newRow("first seconds of every fifth hour") << firstSeconds << 1;
        QTest::newRow("first seconds of every fifth hour, twenty lines") << firstSeconds << 20;
        QTest::newRow("minutes by their places") << minutesByPlace << 1;
        QTest::newRow("minutes by their places, twenty lines") << minutesByPlace << 20;
    }

    void rulesBuildingMuchToKeepLittle()
    {
        QFETCH(QByteArray, rule);
        QFETCH(int, lines);
        QByteArray events;
        QStringList costly;
        for (int line = 1; line <= lines; ++line) {
            costly.append(u"Costly %1"_s.arg(line));
            events += "BEGIN:VEVENT\r\nUID:costly" + QByteArray::number(line) +
                      "\r\nSUMMARY:" + costly.last().toUtf8() + "\r\n" + rule + "END:VEVENT\r\n";
        }
        for (int hour = 10; hour < 14; ++hour)
            events += "BEGIN:VEVENT\r\nUID:ordinary" + QByteArray::number(hour) + "\r\nSUMMARY:Ordinary\r\n" +
                      "DTSTART:20261217T" + QByteArray::number(hour) +
                      "0000\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
        events += "BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:20261201T090000\r\n"
                  "DURATION:PT15M\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n";
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"costly.ics"_s);
        QVERIFY(calendarSourceWriteFile(path,
                                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n"));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        const QStringList named{
            u"%1: %2 (+%3)"_s.arg(int(CalendarFileProblem::Kind::cutShort))
                .arg(costly.first(std::min<qsizetype>(costly.size(), IcsReader::cutShortNamed)).join(u", "_s))
                .arg(std::max<qsizetype>(0, costly.size() - IcsReader::cutShortNamed))};
        for (const QDate day : {QDate(2026, 12, 17), QDate(2026, 12, 18)}) {
            importer.load(day);
            QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
            QCOMPARE(problemsShown(importer.problems()), named);
            QStringList shown;
            for (const CalendarEventDraft& event : importer.events())
                shown.append(event.title);
            QCOMPARE(shown, day.day() == 17 ? QStringList{u"Standup"_s} + QStringList(4, u"Ordinary"_s)
                                            : QStringList{u"Standup"_s});
        }
    }

    // Rules of every second that keep a few times of each hour, several in a file, read as the sheet reads
    // them: each shows all its times of the day, and none is named as cut short.
    void rulesOfEverySecondShareTheRead_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("perDay");
        QTest::newRow("on the hour, four lines")
            << QByteArray("FREQ=SECONDLY;BYMINUTE=0;BYSECOND=0") << 4 << 24;
        QTest::newRow("each minute of nine o'clock, three lines")
            << QByteArray("FREQ=SECONDLY;BYHOUR=9;BYSECOND=0") << 3 << 60;
        QTest::newRow("twice an hour from Monday to Friday, four lines")
            << QByteArray("FREQ=SECONDLY;BYDAY=MO,TU,WE,TH,FR;BYMINUTE=15,45;BYSECOND=30") << 4 << 48;
    }

    void rulesOfEverySecondShareTheRead()
    {
        QFETCH(QByteArray, rule);
        QFETCH(int, lines);
        QFETCH(int, perDay);
        QByteArray events;
        for (int line = 1; line <= lines; ++line)
            events += "BEGIN:VEVENT\r\nUID:second" + QByteArray::number(line) + "\r\nSUMMARY:Seconds " +
                      QByteArray::number(line) +
                      "\r\nDTSTART:20261201T000000\r\nDURATION:PT5M\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n";
        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"seconds.ics"_s);
        QVERIFY(calendarSourceWriteFile(path,
                                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n"));
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        importer.load(QDate(2026, 12, 17));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QCOMPARE(problemsShown(importer.problems()), QStringList());
        QCOMPARE(importer.events().size() + importer.moreEvents(), lines * perDay);
    }

    // The reading program beside a folder without the calendar module says
    // why it cannot read; a later load with the module there reads the day.
    void importerWithoutTheCalendarModule()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(path, IcsFixture::week()));
        const QTemporaryDir lonely;
        const QString copied = lonely.filePath(u"vornelo-calendar"_s);
        QVERIFY(QFile::copy(calendarSourceReadingProgram(), copied));
        CalendarImporter::setReadingProgram(copied);
        CalendarImporter importer(
            [path] {
                return QList<CalendarFolders::CalendarFile>{{path, {}}};
            },
            amsterdam);
        importer.load(QDate(2026, 12, 14));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QVERIFY2(importer.readerError().contains(u"vornelo-calendar-ics"_s),
                 qPrintable(importer.readerError()));
        QCOMPARE(importer.events().size(), 0);

        CalendarImporter::setReadingProgram(calendarSourceReadingProgram());
        importer.load(QDate(2026, 12, 14));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QVERIFY(importer.readerError().isEmpty());
        QCOMPARE(importer.events().size(), 5);
    }

    // The reading process itself: it names each file before reading it, stops
    // a day when signalled (here inside rules that never reach their days,
    // which take a minute and more), then reads the next day asked for,
    // keeps parsed the files a request reads or names to keep, and ends when
    // its input does.
    void readingProcessStopsWhenSignalledAndReadsOn()
    {
        const QTemporaryDir dir;
        const QString week = dir.filePath(u"work.ics"_s);
        QVERIFY(calendarSourceWriteFile(week, IcsFixture::week()));
        const QString hostile = qEnvironmentVariable("VORNELO_SOURCE_DIR") +
                                u"/tests/fuzz/seeds/ics/monthly-never-the-31st-ten-events"_s;
        QProcess process;
        process.setProgram(calendarSourceReadingProgram());
        process.start();
        QVERIFY(process.waitForStarted());
        CalendarReadingWire::FrameReader output;
        CalendarReadingWire::Request request;
        const QDate day(2026, 12, 14);
        request.from = day.startOfDay(amsterdam);
        request.to = day.addDays(1).startOfDay(amsterdam);
        request.zone = amsterdam;
        const auto next = [&process, &output, &request]() -> std::optional<CalendarReadingWire::Message> {
            while (true) {
                if (const std::optional<QByteArray> payload = output.next())
                    return CalendarReadingWire::decodeMessage(*payload, request);
                if (output.broken() || !process.waitForReadyRead(30000))
                    return std::nullopt;
                output.append(process.readAllStandardOutput());
            }
        };
        using Kind = CalendarReadingWire::Message::Kind;

        // The smaller file first.
        request.files = {{hostile, {}}, {week, {}}};
        process.write(CalendarReadingWire::frame(CalendarReadingWire::encode(request)));
        std::optional<CalendarReadingWire::Message> message = next();
        QVERIFY(message && message->kind == Kind::onFile && message->file == 1);
        message = next();
        QVERIFY(message && message->kind == Kind::part && message->file == 1);
        message = next();
        QVERIFY(message && message->kind == Kind::onFile && message->file == 0);
        QCOMPARE(message->parseBytes, QFileInfo(hostile).size());
        QCOMPARE(::kill(pid_t(process.processId()), SIGUSR1), 0);
        message = next();
        QVERIFY(message && message->kind == Kind::stopped);

        request.files = {{week, {}}};
        process.write(CalendarReadingWire::frame(CalendarReadingWire::encode(request)));
        message = next();
        QVERIFY(message && message->kind == Kind::onFile);
        message = next();
        QVERIFY(message && message->kind == Kind::part && message->file == 0);
        QCOMPARE(message->total, 5);
        QCOMPARE(message->day.events.size(), 5);
        message = next();
        QVERIFY(message && message->kind == Kind::done);

        // A file that a request neither reads nor keeps is forgotten; one it keeps is not parsed again.
        const QString other = dir.filePath(u"other.ics"_s);
        QVERIFY(calendarSourceWriteFile(other, oneEvent("DTSTART:20261214T100000\r\nDURATION:PT1H\r\n")));
        const auto parsedOnRead = [&](const QString& path, const QStringList& keep) -> qint64 {
            request.files = {{path, {}}};
            request.keep = keep;
            process.write(CalendarReadingWire::frame(CalendarReadingWire::encode(request)));
            const std::optional<CalendarReadingWire::Message> on = next();
            const std::optional<CalendarReadingWire::Message> part = next();
            const std::optional<CalendarReadingWire::Message> done = next();
            return on && on->kind == Kind::onFile && part && part->kind == Kind::part && done &&
                           done->kind == Kind::done
                       ? on->parseBytes
                       : -1;
        };
        QCOMPARE(parsedOnRead(other, {week}), QFileInfo(other).size());
        QCOMPARE(parsedOnRead(week, {}), 0);
        QCOMPARE(parsedOnRead(other, {}), QFileInfo(other).size());
        QCOMPARE(parsedOnRead(week, {}), QFileInfo(week).size());
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }

    // A missing reading program is a reason too, not a hang.
    void importerWithoutTheReadingProgram()
    {
        CalendarImporter::setReadingProgram(u"/nonexistent/vornelo-calendar"_s);
        const auto restore =
            qScopeGuard([] { CalendarImporter::setReadingProgram(calendarSourceReadingProgram()); });
        CalendarImporter importer([] { return QList<CalendarFolders::CalendarFile>{}; }, amsterdam);
        importer.load(QDate(2026, 12, 14));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QVERIFY2(importer.readerError().contains(u"/nonexistent/vornelo-calendar"_s),
                 qPrintable(importer.readerError()));
    }

    // Answers of the reading process are outside input: anything but a
    // well-formed message of the request is refused.
    void readingWireIsStrict_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("on a file") << QByteArray(R"({"on":0,"parse":0})") << true;
        QTest::newRow("on a file to parse") << QByteArray(R"({"on":0,"parse":1200})") << true;
        QTest::newRow("on a file not asked for") << QByteArray(R"({"on":1,"parse":0})") << false;
        QTest::newRow("on half a file") << QByteArray(R"({"on":0.5,"parse":0})") << false;
        QTest::newRow("on a file without its parse") << QByteArray(R"({"on":0})") << false;
        QTest::newRow("parsing more than is read")
            << QByteArray(R"({"on":0,"parse":)" + QByteArray::number(largestCalendarFileBytes + 1) + "}")
            << false;
        QTest::newRow("a part") << QByteArray(R"({"part":0,"events":[],"total":0,"problems":[]})") << true;
        QTest::newRow("a part of a file not asked for")
            << QByteArray(R"({"part":1,"events":[],"total":0,"problems":[]})") << false;
        QTest::newRow("a part of no file") << QByteArray(R"({"events":[],"total":0,"problems":[]})") << false;
        QTest::newRow("a key too many")
            << QByteArray(R"({"part":0,"events":[],"total":0,"problems":[],"x":1})") << false;
        QTest::newRow("fewer counted than sent")
            << QByteArray(
                   R"({"part":0,"events":[{"id":"a","title":"t","calendar":"c","color":null,"start":0,"end":60000,)"
                   R"("seconds":60,"location":null,"attendees":0,"notes":null}],"total":0,"problems":[]})")
            << false;
        QTest::newRow("an event")
            << QByteArray(
                   R"({"part":0,"events":[{"id":"a","title":"t","calendar":"c","color":"#FF0000","start":0,)"
                   R"("end":60000,"seconds":60,"location":null,"attendees":2,"notes":"n"}],"total":7,"problems":[]})")
            << true;
        QTest::newRow("a problem of no known kind")
            << QByteArray(
                   R"({"part":0,"events":[],"total":0,"problems":[{"calendar":"c","kind":"odd","detail":"","titles":[],)"
                   R"("more":0}]})")
            << false;
        QTest::newRow("a problem naming some events and counting more")
            << QByteArray(R"({"part":0,"events":[],"total":0,"problems":[{"calendar":"c","kind":"cutShort",)"
                          R"("detail":"","titles":["a"],"more":2}]})")
            << true;
        QTest::newRow("a problem counting fewer than none")
            << QByteArray(R"({"part":0,"events":[],"total":0,"problems":[{"calendar":"c","kind":"cutShort",)"
                          R"("detail":"","titles":["a"],"more":-1}]})")
            << false;
        QTest::newRow("no JSON") << QByteArray("{") << false;
        QTest::newRow("done") << QByteArray(R"({"done":true})") << true;
        QTest::newRow("not done") << QByteArray(R"({"done":false})") << false;
        QTest::newRow("stopped") << QByteArray(R"({"stopped":true})") << true;
    }

    void readingWireIsStrict()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, accepted);
        CalendarReadingWire::Request request;
        request.files = {{u"/a.ics"_s, {}}};
        request.zone = amsterdam;
        QCOMPARE(CalendarReadingWire::decodeMessage(payload, request).has_value(), accepted);
    }

    // The events cut short that a problem does not name cross to the application counted, with the titles
    // past those sent.
    void problemsCountTheTitlesTheyDoNotSend()
    {
        CalendarDay day;
        QStringList titles;
        for (int index = 0; index < CalendarReadingWire::sentTitleLimit + 3; ++index)
            titles.append(u"Costly "_s + QString::number(index));
        day.problems.append({u"Work"_s, CalendarFileProblem::Kind::cutShort, {}, titles, 4});
        CalendarReadingWire::Request request;
        request.files = {{u"/a.ics"_s, {}}};
        request.zone = amsterdam;
        const std::optional<CalendarReadingWire::Message> message =
            CalendarReadingWire::decodeMessage(CalendarReadingWire::filePart(0, day), request);
        QVERIFY(message);
        QCOMPARE(message->day.problems.size(), 1);
        QCOMPARE(message->day.problems[0].titles, titles.first(CalendarReadingWire::sentTitleLimit));
        QCOMPARE(message->day.problems[0].moreTitles, 4 + 3);
    }

    // Frames are cut from bytes as they come; a head that is no length, or a
    // length past the bound, breaks the reader for good.
    void readingFramesAreBounded()
    {
        CalendarReadingWire::FrameReader reader;
        const QByteArray two = CalendarReadingWire::frame("abc") + CalendarReadingWire::frame("de");
        reader.append(two.left(3));
        QVERIFY(!reader.next());
        reader.append(two.mid(3));
        QCOMPARE(reader.next(), QByteArray("abc"));
        QCOMPARE(reader.next(), QByteArray("de"));
        QVERIFY(!reader.broken());
        CalendarReadingWire::FrameReader huge;
        huge.append(QByteArray::number(CalendarReadingWire::maxFrameBytes + 1) + '\n');
        QVERIFY(!huge.next());
        QVERIFY(huge.broken());
        CalendarReadingWire::FrameReader headless;
        headless.append(QByteArray(40, '7'));
        QVERIFY(!headless.next());
        QVERIFY(headless.broken());
    }

    void zonesOfTimes_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("without zone: the user's")
            << QByteArray("DTSTART:20261214T100000") << utc("2026-12-14T09:00:00Z");
        QTest::newRow("zone named without its rules")
            << QByteArray("DTSTART;TZID=America/New_York:20261214T100000") << utc("2026-12-14T15:00:00Z");
        QTest::newRow("UTC") << QByteArray("DTSTART:20261214T100000Z") << utc("2026-12-14T10:00:00Z");
    }

    void zonesOfTimes()
    {
        QFETCH(QByteArray, start);
        QFETCH(QDateTime, expected);
        const QByteArray text =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:f\r\nSUMMARY:Desk\r\n" + start +
            "\r\nDURATION:PT1H\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const QDate day(2026, 12, 14);
        const QList<CalendarEventDraft> events = IcsReader::eventsBetween(
            text, {}, day.startOfDay(amsterdam), day.addDays(1).startOfDay(amsterdam), amsterdam);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].start, expected);
        QCOMPARE(events[0].durationSeconds, 3600);
    }

    void brokenTextGivesNoEvents()
    {
        const QDate day(2026, 12, 14);
        QVERIFY(IcsReader::eventsBetween("not a calendar", {}, day.startOfDay(amsterdam),
                                         day.addDays(1).startOfDay(amsterdam), amsterdam)
                    .isEmpty());
    }

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::newRow("lower with mark") << u"#1badf8"_s << std::optional(u"#1BADF8"_s);
        QTest::newRow("upper without") << u"1BADF8"_s << std::optional(u"#1BADF8"_s);
        QTest::newRow("blanks around") << u" \t#1badf8 "_s << std::optional(u"#1BADF8"_s);
        QTest::newRow("with opacity") << u"#1BADF8FF"_s << std::optional(u"#1BADF8"_s);
        QTest::newRow("five digits") << u"#1BADF"_s << std::optional<QString>();
        QTest::newRow("seven digits") << u"1BADF8A"_s << std::optional<QString>();
        QTest::newRow("not hexadecimal") << u"#GGGGGG"_s << std::optional<QString>();
    }

    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, hex);
        QCOMPARE(IcsReader::normalizedHex(text), hex);
    }

    void findsTheDesktopsCalendars()
    {
        const QTemporaryDir data;
        const QTemporaryDir config;
        const QTemporaryDir added;
        QVERIFY(calendarSourceWriteFile(data.filePath(u"evolution/calendar/system/calendar.ics"_s),
                                        IcsFixture::week()));
        QVERIFY(
            calendarSourceWriteFile(config.filePath(u"evolution/sources/system-calendar.source"_s),
                                    "[Data Source]\nDisplayName=Personal\n\n[Calendar]\nColor=#62a0ea\n"));
        QVERIFY(calendarSourceWriteFile(data.filePath(u"korganizer/std.ics"_s), IcsFixture::week()));
        QVERIFY(calendarSourceWriteFile(added.filePath(u"b.ics"_s), IcsFixture::week()));
        QVERIFY(calendarSourceWriteFile(added.filePath(u"a.ics"_s), IcsFixture::week()));
        QVERIFY(calendarSourceWriteFile(added.filePath(u"notes.txt"_s), "no calendar"));

        const QList<CalendarFolders::CalendarFile> files = CalendarFolders::calendarFiles(
            data.path(), config.path(),
            {added.path(), added.filePath(u"a.ics"_s), added.filePath(u"gone.ics"_s)});
        QStringList paths;
        for (const CalendarFolders::CalendarFile& file : files)
            paths.append(QFileInfo(file.path).fileName());
        QCOMPARE(paths, (QStringList{u"calendar.ics"_s, u"std.ics"_s, u"a.ics"_s, u"b.ics"_s}));
        QCOMPARE(files[0].known.name, u"Personal"_s);
        QCOMPARE(files[0].known.colorHex, std::optional(u"#62A0EA"_s));
    }

    void defaultDestination_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<std::optional<QString>>("preferred");
        QTest::addColumn<std::optional<CalendarDestination>>("expected");

        const QList<TaskItem> tasks{task(u"t1"_s, u"open"_s, u"Weekly  Sync"_s),
                                    task(u"t2"_s, u"done"_s, u"weekly sync"_s),
                                    task(u"t3"_s, u"old"_s, u"Design review"_s),
                                    task(u"t4"_s, u"open"_s, u"Closed work"_s, TaskStatus::completed)};
        QTest::newRow("words and capitals") << u"  weekly sync\n"_s << tasks << std::optional<QString>()
                                            << std::optional(CalendarDestination::existingTask(u"t1"_s));
        QTest::newRow("preferred project wins") << u"Weekly sync"_s << tasks << std::optional(u"done"_s)
                                                << std::optional(CalendarDestination::existingTask(u"t2"_s));
        QTest::newRow("archived project's task") << u"Design review"_s << tasks << std::optional<QString>()
                                                 << std::optional(CalendarDestination::newTask(u"open"_s));
        QTest::newRow("completed task") << u"Closed work"_s << tasks << std::optional(u"done"_s)
                                        << std::optional(CalendarDestination::newTask(u"done"_s));
        QTest::newRow("archived preferred") << u"Lunch"_s << tasks << std::optional(u"old"_s)
                                            << std::optional(CalendarDestination::newTask(u"open"_s));
        QTest::newRow("blank title") << u"   "_s << QList<TaskItem>{task(u"t5"_s, u"open"_s, u""_s)}
                                     << std::optional<QString>()
                                     << std::optional(CalendarDestination::newTask(u"open"_s));
    }

    void defaultDestination()
    {
        QFETCH(QString, title);
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(std::optional<QString>, preferred);
        QFETCH(std::optional<CalendarDestination>, expected);
        const QList<Project> projects{project(u"old"_s, ProjectStatus::archived),
                                      project(u"open"_s, ProjectStatus::active),
                                      project(u"done"_s, ProjectStatus::completed)};
        QCOMPARE(CalendarImport::defaultDestination(title, tasks, projects, preferred), expected);
        QCOMPARE(CalendarImport::defaultDestination(title, tasks, {}, preferred), std::nullopt);
    }
};

VORNELO_TEST_GUILESS_MAIN(CalendarSourceTest)
#include "tst_calendarsource.moc"
