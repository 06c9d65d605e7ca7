#pragma once

#include <QString>

#include <optional>

namespace IcsReader {

// How a calendar is labelled beside its events: its name and colour.
struct Calendar
{
    QString name;
    std::optional<QString> colorHex;
};

// "#RRGGBB" in upper case from a colour text of six hexadecimal digits with
// an optional "#" (blanks and tabs around it ignored), or from "#RRGGBBAA";
// none otherwise.
std::optional<QString> normalizedHex(const QString& text);

} // namespace IcsReader
