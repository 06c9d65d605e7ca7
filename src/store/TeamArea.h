#pragma once

#include "records/Team.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

class AppStore;
class AuthStore;

// Teams: creating one owned by the signed-in user and inviting an existing
// account by e-mail address with a role. Who may invite, which roles, and
// the limit of ten members are the backend's rules; the client only turns
// its answers into outcomes. The team lists themselves are held by the
// account's rows (`store.account().teams()`, `membersByTeam()`).
class TeamArea : public QObject
{
    Q_OBJECT

public:
    // How an invitation ended.
    enum class InviteOutcome {
        sent,           // the address is invited
        alreadyMember,  // the address is already in the team
        alreadyInvited, // the address is invited already and has not answered yet
        noAccount,      // no account uses the address
        notAllowed,     // the user may not invite into this team
        ownerOnly,      // only the team's owner invites someone as an owner
        teamFull,       // the team has its ten members
        declinedBefore, // the invitee declined the user's invitations often enough
        tooManyOpen,    // too many of the user's invitations wait for an answer
        inviteeTooMany, // the invitee has too many invitations waiting
        unavailable,    // the backend has no invitation procedure
        invalidEmail,   // the typed address is not an address
        failed,         // anything else
    };

    // The body that accepts an invitation.
    struct AcceptInvitation
    {
        QString accepted_at;

        QJsonObject toJson() const;
    };

    // The body of a new "teams" row.
    struct TeamInsert
    {
        QString owner_id;
        QString name;

        QJsonObject toJson() const;
    };

    // The arguments of the invitation procedure.
    struct InviteByEmailArgs
    {
        QString team_id_param;
        QString invitee_email;
        TeamRole member_role = TeamRole::viewer;

        QJsonObject toJson() const;
    };

    // The procedure's answer: "invited", "already_member" or "no_account".
    struct InviteByEmailResult
    {
        static constexpr const char* recordName = "InviteByEmailResult";

        QString status;
        std::optional<QString> user_id;

        static InviteByEmailResult fromJson(const QJsonValue& json);
    };

    explicit TeamArea(AppStore& store);

    // The team, put first in the store's teams; none when nothing was created.
    QCoro::Task<std::optional<Team>> createTeam(QString name, AuthStore& auth);
    // Invites the address; reloads the teams and their members after "sent"
    // and "alreadyMember", and tells a pending invitation (alreadyInvited)
    // from a member by the reloaded rows. Never sets the error banner.
    QCoro::Task<InviteOutcome> inviteMember(QString teamId, QString email, TeamRole role, AuthStore& auth);

    // The signed-in user's answer to an invitation: stamps `accepted_at` on
    // the user's own membership of the team (the backend lets only the
    // invitee do so), then reloads the teams and their members. False, and
    // the error banner on a failure, when nothing was accepted: no pending
    // invitation of the user into that team.
    QCoro::Task<bool> acceptInvitation(QString teamId, AuthStore& auth);
    // The signed-in user's refusal: deletes the user's own membership of the
    // team while it waits for acceptance, then reloads the teams and their
    // members. False, and the error banner on a failure, when nothing was
    // declined.
    QCoro::Task<bool> declineInvitation(QString teamId, AuthStore& auth);
    // The user's memberships not accepted yet, as the store holds them.
    QList<TeamMember> pendingInvitations(const QString& userId) const;

    // The address trimmed and in lower case, or none when it is not one
    // local part, "@" and a dotted domain, without inner white space.
    static std::optional<QString> inviteEmail(const QString& text);
    // The outcome's message in the interface language, the address filled in.
    static QString message(InviteOutcome outcome, const QString& email);
    // The outcome of a failed invitation call.
    static InviteOutcome outcomeFrom(const std::exception_ptr& error);

private:
    AppStore& m_store;
};
