/*
 * Holds the AI settings in memory, writes each change through to the user defaults or the
 * keychain, and derives the backend from them. The constructor reads the plain settings at once
 * but only starts the three keychain reads, so a key can arrive later, announced by its signal.
 * Until then its state says that the answer is open, and effectiveBackend() keeps the chosen
 * provider. Code that needs the settled answer awaits settleChosenKey() first and then asks for
 * the backend.
 */
#include "ai/AIProviderStore.h"

#include "ai/ClaudeTool.h"
#include "ai/Utf8Text.h"
#include "platform/keychain/Keychain.h"
#include "records/Config.h"
#include "records/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace {

// These names are the link to what users have already stored; a changed name makes the old value
// unfindable and the setting returns to its default.
const QString providerKey = u"ai.provider"_s;
const QString anthropicModelKey = u"ai.model.anthropic"_s;
const QString openAIModelKey = u"ai.model.openai"_s;
const QString geminiModelKey = u"ai.model.gemini"_s;
const QString cliPathKey = u"ai.cliPath"_s;

// How long the tool may take to tell its version.
constexpr double versionTimeLimitSeconds = 10;

// A value of another type counts as missing and is not converted, so the callers' defaults apply
// to it as well.
std::optional<QString> storedText(const QString& key)
{
    const QVariant value = UserDefaults::open().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void storeText(const QString& key, const QString& value)
{
    UserDefaults::open().setValue(key, value);
}

} // namespace

AIProviderStore::AIProviderStore(QObject* parent) : QObject(parent)
{
    // The members are assigned directly and not through the setters, which would write the values
    // back and emit signals while the object is still being built.
    m_provider =
        fromRaw<AIProvider>(storedText(providerKey).value_or(QString())).value_or(AIProvider::automatic);
    m_cliPathOverride = storedText(cliPathKey).value_or(QString());
    m_anthropicModel = AIModelOptions::anthropicFromStored(storedText(anthropicModelKey));
    m_openAIModel = AIModelOptions::openAIFromStored(storedText(openAIModelKey));
    m_geminiModel = AIModelOptions::geminiFromStored(storedText(geminiModelKey));
    // The returned task is not awaited: a QCoro task starts running at once and carries on after
    // the task object is gone. The key states stay at reading until these finish.
    loadKey(anthropicKeyItem(), &AIProviderStore::m_anthropicKey, &AIProviderStore::m_anthropicKeyState,
            &AIProviderStore::anthropicKeyChanged);
    loadKey(openAIKeyItem(), &AIProviderStore::m_openAIKey, &AIProviderStore::m_openAIKeyState,
            &AIProviderStore::openAIKeyChanged);
    loadKey(geminiKeyItem(), &AIProviderStore::m_geminiKey, &AIProviderStore::m_geminiKeyState,
            &AIProviderStore::geminiKeyChanged);
}

// The pointers to members let one coroutine serve all three keys. The item name is taken by value
// because a reference to the caller's temporary would dangle once the coroutine is suspended.
QCoro::Task<void> AIProviderStore::loadKey(QString item, QString AIProviderStore::*member,
                                           KeyState AIProviderStore::*state,
                                           void (AIProviderStore::*changed)())
{
    // The store may be destroyed while the keychain answers, so this pointer is checked before any
    // member is touched again.
    QPointer<AIProviderStore> self(this);
    const Keychain::Read stored = co_await Keychain::read(item);
    // A key typed meanwhile stays.
    if (!self || !(this->*member).isEmpty())
        co_return;
    if (stored.text) {
        this->*member = *stored.text;
        this->*state = KeyState::present;
    } else {
        // The two failures must stay apart: absent sends an own-key choice to the cloud,
        // unreadable keeps it with its provider.
        this->*state = stored.unreadable ? KeyState::unreadable : KeyState::absent;
    }
    // Also emitted when no key was found, since the state has changed and with it possibly the
    // backend.
    emit(this->*changed)();
}

// In these two states another read can still change the answer; absent and present are settled, so
// settleChosenKey() skips them.
bool AIProviderStore::keyMayBeThere(KeyState state)
{
    return state == KeyState::reading || state == KeyState::unreadable;
}

AIProviderStore::KeyState AIProviderStore::chosenKeyState() const
{
    switch (m_provider) {
    case AIProvider::anthropicCustom:
        // A key held in memory counts as present whatever the state field says.
        return m_anthropicKey.isEmpty() ? m_anthropicKeyState : KeyState::present;
    case AIProvider::openAICustom:
        return m_openAIKey.isEmpty() ? m_openAIKeyState : KeyState::present;
    case AIProvider::geminiCustom:
        return m_geminiKey.isEmpty() ? m_geminiKeyState : KeyState::present;
    case AIProvider::automatic:
    case AIProvider::cliOnly:
    case AIProvider::vorneloAIOnly:
        break;
    }
    return KeyState::absent;
}

// Goes through loadKey() again even if the constructor's read is still running. Whichever read
// ends first with a key wins, because the other then finds the member filled and leaves it alone.
// The provider is the one chosen when the call starts; a switch made during the wait does not load
// the new one's key.
QCoro::Task<void> AIProviderStore::settleChosenKey()
{
    if (!keyMayBeThere(chosenKeyState()))
        co_return;
    switch (m_provider) {
    case AIProvider::anthropicCustom:
        co_await loadKey(anthropicKeyItem(), &AIProviderStore::m_anthropicKey,
                         &AIProviderStore::m_anthropicKeyState, &AIProviderStore::anthropicKeyChanged);
        break;
    case AIProvider::openAICustom:
        co_await loadKey(openAIKeyItem(), &AIProviderStore::m_openAIKey, &AIProviderStore::m_openAIKeyState,
                         &AIProviderStore::openAIKeyChanged);
        break;
    case AIProvider::geminiCustom:
        co_await loadKey(geminiKeyItem(), &AIProviderStore::m_geminiKey, &AIProviderStore::m_geminiKeyState,
                         &AIProviderStore::geminiKeyChanged);
        break;
    case AIProvider::automatic:
    case AIProvider::cliOnly:
    case AIProvider::vorneloAIOnly:
        break;
    }
}

// The application object owns the store, so it must exist before the first call, and the reference
// is valid only as long as it lives.
AIProviderStore& AIProviderStore::shared()
{
    static AIProviderStore* store = new AIProviderStore(QCoreApplication::instance());
    return *store;
}

// Reading and writing both take the item name from here, so the two cannot drift apart; a changed
// name would leave stored keys behind under the old one.
QString AIProviderStore::anthropicKeyItem()
{
    return u"vornelo.ai.anthropic.key"_s;
}

QString AIProviderStore::openAIKeyItem()
{
    return u"vornelo.ai.openai.key"_s;
}

QString AIProviderStore::geminiKeyItem()
{
    return u"vornelo.ai.gemini.key"_s;
}

void AIProviderStore::storeKey(const QString& item, const QString& key)
{
    if (key.isEmpty())
        Keychain::remove(item);
    else
        Keychain::set(item, key);
}

// The signal comes last so that a slot reading the getter or the settings finds the new value.
// There is no comparison with the old value: setting the same one again stores and emits again.
// toRaw() must give what fromRaw() accepts, or the choice is lost at the next start.
template <typename Option>
void AIProviderStore::setOption(Option& member, Option value, const QString& key,
                                void (AIProviderStore::*changed)())
{
    member = value;
    storeText(key, toRaw(value));
    emit(this->*changed)();
}

void AIProviderStore::setProvider(AIProvider provider)
{
    setOption(m_provider, provider, providerKey, &AIProviderStore::providerChanged);
}

void AIProviderStore::setAnthropicModel(AnthropicModelOption model)
{
    setOption(m_anthropicModel, model, anthropicModelKey, &AIProviderStore::anthropicModelChanged);
}

void AIProviderStore::setOpenAIModel(OpenAIModelOption model)
{
    setOption(m_openAIModel, model, openAIModelKey, &AIProviderStore::openAIModelChanged);
}

void AIProviderStore::setGeminiModel(GeminiModelOption model)
{
    setOption(m_geminiModel, model, geminiModelKey, &AIProviderStore::geminiModelChanged);
}

// A path is already text and needs no toRaw(), so it bypasses setOption() but keeps the same order
// of member, settings and signal.
void AIProviderStore::setCliPathOverride(const QString& path)
{
    m_cliPathOverride = path;
    storeText(cliPathKey, path);
    emit cliPathOverrideChanged();
}

void AIProviderStore::setKey(QString& member, KeyState& state, const QString& key, const QString& item,
                             void (AIProviderStore::*changed)())
{
    member = key;
    // The state is set together with the key, without waiting for the keychain. Clearing the key
    // of the chosen provider therefore moves effectiveBackend() to the cloud at once.
    state = key.isEmpty() ? KeyState::absent : KeyState::present;
    storeKey(item, key);
    emit(this->*changed)();
}

void AIProviderStore::setAnthropicKey(const QString& key)
{
    setKey(m_anthropicKey, m_anthropicKeyState, key, anthropicKeyItem(),
           &AIProviderStore::anthropicKeyChanged);
}

void AIProviderStore::setOpenAIKey(const QString& key)
{
    setKey(m_openAIKey, m_openAIKeyState, key, openAIKeyItem(), &AIProviderStore::openAIKeyChanged);
}

void AIProviderStore::setGeminiKey(const QString& key)
{
    setKey(m_geminiKey, m_geminiKeyState, key, geminiKeyItem(), &AIProviderStore::geminiKeyChanged);
}

// Asks Config and does not look at m_cliPathOverride, so the result can differ from what
// cliPathOverride() returns.
QString AIProviderStore::resolvedCLIPath() const
{
    return Config::claudeCLIPath();
}

// The members are needed only before the wait; afterwards the coroutine works on its own locals.
// Each way to fail ends in an empty result, so the caller sees no exception from the run.
QCoro::Task<std::optional<QString>> AIProviderStore::detectCLIVersion() const
{
    const QString path = resolvedCLIPath();
    if (!ClaudeTool::isExecutableFile(path))
        co_return std::nullopt;
    ClaudeTool::Call call;
    call.program = path;
    call.arguments = {u"--version"_s};
    call.environment = QProcessEnvironment::systemEnvironment();
    call.timeLimitSeconds = versionTimeLimitSeconds;
    call.mergeChannels = true;
    std::optional<ClaudeTool::Ended> ended;
    try {
        ended = co_await ClaudeTool::run(std::move(call));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!ended)
        co_return std::nullopt;
    // Trimming removes the line end after the version, and output of nothing but white space
    // becomes empty and counts as no version.
    const QString version = Utf8Text::decode(ended->standardOutput).trimmed();
    if (version.isEmpty())
        co_return std::nullopt;
    co_return version;
}

AIProviderStore::Backend AIProviderStore::effectiveBackend() const
{
    switch (m_provider) {
    case AIProvider::automatic:
        // The file is checked at each call, so installing or removing the tool takes effect with
        // the next request.
        return ClaudeTool::isExecutableFile(resolvedCLIPath()) ? Backend::cli : Backend::cloud;
    case AIProvider::cliOnly:
        // Chosen explicitly, the tool is kept even when it cannot be found; only the automatic
        // choice falls back to the cloud.
        return Backend::cli;
    case AIProvider::vorneloAIOnly:
        return Backend::cloud;
    case AIProvider::anthropicCustom:
        // Only a key known to be absent gives way to the cloud. With openAICustom, the states
        // reading, unreadable and present all give the openAI backend.
        return chosenKeyState() == KeyState::absent ? Backend::cloud : Backend::anthropic;
    case AIProvider::openAICustom:
        return chosenKeyState() == KeyState::absent ? Backend::cloud : Backend::openAI;
    case AIProvider::geminiCustom:
        return chosenKeyState() == KeyState::absent ? Backend::cloud : Backend::gemini;
    }
    Q_UNREACHABLE();
    return Backend::cloud;
}

QString AIProviderStore::activeBackendLabel() const
{
    // Follows the backend and not the chosen provider: an own-key choice without a key is labelled
    // as cloud. For Gemini with its default model the result is "Gemini · Gemini 3.8 Flash (visie,
    // aanbevolen)".
    switch (effectiveBackend()) {
    case Backend::cli:
        return u"Claude CLI · lokaal"_s;
    case Backend::cloud:
        return u"Vornelo AI · cloud"_s;
    case Backend::anthropic:
        return u"Anthropic · "_s + AIModelOptions::label(m_anthropicModel);
    case Backend::openAI:
        return u"OpenAI · "_s + AIModelOptions::label(m_openAIModel);
    case Backend::gemini:
        return u"Gemini · "_s + AIModelOptions::label(m_geminiModel);
    }
    Q_UNREACHABLE();
    return {};
}

QString AIProviderStore::invoiceDesignerBadge() const
{
    QString name;
    switch (effectiveBackend()) {
    case Backend::cli:
    case Backend::cloud:
        // Both backends show this fixed model; the user's Anthropic model counts only when
        // requests go out with their own key.
        name = AIModelOptions::badgeName(AnthropicModelOption::opus55);
        break;
    case Backend::anthropic:
        name = AIModelOptions::badgeName(m_anthropicModel);
        break;
    case Backend::openAI:
        name = AIModelOptions::badgeName(m_openAIModel);
        break;
    case Backend::gemini:
        name = AIModelOptions::badgeName(m_geminiModel);
        break;
    }
    // With the OpenAI backend and gpt61Sol this gives "GPT-6.1 SOL · VISION".
    return name.toUpper() + u" · VISION"_s;
}

#include "moc_AIProviderStore.cpp"
