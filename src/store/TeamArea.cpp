/*
 * Creates teams and handles invitations from both sides: sending one by e-mail address, and
 * accepting or declining one as the invitee. Creating, accepting and declining pass a lambda to
 * StoreOperation::run, which hands it the token and the user id, and they take an empty result as
 * nothing done. Inviting makes its own procedure call and turns the answer or the exception into
 * an InviteOutcome, for which message() finds the text. The team and membership rows stay in the
 * account part of the store, which is loaded again after an invitation is sent, accepted or
 * declined.
 */
#include "store/TeamArea.h"

#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Clock.h"
#include "records/Json.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/Timestamps.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcTeams, "com.ostrivagen.vornelo.teams")

// The user's own membership of the team, while it waits for acceptance.
QueryItems pendingMembership(const QString& teamId, const QString& userId)
{
    // All three filters must match. Without the last one, declining would delete a membership that
    // was already accepted.
    return {RowQueries::equals(u"team_id"_s, teamId), RowQueries::equals(u"user_id"_s, userId),
            QueryItem{u"accepted_at"_s, u"is.null"_s}};
}

} // namespace

QJsonObject TeamArea::AcceptInvitation::toJson() const
{
    Json::ObjectWriter writer("AcceptInvitation");
    writer.write("accepted_at", accepted_at);
    return writer.object();
}

QJsonObject TeamArea::TeamInsert::toJson() const
{
    Json::ObjectWriter writer("TeamInsert");
    writer.write("owner_id", owner_id);
    writer.write("name", name);
    return writer.object();
}

// The keys are the parameter names of invite_team_member_by_email. PostgREST finds a function by
// its argument names, so a key that differs from the backend's ends in PGRST202, which outcomeFrom
// turns into unavailable.
QJsonObject TeamArea::InviteByEmailArgs::toJson() const
{
    Json::ObjectWriter writer("InviteByEmailArgs");
    writer.write("team_id_param", team_id_param);
    writer.write("invitee_email", invitee_email);
    writer.write("member_role", member_role);
    return writer.object();
}

TeamArea::InviteByEmailResult TeamArea::InviteByEmailResult::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    InviteByEmailResult result;
    reader.read("status", result.status);
    reader.read("user_id", result.user_id);
    return result;
}

TeamArea::TeamArea(AppStore& store) : m_store(store) {}

QCoro::Task<std::optional<Team>> TeamArea::createTeam(QString name, AuthStore& auth)
{
    const auto send = [name](QString token, QString owner) {
        // Owner and token reach the lambda together, so the new row names the user whose token is
        // sent and not an id chosen by the caller.
        const TeamInsert body{owner, name};
        return Supabase::shared().insert<Team>(u"teams"_s, token, body);
    };
    const std::optional<QList<Team>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::createTeamFailed(), send);
    // An answer without rows must be caught here, since first() on an empty list is undefined.
    if (!rows || rows->isEmpty())
        co_return std::nullopt;
    m_store.account().putTeamFirst(rows->first());
    co_return rows->first();
}

QCoro::Task<TeamArea::InviteOutcome> TeamArea::inviteMember(QString teamId, QString email, TeamRole role,
                                                            AuthStore& auth)
{
    const std::optional<QString> address = inviteEmail(email);
    // A malformed address ends here, before a token is asked for or a request is made. Everything
    // below uses the trimmed, lower-case form and not the typed text.
    if (!address)
        co_return InviteOutcome::invalidEmail;
    // Both are taken before the first suspension, so they hold the state at the time of the call.
    // After each co_await this object or auth may be gone, or another account signed in, so they
    // are asked again before the store is touched.
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return InviteOutcome::failed;

    std::exception_ptr error;
    // Starting from failed means that a status other than the three below is reported as a failure
    // and not as a sent invitation.
    InviteOutcome outcome = InviteOutcome::failed;
    try {
        const InviteByEmailArgs arguments{teamId, *address, role};
        const InviteByEmailResult answer = co_await Supabase::shared().callRPCReturning<InviteByEmailResult>(
            u"invite_team_member_by_email"_s, *token, arguments);
        if (answer.status == u"invited"_s)
            outcome = InviteOutcome::sent;
        else if (answer.status == u"already_member"_s)
            outcome = InviteOutcome::alreadyMember;
        else if (answer.status == u"no_account"_s)
            outcome = InviteOutcome::noAccount;
    } catch (...) {
        error = std::current_exception();
    }
    // A null pointer here means the call returned normally. Neither the log line nor the static
    // outcomeFrom touches this object, so the guards need not be asked on this path.
    if (error) {
        qCWarning(lcTeams).noquote() << "invite_team_member_by_email failed:" << errorText(error);
        co_return outcomeFrom(error);
    }
    // For sent the load brings in the new membership, for alreadyMember the row that the check
    // below looks for. The other outcomes announce no membership, so they skip it.
    if (alive && account && (outcome == InviteOutcome::sent || outcome == InviteOutcome::alreadyMember))
        co_await m_store.account().loadTeams(auth);
    // The status does not tell whether the member has accepted. A row with this address and no
    // accepted_at turns the outcome into alreadyInvited; a row with a time, or no row at all,
    // leaves alreadyMember. The guards are asked again because loadTeams suspended.
    if (outcome == InviteOutcome::alreadyMember && alive && account) {
        for (const TeamMember& member : m_store.account().membersByTeam().value(teamId)) {
            if (!member.accepted_at && member.email.compare(*address, Qt::CaseInsensitive) == 0)
                co_return InviteOutcome::alreadyInvited;
        }
    }
    co_return outcome;
}

// The update reaches only a row that still waits, so a second call for the same team matches
// nothing, gets an empty list and returns false, and the first acceptance time stays as it was.
QCoro::Task<bool> TeamArea::acceptInvitation(QString teamId, AuthStore& auth)
{
    const auto send = [teamId](QString token, QString userId) {
        const AcceptInvitation body{timestampText(Clock::now())};
        return Supabase::shared().update<TeamMember>(u"team_members"_s, token,
                                                     pendingMembership(teamId, userId), body);
    };
    const std::optional<QList<TeamMember>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::acceptInvitationFailed(), send);
    if (!rows || rows->isEmpty())
        co_return false;
    // The returned rows only prove that something changed; the store is updated by this load. True
    // therefore speaks of the write, not of the load.
    co_await m_store.account().loadTeams(auth);
    co_return true;
}

QCoro::Task<bool> TeamArea::declineInvitation(QString teamId, AuthStore& auth)
{
    const auto send = [teamId](QString token, QString userId) {
        return Supabase::shared().deleteCounting(u"team_members"_s, token, pendingMembership(teamId, userId));
    };
    const std::optional<qsizetype> removed =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::declineInvitationFailed(), send);
    // Zero removed rows means that no invitation was waiting, for example because it was already
    // declined on another device. The caller sees the same false as for a failed call.
    if (!removed || *removed == 0)
        co_return false;
    co_await m_store.account().loadTeams(auth);
    co_return true;
}

QList<TeamMember> TeamArea::pendingInvitations(const QString& userId) const
{
    QList<TeamMember> pending;
    for (const QList<TeamMember>& members : m_store.account().membersByTeam()) {
        for (const TeamMember& member : members) {
            if (member.user_id == userId && !member.accepted_at)
                pending.append(member);
        }
    }
    // Rows are gathered in the order the container yields its teams; sorting by team_id makes the
    // result independent of that order.
    std::sort(pending.begin(), pending.end(),
              [](const TeamMember& a, const TeamMember& b) { return a.team_id < b.team_id; });
    return pending;
}

std::optional<QString> TeamArea::inviteEmail(const QString& text)
{
    const QString address = text.trimmed().toLower();
    const QStringList pieces = address.split(u'@');
    // Exactly one "@" gives two pieces. Text without one gives a single piece and "a@b@c" gives
    // three, so both are refused.
    if (pieces.size() != 2 || pieces.at(0).isEmpty())
        return std::nullopt;
    const QString& domain = pieces.at(1);
    // An empty domain contains no dot, so "a@" is refused here as well as "a@b".
    if (!domain.contains(u'.') || domain.startsWith(u'.') || domain.endsWith(u'.'))
        return std::nullopt;
    if (std::any_of(address.cbegin(), address.cend(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    return address;
}

QString TeamArea::message(InviteOutcome outcome, const QString& email)
{
    const QString lang = Loc::currentCode();
    auto team = [&](const char* key) { return teamInviteText(QString::fromLatin1(key), lang); };
    // Only texts fetched through this lambda get the address filled in, so a text that gains the
    // email placeholder must be moved here from team().
    auto withAddress = [&](const char* key) { return TextFill::braces(team(key), {{u"email"_s, email}}); };
    // There is no default case, so compilers that warn about unhandled enumerators point out a new
    // outcome. Without a case of its own it would show the inviteFailed text.
    switch (outcome) {
    case InviteOutcome::sent:
        return withAddress("inviteSent");
    case InviteOutcome::alreadyMember:
        return withAddress("inviteAlreadyMember");
    case InviteOutcome::alreadyInvited:
        return withAddress("inviteAlreadyInvited");
    case InviteOutcome::noAccount:
        return team("inviteNoAccount");
    case InviteOutcome::notAllowed:
        return team("inviteNotAllowed");
    case InviteOutcome::ownerOnly:
        return team("inviteOwnerOnly");
    case InviteOutcome::teamFull:
        return team("inviteTeamFull");
    case InviteOutcome::declinedBefore:
        return withAddress("inviteDeclinedBefore");
    case InviteOutcome::tooManyOpen:
        return team("inviteTooManyOpen");
    case InviteOutcome::inviteeTooMany:
        return withAddress("inviteeTooManyOpen");
    case InviteOutcome::unavailable:
        return team("inviteUnavailable");
    case InviteOutcome::invalidEmail:
        return authScreenText(u"regEmailInvalid"_s, lang);
    case InviteOutcome::failed:
        break;
    }
    return team("inviteFailed");
}

// The pointer must not be null, since rethrowing a null exception_ptr is undefined; inviteMember
// calls this only after checking it.
TeamArea::InviteOutcome TeamArea::outcomeFrom(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        // Each refusal by its own reason, which the backends name in their
        // message beside the code: a check (23514) refuses for several.
        static constexpr std::pair<QStringView, InviteOutcome> reasons[] = {
            {u"member limit", InviteOutcome::teamFull},
            {u"declined your invitations", InviteOutcome::declinedBefore},
            {u"invitations of this account wait", InviteOutcome::tooManyOpen},
            {u"open invitations", InviteOutcome::inviteeTooMany},
            {u"owners can invite owners", InviteOutcome::ownerOnly},
        };
        if (failure.kind() == SupabaseError::Kind::httpStatus) {
            // The first phrase found wins, and phrases go before codes because a code alone says
            // less. A 23514 whose body has "declined your invitations" gives declinedBefore, while
            // a 23514 with none of the phrases falls through to teamFull below. A backend message
            // that is reworded must be changed in the table too.
            for (const auto& [words, outcome] : reasons) {
                if (failure.body().contains(words, Qt::CaseInsensitive))
                    return outcome;
            }
        }
        if (const std::optional<QString> code = Supabase::errorCode(failure)) {
            // PostgreSQL's code for insufficient privilege.
            if (*code == u"42501"_s)
                return InviteOutcome::notAllowed;
            if (*code == u"23514"_s)
                return InviteOutcome::teamFull;
            // PostgREST reports PGRST202 when it finds no function for the given name and
            // arguments, and PostgreSQL reports 42883 for an undefined function.
            if (*code == u"PGRST202"_s || *code == u"42883"_s)
                return InviteOutcome::unavailable;
        }
    } catch (...) {
    }
    // Reached by Supabase failures with no known phrase or code, and by exceptions of other types,
    // which the handler above lets end here.
    return InviteOutcome::failed;
}

#include "moc_TeamArea.cpp"
