/*
 * Cuts text by one fixed set of white space, tested per UTF-16 unit, and reads loosely typed
 * values as positive numbers; the other functions here build on isWhiteSpace().
 */
#include "trips/JSText.h"

#include "records/MoneyInput.h"

#include <cmath>

namespace JS {

bool isWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0009 && u <= 0x000D) || u == 0x0020 || u == 0x00A0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

QString trim(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpace(text.at(start)))
        ++start;
    // For a text of white space alone, start has already reached end, so this loop does not run
    // and the result is empty.
    while (end > start && isWhiteSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString withoutWhiteSpace(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isWhiteSpace(c))
            kept.append(c);
    }
    return kept;
}

std::optional<double> positive(const std::optional<JSONValue>& value)
{
    if (!value)
        return std::nullopt;
    std::optional<double> number = value->number();
    if (const QString* text = value->string()) {
        if (trim(*text).isEmpty())
            return std::nullopt;
        number = MoneyInput::parseDecimal(*text);
    }
    // NaN would pass the comparison with zero, so the finite test is needed as well.
    if (!number || !std::isfinite(*number) || *number <= 0)
        return std::nullopt;
    return number;
}

} // namespace JS
