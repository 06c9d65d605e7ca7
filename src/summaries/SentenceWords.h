#pragma once

#include <QString>

#include <optional>

namespace WorkSummary {

// Whether a word that opens a sentence or a line of an answer with a capital
// is one of the language's ordinary words rather than a name: a weekday or a
// month, or a word the language's spelling dictionary knows in lower case.
// A word the dictionary does not know, or knows only with its capital
// ("London"), is not. Absent where capitals say nothing of names here:
// German writes every noun with one, Japanese and Thai have none, and a
// language whose dictionary is not installed cannot tell.
std::optional<bool> isOrdinarySentenceOpener(const QString& word, const QString& languageCode);

// Whether a word written in capitals only ("OK", "PDF", "BTW") is an
// abbreviation the language's spelling dictionary knows, as written or in
// lower case (Dutch "btw"), rather than a name ("GLOBEX"). Absent where the language's dictionary is not
// installed, or where capitals say nothing of names (as above).
std::optional<bool> isKnownAbbreviation(const QString& word, const QString& languageCode);

// English writes the pronoun "I" with its capital in every form ("I'm", "I've").
bool isPronounI(const QString& word, const QString& languageCode);

} // namespace WorkSummary
