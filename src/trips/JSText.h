#pragma once

#include "records/JSONValue.h"

#include <QString>

#include <optional>

// Text helpers that treat white space the way web pages and the backend's
// functions do, so that a text is cut alike on both sides.
namespace JS {

// Whether the character counts as white space: U+0009 to U+000D, U+0020,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000
// and U+FEFF.
bool isWhiteSpace(QChar c);

// The text without white space at either end; empty when nothing remains.
QString trim(const QString& text);

// The text with every white-space character taken out.
QString withoutWhiteSpace(const QString& text);

// A strictly positive finite number of a loosely typed value: a JSON number,
// or a text read as a typed decimal (comma or point); none for anything else.
std::optional<double> positive(const std::optional<JSONValue>& value);

} // namespace JS
