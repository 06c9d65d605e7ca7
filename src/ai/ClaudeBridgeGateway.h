#pragma once

#include "store/AssistantGateway.h"

class AIConsentStore;
class ClaudeBridge;

// The store's AI gateway over the application's bridge and consent: the
// store's requests go through ClaudeBridge unchanged (which checks consent
// again and throws what it throws; a plain-text request that finds AI not set
// up here, no AI service on the server or no `claude` tool where it is the
// choice, throws NotSetUp with the bridge's message), and consentGranted()
// asks the consent store without asking the user. The store is handed one with
//   store.assistant().setGateway(std::make_shared<ClaudeBridgeGateway>());
// Both objects must outlive the gateway and every request it has started.
class ClaudeBridgeGateway : public AssistantGateway
{
public:
    // Over ClaudeBridge::shared() and AIConsentStore::shared().
    ClaudeBridgeGateway();
    ClaudeBridgeGateway(const ClaudeBridge& bridge, const AIConsentStore& consent);

    bool consentGranted() const override;
    QCoro::Task<AIParseResult> parse(QString userText, QStringList knownProjects, QString todayISO) override;
    QCoro::Task<QString> parsePlain(QString userText, QString model, double timeoutSeconds,
                                    QString systemPrompt, Effort effort) override;

private:
    const ClaudeBridge& m_bridge;
    const AIConsentStore& m_consent;
};
