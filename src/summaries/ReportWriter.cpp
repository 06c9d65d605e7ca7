/*
 * Produces the daily stand-up and the weekly recap in two steps: the fixed text is built first,
 * then replaced if the AI gives a wording that passes the checks. Facts, facts text and checks
 * share one language code, and the check reads the same facts text the model was sent. Each early
 * return hands back the fixed text already in place.
 */
#include "summaries/ReportWriter.h"

#include "records/Clock.h"
#include "store/AssistantArea.h"
#include "summaries/AnswerChecks.h"
#include "summaries/FactsPrompts.h"

#include <QTimeZone>

namespace WorkSummary {

// Both writers read the store before their one wait for the AI and touch
// nothing but their own values after it, so the store may be gone by then.

QCoro::Task<DailyStandup> generateDailyStandup(AssistantArea& assistant, std::optional<QString> userId,
                                               QString lang)
{
    // The user id and language are parameters by value, so the coroutine holds its own copies
    // across the wait; the assistant is a reference and is not used after it.
    const QString code = languageCode(lang);
    const AssistantArea::WorkSet all = assistant.ownWorkSet(std::nullopt);
    const auto [entries, tasks] = ownWork(all.entries, all.tasks, userId);
    const StandupFacts facts =
        standupFacts(entries, tasks, all.projects, Clock::now(), QTimeZone::systemTimeZone());
    const StandupText fixed = renderStandup(facts, code);
    DailyStandup standup;
    standup.labels = fixed.labels;
    standup.yesterday = fixed.first;
    standup.today = fixed.today;
    standup.blockers = fixed.blockers;
    standup.fullMarkdown = fixed.joined(code);
    // With nothing to report the AI is not asked, and the fixed text stands.
    if (facts.isEmpty())
        co_return standup;

    const QString factsText = standupFactsText(facts, code);
    std::optional<QString> answer;
    try {
        answer = co_await assistant.askForWording(factsText, standupSystemPrompt(code, fixed.labels));
    } catch (const AssistantGateway::NotSetUp& notSetUp) {
        standup.aiNotSetUp = notSetUp.description();
    }
    // Reached with no answer both when AI is not set up and when the call returned none; only the
    // first leaves a reason.
    if (!answer)
        co_return standup;
    const QString reshaped = toThreeLines(cleanOutput(*answer), fixed.labels, code);
    // Any problem code drops the whole answer; it is not repaired further.
    if (standupProblem(reshaped, fixed.labels, facts.names(), factsText, code))
        co_return standup;
    standup.fullMarkdown = reshaped;
    standup.fromModel = true;
    co_return standup;
}

// An ordinary function without a wait, so the facts can also be had without writing a recap.
RecapFacts weeklyRecapFacts(const AssistantArea& assistant, const std::optional<QString>& userId,
                            const QDateTime& now)
{
    const AssistantArea::RecapInputs inputs = assistant.weeklyRecapInputs(std::nullopt, now);
    const auto [entries, tasks] = ownWork(inputs.work.entries, inputs.work.tasks, userId);
    return recapFacts(entries, tasks, inputs.work.projects, inputs.defaultHourlyRate, inputs.currency,
                      inputs.now, inputs.zone);
}

QCoro::Task<WeeklyRecap> generateWeeklyRecap(AssistantArea& assistant, std::optional<QString> userId,
                                             QString lang, double timeoutSeconds)
{
    const QString code = languageCode(lang);
    const RecapFacts facts = weeklyRecapFacts(assistant, userId, Clock::now());
    WeeklyRecap recap{renderRecap(facts, code), std::nullopt};
    // The fixed recap of an empty week still gives the previous week's time and the overdue tasks.
    if (facts.totalMinutes < 1)
        co_return recap;

    const QString factsText = recapFactsText(facts, code);
    std::optional<QString> answer;
    try {
        answer = co_await assistant.askForWording(factsText, recapSystemPrompt(code), timeoutSeconds);
    } catch (const AssistantGateway::NotSetUp& notSetUp) {
        recap.aiNotSetUp = notSetUp.description();
    }
    if (!answer)
        co_return recap;
    const QString cleaned = cleanOutput(*answer);
    // The answer is judged after cleaning, and that same cleaned text is what gets shown.
    if (recapProblem(cleaned, facts.names(), factsText, facts, code))
        co_return recap;
    recap.text = cleaned;
    co_return recap;
}

} // namespace WorkSummary
