/*
 * Writes moments through ICU, with the field order and separators that a language uses, and writes
 * durations as short text. format asks formatter for a shared ICU object, which makeFormatter
 * builds on first use. The cache is shared by all callers and guarded by `lock`; when ICU fails,
 * format falls back on ISO text.
 */
#include "trips/TripDates.h"

#include <QHash>
#include <QMutex>
#include <QTimeZone>

#include <memory>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

namespace TripDates {

namespace {

// Lets shared_ptr release the ICU handle with udat_close, since it was not made with new.
struct FormatterDeleter
{
    void operator()(UDateFormat* format) const { udat_close(format); }
};

QMutex lock;
QHash<QString, std::shared_ptr<UDateFormat>> cache;

std::shared_ptr<UDateFormat> makeFormatter(const QString& skeleton, const QString& lang, const QString& zone)
{
    const QByteArray locale = lang.toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    if (U_FAILURE(status))
        return {};
    UChar pattern[128];
    const int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.utf16()),
                                                 int32_t(skeleton.size()), pattern, 128, &status);
    // Closed before the status is tested, so the generator is also released when no pattern was
    // found. A pattern longer than the 128 units of the buffer counts as such a failure.
    udatpg_close(generator);
    if (U_FAILURE(status))
        return {};
    // UDAT_PATTERN in both style arguments makes ICU use the given pattern instead of a predefined
    // style.
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(),
                                    reinterpret_cast<const UChar*>(zone.utf16()), int32_t(zone.size()),
                                    pattern, length, &status);
    if (U_FAILURE(status)) {
        udat_close(format);
        return {};
    }
    return std::shared_ptr<UDateFormat>(format, FormatterDeleter());
}

std::shared_ptr<UDateFormat> formatter(const QString& skeleton, const QString& lang, const QByteArray& zoneId)
{
    const QString zone = QString::fromUtf8(zoneId);
    // All three parts shape the formatter, as in "nl|HHmm|Europe/Amsterdam"; leaving one out would
    // mix up languages or zones.
    const QString key = lang + u'|' + skeleton + u'|' + zone;
    // Held while the formatter is made too, so two threads cannot build the same one twice.
    const QMutexLocker locked(&lock);
    auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    std::shared_ptr<UDateFormat> made = makeFormatter(skeleton, lang, zone);
    // A failed attempt is stored as null as well, so it is not repeated and format() keeps using
    // its fallback for that key.
    cache.insert(key, made);
    return made;
}

} // namespace

QString format(const QDateTime& moment, const QString& skeleton, const QString& lang)
{
    return format(moment, skeleton, lang, QTimeZone::systemTimeZoneId());
}

QString format(const QDateTime& moment, const QString& skeleton, const QString& lang,
               const QByteArray& zoneId)
{
    const std::shared_ptr<UDateFormat> shared = formatter(skeleton, lang, zoneId);
    if (!shared)
        return moment.toLocalTime().toString(Qt::ISODate);
    UChar text[256];
    UErrorCode status = U_ZERO_ERROR;
    // Formatting does not change the formatter; ICU allows it from several threads.
    const int32_t length =
        udat_format(shared.get(), UDate(moment.toMSecsSinceEpoch()), text, 256, nullptr, &status);
    if (U_FAILURE(status))
        return moment.toLocalTime().toString(Qt::ISODate);
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// Whole hours drop the minutes part: 120 gives "2h", while 95 gives 95 / 60 = 1 and 95 % 60 = 35,
// so "1h 35m".
QString duration(qint64 minutes)
{
    minutes = std::max<qint64>(minutes, 0);
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

} // namespace TripDates
