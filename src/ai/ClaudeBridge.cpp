/*
 * Sends each text request either to the local `claude` tool or to an HTTP service, and turns the
 * replies and failures into common forms. Both entry points check consent, wait for the backend of
 * this call, and then branch: the tool path runs a process in a temporary folder, the other builds
 * an APIRoute and hands it to sendText. There an own key is fetched before the request is made,
 * and the pending request goes through namingService so that its failures carry the service's
 * name. Intent answers from both branches end in extractStructured and then in the due date clamp.
 */
#include "ai/ClaudeBridge.h"

#include "ai/AIConsentStore.h"
#include "ai/AIProviderError.h"
#include "ai/ClaudeBridgeError.h"
#include "ai/ClaudeTool.h"
#include "ai/GeminiAPI.h"
#include "ai/MessagesBody.h"
#include "ai/OpenAIAPI.h"
#include "ai/ParseDates.h"
#include "ai/Utf8Text.h"
#include "backend/SupabaseError.h"
#include "records/Config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Bounds the answers of parse and parsePlain over HTTP; runs of the local tool are bounded by time
// only.
constexpr int textMaxTokens = 16000;

// Standard error is preferred, and standard output serves when it is empty, so a failure reported
// only there still reaches the user.
QString failureDetail(const ClaudeTool::Ended& ended)
{
    const QString error = Utf8Text::decode(ended.standardError);
    return error.isEmpty() ? Utf8Text::decode(ended.standardOutput) : error;
}

// The message of an answer envelope that reports an error; none when it does not.
std::optional<QString> envelopeError(const QJsonObject& envelope)
{
    // A missing key reads as undefined and a string "true" is not a boolean, so neither is taken
    // for an error.
    if (envelope.value(u"is_error"_s) != QJsonValue(true))
        return std::nullopt;
    const QJsonValue result = envelope.value(u"result"_s);
    const QJsonValue error = envelope.value(u"error"_s);
    return result.isString()  ? result.toString()
           : error.isString() ? error.toString()
                              : u"claude returned is_error=true"_s;
}

// The working folder of a run that only reads text: pasted briefs and notes
// are outside text, so the tool runs with no tools, no MCP servers and an
// empty folder of its own, never the application's.
QString textRunFolder(const QTemporaryDir& folder)
{
    if (!folder.isValid())
        throw ClaudeBridgeError::launchFailed(folder.errorString());
    return folder.path();
}

// The `claude` tool's arguments for one answer printed as JSON, from a text
// on standard input, with no tools, slash commands or saved session.
QStringList printArguments(const QString& model, const QString& systemPrompt)
{
    // Each flag and its value are separate entries, so the system prompt needs no quoting.
    // parseWithTool appends its schema pair after these.
    return {u"--print"_s,
            u"--model"_s,
            model,
            u"--output-format"_s,
            u"json"_s,
            u"--disable-slash-commands"_s,
            u"--no-session-persistence"_s,
            u"--tools"_s,
            QString(),
            u"--strict-mcp-config"_s,
            u"--input-format"_s,
            u"text"_s,
            u"--system-prompt"_s,
            systemPrompt};
}

AIProviderError::Provider serviceOf(ClaudeBridge::APIRoute::Kind route)
{
    // There is no default label, so a compiler can warn when a new kind is added. The cloud case
    // leaves the switch and takes the return at the end.
    switch (route) {
    case ClaudeBridge::APIRoute::Kind::cloud:
        break;
    case ClaudeBridge::APIRoute::Kind::anthropic:
        return AIProviderError::Provider::anthropic;
    case ClaudeBridge::APIRoute::Kind::openAI:
        return AIProviderError::Provider::openAI;
    case ClaudeBridge::APIRoute::Kind::gemini:
        return AIProviderError::Provider::gemini;
    }
    return AIProviderError::Provider::vorneloAI;
}

// The readable name that parse adds to a malformedJSON error, so the message can say which service
// gave the unreadable answer.
QString serviceName(ClaudeBridge::APIRoute::Kind route)
{
    switch (route) {
    case ClaudeBridge::APIRoute::Kind::cloud:
        break;
    case ClaudeBridge::APIRoute::Kind::anthropic:
        return u"Anthropic"_s;
    case ClaudeBridge::APIRoute::Kind::openAI:
        return u"OpenAI"_s;
    case ClaudeBridge::APIRoute::Kind::gemini:
        return u"Gemini"_s;
    }
    return u"Vornelo AI"_s;
}

// A missing key, a value of another type and an empty string all come back as empty text, so the
// caller needs a single isEmpty test.
QString nonEmptyText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

} // namespace

ClaudeBridge::ClaudeBridge(AIConsentStore& consent, AIProviderStore& providers)
    : ClaudeBridge(consent, providers, Limits())
{}

ClaudeBridge::ClaudeBridge(AIConsentStore& consent, AIProviderStore& providers, Limits limits)
    : m_consent(consent), m_providers(providers), m_limits(limits)
{}

ClaudeBridge& ClaudeBridge::shared()
{
    // Built once, on the first call, and kept until the program ends.
    static ClaudeBridge bridge(AIConsentStore::shared(), AIProviderStore::shared());
    return bridge;
}

// Throws instead of returning a flag, so a caller cannot pass over a refusal by mistake. It has to
// run before the first co_await of a call, so that without consent no key is waited for and
// nothing is sent.
void ClaudeBridge::requireConsent() const
{
    if (!m_consent.isGranted())
        throw AIConsentError();
}

QCoro::Task<AIProviderStore::Backend> ClaudeBridge::backendForCall() const
{
    // The store may be destroyed while this coroutine is suspended, and the reference member would
    // then dangle. The QPointer turns null in that case, so after the wait only the pointer may be
    // used.
    const QPointer<AIProviderStore> providers(&m_providers);
    co_await m_providers.settleChosenKey();
    if (!providers)
        throw AIConsentError();
    // Read only after the key has settled, since the effective backend may depend on it.
    co_return providers->effectiveBackend();
}

// An own-key route never gets an empty key from here: it returns a key or throws. The cloud route
// needs none and gets an empty string.
QString ClaudeBridge::ownKey(APIRoute::Kind route) const
{
    QString key;
    switch (route) {
    case APIRoute::Kind::cloud:
        return {};
    case APIRoute::Kind::anthropic:
        key = m_providers.anthropicKey();
        break;
    case APIRoute::Kind::openAI:
        key = m_providers.openAIKey();
        break;
    case APIRoute::Kind::gemini:
        key = m_providers.geminiKey();
        break;
    }
    if (!key.isEmpty())
        return key;
    // An empty key has two causes that the user must solve differently: none was stored, or one
    // could not be read. Any state other than absent is reported as unreadable.
    if (m_providers.chosenKeyState() == AIProviderStore::KeyState::absent)
        throw AIProviderError::noKey(serviceOf(route));
    throw AIProviderError::keyUnreadable(serviceOf(route));
}

// The await has to sit inside the try block, because a failure of the client call comes out when
// its task is awaited. A TransferError becomes unreachable on every route; an APIError is
// translated only for Anthropic, and there only for a time-out or a malformed answer. The bare
// throw passes on the original exception with its type and details.
QCoro::Task<QString> ClaudeBridge::namingService(APIRoute::Kind route, QCoro::Task<QString> call)
{
    try {
        co_return co_await std::move(call);
    } catch (const TransferError&) {
        throw AIProviderError::unreachable(serviceOf(route));
    } catch (const AnthropicAPI::APIError& error) {
        if (route != APIRoute::Kind::anthropic)
            throw;
        if (error.kind() == AnthropicAPI::APIError::Kind::timeout)
            throw AIProviderError::timeout(AIProviderError::Provider::anthropic);
        if (error.kind() == AnthropicAPI::APIError::Kind::malformed)
            throw AIProviderError::malformed(AIProviderError::Provider::anthropic, error.text());
        throw;
    }
}

QString ClaudeBridge::toolPath()
{
    const QString path = Config::claudeCLIPath();
    // Checked before the run, so a wrong path in the settings is reported with that path and not
    // as a failed launch.
    if (!ClaudeTool::isExecutableFile(path))
        throw ClaudeBridgeError::binaryMissing(path);
    return path;
}

double ClaudeBridge::toolLimit(double requestedSeconds) const
{
    // With the default limit of 600, a request of 120 gives 120, 900 gives 600, and 0, -5 or
    // infinity give 600. NaN needs the isfinite test: it is not <= 0, and std::min would hand it
    // on as the limit.
    if (!std::isfinite(requestedSeconds) || requestedSeconds <= 0)
        return m_limits.toolSeconds;
    return std::min(requestedSeconds, m_limits.toolSeconds);
}

// --- The intent call

QCoro::Task<AIParseResult> ClaudeBridge::parse(ParseInput input) const
{
    requireConsent();
    // Taken once and used for the whole call, so a change of settings while the request runs does
    // not move it to another backend.
    const AIProviderStore::Backend backend = co_await backendForCall();
    const QString systemPrompt =
        parseSystemPrompt(input.knownProjects, input.todayISO, QTimeZone::systemTimeZone());
    const QString userMessage = u"User input: "_s + input.userText;
    if (backend == AIProviderStore::Backend::cli)
        co_return co_await parseWithTool(toolPath(), systemPrompt, userMessage, input.todayISO);

    // The alias "sonnet" matters only on the cloud route; for an own key, route() takes the model
    // chosen in the settings. The reply format joins the system prompt because the schema argument
    // exists only for the local tool.
    const APIRoute intentRoute = route(backend, u"sonnet"_s);
    const QString answer =
        co_await sendText(intentRoute, systemPrompt + u"\n\n"_s + replyFormat(), userMessage, textMaxTokens,
                          AnthropicAPI::Effort::low, m_limits.intentHttpSeconds);
    try {
        co_return ParseDates::clampingDueDates(extractStructured(answer), input.todayISO);
    } catch (const ClaudeBridgeError& error) {
        // Only malformedJSON is rebuilt with the service name. Other kinds, such as the
        // nonZeroExit that extractStructured throws for is_error, go on unchanged.
        if (error.kind() != ClaudeBridgeError::Kind::malformedJSON)
            throw;
        throw ClaudeBridgeError::malformedJSON(error.raw(), error.detail(), serviceName(intentRoute.kind));
    }
}

QCoro::Task<AIParseResult> ClaudeBridge::parseWithTool(QString path, QString systemPrompt,
                                                       QString userMessage, QString todayISO) const
{
    ClaudeTool::Call call;
    call.program = path;
    call.arguments = printArguments(u"sonnet"_s, systemPrompt) << u"--json-schema"_s << jsonSchema();
    call.environment = QProcessEnvironment::systemEnvironment();
    call.environment.insert(u"NO_COLOR"_s, u"1"_s);
    call.environment.insert(u"CI"_s, u"1"_s);
    call.input = userMessage.toUtf8();
    call.timeLimitSeconds = m_limits.toolSeconds;
    // Must stay in scope until the run has ended: the destructor deletes the folder, which is the
    // tool's working directory. As a local of the coroutine it survives the suspension below.
    const QTemporaryDir emptyFolder;
    call.workingDirectory = textRunFolder(emptyFolder);

    const std::optional<ClaudeTool::Ended> ended = co_await ClaudeTool::run(std::move(call));
    // No value means that the time limit ran out. It is reported as status 124 with the limit in
    // whole seconds, so callers handle it like any other failed run.
    if (!ended)
        throw ClaudeBridgeError::nonZeroExit(
            124, u"Claude request timed out after "_s +
                     QString::number(ClaudeTool::wholeSeconds(m_limits.toolSeconds)) + u's');
    if (!ended->succeeded())
        throw ClaudeBridgeError::nonZeroExit(ended->status(), failureDetail(*ended));
    // Looked at only after a successful exit, so a failed run with no output reports its status
    // and not emptyOutput.
    const QString output = Utf8Text::decode(ended->standardOutput);
    if (output.isEmpty())
        throw ClaudeBridgeError::emptyOutput();
    co_return ParseDates::clampingDueDates(extractStructured(output), todayISO);
}

// --- Plain text

QCoro::Task<QString> ClaudeBridge::parsePlain(QString userText, QString model, double timeoutSeconds,
                                              QString systemPrompt, AnthropicAPI::Effort effort) const
{
    requireConsent();
    const AIProviderStore::Backend backend = co_await backendForCall();
    if (backend == AIProviderStore::Backend::cli)
        co_return co_await plainWithTool(std::move(userText), std::move(model), timeoutSeconds,
                                         std::move(systemPrompt));
    co_return co_await sendText(route(backend, model), systemPrompt, userText, textMaxTokens, effort,
                                timeoutSeconds);
}

QCoro::Task<QString> ClaudeBridge::plainWithTool(QString userText, QString model, double timeoutSeconds,
                                                 QString systemPrompt) const
{
    ClaudeTool::Call call;
    call.program = toolPath();
    call.arguments = printArguments(model, systemPrompt);
    call.environment = QProcessEnvironment::systemEnvironment();
    call.input = userText.toUtf8();
    // The caller's time-out is capped here, and the message below reads the same field, so it
    // names the limit that really applied.
    call.timeLimitSeconds = toolLimit(timeoutSeconds);
    const QTemporaryDir emptyFolder;
    call.workingDirectory = textRunFolder(emptyFolder);

    // The call is not moved from, unlike in parseWithTool, because its time limit is read again
    // after the run.
    const std::optional<ClaudeTool::Ended> ended = co_await ClaudeTool::run(call);
    if (!ended)
        throw ClaudeBridgeError::nonZeroExit(
            124, u"Claude request timed out after "_s +
                     QString::number(ClaudeTool::wholeSeconds(call.timeLimitSeconds)) + u's');
    if (!ended->succeeded())
        throw ClaudeBridgeError::nonZeroExit(ended->status(), failureDetail(*ended));

    const QString output = Utf8Text::decode(ended->standardOutput);
    // Output that is not a JSON object, plain text included, is returned as it came.
    const QJsonDocument document = QJsonDocument::fromJson(output.toUtf8());
    if (!document.isObject())
        co_return output;
    const QJsonObject envelope = document.object();
    // The tool can exit with success and still report an error in its envelope, so this is tested
    // as well as the exit status.
    if (const std::optional<QString> error = envelopeError(envelope))
        throw ClaudeBridgeError::nonZeroExit(1, *error);
    // "result" comes before "response", and an empty or non-string value falls through to the next
    // key. With neither usable, the whole output is returned.
    for (const QString& key : {u"result"_s, u"response"_s}) {
        if (const QString text = nonEmptyText(envelope, key); !text.isEmpty())
            co_return text;
    }
    co_return output;
}

// --- HTTP routes

ClaudeBridge::APIRoute ClaudeBridge::route(AIProviderStore::Backend backend, const QString& proxyModel) const
{
    // The proxy model is used only for cli and cloud; the own-key backends ignore it and take
    // their model from the store. The local tool has no HTTP route, so cli shares the cloud one.
    switch (backend) {
    case AIProviderStore::Backend::cli:
    case AIProviderStore::Backend::cloud:
        return {APIRoute::Kind::cloud, proxyModel};
    case AIProviderStore::Backend::anthropic:
        return {APIRoute::Kind::anthropic, toRaw(m_providers.anthropicModel())};
    case AIProviderStore::Backend::openAI:
        return {APIRoute::Kind::openAI, toRaw(m_providers.openAIModel())};
    case AIProviderStore::Backend::gemini:
        return {APIRoute::Kind::gemini, toRaw(m_providers.geminiModel())};
    }
    // Reaching this is undefined behaviour, so a new backend needs its own case above.
    Q_UNREACHABLE();
    return {};
}

QCoro::Task<QString> ClaudeBridge::sendText(APIRoute route, QString system, QString userText, int maxTokens,
                                            AnthropicAPI::Effort effort, double timeoutSeconds) const
{
    // In the own-key cases ownKey comes first, so a missing key stops the call before a request
    // exists. It also stays outside namingService, as its errors already name the provider.
    switch (route.kind) {
    case APIRoute::Kind::cloud: {
        const QJsonObject body = MessagesBody::build(AnthropicAPI::proxyAlias(route.model), maxTokens,
                                                     userText, system, effort, false);
        QCoro::Task<QString> call = AnthropicAPI::postProxy(body, timeoutSeconds);
        co_return co_await namingService(route.kind, std::move(call));
    }
    case APIRoute::Kind::anthropic: {
        const QString key = ownKey(route.kind);
        const QJsonObject body = MessagesBody::build(AnthropicAPI::resolveModel(route.model), maxTokens,
                                                     userText, system, effort, true);
        QCoro::Task<QString> call = AnthropicAPI::postAnthropic(body, key, timeoutSeconds);
        co_return co_await namingService(route.kind, std::move(call));
    }
    case APIRoute::Kind::openAI: {
        const QString key = ownKey(route.kind);
        const QJsonObject body = OpenAIAPI::chatBody(OpenAIAPI::resolveModel(route.model, false), maxTokens,
                                                     OpenAIAPI::textMessages(system, userText));
        QCoro::Task<QString> call = OpenAIAPI::postChat(body, key, timeoutSeconds);
        co_return co_await namingService(route.kind, std::move(call));
    }
    case APIRoute::Kind::gemini: {
        const QString key = ownKey(route.kind);
        // The body holds no model here; postGenerate takes it as a separate argument.
        const QJsonObject body =
            GeminiAPI::buildBody(QJsonArray{QJsonObject{{u"text"_s, userText}}}, system, maxTokens);
        QCoro::Task<QString> call = GeminiAPI::postGenerate(route.model, body, key, timeoutSeconds);
        co_return co_await namingService(route.kind, std::move(call));
    }
    }
    Q_UNREACHABLE();
    co_return {};
}
