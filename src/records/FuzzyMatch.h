#pragma once

#include <QString>

// How alike two names are, from 0 (nothing alike) to 1 (the same name), used
// to match the projects and tasks that the AI names in its own words. Texts
// are compared as user-perceived characters (grapheme clusters).
namespace FuzzyMatch {

// A candidate with its similarity.
template <typename Item>
struct Scored
{
    Item item;
    double score = 0;

    bool operator==(const Scored&) const = default;
};

// The comparable form of a name: case and accents folded, every character
// that is not a letter, mark or number made a blank, and the words joined
// by single blanks.
QString normalize(const QString& text);

// 1.0 when the names are equal once normalized; 0.9 when one contains the
// other; else the larger of that and 0.45 × character similarity + 0.55 ×
// word similarity. 0.0 when either name has no letters, marks or numbers.
// Not symmetric: the word part counts the words of `a` found in `b`.
double similarity(const QString& a, const QString& b);

} // namespace FuzzyMatch
