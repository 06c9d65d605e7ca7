#pragma once

#include "summaries/SummaryText.h"
#include "summaries/WorkFacts.h"

#include <QString>
#include <QStringList>

#include <optional>

// The clean-up of an AI stand-up or recap and the checks it must pass before
// it is shown: it may quote only the facts' names and write only numbers the
// facts hold. A check gives a short problem code, never shown to the user.
namespace WorkSummary {

// Line breaks as "\n", no bold or heading marks, an em dash as ", ", no
// blanks before line breaks, at most one empty line in a row, trimmed.
QString cleanOutput(const QString& answer);

// Whether the line starts with the label followed by a colon (":" or "：").
bool startsWithLabel(const QString& line, const QString& label);

// The inner parts of quoted passages ("…", “…”, „…“, «…», 「…」) of 1 to 200
// characters on one line.
QStringList quotedSegments(const QString& text);

// Whether every quoted passage is one of the names, compared after Unicode
// compatibility composition, lower case, plain apostrophes and single blanks.
bool quotesAreFacts(const QString& text, const QStringList& names);

// Every run of the digits 0 to 9, in order.
QStringList digitRuns(const QString& text);

// The words of a text, normalised as quotesAreFacts compares names.
QStringList words(const QString& text);

// An English phrase of the fixed texts left in an answer of another language,
// unless it is part of the names; none for English.
std::optional<QString> englishFiller(const QString& answer, const QString& lang, const QStringList& names);

// An answer written on one line split into its three labelled lines, and a
// bare last "No blockers" given its label; any other answer as it is.
QString toThreeLines(const QString& answer, const Labels& labels, const QString& lang);

// The first problem of a reshaped stand-up: "lines:N", "labels",
// "placeholder", "unknown_name", "unknown_number", "english:PHRASE"; none
// when it may be shown.
std::optional<QString> standupProblem(const QString& text, const Labels& labels, const QStringList& names,
                                      const QString& factsText, const QString& lang);

// The first problem of a cleaned recap: "empty", "placeholder", "list",
// "sentences:N", "unknown_name", "unknown_number", "english:PHRASE"; none
// when it may be shown.
std::optional<QString> recapProblem(const QString& text, const QStringList& names, const QString& factsText,
                                    const RecapFacts& facts, const QString& lang);

} // namespace WorkSummary
