#pragma once

#include <QString>

// Texts counted in user-perceived characters (grapheme clusters), as a
// length limit that the user sees counts them.
namespace Graphemes {

qsizetype count(const QString& text);

// The first `count` characters of `text`, or all of it when it has fewer.
QString first(const QString& text, qsizetype count);

} // namespace Graphemes
