#include "Timestamps.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// The last stamp rowStamp() gave, in microseconds since the epoch.
std::atomic<qint64> lastGivenRowStamp{0};

qint64 microseconds(const QString& stored)
{
    const QDate date = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(stored.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid() || stored.size() < 26 || stored.at(19) != QLatin1Char('.'))
        return 0;
    const QDateTime utc(date, time, QTimeZone::utc());
    return utc.toMSecsSinceEpoch() * 1000 + stored.mid(20, 6).toLongLong();
}

// A stamp in microseconds since the epoch, in the stored form.
QString storedForm(qint64 stamp)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(stamp / 1000, QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           QStringLiteral("%1+00:00").arg(stamp % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

namespace Timestamps {

QString format(const QDateTime& instant)
{
    const QDateTime utc = instant.toUTC();
    // Qt keeps milliseconds; the last three of the six digits are always zero.
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("000+00:00");
}

QString now()
{
    return format(QDateTime::currentDateTimeUtc());
}

QString rowStamp()
{
    const qint64 clock = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    qint64 previous = lastGivenRowStamp.load();
    qint64 stamp = std::max(clock, previous + 1);
    while (!lastGivenRowStamp.compare_exchange_weak(previous, stamp)) {
        stamp = std::max(clock, previous + 1);
    }
    return storedForm(stamp);
}

QString rowStampAfter(const QString& stored)
{
    const QString given = rowStamp();
    // Mostly a stamp in the stored form that the clock has passed: no need to read it.
    if (stored.size() == given.size() && stored.endsWith(QStringLiteral("+00:00")) && stored < given)
        return given;
    const std::optional<QString> held = normalize(stored);
    if (!held)
        return given;
    return std::max(given, later(*held, std::chrono::microseconds(1)));
}

QString lastRowStamp()
{
    const qint64 stamp = lastGivenRowStamp.load();
    return stamp > 0 ? storedForm(stamp) : QString();
}

QString later(const QString& stored, std::chrono::microseconds by)
{
    return storedForm(microseconds(stored) + by.count());
}

void rowStampsAfter(const QString& stored)
{
    const qint64 stamp = microseconds(stored);
    qint64 previous = lastGivenRowStamp.load();
    while (previous < stamp && !lastGivenRowStamp.compare_exchange_weak(previous, stamp)) {
    }
}

std::optional<QString> normalize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}(?::?\d{2})?)$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
    const QString zone = match.captured(8);
    int offsetSeconds = 0;
    if (zone != QStringLiteral("Z")) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime utc = QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.")) + fraction + QStringLiteral("+00:00");
}

std::optional<QString> normalizeDate(const QString& text)
{
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() ||
        (text.size() > 10 && text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' '))) {
        return std::nullopt;
    }
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace Timestamps
