/*
 * Turns a moment into the text of its calendar day in a zone, and such a text back into the moment
 * that day begins there.
 */
#include "records/DayKey.h"

namespace DayKey {

namespace {

// Exactly `count` ASCII digits starting at `from`, or -1.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QString key(const QDateTime& moment, const QTimeZone& zone)
{
    if (!moment.isValid())
        return QString();
    // The zone decides the day: 23:30 UTC on 1 March is already 2 March at UTC+2.
    const QDate day = moment.toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

std::optional<QDateTime> date(QStringView text, const QTimeZone& zone)
{
    const QStringView head = text.left(10);
    if (head.size() != 10 || head[4] != u'-' || head[7] != u'-')
        return std::nullopt;
    const int year = digits(head, 0, 4);
    const int month = digits(head, 5, 2);
    const int day = digits(head, 8, 2);
    const QDate calendarDay(year, month, day);
    // A field with a non-digit arrives as -1. The year is tested apart because QDate accepts
    // negative years.
    if (year <= 0 || !calendarDay.isValid())
        return std::nullopt;
    // Where a clock change skips midnight, this is the first moment that exists on that day.
    const QDateTime start = calendarDay.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

} // namespace DayKey
