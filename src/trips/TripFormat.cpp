/*
 * Converts between stored trip figures and what a user reads or types: kilometre texts, total
 * lines, typed distances and durations. Totals get their number from kmNumber, and input that
 * cannot be used yields none or 0 rather than an error.
 */
#include "trips/TripFormat.h"

#include "records/IsoDate.h"
#include "records/MoneyInput.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"

#include <QLocale>

#include <cmath>

namespace TripFormat {

QString kmNumber(double km, const QString& lang)
{
    const QLocale locale(lang);
    const QString text = locale.toString(km, 'f', 1);
    return text.isEmpty() ? QString::asprintf("%.1f", km) : text;
}

QString totalText(double meters, qsizetype count, const QString& lang)
{
    // Rounds to whole metres first, then to tenths as mileage lines do. 12349.6 m becomes 12350
    // and then 12.4 km; in one step it would come out as 12.3.
    const double whole = std::isfinite(meters) ? std::floor(meters + 0.5) : meters;
    const double clamped = std::max(whole, 0.0);
    const double km = std::floor((clamped + 50) / 100) / 10.0;
    const QString kmText = kmNumber(km, lang);
    if (count == 1)
        return TextFill::braces(tripText(QStringLiteral("tripsTotalOne"), lang),
                                {{QStringLiteral("km"), kmText}});
    return TextFill::braces(tripText(QStringLiteral("tripsTotal"), lang),
                            {{QStringLiteral("km"), kmText}, {QStringLiteral("n"), QString::number(count)}});
}

std::optional<qint64> metersFromKmInput(const QString& text)
{
    const std::optional<double> km = MoneyInput::parseDecimal(text);
    // The range test comes before the cast to an integer, which is undefined for NaN or a value
    // that does not fit. Both 0 and 5000 are accepted.
    if (!km || !std::isfinite(*km) || *km < 0 || *km > 5000)
        return std::nullopt;
    return qint64(std::floor(*km * 1000 + 0.5));
}

qint64 durationMinutes(const QString& start, const std::optional<QString>& end)
{
    const std::optional<QDateTime> from = isoDate(start);
    const std::optional<QDateTime> to = isoDate(end);
    if (!from || !to)
        return 0;
    // 89 seconds give 1 minute and 90 seconds give 2.
    const double minutes = double(from->msecsTo(*to)) / 60000.0;
    return minutes < 0 ? 0 : qint64(std::floor(minutes + 0.5));
}

} // namespace TripFormat
