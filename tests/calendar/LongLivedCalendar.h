#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>

#include <algorithm>
#include <functional>

// A work calendar kept for many years, as calendar programs write it: hundreds of series that ended
// years ago (counted or with an end date, some with cancelled days, moved and cancelled occurrences)
// ahead of the meetings that still run. The live ones all run through 2027; each falls on the days
// its `fallsOn` tells, worked out with QDate alone. Times have no zone: they are read in the user's.
namespace LongLivedCalendar {

// Which series ended: of fifteen shapes, or all of one costly shape.
enum class Ended { fifteenShapes, lastWeekdayOfTheMonth, everyOtherWeek };

// A wall-clock time as the calendar writes it, without a zone.
inline QByteArray wallStamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

struct Series
{
    QByteArray title;
    QDateTime start;
    QByteArray rule;
    std::function<bool(QDate)> fallsOn;

    QByteArray event() const
    {
        QByteArray lines = "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title +
                           "\r\nDTSTART:" + wallStamp(start) + "\r\nDURATION:PT15M\r\n";
        if (!rule.isEmpty())
            lines += "RRULE:" + rule + "\r\n";
        return lines + "END:VEVENT\r\n";
    }
};

inline bool weekday(QDate day)
{
    return day.dayOfWeek() <= 5;
}

// The last (`fromEnd` 1) or an earlier weekday of its month, counted from the end.
inline bool weekdayFromMonthEnd(QDate day, int fromEnd)
{
    int counted = 0;
    for (QDate other(day.year(), day.month(), day.daysInMonth()); other >= day; other = other.addDays(-1))
        counted += weekday(other) ? 1 : 0;
    return weekday(day) && counted == fromEnd;
}

// Whether `day` lies a whole number of `every` periods of `days` after `first`.
inline bool onGrid(QDate first, QDate day, qint64 days, qint64 every)
{
    const qint64 apart = first.daysTo(day);
    return apart >= 0 && apart % days == 0 && (apart / days) % every == 0;
}

// The nineteen live meetings, each at a time of its own.
inline QList<Series> live()
{
    const auto at = [](QDate day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); };
    const auto weekOf = [](QDate day) { return day.addDays(1 - day.dayOfWeek()); };
    QList<Series> series{
        {"Standup", at(QDate(2020, 1, 6), 8, 30), "FREQ=DAILY", [](QDate) { return true; }},
        {"Check-in", at(QDate(2018, 1, 1), 8, 45), "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", weekday},
        {"Thursday review", at(QDate(2015, 1, 1), 9, 0), "FREQ=WEEKLY;BYDAY=TH",
         [](QDate day) { return day.dayOfWeek() == 4; }},
        {"One-on-one", at(QDate(2026, 1, 1), 9, 15), "FREQ=WEEKLY;INTERVAL=2;BYDAY=TH",
         [](QDate day) { return onGrid(QDate(2026, 1, 1), day, 7, 2); }},
        {"Month-end close", at(QDate(2010, 1, 29), 9, 30), "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
         [](QDate day) { return weekdayFromMonthEnd(day, 1); }},
        {"Month report", at(QDate(2019, 1, 31), 9, 45), "FREQ=MONTHLY;BYMONTHDAY=-1",
         [](QDate day) { return day.day() == day.daysInMonth(); }},
        {"Demo", at(QDate(2016, 1, 28), 10, 0), "FREQ=MONTHLY;BYDAY=-1TH",
         [](QDate day) { return day.dayOfWeek() == 4 && day.addDays(7).month() != day.month(); }},
        {"Year end", at(QDate(2000, 12, 31), 10, 15), "FREQ=YEARLY",
         [](QDate day) { return day.month() == 12 && day.day() == 31; }},
        {"Counted weekdays", at(QDate(2010, 1, 4), 10, 30), "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;COUNT=6000",
         weekday},
        {"Every other day", at(QDate(2026, 12, 1), 10, 45), "FREQ=DAILY;INTERVAL=2",
         [](QDate day) { return onGrid(QDate(2026, 12, 1), day, 1, 2); }},
        {"Every third week", at(QDate(2010, 1, 4), 11, 0),
         "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,TU,WE,TH,FR;COUNT=1900",
         [weekOf](QDate day) { return weekday(day) && onGrid(QDate(2010, 1, 4), weekOf(day), 7, 3); }},
        {"Every other month", at(QDate(2012, 1, 2), 11, 15),
         "FREQ=MONTHLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR;COUNT=2000",
         [](QDate day) { return weekday(day) && day.month() % 2 == 1; }},
        {"Quarter planning", at(QDate(2017, 3, 30), 11, 30), "FREQ=MONTHLY;INTERVAL=3;BYDAY=-1TH",
         [](QDate day) {
             return day.month() % 3 == 0 && day.dayOfWeek() == 4 && day.addDays(7).month() != day.month();
         }},
        {"Gym", at(QDate(2021, 1, 5), 11, 45), "FREQ=WEEKLY;BYDAY=TU,TH;UNTIL=20301231T235959",
         [](QDate day) { return day.dayOfWeek() == 2 || day.dayOfWeek() == 4; }},
        {"Noon and four", at(QDate(2025, 6, 2), 12, 0), "FREQ=HOURLY;BYHOUR=12,16",
         [](QDate) { return true; }},
        {"Counted days", at(QDate(2020, 1, 1), 13, 0), "FREQ=DAILY;COUNT=3000", [](QDate) { return true; }},
        {"Lunch", at(QDate(2019, 6, 3), 13, 15), "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", weekday},
        {"Before month end", at(QDate(2012, 1, 30), 13, 30), "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2",
         [](QDate day) { return weekdayFromMonthEnd(day, 2); }},
    };
    for (const QDate day : {QDate(2026, 12, 30), QDate(2026, 12, 31)})
        series.append(
            {"Lone " + day.toString(QStringLiteral("d")).toLatin1(), at(day, 14, 0), {}, [day](QDate asked) {
                 return asked == day;
             }});
    return series;
}

// `count` series that ended years ago: begun from 1985 to 1994, over before 2024, every fourth with a
// cancelled day, every tenth with a moved occurrence and every tenth with a cancelled one.
inline QByteArray ended(int count, Ended kind)
{
    struct Shape
    {
        QByteArray rule;
        // COUNT from this to a fifth more, or UNTIL the start's day 25 years on when 0.
        int count;
    };
    static const QList<Shape> fifteen{
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", 5000},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TH", 600},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", 280},
        {"FREQ=DAILY", 2000},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", 1100},
        {"FREQ=WEEKLY;BYDAY=WE", 0},
        {"FREQ=MONTHLY;BYMONTHDAY=15", 280},
        {"FREQ=MONTHLY;BYDAY=2TH,-1TH", 280},
        {"FREQ=YEARLY", 24},
        {"FREQ=MONTHLY;INTERVAL=3;BYDAY=-1TH", 90},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", 0},
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", 6000},
        {"FREQ=MONTHLY;BYDAY=1MO", 0},
        {"FREQ=WEEKLY;BYDAY=TH", 1200},
        {"FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", 24},
    };
    const QList<Shape> shapes = kind == Ended::fifteenShapes           ? fifteen
                                : kind == Ended::lastWeekdayOfTheMonth ? QList<Shape>{fifteen[2]}
                                                                       : QList<Shape>{fifteen[1]};
    QByteArray events;
    for (int index = 0; index < count; ++index) {
        const Shape& shape = shapes[index % shapes.size()];
        const QDateTime start(QDate(1985, 1, 7).addDays(7 * (index * 37 % 520)), QTime(7, index % 60));
        const QByteArray title = "Ended " + QByteArray::number(index);
        const QByteArray at = wallStamp(start);
        const QByteArray end =
            shape.count > 0
                ? ";COUNT=" + QByteArray::number(shape.count + index % std::max(1, shape.count / 5))
                : ";UNTIL=" + wallStamp(start.addYears(25));
        QByteArray event = "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDTSTART:" + at +
                           "\r\nDURATION:PT30M\r\nRRULE:" + shape.rule + end + "\r\n";
        if (index % 4 == 0)
            event += "EXDATE:" + wallStamp(start.addDays(28)) + "\r\n";
        event += "END:VEVENT\r\n";
        const QByteArray second = wallStamp(start.addDays(14));
        if (index % 10 == 0)
            event += "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nRECURRENCE-ID:" + second +
                     "\r\nDTSTART:" + wallStamp(start.addDays(15)) + "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
        else if (index % 10 == 5)
            event += "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nRECURRENCE-ID:" + second +
                     "\r\nSTATUS:CANCELLED\r\nDTSTART:" + second + "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
        events += event;
    }
    return events;
}

// The whole calendar: the ended series first, then the live ones.
inline QByteArray text(int endedCount, Ended kind)
{
    QByteArray events = ended(endedCount, kind);
    for (const Series& series : live())
        events += series.event();
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Calendar//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

} // namespace LongLivedCalendar
