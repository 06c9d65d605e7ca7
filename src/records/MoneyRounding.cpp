/*
 * Rounds the absolute value in hundredths and puts the sign back last, so negative amounts mirror
 * positive ones.
 */
#include "records/MoneyRounding.h"

#include <charconv>
#include <cmath>

double round2(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // For 1.005 this is 100.49999999999999; 15 digits make it 100.5, which rounds to 101.
    double cents = std::fabs(amount) * 100;
    // "%.15g" and back, without allocating or depending on the locale.
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, cents, std::chars_format::general, 15);
    double reread = 0;
    if (written.ec == std::errc() && std::from_chars(text, written.ptr, reread).ec == std::errc())
        cents = reread;
    const double rounded = std::round(cents) / 100;
    if (rounded == 0)
        return 0;
    return amount < 0 ? -rounded : rounded;
}
