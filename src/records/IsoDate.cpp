/*
 * Turns a timestamp text into a UTC time by walking it once with a cursor. Date, time and zone are
 * read in the order they stand in the text, and a part that is missing or out of range ends the
 * parse with none. Because the ranges are checked on the way, the calendar arithmetic only sees
 * real dates. The result is computed with integers alone, so neither the locale nor the system's
 * time zone takes part.
 */
#include "records/IsoDate.h"

namespace {

// Reads the text from left to right without allocating.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_next(text.begin()), m_end(text.end()) {}

    bool atEnd() const { return m_next == m_end; }

    bool take(char16_t expected)
    {
        if (atEnd() || m_next->unicode() != expected)
            return false;
        ++m_next;
        return true;
    }

    // Exactly `count` ASCII digits as a number, or -1.
    int number(int count)
    {
        if (m_end - m_next < count)
            return -1;
        int value = 0;
        for (int i = 0; i < count; ++i, ++m_next) {
            const char16_t c = m_next->unicode();
            // The digits before this one stay consumed, so after -1 the caller must give up rather
            // than try another form.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    }

    // One or more digits after a decimal point, as milliseconds (further digits dropped), or -1.
    int fractionMilliseconds()
    {
        int value = 0;
        int digits = 0;
        for (; !atEnd() && m_next->unicode() >= u'0' && m_next->unicode() <= u'9'; ++m_next, ++digits) {
            // Later digits are still stepped over, so that the cursor reaches the zone: "123456"
            // gives 123.
            if (digits < 3)
                value = value * 10 + (m_next->unicode() - u'0');
        }
        if (digits == 0)
            return -1;
        // Fills up to three digits: "5" means 500 ms, not 5.
        for (; digits < 3; ++digits)
            value *= 10;
        return value;
    }

    // "Z" or a sign with "HH:mm", as seconds east of UTC.
    std::optional<int> zoneOffset()
    {
        if (take(u'Z'))
            return 0;
        int sign = 0;
        if (take(u'+'))
            sign = 1;
        else if (take(u'-'))
            sign = -1;
        else
            return std::nullopt;
        const int hours = number(2);
        if (hours < 0 || hours > 23 || !take(u':'))
            return std::nullopt;
        const int minutes = number(2);
        if (minutes < 0 || minutes > 59)
            return std::nullopt;
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
        return sign * (hours * 3600 + minutes * 60);
    }

private:
    // Both point into the caller's text, which must outlive the scanner.
    const QChar* m_next;
    const QChar* m_end;
};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
qint64 daysSinceEpoch(int year, int month, int day)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1970-01-01 becomes year 1969, era 4, year of era 369 and day of year 306, so day of era
    // 135080; 4 * 146097 + 135080 - 719468 = 0.
    return qint64(era) * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<QDateTime> isoDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    Scanner scan(*text);

    const int year = scan.number(4);
    if (year < 0 || !scan.take(u'-'))
        return std::nullopt;
    const int month = scan.number(2);
    if (month < 1 || month > 12 || !scan.take(u'-'))
        return std::nullopt;
    const int day = scan.number(2);
    // The month is already known to be 1 to 12, which the table lookup in daysInMonth() relies on.
    if (day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    // A fraction is only written in the form with the letter T.
    const bool withT = scan.take(u'T');
    if (!withT && !scan.take(u' '))
        return std::nullopt;

    const int hour = scan.number(2);
    if (hour < 0 || hour > 23 || !scan.take(u':'))
        return std::nullopt;
    const int minute = scan.number(2);
    if (minute < 0 || minute > 59 || !scan.take(u':'))
        return std::nullopt;
    const int second = scan.number(2);
    if (second < 0 || second > 59)
        return std::nullopt;

    int milliseconds = 0;
    if (withT && scan.take(u'.')) {
        milliseconds = scan.fractionMilliseconds();
        if (milliseconds < 0)
            return std::nullopt;
    }

    const std::optional<int> offset = scan.zoneOffset();
    if (!offset || !scan.atEnd())
        return std::nullopt;

    // The offset is subtracted because it counts east of UTC: 06:49:19+02:00 is 04:49:19 UTC. The
    // 64-bit day count makes the whole sum 64-bit.
    const qint64 seconds =
        daysSinceEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - *offset;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + milliseconds, Qt::UTC);
}
