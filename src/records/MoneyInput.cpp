/*
 * Turns typed amounts into doubles and doubles back into editable text. parseDecimal() strips
 * blanks and apostrophes, takes off one leading sign, lets numberText() settle which separator is
 * the decimal mark and reduce the text to digits with at most one point, and hands that to
 * convert(). read() sets blank text apart from invalid text before it parses, because
 * parseDecimal() gives none for both. text() goes the other way and writes no grouping, so its
 * result can be edited and read again.
 */
#include "records/MoneyInput.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace MoneyInput {

namespace {

// Blanks and the apostrophe, dropped wherever they stand.
bool isIgnored(char16_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF || c == u'\'';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Keeps empty pieces, so n separators give n + 1 pieces: "1..2" gives "1", "" and "2", which
// isGrouped() then refuses. The pieces are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

// "1.250.000" by '.': a first group of one to three digits, then groups of exactly three.
bool isGrouped(std::string_view text, char separator)
{
    const std::vector<std::string_view> pieces = split(text, separator);
    // The digit check on the first group also refuses mixed marks: "1.2,345,678" split by ','
    // starts with "1.2", which is short enough but not all digits.
    if (pieces.size() < 2 || pieces.front().empty() || pieces.front().size() > 3 ||
        !allDigits(pieces.front()))
        return false;
    return std::all_of(pieces.begin() + 1, pieces.end(),
                       [](std::string_view piece) { return piece.size() == 3 && allDigits(piece); });
}

std::string withoutSeparator(std::string_view text, char separator)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != separator)
            result.push_back(c);
    }
    return result;
}

// Digits with at most one '.', converted in the C locale.
std::optional<double> convert(const std::string& number)
{
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value, std::chars_format::fixed);
    if (stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no number.
        const std::string_view integerPart = std::string_view(number).substr(0, number.find('.'));
        if (std::any_of(integerPart.begin(), integerPart.end(), [](char c) { return c != '0'; }))
            return std::nullopt;
        return 0.0;
    }
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number text of digits, separators and no sign, or none.
std::optional<std::string> numberText(std::string_view text)
{
    const size_t lastComma = text.rfind(',');
    const size_t lastPoint = text.rfind('.');
    if (lastComma == std::string_view::npos && lastPoint == std::string_view::npos)
        return std::string(text);

    // The mark that stands last is the candidate for the decimal mark: the point in "1,250.50",
    // the comma in "1.250,50".
    const bool commaIsLast =
        lastPoint == std::string_view::npos || (lastComma != std::string_view::npos && lastComma > lastPoint);
    const char decimalMark = commaIsLast ? ',' : '.';
    const char groupingMark = commaIsLast ? '.' : ',';
    const std::vector<std::string_view> pieces = split(text, decimalMark);

    // The candidate occurs once, so it is the decimal mark, and no grouping mark can follow it.
    // "1.250,5" becomes "1250.5" and ",5" becomes ".5".
    if (pieces.size() == 2) {
        const std::string_view integer = pieces[0];
        if (integer.find(groupingMark) != std::string_view::npos && !isGrouped(integer, groupingMark))
            return std::nullopt;
        return withoutSeparator(integer, groupingMark) + '.' + std::string(pieces[1]);
    }
    // The candidate occurs more than once, so it can only group: "1.250.000" becomes "1250000",
    // while "1.25.000" is refused.
    if (!isGrouped(text, decimalMark))
        return std::nullopt;
    return withoutSeparator(text, decimalMark);
}

} // namespace

std::optional<double> parseDecimal(QStringView text)
{
    std::string kept;
    kept.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (isIgnored(c.unicode()))
            continue;
        // Must come before the narrowing to char, which would turn U+0135 into the digit 5.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        kept.push_back(char(c.unicode()));
    }
    std::string_view rest(kept);
    if (rest.empty())
        return std::nullopt;

    const bool negative = rest.front() == '-';
    if (negative || rest.front() == '+')
        rest.remove_prefix(1);
    if (rest.empty())
        return std::nullopt;
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return isDigit(c) || c == ',' || c == '.'; }) ||
        std::none_of(rest.begin(), rest.end(), isDigit))
        return std::nullopt;

    const std::optional<std::string> number = numberText(rest);
    if (!number || std::none_of(number->begin(), number->end(), isDigit))
        return std::nullopt;
    const std::optional<double> value = convert(*number);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

Reading read(QStringView text)
{
    // Also true for a text without characters, so an untouched field reads as empty and not as
    // invalid.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return isIgnored(c.unicode()); }))
        return Reading::empty();
    if (const std::optional<double> value = parseDecimal(text))
        return Reading::number(*value);
    return Reading::notANumber();
}

QString text(std::optional<double> value, const QString& lang)
{
    if (!value || !std::isfinite(*value))
        return QString();
    QString written = QString::asprintf("%.6f", *value);
    // "%.6f" always writes a point, which stops this loop before the integer digits: 100 is
    // written "100.000000", cut to "100." and then to "100".
    while (written.endsWith(u'0'))
        written.chop(1);
    if (written.endsWith(u'.'))
        written.chop(1);
    // A tiny negative such as -0.0000001 is written "-0.000000" and trimmed to "-0". The
    // comparison works only after the trimming.
    if (written == u"-0")
        written = QStringLiteral("0");
    const QString decimalPoint = QLocale(lang).decimalPoint();
    if (!decimalPoint.isEmpty() && decimalPoint != u".")
        written.replace(u'.', decimalPoint);
    return written;
}

} // namespace MoneyInput
