#pragma once

#include "records/AIParseResult.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/AIApplyOutcome.h"
#include "store/AIApplyPlan.h"
#include "store/AssistantGateway.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

class AIResultApply;
class AppStore;
class AuthStore;

// The store's side of the AI assistant: applying a structured answer to
// projects, tasks and logged time, the duration hint of a typed title, the
// diagnostics run, and what the stand-up and the weekly recap take from the
// store and ask of the gateway.
class AssistantArea : public QObject
{
    Q_OBJECT

public:
    // A duration hint from the tracked time of tasks with similar titles.
    struct Estimate
    {
        double medianHours = 0;
        double p90Hours = 0;
        int similarCount = 0;

        // "~45m median (3 similar; p90 2.0h)".
        QString label() const;
        // Minutes as "45m" under an hour, else hours as "2.5h".
        static QString formatHours(double hours);

        bool operator==(const Estimate&) const = default;
    };

    // What the diagnostics sheet shows.
    struct Diagnostics
    {
        QString claudeCLIPath;
        bool claudeBinaryExists = false;
        QString homeDirectory;
        std::optional<QString> userId;
        std::optional<QString> email;
        qsizetype projects = 0;
        std::optional<QString> aiSmokeResult;
        std::optional<QString> aiSmokeError;
        // The test did not run because AI consent is not granted.
        bool aiSmokeSkipped = false;
    };

    // The user's own tracked work: entries they logged, the tasks of those
    // entries, and every project.
    struct WorkSet
    {
        QList<TimeEntry> entries;
        QList<TaskItem> tasks;
        QList<Project> projects;
    };

    // What the weekly recap's facts are made of.
    struct RecapInputs
    {
        WorkSet work;
        double defaultHourlyRate = 0;
        QString currency;
        QDateTime now;
        QTimeZone zone;
    };

    explicit AssistantArea(AppStore& store);
    ~AssistantArea() override;

    // The gateway the diagnostics and the report wording ask; none until the application sets it.
    void setGateway(std::shared_ptr<AssistantGateway> gateway);

    // --- Applying an answer

    // Applies the answer; `aiProgress` tells the step meanwhile. Never throws:
    // failures are in the outcome and in the error banner.
    QCoro::Task<AIApplyOutcome> applyAIResult(AIParseResult result, AuthStore& auth);
    // What applying the answer would write now, against the store's lists and
    // the user's time entries of the last hours (`recentEntries`): what the
    // review shows.
    AIApplyPlan planOf(const AIParseResult& result, QList<TimeEntry> recentEntries) const;
    // The signed-in user's time entries of the plan's last hours; none when
    // they could not be read.
    static QCoro::Task<std::optional<QList<TimeEntry>>> recentEntries(AuthStore& auth);

    // --- Duration hint

    std::optional<Estimate> estimate(const QString& title) const;
    // From at least two tasks with more than a minute tracked whose title
    // words overlap the title's by 0.2 or more (words in both / words in
    // either), the eight most alike; none otherwise.
    static std::optional<Estimate> estimate(const QString& title,
                                            const QHash<QString, QList<TaskItem>>& tasksByProject);

    // --- Diagnostics

    // The AI tool's path and whether it is there, who is signed in, how many
    // projects the store holds, and one test request through the gateway
    // when the tool is there and consent is granted. Never throws.
    QCoro::Task<Diagnostics> runDiagnostics(AuthStore& auth);
    // The one-line description of a test answer.
    static QString describeSmokeAnswer(const AIParseResult& answer);

    // --- Stand-up and weekly recap

    // The language reports are written in: the first two letters of `lang`
    // in lower case when the reports have them, else "en".
    static QString answerLanguage(const QString& lang);
    // The entries logged by `userId` (the logger, else the owner) and their
    // tasks; both lists unchanged without a user id.
    static std::pair<QList<TimeEntry>, QList<TaskItem>> ownWork(const QList<TimeEntry>& entries,
                                                                const QList<TaskItem>& tasks,
                                                                const std::optional<QString>& userId);
    WorkSet ownWorkSet(const std::optional<QString>& userId) const;
    // The work set, the profile's default rate (0 without one) and currency
    // ("EUR" without one), the moment and the system's time zone.
    RecapInputs weeklyRecapInputs(const std::optional<QString>& userId, const QDateTime& now) const;
    // Asks the gateway once to word a report from its facts, waiting at most
    // `timeoutSeconds`; none when there is no gateway or the request fails in
    // any other way than AssistantGateway::NotSetUp, which it hands on.
    QCoro::Task<std::optional<QString>> askForWording(QString factsText, QString systemPrompt,
                                                      double timeoutSeconds = 120);

private:
    AppStore& m_store;
    std::unique_ptr<AIResultApply> m_apply;
    std::shared_ptr<AssistantGateway> m_gateway;
};
