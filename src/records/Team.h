#pragma once

#include "records/Hashing.h"
#include "records/Json.h"
#include "records/RawEnum.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One row of the table "teams".
struct Team
{
    static constexpr const char* recordName = "Team";

    QString id;
    QString owner_id;
    QString name;
    std::optional<QString> created_at;

    static Team fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Team&) const = default;
    friend size_t qHash(const Team& t, size_t seed = 0)
    {
        return RecordHash::combine(seed, t.id, t.owner_id, t.name, t.created_at);
    }
};

enum class TeamRole { owner, editor, viewer };

template <>
struct RawValues<TeamRole>
{
    static constexpr std::array table{std::pair{TeamRole::owner, "owner"},
                                      std::pair{TeamRole::editor, "editor"},
                                      std::pair{TeamRole::viewer, "viewer"}};
};

// One row of the table "team_members": a user's membership of a team.
struct TeamMember
{
    static constexpr const char* recordName = "TeamMember";

    QString team_id;
    // The member; none on an invitation not accepted yet, which the backend
    // shows as the invitee's only to the invitee.
    std::optional<QString> user_id;
    QString email;
    TeamRole role = TeamRole::viewer;
    std::optional<QString> invited_at;
    std::optional<QString> accepted_at;

    // The row has no id of its own: team_id, a colon, and user_id, or the
    // e-mail address where the user is not shown.
    QString id() const { return team_id + u':' + user_id.value_or(email); }

    static TeamMember fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TeamMember&) const = default;
    friend size_t qHash(const TeamMember& m, size_t seed = 0)
    {
        return RecordHash::combine(seed, m.team_id, m.user_id, m.email, m.role, m.invited_at, m.accepted_at);
    }
};
