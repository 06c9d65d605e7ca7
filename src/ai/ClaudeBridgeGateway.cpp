/*
 * Adapts the store's gateway interface to the bridge, adding no state of its own beyond two
 * references. Intent requests pass straight through with their errors untouched. Plain-text
 * requests also have their effort level mapped and two setup errors translated, so the store can
 * tell "not set up" from a failed request by a single exception type.
 */
#include "ai/ClaudeBridgeGateway.h"

#include "ai/AIConsentStore.h"
#include "ai/AnthropicAPI.h"
#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeError.h"

namespace {

AnthropicAPI::Effort bridgeEffort(AssistantGateway::Effort effort)
{
    switch (effort) {
    case AssistantGateway::Effort::low:
        return AnthropicAPI::Effort::low;
    case AssistantGateway::Effort::medium:
        return AnthropicAPI::Effort::medium;
    case AssistantGateway::Effort::high:
        break;
    }
    // Reached for high, and also for a value outside the enumeration, so the function returns a
    // defined level in either case.
    return AnthropicAPI::Effort::high;
}

} // namespace

ClaudeBridgeGateway::ClaudeBridgeGateway()
    : ClaudeBridgeGateway(ClaudeBridge::shared(), AIConsentStore::shared())
{}

ClaudeBridgeGateway::ClaudeBridgeGateway(const ClaudeBridge& bridge, const AIConsentStore& consent)
    : m_bridge(bridge), m_consent(consent)
{}

bool ClaudeBridgeGateway::consentGranted() const
{
    return m_consent.isGranted();
}

QCoro::Task<AIParseResult> ClaudeBridgeGateway::parse(QString userText, QStringList knownProjects,
                                                      QString todayISO)
{
    ClaudeBridge::ParseInput input;
    input.userText = std::move(userText);
    input.knownProjects = std::move(knownProjects);
    input.todayISO = std::move(todayISO);
    co_return co_await m_bridge.parse(std::move(input));
}

QCoro::Task<QString> ClaudeBridgeGateway::parsePlain(QString userText, QString model, double timeoutSeconds,
                                                     QString systemPrompt, Effort effort)
{
    try {
        // The await must stay inside the try block: the task's exceptions surface when it is
        // awaited, so handing the task back unawaited would bypass both handlers.
        co_return co_await m_bridge.parsePlain(std::move(userText), std::move(model), timeoutSeconds,
                                               std::move(systemPrompt), bridgeEffort(effort));
    } catch (const AnthropicAPI::APIError& error) {
        if (error.kind() == AnthropicAPI::APIError::Kind::notConfigured)
            throw NotSetUp(error.description());
        throw;
    } catch (const ClaudeBridgeError& error) {
        if (error.kind() == ClaudeBridgeError::Kind::binaryMissing)
            throw NotSetUp(error.description());
        // A bare throw keeps the original object and type, so its kind and detail survive for the
        // caller.
        throw;
    }
}
