#pragma once

#include "summaries/SummaryText.h"
#include "summaries/WorkFacts.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class AssistantArea;

// Writes the daily stand-up and the weekly recap from the store's work: by
// the AI when it answers with a text that passes the checks, otherwise the
// fixed text, saying so when AI is not set up on this computer. Never fails,
// asks for no consent and changes no store state.
namespace WorkSummary {

struct DailyStandup
{
    Labels labels;
    // The three lines of the fixed stand-up, whoever wrote the draft.
    QString yesterday;
    QString today;
    QString blockers;
    // The draft to show and copy: the AI's three lines, or the fixed text joined.
    QString fullMarkdown;
    bool fromModel = false;
    // Why the AI wrote nothing: it is not set up here, and what to do.
    std::optional<QString> aiNotSetUp;

    bool operator==(const DailyStandup&) const = default;
};

struct WeeklyRecap
{
    // The AI's checked recap, or the fixed one.
    QString text;
    // Why the AI wrote nothing: it is not set up here, and what to do.
    std::optional<QString> aiNotSetUp;

    bool operator==(const WeeklyRecap&) const = default;
};

// The facts of the user's own work of the 7 days before `now`, as the weekly
// recap is written from them.
RecapFacts weeklyRecapFacts(const AssistantArea& assistant, const std::optional<QString>& userId,
                            const QDateTime& now);

// `userId` is the signed-in user's; `lang` the interface language.
QCoro::Task<DailyStandup> generateDailyStandup(AssistantArea& assistant, std::optional<QString> userId,
                                               QString lang);
// The model is given at most `timeoutSeconds` to answer.
QCoro::Task<WeeklyRecap> generateWeeklyRecap(AssistantArea& assistant, std::optional<QString> userId,
                                             QString lang, double timeoutSeconds = 120);

} // namespace WorkSummary
