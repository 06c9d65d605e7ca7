#pragma once

#include "ai/AIProviderStore.h"
#include "ai/AnthropicAPI.h"
#include "records/AIParseResult.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

class AIConsentStore;

// The one door through which the application asks a language model
// anything: a structured intent, plain text, or an invoice design written to
// a file. Every call checks the user's consent first, then takes the backend
// the settings give for that very call (the local `claude` tool, Vornelo AI,
// or the user's own Anthropic, OpenAI or Gemini key) and never retries.
//
// Errors: AIConsentError, ClaudeBridgeError, AnthropicAPI::APIError and
// AIProviderError, unchanged.
class ClaudeBridge
{
public:
    struct ParseInput
    {
        QString userText;
        // The names of the user's projects, in the caller's order.
        QStringList knownProjects;
        // Today as "YYYY-MM-DD" in the user's time zone.
        QString todayISO;
    };

    // Where one HTTP request goes: Vornelo AI with a model alias, or a
    // provider with a model id.
    struct APIRoute
    {
        enum class Kind { cloud, anthropic, openAI, gemini };
        Kind kind;
        QString model;

        bool operator==(const APIRoute&) const = default;
    };

    struct Limits
    {
        // The longest any run of the local tool may take, also the intent
        // call, which has no time-out of its own.
        double toolSeconds = 600;
        // The longest wait for an intent answer over HTTP: a long brief makes
        // a long answer.
        double intentHttpSeconds = 300;
    };

    ClaudeBridge(AIConsentStore& consent, AIProviderStore& providers);
    ClaudeBridge(AIConsentStore& consent, AIProviderStore& providers, Limits limits);

    // The application's gateway, over the shared consent and provider stores.
    static ClaudeBridge& shared();

    // The largest design file read: an invoice template is refused past
    // 1,048,576 characters, at most three bytes each in UTF-8.
    static constexpr qint64 designOutputLimit = 3 * 1024 * 1024;

    // Turns free text into one structured answer; due dates outside the
    // window from today to 732 days later are dropped.
    QCoro::Task<AIParseResult> parse(ParseInput input) const;
    // The model's free-text answer to a system prompt and a user text.
    QCoro::Task<QString> parsePlain(QString userText, QString model, double timeoutSeconds,
                                    QString systemPrompt, AnthropicAPI::Effort effort) const;
    // An invoice design: the HTML written to `outputPath` inside the
    // workspace, which holds the source picture, its text and brand data.
    // The tool's file is read off the UI thread, and only when it is at most
    // `designOutputLimit` bytes.
    QCoro::Task<QString> parseWithWorkspace(QString prompt, QString workspaceDir, QString outputPath,
                                            QString model, double timeoutSeconds) const;

    APIRoute route(AIProviderStore::Backend backend, const QString& proxyModel) const;
    QCoro::Task<QString> sendText(APIRoute route, QString system, QString userText, int maxTokens,
                                  AnthropicAPI::Effort effort, double timeoutSeconds) const;

    // The intent answer in a tool envelope or a model's text.
    static AIParseResult extractStructured(const QString& output);
    // The HTML document in a model's answer, without fences and prose around it.
    static QString extractHTMLDocument(const QString& text);

    // The intent call's system prompt: rules, known projects, date rules and
    // the calendar block.
    static QString parseSystemPrompt(const QStringList& knownProjects, const QString& todayISO,
                                     const QTimeZone& timeZone);
    // The reply format added to the system prompt on HTTP routes.
    static QString replyFormat();
    // The answer schema handed to the local tool.
    static const QString& jsonSchema();

    // The design task's instruction rewritten for a model that answers inline.
    static QString inlineDesignPrompt(const QString& prompt);

private:
    void requireConsent() const;
    // The backend of this call, once the chosen own key is known: a key still
    // being read is waited for, and one the keyring would not give keeps its
    // provider (the request then stops with the reason, never goes elsewhere).
    QCoro::Task<AIProviderStore::Backend> backendForCall() const;
    // The key of an own-key route; throws when there is none to send.
    QString ownKey(APIRoute::Kind route) const;
    // A client call of `route`, its failures named after the service that
    // failed: no answer, a broken connection, a time-out or an unreadable answer.
    static QCoro::Task<QString> namingService(APIRoute::Kind route, QCoro::Task<QString> call);
    // The tool's path; throws binaryMissing when no executable file is there.
    static QString toolPath();
    double toolLimit(double requestedSeconds) const;
    QCoro::Task<AIParseResult> parseWithTool(QString path, QString systemPrompt, QString userMessage,
                                             QString todayISO) const;
    QCoro::Task<QString> plainWithTool(QString userText, QString model, double timeoutSeconds,
                                       QString systemPrompt) const;
    QCoro::Task<QString> workspaceWithTool(QString prompt, QString workspaceDir, QString outputPath,
                                           QString model, double timeoutSeconds) const;
    QCoro::Task<QString> parseWithWorkspaceAPI(QString prompt, QString workspaceDir, QString outputPath,
                                               QString model, double timeoutSeconds,
                                               AIProviderStore::Backend backend) const;

    AIConsentStore& m_consent;
    AIProviderStore& m_providers;
    Limits m_limits;
};
