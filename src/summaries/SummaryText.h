#pragma once

#include "summaries/WorkFacts.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The fixed stand-up and recap texts in the nine interface languages, and the
// small formatting helpers they and the AI's facts texts share.
namespace WorkSummary {

// The labels of the three stand-up lines in one language.
struct Labels
{
    QString first;
    QString today;
    QString blockers;
    QString noBlockers;

    bool operator==(const Labels&) const = default;
};

// A stand-up as three labelled lines, without line ends.
struct StandupText
{
    Labels labels;
    QString first;
    QString today;
    QString blockers;

    // The three lines joined by "\n", each as label, colon, text and line end.
    QString joined(const QString& lang) const;

    bool operator==(const StandupText&) const = default;
};

// The language the texts are written in: the first two letters of `lang`
// in lower case when they name one of the nine languages, else "en".
QString languageCode(const QString& lang);

// A phrase of the language with its placeholders filled.
QString phrase(const QString& key, const QString& lang, const QHash<QString, QString>& values = {});

// Minutes as hours and minutes in the language's units ("2 h 30 min", "45 min",
// "2時間30分"); a negative number counts as 0.
QString formatDuration(qint64 minutes, const QString& lang);

// At most `max` of the names: "A, B and C", or "A, B, C, D and 2 more".
QString joinNames(const QStringList& names, const QString& lang, qsizetype max);

// One stand-up line: its label, the language's colon, the text and the line's end.
QString standupLine(const QString& label, const QString& text, const QString& lang);

// A name between the language's quotation marks.
QString quote(const QString& name, const QString& lang);

// The non-empty details in the language's parentheses; nothing without details.
QString paren(const QStringList& details, const QString& lang);

// The money amount with its currency, two decimals, in the language's locale.
QString formatMoney(double amount, const QString& currency, const QString& lang);

// 12:00 UTC of the day named by the first ten characters of `day`, or none.
std::optional<QDateTime> noonUTC(const QString& day);

// The day as "5 March" (its own text when it is no day key).
QString shortDay(const QString& day, const QString& lang);
// The day as "Wednesday 5 March" (its own text when it is no day key).
QString longDay(const QString& day, const QString& lang);
// The full weekday name of the day (its own text when it is no day key).
QString weekdayName(const QString& day, const QString& lang);

// The stand-up labels; the first is the last workday's weekday name, with a
// capital, when that day was not yesterday.
Labels labels(const StandupFacts& facts, const QString& lang);

// The fixed stand-up of the facts.
StandupText renderStandup(const StandupFacts& facts, const QString& lang);

// The fixed recap paragraph of the facts.
QString renderRecap(const RecapFacts& facts, const QString& lang);

// The change against the previous week as the recap's first sentence says it.
QString recapChange(const RecapFacts& facts, const QString& lang);

} // namespace WorkSummary
