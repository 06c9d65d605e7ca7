#pragma once

#include "records/AIParseResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// What the store asks of the AI gateway: the user's consent, a structured
// answer to a text, and a plain-text answer to a prompt. The application
// hands the store an adapter over its gateway; the calls throw what the
// gateway throws.
class AssistantGateway
{
public:
    enum class Effort { low, medium, high };

    virtual ~AssistantGateway() = default;

    // Whether the signed-in user's consent to AI features is granted.
    virtual bool consentGranted() const = 0;
    // The structured answer to `userText`, given the user's project names and today ("yyyy-MM-dd").
    virtual QCoro::Task<AIParseResult> parse(QString userText, QStringList knownProjects,
                                             QString todayISO) = 0;
    // The model's plain-text answer to `userText` under `systemPrompt`.
    virtual QCoro::Task<QString> parsePlain(QString userText, QString model, double timeoutSeconds,
                                            QString systemPrompt, Effort effort) = 0;
};
