#include "earnings/NumberTexts.h"

#include <QLocale>

#include <cmath>

namespace Earnings {

namespace {

// The digits of a whole, finite value; beyond the range of qint64 the exact
// digits of the double.
QString wholeNumberText(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value >= -limit && value < limit)
        return QString::number(qint64(value));
    return QString::asprintf("%.0f", value);
}

bool isWhole(double value)
{
    return std::isfinite(value) && value == std::trunc(value);
}

} // namespace

QString formatQty(double quantity)
{
    if (isWhole(quantity))
        return wholeNumberText(quantity);
    return QString::asprintf("%.1f", quantity);
}

QString formatPercent(double percent)
{
    const double value = std::round(percent * 100) / 100;
    if (isWhole(value))
        return wholeNumberText(value);
    if (!std::isfinite(value))
        return QString::asprintf("%f", value);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace Earnings
