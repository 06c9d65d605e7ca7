#include "pricing/NumberTexts.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace Earnings {

namespace {

// Fixed notation as printf writes it in the C locale, whatever the
// program's locale: the exact binary value rounded, halves to even ("%.1f"
// of 2.25 is "2.2"; QString::asprintf would write "2.3").
QString fixedText(double value, int decimals)
{
    char text[400];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(text, written.ptr - text);
}

// The digits of a whole, finite value; beyond the range of qint64 the exact
// digits of the double.
QString wholeNumberText(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value >= -limit && value < limit)
        return QString::number(qint64(value));
    return fixedText(value, 0);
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
    return fixedText(quantity, 1);
}

QString formatPercent(double percent)
{
    const double value = std::round(percent * 100) / 100;
    if (isWhole(value))
        return wholeNumberText(value);
    if (!std::isfinite(value))
        return fixedText(value, 0);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace Earnings
