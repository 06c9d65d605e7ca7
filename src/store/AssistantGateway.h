#pragma once

#include "records/AIParseResult.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>

// What the store asks of the AI gateway: the user's consent, a structured
// answer to a text, and a plain-text answer to a prompt. The application
// hands the store an adapter over its gateway; the calls throw what the
// gateway throws.
class AssistantGateway
{
public:
    enum class Effort { low, medium, high };

    // What a gateway throws when no AI provider can serve requests on this
    // computer (its server has no AI service, the chosen tool is not there):
    // waiting does not help, the user has to set AI up first.
    class NotSetUp : public std::exception
    {
    public:
        // `description`: what is missing and what to do, as the user reads it.
        explicit NotSetUp(QString description)
            : m_description(std::move(description)), m_what(m_description.toUtf8())
        {}

        const QString& description() const { return m_description; }
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        QString m_description;
        QByteArray m_what;
    };

    virtual ~AssistantGateway() = default;

    // Whether the signed-in user's consent to AI features is granted.
    virtual bool consentGranted() const = 0;
    // The structured answer to `userText`, given the user's project names and today ("yyyy-MM-dd").
    virtual QCoro::Task<AIParseResult> parse(QString userText, QStringList knownProjects,
                                             QString todayISO) = 0;
    // The model's plain-text answer to `userText` under `systemPrompt`; NotSetUp
    // when AI is not set up here.
    virtual QCoro::Task<QString> parsePlain(QString userText, QString model, double timeoutSeconds,
                                            QString systemPrompt, Effort effort) = 0;
};
