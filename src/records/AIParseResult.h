#pragma once

#include "records/Hashing.h"
#include "records/Json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A task that the AI proposes; identified by its title. Texts are kept as the
// model sent them: priority and due_date are not checked here.
struct AITaskDraft
{
    static constexpr const char* recordName = "AITaskDraft";

    QString title;
    std::optional<QString> description;
    std::optional<QString> priority; // asked for as "low", "medium" or "high"
    std::optional<QString> due_date; // asked for as "YYYY-MM-DD"
    std::optional<double> hourly_rate;
    std::optional<double> total_price;
    std::optional<double> minutes; // time already spent

    const QString& id() const { return title; }

    static AITaskDraft fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const AITaskDraft&) const = default;
    friend size_t qHash(const AITaskDraft& d, size_t seed = 0)
    {
        return RecordHash::combine(seed, d.title, d.description, d.priority, d.due_date, d.hourly_rate,
                                   d.total_price, d.minutes);
    }
};

// A project that the AI proposes, with its tasks; identified by its name.
struct AIProjectDraft
{
    static constexpr const char* recordName = "AIProjectDraft";

    QString name;
    std::optional<QString> description;
    std::optional<double> hourly_rate;
    std::optional<double> total_price;
    std::optional<QString> team_name;
    std::optional<QList<AITaskDraft>> tasks;

    const QString& id() const { return name; }

    static AIProjectDraft fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const AIProjectDraft&) const = default;
    friend size_t qHash(const AIProjectDraft& d, size_t seed = 0)
    {
        return RecordHash::combine(seed, d.name, d.description, d.hourly_rate, d.total_price, d.team_name,
                                   d.tasks);
    }
};

// The AI assistant's structured answer. `intent` is asked for as one of
// "create_project", "create_projects", "create_task", "start_timer",
// "stop_timer", "log_time" or "unknown", but any text is kept. Nothing is
// filled in: what the model did not send stays absent.
struct AIParseResult
{
    static constexpr const char* recordName = "AIParseResult";

    QString intent;
    std::optional<QString> project_name;
    std::optional<double> project_hourly_rate;
    std::optional<QList<AITaskDraft>> tasks;
    std::optional<QString> task_title;
    std::optional<double> minutes;
    std::optional<QString> notes;
    std::optional<QList<AIProjectDraft>> projects;

    static AIParseResult fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const AIParseResult&) const = default;
    friend size_t qHash(const AIParseResult& r, size_t seed = 0)
    {
        return RecordHash::combine(seed, r.intent, r.project_name, r.project_hourly_rate, r.tasks,
                                   r.task_title, r.minutes, r.notes, r.projects);
    }
};

// One assistant request as the store keeps it in memory; never stored.
struct AISession
{
    QUuid id;
    QString prompt;
    std::optional<AIParseResult> result;
    std::optional<QString> error;
    QDateTime at;

    bool operator==(const AISession&) const = default;
    friend size_t qHash(const AISession& s, size_t seed = 0)
    {
        return RecordHash::combine(seed, s.id, s.prompt, s.result, s.error, s.at);
    }
};
