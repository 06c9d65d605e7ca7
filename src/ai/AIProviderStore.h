#pragma once

#include "ai/AIProviderOptions.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The user's choice of how AI requests are served, and the backend that
// serves the next one. Every setting is stored the moment it changes: the
// provider, the three models and the path of the `claude` tool in the user
// defaults, the three API keys in the keychain (never in the user defaults
// or the log). Main thread only; every assignment emits its signal.
class AIProviderStore : public QObject
{
    Q_OBJECT

public:
    // The backend of one request.
    enum class Backend { cli, cloud, anthropic, openAI, gemini };

    // What is known of a stored key: its read is under way, there is none,
    // it was read (or typed), or the keyring could not be asked (locked, its
    // unlock declined).
    enum class KeyState { reading, absent, present, unreadable };

    // Loads the stored settings; a missing or unknown value gives the default.
    explicit AIProviderStore(QObject* parent = nullptr);

    // The application's store, made on first use.
    static AIProviderStore& shared();

    AIProvider provider() const { return m_provider; }
    void setProvider(AIProvider provider);
    AnthropicModelOption anthropicModel() const { return m_anthropicModel; }
    void setAnthropicModel(AnthropicModelOption model);
    OpenAIModelOption openAIModel() const { return m_openAIModel; }
    void setOpenAIModel(OpenAIModelOption model);
    GeminiModelOption geminiModel() const { return m_geminiModel; }
    void setGeminiModel(GeminiModelOption model);
    const QString& cliPathOverride() const { return m_cliPathOverride; }
    void setCliPathOverride(const QString& path);
    // A key is stored as typed; an empty key removes the stored item.
    const QString& anthropicKey() const { return m_anthropicKey; }
    void setAnthropicKey(const QString& key);
    const QString& openAIKey() const { return m_openAIKey; }
    void setOpenAIKey(const QString& key);
    const QString& geminiKey() const { return m_geminiKey; }
    void setGeminiKey(const QString& key);

    // The state of the key of the chosen own-key provider; `absent` for the
    // other choices.
    KeyState chosenKeyState() const;
    // Reads the chosen own-key provider's key again when it is not known to
    // be absent and none is held: a read still under way, or a keyring that
    // could not be asked before and may be open now. The backend choice after
    // it rests on what the keyring said.
    QCoro::Task<void> settleChosenKey();

    // Where the `claude` tool is found now: Config::claudeCLIPath(), which the
    // gateway asks too.
    QString resolvedCLIPath() const;
    // The tool's own version line; none when it is missing, cannot start,
    // prints nothing or does not answer within ten seconds.
    QCoro::Task<std::optional<QString>> detectCLIVersion() const;

    // The backend of the next request, decided anew at every call. An own-key
    // choice goes to the cloud only when it has no key stored; a key that is
    // being read or could not be read keeps the choice (the gateway then
    // waits for it or says why nothing was sent).
    Backend effectiveBackend() const;
    // "Claude CLI · lokaal", "Vornelo AI · cloud", "Anthropic · <model>" ...
    QString activeBackendLabel() const;
    // The model that will design an invoice: "CLAUDE OPUS 5.5 · VISION".
    QString invoiceDesignerBadge() const;

    // The keychain items of the three keys.
    static QString anthropicKeyItem();
    static QString openAIKeyItem();
    static QString geminiKeyItem();

signals:
    void providerChanged();
    void anthropicModelChanged();
    void openAIModelChanged();
    void geminiModelChanged();
    void cliPathOverrideChanged();
    void anthropicKeyChanged();
    void openAIKeyChanged();
    void geminiKeyChanged();

private:
    static void storeKey(const QString& item, const QString& key);
    // Keeps the value, stores it under the settings key, then says so.
    template <typename Option>
    void setOption(Option& member, Option value, const QString& key, void (AIProviderStore::*changed)());
    // Reads a key from its keychain item; a key set meanwhile stays.
    QCoro::Task<void> loadKey(QString item, QString AIProviderStore::*member,
                              KeyState AIProviderStore::*state, void (AIProviderStore::*changed)());
    // Keeps the key, stores it in the keychain item, then says so.
    void setKey(QString& member, KeyState& state, const QString& key, const QString& item,
                void (AIProviderStore::*changed)());
    // Whether an own-key choice with no key held keeps its provider.
    static bool keyMayBeThere(KeyState state);

    AIProvider m_provider = AIProvider::automatic;
    AnthropicModelOption m_anthropicModel = AnthropicModelOption::opus55;
    OpenAIModelOption m_openAIModel = OpenAIModelOption::gpt61Sol;
    GeminiModelOption m_geminiModel = GeminiModelOption::gemini38Flash;
    QString m_cliPathOverride;
    QString m_anthropicKey;
    QString m_openAIKey;
    QString m_geminiKey;
    KeyState m_anthropicKeyState = KeyState::reading;
    KeyState m_openAIKeyState = KeyState::reading;
    KeyState m_geminiKeyState = KeyState::reading;
};
