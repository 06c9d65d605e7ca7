/*
 * Parses row stamps into microseconds and compares them by time, so stamps written in different
 * zones or with different fraction lengths still order correctly. microseconds() checks the fixed
 * positions, then the fraction, then hands the rest to offsetSeconds(); any piece that does not
 * parse makes the whole stamp none. isOlder() then answers false, so an unreadable stamp never
 * counts as older.
 */
#include "store/RowVersions.h"

#include <QDate>

namespace {

// The number the `count` digits at `at` spell; none when one is no digit.
std::optional<int> digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The zone's offset from UTC in seconds: "Z", "+hh:mm", "+hhmm" or "+hh".
std::optional<int> offsetSeconds(QStringView zone)
{
    if (zone == u"Z" || zone == u"z")
        return 0;
    if (zone.size() < 3 || (zone[0] != u'+' && zone[0] != u'-'))
        return std::nullopt;
    const std::optional<int> hours = digitsAt(zone, 1, 2);
    std::optional<int> minutes = 0;
    if (zone.size() == 6 && zone[3] == u':')
        minutes = digitsAt(zone, 4, 2);
    else if (zone.size() == 5)
        minutes = digitsAt(zone, 3, 2);
    else if (zone.size() != 3)
        return std::nullopt;
    if (!hours || !minutes)
        return std::nullopt;
    // "+05:30" gives 5 * 3600 + 30 * 60 = 19800.
    const int seconds = *hours * 3600 + *minutes * 60;
    return zone[0] == u'-' ? -seconds : seconds;
}

} // namespace

namespace RowVersions {

std::optional<qint64> microseconds(QStringView stamp)
{
    // "yyyy-MM-ddTHH:mm:ss", then a fraction, then the zone.
    constexpr qsizetype secondsEnd = 19;
    // Longer than 19 is required, which also keeps the indexes used below, up to stamp[19], in
    // range.
    if (stamp.size() <= secondsEnd || stamp[4] != u'-' || stamp[7] != u'-' ||
        (stamp[10] != u'T' && stamp[10] != u't' && stamp[10] != u' ') || stamp[13] != u':' ||
        stamp[16] != u':')
        return std::nullopt;
    const std::optional<int> year = digitsAt(stamp, 0, 4);
    const std::optional<int> month = digitsAt(stamp, 5, 2);
    const std::optional<int> day = digitsAt(stamp, 8, 2);
    const std::optional<int> hour = digitsAt(stamp, 11, 2);
    const std::optional<int> minute = digitsAt(stamp, 14, 2);
    const std::optional<int> second = digitsAt(stamp, 17, 2);
    // Second 60 passes, as in a leap second, and simply runs into the next minute.
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;

    qsizetype at = secondsEnd;
    qint64 fraction = 0;
    if (stamp[at] == u'.') {
        qsizetype digits = 0;
        for (++at; at < stamp.size() && stamp[at] >= u'0' && stamp[at] <= u'9'; ++at, ++digits) {
            // Digits past the sixth are dropped, not rounded.
            if (digits < 6)
                fraction = fraction * 10 + (stamp[at].unicode() - u'0');
        }
        if (digits == 0 || digits > 9)
            return std::nullopt;
        // Pads to six places: ".5" becomes 500000.
        for (; digits < 6; ++digits)
            fraction *= 10;
    }
    // Whatever is left must be exactly a zone, so a missing zone or trailing text fails.
    const std::optional<int> offset = offsetSeconds(stamp.sliced(at));
    if (!offset)
        return std::nullopt;
    constexpr qint64 unixEpochDay = 2440588;
    // Local time minus the offset is UTC: 1970-01-01T01:00:00+01:00 gives 3600 - 3600 = 0.
    const qint64 seconds =
        (date.toJulianDay() - unixEpochDay) * 86400 + *hour * 3600 + *minute * 60 + *second - *offset;
    return seconds * 1'000'000 + fraction;
}

bool isOlder(const std::optional<QString>& incoming, const std::optional<QString>& held)
{
    // Identical texts are settled here without parsing; a missing stamp on either side means not
    // older.
    if (!incoming || !held || *incoming == *held)
        return false;
    const std::optional<qint64> incomingTime = microseconds(*incoming);
    const std::optional<qint64> heldTime = microseconds(*held);
    return incomingTime && heldTime && *incomingTime < *heldTime;
}

} // namespace RowVersions
