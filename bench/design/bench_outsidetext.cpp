/*
 * Times the template check, two text rules and the homepage cleaning on input that repeats one
 * short piece many times. Each benchmark builds its text before the loop, so building it is not
 * timed, and reports the requested length as N for the complexity fit.
 */
#include "design/BrandExtractor.h"
#include "design/InvoiceTextRules.h"
#include "design/TemplateCheck.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The time per character stays flat as the input grows (state.range(0)
// characters): the complexity Google Benchmark fits is linear.

void templateCheckOfUrlRuns(benchmark::State& state)
{
    const QString html = u"<style>"_s + u"url("_s.repeated(state.range(0) / 4) + u"</style><body></body>"_s;
    for (auto _ : state) {
        TemplateCheck::Outcome outcome = TemplateCheck::clean(html);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetComplexityN(state.range(0));
}

void templateCheckOfComments(benchmark::State& state)
{
    // Eleven characters a piece, rounded down: 4096 gives 372 comments of 4092 characters
    // together, close enough to the N reported below.
    const QString html = u"<!-- x --!>"_s.repeated(state.range(0) / 11);
    for (auto _ : state) {
        TemplateCheck::Outcome outcome = TemplateCheck::clean(html);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetComplexityN(state.range(0));
}

void emailRuleOfALongRun(benchmark::State& state)
{
    // The run holds no @, so a search that reads it again from each of its letters takes quadratic
    // time before it reaches the address behind the space.
    const QString text = u"a"_s.repeated(state.range(0)) + u" info@zon.nl"_s;
    const QString pattern = InvoiceTextRules::Patterns::email();
    for (auto _ : state) {
        std::optional<QString> found = InvoiceTextRules::firstMatch(text, pattern);
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
}

void websiteRuleOfManyLabels(benchmark::State& state)
{
    const QString text = u"a."_s.repeated(state.range(0) / 2) + u"1 zon.nl"_s;
    const QString pattern = InvoiceTextRules::Patterns::website();
    for (auto _ : state) {
        std::optional<QString> found = InvoiceTextRules::firstMatch(text, pattern);
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
}

void homepageCleaningOfUnclosedDrawings(benchmark::State& state)
{
    // No svg is closed, so looking for an end tag from each opening one would read to the end of
    // the text every time.
    const QString html = u"<svg>"_s.repeated(state.range(0) / 5);
    for (auto _ : state) {
        QString cleaned = BrandExtractor::cleanHTML(html);
        benchmark::DoNotOptimize(cleaned);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// Four sizes for the fit: 4096, 16384, 65536 and 262144 characters.
BENCHMARK(templateCheckOfUrlRuns)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);
BENCHMARK(templateCheckOfComments)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);
BENCHMARK(emailRuleOfALongRun)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);
BENCHMARK(websiteRuleOfManyLabels)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);
BENCHMARK(homepageCleaningOfUnclosedDrawings)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
