#pragma once

#include "store/AssistantArea.h"

#include <QList>
#include <QString>

#include <utility>

// The inspector's weekly recap without the model: the facts of the user's
// own tracked time of the last seven days against the seven before, the
// plain text that states them (shown when the model is not asked or its
// answer is unusable), and what the model is asked.
namespace InspectorRecap {

struct Facts
{
    qint64 lastWeekSeconds = 0;
    qint64 weekBeforeSeconds = 0;
    int daysWorked = 0;
    // Projects of the last seven days by tracked time, most first.
    QList<std::pair<QString, qint64>> projects;

    bool operator==(const Facts&) const = default;
};

// Entries count by their end: the last seven days end at `now`.
Facts facts(const AssistantArea::RecapInputs& inputs);
// The facts as sentences in the language; English for a language without its own.
QString fixedText(const Facts& facts, const QString& lang);
// The facts as the model is given them.
QString factsText(const Facts& facts);
// The model's instructions, asking for the language's words.
QString systemPrompt(const QString& lang);
// The model's answer without blanks and code fences around it; none when nothing is left.
std::optional<QString> cleanAnswer(const QString& answer);
// Why the cleaned answer may not be shown in place of the fixed text, as a
// short code of the program's own; none when it may: it must be a few
// sentences of plain text whose quoted names and whose numbers all come from
// the facts, and, in another language than English, without English filler.
std::optional<QString> problem(const QString& answer, const Facts& facts, const QString& lang);

} // namespace InspectorRecap
