#pragma once

#include <QString>

#include <optional>

// Typed amounts: reading what a user types (a comma or a point as the
// decimal mark, checked thousands groups, blanks and apostrophes anywhere, a
// leading sign) and writing a number back as editable text.
namespace MoneyInput {

// Chooses the message that an invalid amount field shows.
enum class Kind { rate, amount, number };

// What a typed text holds.
struct Reading
{
    enum class State { empty, number, notANumber };

    State state = State::empty;
    double value = 0; // for State::number

    static Reading empty() { return {}; }
    static Reading number(double value) { return {State::number, value}; }
    static Reading notANumber() { return {State::notANumber, 0}; }

    bool operator==(const Reading&) const = default;
};

// The number in `text`, or none. A single separator is always the decimal
// mark ("1.250" is 1.25); with both, the last one is. Repeated or mixed
// separators must group by thousands ("1.250.000", "1,250.50").
std::optional<double> parseDecimal(QStringView text);

// Empty when the text holds nothing but blanks and apostrophes.
Reading read(QStringView text);

// `value` with up to six decimals and no grouping, its decimal mark that of
// the language `lang` ("12,5" for "nl", "12.5" for "en"); empty for none or a
// value that is not finite.
QString text(std::optional<double> value, const QString& lang);

} // namespace MoneyInput
