/*
 * Defines a project row, the fixed texts of its status, and the comparison and hash that cover its
 * members. The status converts through its RawValues table, while the JSON mapping is defined
 * outside the struct.
 */
#pragma once

#include "records/Billing.h"
#include "records/Hashing.h"
#include "records/Json.h"
#include "records/RawEnum.h"

#include <QJsonObject>
#include <QString>

#include <optional>

enum class ProjectStatus { active, archived, completed };

template <>
struct RawValues<ProjectStatus>
{
    // Every case needs an entry: toRaw() runs into Q_UNREACHABLE() for a case that is not listed.
    static constexpr std::array table{std::pair{ProjectStatus::active, "active"},
                                      std::pair{ProjectStatus::archived, "archived"},
                                      std::pair{ProjectStatus::completed, "completed"}};
};

// One row of the table "projects", owned by user_id and possibly shared with a team.
struct Project
{
    static constexpr const char* recordName = "Project";

    QString id;
    QString user_id;
    std::optional<QString> team_id;
    QString name;
    std::optional<QString> description;
    std::optional<double> hourly_rate;
    std::optional<double> total_price;
    ProjectStatus status = ProjectStatus::active;
    std::optional<QString> created_at;
    std::optional<QString> updated_at;
    std::optional<Billing> billing;

    static Project fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Project&) const = default;
    // Covers the same members as the defaulted operator==. A new member joins the comparison by
    // itself but must be added here by hand.
    friend size_t qHash(const Project& p, size_t seed = 0)
    {
        return RecordHash::combine(seed, p.id, p.user_id, p.team_id, p.name, p.description, p.hourly_rate,
                                   p.total_price, p.status, p.created_at, p.updated_at, p.billing);
    }
};
