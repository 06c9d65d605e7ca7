#pragma once

#include "records/Billing.h"
#include "records/Project.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The bodies of project writes. Each encodes as one JSON object whose keys
// are the field names.

// A new row of "projects"; absent values are left out, never written as null.
struct ProjectInsert
{
    QString user_id;
    std::optional<QString> team_id;
    QString name;
    std::optional<QString> description;
    std::optional<double> hourly_rate;
    ProjectStatus status = ProjectStatus::active;
    std::optional<Billing> billing;
    std::optional<double> total_price;

    QJsonObject toJson() const;
};

// A change of a project: only the present fields are sent, so it changes
// exactly what it carries and clears nothing.
struct ProjectPatch
{
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<double> hourly_rate;
    std::optional<ProjectStatus> status;
    std::optional<QString> team_id;

    QJsonObject toJson() const;
};

// Moves a project into a team, or back to personal: "team_id" is always
// written, as null for personal.
struct ProjectTeamPatch
{
    std::optional<QString> team_id;

    QJsonObject toJson() const;
};
