#pragma once

#include <QSet>
#include <QString>

namespace WorkSummary {

// The everyday words of a language that may open a sentence or a line of an
// answer with a capital (articles, pronouns, linking words, the verbs and
// nouns of a work report, the names of the weekdays and months), lower case;
// empty for a language whose capitals say nothing of names (German writes
// every noun with one; Japanese and Thai have none).
const QSet<QString>& sentenceWords(const QString& languageCode);

} // namespace WorkSummary
