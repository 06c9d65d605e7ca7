/*
 * Formats the parts of a time entry for display and reads minutes typed by hand. Entry times go
 * through isoDate and are turned to local time before a date or clock time is taken. typedMinutes
 * does the strict parsing, and minutesAccepted adds the range rules on top of it.
 */
#include "tasks/EntryTexts.h"

#include "records/IsoDate.h"
#include "store/EntryArea.h"
#include "text/Formats.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

QDateTime localTime(const QString& text, const QDateTime& fallback)
{
    return isoDate(text).value_or(fallback).toLocalTime();
}

} // namespace

QString entryDayText(const TimeEntry& entry, const QDateTime& now, const QString& lang)
{
    return shortWeekdayDate(localTime(entry.started_at, now).date(), interfaceLocale(lang));
}

QString entryRangeText(const TimeEntry& entry, const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    return locale.toString(localTime(entry.started_at, now).time(), QStringLiteral("HH:mm")) +
           QStringLiteral(" to ") +
           locale.toString(localTime(entry.ended_at, now).time(), QStringLiteral("HH:mm"));
}

QString entryShortDayText(const TimeEntry& entry)
{
    const std::optional<QDateTime> start = isoDate(entry.started_at);
    if (!start)
        return QString();
    return QLocale::system().toString(start->toLocalTime().date(), QStringLiteral("MMM d"));
}

QString entryMoneyText(const TimeEntry& entry, double hourlyRate, const QString& currency)
{
    // The division is done in double, so part hours count: 5400 seconds at a rate of 80 give 1.5 *
    // 80 = 120.
    return formatMoney(double(entry.duration_seconds) / 3600 * hourlyRate, currency);
}

std::optional<double> typedMinutes(const QString& text)
{
    const QByteArray plain = QString(text).replace(u',', u'.').toUtf8();
    // strtod_l would skip leading white space by itself, so it is refused here.
    if (plain.isEmpty() || std::isspace(static_cast<unsigned char>(plain.front())))
        return std::nullopt;
    // The application runs in the user's locale, whose decimal mark may be a comma.
    static const locale_t posix = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(plain.constData(), &end, posix);
    // The whole text must be used up: "1,5" gives 1.5, but "1,234.5" becomes "1.234.5" and stops
    // at the second point.
    if (end != plain.constData() + plain.size())
        return std::nullopt;
    return value;
}

bool minutesAccepted(const QString& text)
{
    const std::optional<double> minutes = typedMinutes(text);
    // strtod_l also reads "inf" and "nan", which are numbers to typedMinutes but not accepted
    // here.
    if (!minutes || !std::isfinite(*minutes))
        return false;
    return *minutes <= 0 || !loggableMinutesProblem(*minutes);
}
