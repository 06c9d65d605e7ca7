#pragma once

#include "summaries/SummaryText.h"
#include "summaries/WorkFacts.h"

#include <QString>

// What the AI is given to word a stand-up or a recap: the facts as English
// lines (dates, durations, amounts and phrase snippets in the answer
// language) and the system prompt that binds it to them.
namespace WorkSummary {

QString standupFactsText(const StandupFacts& facts, const QString& lang);
QString recapFactsText(const RecapFacts& facts, const QString& lang);

QString standupSystemPrompt(const QString& lang, const Labels& labels);
QString recapSystemPrompt(const QString& lang);

} // namespace WorkSummary
