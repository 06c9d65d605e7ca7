/*
 * Maps each model option to its two display names and turns a stored model id back into an option.
 * The three public readers share one template, which tries the id as a current one, then looks it
 * up in that provider's table of older ids, and otherwise takes the first option. Nothing here
 * writes to the settings, so an older id is translated again at each load until a new choice is
 * stored.
 */
#include "ai/AIProviderOptions.h"

using namespace Qt::StringLiterals;

namespace AIModelOptions {

namespace {

// Always yields a usable option, so callers need no error path. It relies on allCases() being
// non-empty and on its first entry being the intended default; reordering the options therefore
// changes what users without a stored choice get.
template <typename Option>
Option fromStored(const std::optional<QString>& stored, const QHash<QString, Option>& successors)
{
    if (!stored)
        return allCases<Option>().first();
    // Current ids are tried before the table, so an entry in the table has no effect for an id
    // that fromRaw() still recognises.
    if (const std::optional<Option> current = fromRaw<Option>(*stored))
        return *current;
    // For OpenAI, a stored "gpt-4o-mini" that is no longer a current id gives gpt6Luna through the
    // table, and an id found in neither place gives the first option.
    return successors.value(*stored, allCases<Option>().first());
}

} // namespace

// The long form, with a Dutch hint about the model's strengths; activeBackendLabel() in the store
// puts the provider's name in front of it.
QString label(AnthropicModelOption option)
{
    switch (option) {
    case AnthropicModelOption::opus55:
        return u"Opus 5.5 (aanbevolen)"_s;
    case AnthropicModelOption::sonnet55:
        return u"Sonnet 5.5 (sneller, gebalanceerd)"_s;
    case AnthropicModelOption::haiku45:
        return u"Haiku 4.5 (snelst, goedkoopst)"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString label(OpenAIModelOption option)
{
    switch (option) {
    case OpenAIModelOption::gpt61Sol:
        return u"GPT-6.1 Sol (visie + tekst, aanbevolen)"_s;
    case OpenAIModelOption::gpt6Luna:
        return u"GPT-6 Luna (visie + tekst, goedkoop)"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString label(GeminiModelOption option)
{
    switch (option) {
    case GeminiModelOption::gemini38Flash:
        return u"Gemini 3.8 Flash (visie, aanbevolen)"_s;
    case GeminiModelOption::gemini35FlashLite:
        return u"Gemini 3.5 Flash-Lite (visie, goedkoopst)"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// The short form without the hint, which invoiceDesignerBadge() in the store puts in capitals.
QString badgeName(AnthropicModelOption option)
{
    switch (option) {
    case AnthropicModelOption::opus55:
        return u"Claude Opus 5.5"_s;
    case AnthropicModelOption::sonnet55:
        return u"Claude Sonnet 5.5"_s;
    case AnthropicModelOption::haiku45:
        return u"Claude Haiku 4.5"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString badgeName(OpenAIModelOption option)
{
    switch (option) {
    case OpenAIModelOption::gpt61Sol:
        return u"GPT-6.1 Sol"_s;
    case OpenAIModelOption::gpt6Luna:
        return u"GPT-6 Luna"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString badgeName(GeminiModelOption option)
{
    switch (option) {
    case GeminiModelOption::gemini38Flash:
        return u"Gemini 3.8 Flash"_s;
    case GeminiModelOption::gemini35FlashLite:
        return u"Gemini 3.5 Flash-Lite"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. When an option's id is replaced, adding the old id here keeps the user's choice
// from falling back to the first option.
const QHash<QString, AnthropicModelOption>& anthropicLegacySuccessors()
{
    static const QHash<QString, AnthropicModelOption> successors{
        {u"claude-opus-4-7"_s, AnthropicModelOption::opus55},
        {u"claude-sonnet-4-6"_s, AnthropicModelOption::sonnet55},
        {u"claude-haiku-4-5-20251001"_s, AnthropicModelOption::haiku45},
    };
    return successors;
}

// Several older ids may share one successor: three lead to gpt61Sol and two to gpt6Luna.
const QHash<QString, OpenAIModelOption>& openAILegacySuccessors()
{
    static const QHash<QString, OpenAIModelOption> successors{
        {u"gpt-4o-2024-08-06"_s, OpenAIModelOption::gpt61Sol},
        {u"gpt-4o"_s, OpenAIModelOption::gpt61Sol},
        {u"gpt-4-turbo"_s, OpenAIModelOption::gpt61Sol},
        {u"gpt-4o-mini"_s, OpenAIModelOption::gpt6Luna},
        {u"gpt-3.5-turbo"_s, OpenAIModelOption::gpt6Luna},
    };
    return successors;
}

const QHash<QString, GeminiModelOption>& geminiLegacySuccessors()
{
    static const QHash<QString, GeminiModelOption> successors{
        {u"gemini-2.0-flash-exp"_s, GeminiModelOption::gemini38Flash},
        {u"gemini-1.5-pro"_s, GeminiModelOption::gemini38Flash},
        {u"gemini-1.5-flash"_s, GeminiModelOption::gemini38Flash},
        {u"gemini-1.5-flash-8b"_s, GeminiModelOption::gemini35FlashLite},
    };
    return successors;
}

AnthropicModelOption anthropicFromStored(const std::optional<QString>& stored)
{
    return fromStored(stored, anthropicLegacySuccessors());
}

OpenAIModelOption openAIFromStored(const std::optional<QString>& stored)
{
    return fromStored(stored, openAILegacySuccessors());
}

GeminiModelOption geminiFromStored(const std::optional<QString>& stored)
{
    return fromStored(stored, geminiLegacySuccessors());
}

} // namespace AIModelOptions
