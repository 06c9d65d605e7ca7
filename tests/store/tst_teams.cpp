/*
 * Runs the store's team operations against a live server process and checks both the result each
 * call returns and the state the store holds afterwards. The signed-in user acts through the
 * store, while other users write straight to the backend with their own tokens, so the store
 * learns of their changes only when a test loads again. All tests share one fixture, which is
 * reset before each test function and each data row. The server is started once for the whole run,
 * and Qt Test runs the slots in declaration order, so the test that stops the server has to stay
 * at the end.
 */
#include "StoreFixture.h"
#include "support/TestMain.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Teams made and members invited through the store against vornelo-server,
// with the second and third users the invitations and role rules involve.
class TeamsTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    AppStore& store() { return m_fx.store(); }

    // Acts as the signed-in user and waits for the store's task to finish. The session is read
    // from the fixture at each call, so the same helper covers the signed-out case once a test has
    // ended the session.
    TeamArea::InviteOutcome invite(const QString& teamId, const QString& email, TeamRole role)
    {
        return awaitTask(store().teams().inviteMember(teamId, email, role, m_fx.auth()));
    }

    // What `who` may do: invite through the backend client as that user.
    static TeamArea::InviteOutcome inviteAs(const TestUser& who, const QString& teamId, const QString& email,
                                            TeamRole role)
    {
        try {
            // This goes round the store, so its member lists stay as they were. Tests call
            // loadTeams or refreshAll before they look there for an invitation made this way.
            const TeamArea::InviteByEmailResult answer =
                awaitTask(Supabase::shared().callRPCReturning<TeamArea::InviteByEmailResult>(
                    u"invite_team_member_by_email"_s, who.token,
                    TeamArea::InviteByEmailArgs{teamId, email, role}));
            // A normal answer can only become sent or failed. The finer refusals, such as
            // notAllowed, ownerOnly or declinedBefore, reach the tests through the catch branch.
            return answer.status == u"invited"_s ? TeamArea::InviteOutcome::sent
                                                 : TeamArea::InviteOutcome::failed;
        } catch (...) {
            // The exception is mapped to the same enum that invite() returns, so both helpers
            // compare alike. current_exception() holds it only while the handler runs, so the
            // mapping has to happen here.
            return TeamArea::outcomeFrom(std::current_exception());
        }
    }

    QList<TeamMember> membersOf(const QString& teamId)
    {
        // value() gives an empty list for a team the store does not know, so a missing team shows
        // up as a failed size check or search.
        return store().account().membersByTeam().value(teamId);
    }

    bool holdsProject(const QString& projectId)
    {
        // Looks only at the list the store already holds and sends no request, so the answer is as
        // old as the last refresh.
        const QList<Project>& projects = store().account().projects();
        return std::any_of(projects.cbegin(), projects.cend(),
                           [&](const Project& project) { return project.id == projectId; });
    }

    // `who` stamps `accepted_at` on the signed-in user's membership of the team.
    bool acceptedFor(const TestUser& who, const QString& teamId)
    {
        try {
            // The token belongs to `who`, but the filter picks the signed-in user's row: one user
            // tries to accept on behalf of another.
            const QList<TeamMember> rows = awaitTask(Supabase::shared().update<TeamMember>(
                u"team_members"_s, who.token,
                QueryItems{{u"team_id"_s, u"eq."_s + teamId}, {u"user_id"_s, u"eq."_s + m_fx.me().id}},
                QJsonObject{{u"accepted_at"_s, StoreFixture::isoText(QDateTime::currentDateTimeUtc())}}));
            // A refusal can come as an empty list of updated rows or as an exception, and both
            // give false. The caller then checks that the invitation is still pending.
            return !rows.isEmpty();
        } catch (...) {
            return false;
        }
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void createdTeamComesFirst()
    {
        // The row is inserted without the store, so loadTeams has to bring it in before createTeam
        // runs. With Older already listed, a new team added at the end would fail the check on
        // first().
        const Team older = StoreFixture::insertTeam(m_fx.me(), u"Older"_s);
        awaitTask(store().account().loadTeams(m_fx.auth()));
        const std::optional<Team> team = awaitTask(store().teams().createTeam(u"Crew"_s, m_fx.auth()));
        // value() throws if creation gave nothing, which ends the test before the unchecked -> and
        // * below are reached.
        QCOMPARE(team.value().name, u"Crew"_s);
        QCOMPARE(team->owner_id, m_fx.me().id);
        QCOMPARE(store().account().teams().size(), 2);
        QCOMPARE(store().account().teams().first(), *team);
        QCOMPARE(store().account().teams().last().id, older.id);
        QVERIFY(!store().lastError());
    }

    void signedOutSendsNothing()
    {
        m_fx.auth().endLocalSession();
        QVERIFY(!awaitTask(store().teams().createTeam(u"Crew"_s, m_fx.auth())));
        QVERIFY(!awaitTask(
            store().teams().acceptInvitation(u"00000000-0000-0000-0000-000000000000"_s, m_fx.auth())));
        // Signed out, both calls give an empty result and leave no error. With a session but no
        // server, the same calls do set one, as failuresWhenTheBackendIsGone checks.
        QVERIFY(!store().lastError());
        QVERIFY(store().account().teams().isEmpty());
    }

    void invitationsOfEachOutcome()
    {
        const Team team = *awaitTask(store().teams().createTeam(u"Crew"_s, m_fx.auth()));
        const TestUser second = StoreFixture::newUser(u"second"_s);

        // The address goes in upper case with spaces before it and a newline after it, yet the
        // member list must hold it exactly as second.email.
        QCOMPARE(invite(team.id, u"  "_s + second.email.toUpper() + u"\n"_s, TeamRole::editor),
                 TeamArea::InviteOutcome::sent);
        QStringList emails;
        for (const TeamMember& member : membersOf(team.id))
            emails.append(member.email);
        QVERIFY2(emails.contains(second.email), qPrintable(emails.join(u' '))); // reloaded
        // Not answered yet: the invitation is pending; once accepted, the address is a member.
        QCOMPARE(invite(team.id, second.email.toUpper(), TeamRole::viewer),
                 TeamArea::InviteOutcome::alreadyInvited);
        // The fixture makes third a member directly, with no call to invite(). That is what
        // separates alreadyMember here from alreadyInvited for second above.
        const TestUser third = StoreFixture::newUser(u"third"_s);
        StoreFixture::addMember(m_fx.me(), team.id, third, u"editor"_s);
        QCOMPARE(invite(team.id, third.email, TeamRole::viewer), TeamArea::InviteOutcome::alreadyMember);
        // A well-formed address without an account and text that is no address at all are told
        // apart: noAccount against invalidEmail.
        QCOMPARE(invite(team.id, u"nobody@example.com"_s, TeamRole::viewer),
                 TeamArea::InviteOutcome::noAccount);
        QCOMPARE(invite(team.id, u"not an address"_s, TeamRole::viewer),
                 TeamArea::InviteOutcome::invalidEmail);
        QCOMPARE(invite(u"00000000-0000-0000-0000-000000000000"_s, second.email, TeamRole::viewer),
                 TeamArea::InviteOutcome::notAllowed);
        QVERIFY(!store().lastError()); // invitations report in their outcome only

        // Comes last because the calls above need the session. The same address gave
        // alreadyInvited while signed in, so failed here comes from the missing session.
        m_fx.auth().endLocalSession();
        QCOMPARE(invite(team.id, second.email, TeamRole::viewer), TeamArea::InviteOutcome::failed);
    }

    void rolesDecideWhoMayInvite()
    {
        const Team team = *awaitTask(store().teams().createTeam(u"Crew"_s, m_fx.auth()));
        const TestUser editor = StoreFixture::newUser(u"editor"_s);
        const TestUser viewer = StoreFixture::newUser(u"viewer"_s);
        const TestUser outsider = StoreFixture::newUser(u"outsider"_s);
        const TestUser third = StoreFixture::newUser(u"third"_s);
        StoreFixture::addMember(m_fx.me(), team.id, editor, u"editor"_s);
        StoreFixture::addMember(m_fx.me(), team.id, viewer, u"viewer"_s);

        // The refused attempts all use third's address, and the closing one must still give sent.
        // Had a refusal left an invitation behind, that call would answer alreadyInvited.
        QCOMPARE(inviteAs(viewer, team.id, third.email, TeamRole::viewer),
                 TeamArea::InviteOutcome::notAllowed);
        QCOMPARE(inviteAs(outsider, team.id, third.email, TeamRole::viewer),
                 TeamArea::InviteOutcome::notAllowed);
        // The editor is told what is refused: an owner, not an invitation.
        QCOMPARE(inviteAs(editor, team.id, third.email, TeamRole::owner), TeamArea::InviteOutcome::ownerOnly);
        QCOMPARE(inviteAs(editor, team.id, third.email, TeamRole::viewer), TeamArea::InviteOutcome::sent);

        // The owner's store sees the invitation the editor made, by its
        // address: whose account it is stays hidden until it is accepted.
        awaitTask(store().account().loadTeams(m_fx.auth()));
        // Kept in a local because membersOf returns a copy: both iterators must come from one
        // list, and that list must outlive the search.
        const QList<TeamMember> members = membersOf(team.id);
        const auto invitation = std::find_if(members.cbegin(), members.cend(), [&](const TeamMember& member) {
            return member.email == third.email;
        });
        QVERIFY(invitation != members.cend());
        QCOMPARE(invitation->role, TeamRole::viewer);
        QCOMPARE(invitation->user_id, std::nullopt);
        // While user_id is unset, the row's id is made of the team id and the address: team t1 and
        // address x@y give t1:x@y.
        QCOMPARE(invitation->id(), team.id + u':' + third.email);
    }

    void aFullTeamTakesNoOneMore()
    {
        const Team team = *awaitTask(store().teams().createTeam(u"Crew"_s, m_fx.auth()));
        // The creator already takes one place and pending invitations count too, so 1 + 9 fills
        // the team to 10. Each newUser call must yield a different address although the name
        // repeats, or the second round would answer alreadyInvited.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(invite(team.id, StoreFixture::newUser(u"member"_s).email, TeamRole::viewer),
                     TeamArea::InviteOutcome::sent);
        const TestUser eleventh = StoreFixture::newUser(u"eleventh"_s);
        QCOMPARE(invite(team.id, eleventh.email, TeamRole::viewer), TeamArea::InviteOutcome::teamFull);
        QCOMPARE(TeamArea::message(TeamArea::InviteOutcome::teamFull, eleventh.email),
                 u"This team is full: it already has 10 members, the maximum."_s);
        // Still the creator and nine invitations: the refused eleventh added no row.
        QCOMPARE(membersOf(team.id).size(), 10);
    }

    void invitationWaitsForTheInviteesAcceptance()
    {
        // The roles are turned round here: another user owns the team and the signed-in user is
        // the one invited.
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        const Project shared =
            StoreFixture::insertProject(owner, u"Shared site"_s, {{u"team_id"_s, team.id}});
        QCOMPARE(inviteAs(owner, team.id, m_fx.me().email, TeamRole::editor), TeamArea::InviteOutcome::sent);

        // A full refresh, so the project list is current too. Without it the check that the
        // project is absent would pass simply because nothing had been loaded.
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        const QList<TeamMember> pending = store().teams().pendingInvitations(m_fx.me().id);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().team_id, team.id);
        QCOMPARE(pending.first().role, TeamRole::editor);
        QVERIFY(!holdsProject(shared.id)); // an invitation grants nothing yet

        QVERIFY(awaitTask(store().teams().acceptInvitation(team.id, m_fx.auth())));
        QVERIFY(store().teams().pendingInvitations(m_fx.me().id).isEmpty()); // reloaded
        bool accepted = false;
        for (const TeamMember& member : membersOf(team.id))
            accepted = accepted || (member.user_id == m_fx.me().id && member.accepted_at);
        QVERIFY(accepted);
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QVERIFY(holdsProject(shared.id));

        // False here means there was no invitation to accept, which is an answer and not a
        // failure, so lastError must still be empty at the end.
        QVERIFY(!awaitTask(store().teams().acceptInvitation(team.id, m_fx.auth()))); // nothing left
        const Team other = StoreFixture::insertTeam(owner, u"Other"_s);
        QVERIFY(!awaitTask(store().teams().acceptInvitation(other.id, m_fx.auth()))); // never invited
        QVERIFY(!store().lastError());
    }

    void declinedInvitationLeavesNothingOfTheTeam()
    {
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        QCOMPARE(inviteAs(owner, team.id, m_fx.me().email, TeamRole::viewer), TeamArea::InviteOutcome::sent);
        awaitTask(store().account().loadTeams(m_fx.auth()));
        QCOMPARE(store().teams().pendingInvitations(m_fx.me().id).size(), 1);

        QVERIFY(awaitTask(store().teams().declineInvitation(team.id, m_fx.auth())));
        QVERIFY(store().teams().pendingInvitations(m_fx.me().id).isEmpty());
        const QList<Team>& teams = store().account().teams();
        QVERIFY(std::none_of(teams.cbegin(), teams.cend(), [&](const Team& t) { return t.id == team.id; }));
        QVERIFY(!awaitTask(store().teams().acceptInvitation(team.id, m_fx.auth()))); // nothing to accept

        // An accepted membership is not declined; the owner still sees the row gone.
        const Team other = StoreFixture::insertTeam(owner, u"Other"_s);
        QCOMPARE(inviteAs(owner, other.id, m_fx.me().email, TeamRole::viewer), TeamArea::InviteOutcome::sent);
        // The test does not load teams after this invitation, so accepting must work without the
        // invitation having been listed as pending first.
        QVERIFY(awaitTask(store().teams().acceptInvitation(other.id, m_fx.auth())));
        QVERIFY(!awaitTask(store().teams().declineInvitation(other.id, m_fx.auth())));
        // Filters by user only, not by team. One row, and that for Other, proves two things at
        // once: the declined Studio row is gone and the refused decline left the accepted one in
        // place.
        const QList<TeamMember> ownersView = awaitTask(Supabase::shared().select<TeamMember>(
            u"team_members"_s, owner.token, QueryItems{{u"user_id"_s, u"eq."_s + m_fx.me().id}}));
        QCOMPARE(ownersView.size(), 1);
        QCOMPARE(ownersView.first().team_id, other.id);
        QVERIFY(!store().lastError());
    }

    // Declined twice, the inviter is told that, not that the team is full.
    void declinesStopTheInviterAndSaySo()
    {
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        // One decline does not block a new invitation: rounds 0 and 1 both get sent, and the third
        // attempt, after the loop, is the first to be refused.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(inviteAs(owner, team.id, m_fx.me().email, TeamRole::viewer),
                     TeamArea::InviteOutcome::sent);
            awaitTask(store().account().loadTeams(m_fx.auth()));
            QVERIFY(awaitTask(store().teams().declineInvitation(team.id, m_fx.auth())));
        }
        QCOMPARE(inviteAs(owner, team.id, m_fx.me().email, TeamRole::viewer),
                 TeamArea::InviteOutcome::declinedBefore);
    }

    void onlyTheInviteeAccepts_data()
    {
        // The test runs once per row, each time with a fresh fixture. The owner's row shows that
        // the right to invite does not include the right to accept.
        QTest::addColumn<bool>("byOwner");
        QTest::newRow("the team's owner") << true;
        QTest::newRow("a third user") << false;
    }

    void onlyTheInviteeAccepts()
    {
        QFETCH(bool, byOwner);
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const TestUser third = StoreFixture::newUser(u"third"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        QCOMPARE(inviteAs(owner, team.id, m_fx.me().email, TeamRole::viewer), TeamArea::InviteOutcome::sent);

        QVERIFY(!acceptedFor(byOwner ? owner : third, team.id));
        awaitTask(store().account().loadTeams(m_fx.auth()));
        QCOMPARE(store().teams().pendingInvitations(m_fx.me().id).size(), 1);
        // Accepting twice gives false the second time, so true here also proves that the attempt
        // above did not stamp the row.
        QVERIFY(awaitTask(store().teams().acceptInvitation(team.id, m_fx.auth())));
    }

    // Deletes the row rules refuse answer with nothing deleted: an editor's
    // delete of the team's project or invoice, a teammate's trip. The store
    // says so and keeps the row, as the server does.
    void refusedDeletesKeepTheRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("team project by an editor") << u"project"_s;
        QTest::newRow("team invoice by an editor") << u"invoice"_s;
        QTest::newRow("a teammate's trip") << u"trip"_s;
    }

    void refusedDeletesKeepTheRow()
    {
        QFETCH(QString, kind);
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        StoreFixture::addMember(owner, team.id, m_fx.me(), u"editor"_s);
        const Project project = StoreFixture::insertProject(owner, u"Shared"_s, {{u"team_id"_s, team.id}});
        // The amounts agree with each other: subtotal 100 plus VAT 21 makes the total 121.
        const Invoice invoice = StoreFixture::insertRow<Invoice>(owner, u"invoices"_s,
                                                                 {{u"user_id"_s, owner.id},
                                                                  {u"team_id"_s, team.id},
                                                                  {u"number"_s, u"T-1"_s},
                                                                  {u"issued_at"_s, u"2026-12-13"_s},
                                                                  {u"currency"_s, u"EUR"_s},
                                                                  {u"subtotal"_s, 100},
                                                                  {u"vat_amount"_s, 21},
                                                                  {u"total"_s, 121},
                                                                  {u"status"_s, u"draft"_s}});
        const Trip trip = StoreFixture::insertRow<Trip>(
            owner, u"trips"_s, {{u"started_at"_s, u"2026-12-01T08:00:00Z"_s}, {u"project_id"_s, project.id}});
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        // No error may be left over from loading, so that the one checked at the end can only come
        // from what follows. Trips are loaded by a call of their own.
        QVERIFY(!store().lastError());
        awaitTask(store().trips().loadTrips(m_fx.auth()));

        const auto holds = [](const auto& rows, const QString& id) {
            return std::any_of(rows.cbegin(), rows.cend(), [&](const auto& row) { return row.id == id; });
        };
        // Each branch fills in both, so that the closing query can look for the right row on the
        // server.
        QString table;
        QString id;
        if (kind == u"project"_s) {
            table = u"projects"_s;
            id = project.id;
            // The row has to be in the store before the delete, otherwise finding it afterwards
            // would say nothing about the refusal. The invoice branch follows the same pattern.
            QVERIFY(holds(store().account().projects(), id));
            awaitTask(store().projects().deleteProject(project, m_fx.auth()));
            QVERIFY(holds(store().account().projects(), id));
        } else if (kind == u"invoice"_s) {
            table = u"invoices"_s;
            id = invoice.id;
            QVERIFY(holds(store().account().invoices(), id));
            awaitTask(store().invoices().deleteInvoice(invoice, m_fx.auth()));
            QVERIFY(holds(store().account().invoices(), id));
        } else {
            table = u"trips"_s;
            id = trip.id;
            // Not among the user's own trips, yet refused when asked for by id.
            QVERIFY(!holds(store().trips().trips(), id));
            QVERIFY(!awaitTask(store().trips().deleteTrip(trip.id, m_fx.auth())));
        }
        // Without an error, value_or gives an empty string, so the check fails cleanly and prints
        // "no error" instead of reading an empty optional.
        QVERIFY2(store().lastError().value_or(QString()).contains(u"permission"_s),
                 qPrintable(store().lastError().value_or(u"no error"_s)));
        // Read with the owner's token, so the count does not depend on what the editor may see.
        // AnyRow lets one query serve all three tables.
        QCOMPARE(awaitTask(Supabase::shared().select<AnyRow>(table, owner.token, {{u"id"_s, u"eq."_s + id}}))
                     .size(),
                 1);
    }

    // Last: the backend goes away for good.
    void failuresWhenTheBackendIsGone()
    {
        StoreFixture::server().stop();
        QVERIFY(!awaitTask(store().teams().createTeam(u"Crew"_s, m_fx.auth())));
        // Only the prefix is compared, since the rest of the text depends on how the connection
        // failed.
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Create team failed: "_s));
        // Cleared so that the check after invite() shows that invite() itself sets no error. The
        // message from createTeam would otherwise still be there.
        store().setLastError(std::nullopt);
        QCOMPARE(invite(u"00000000-0000-0000-0000-000000000000"_s, u"a@b.c"_s, TeamRole::viewer),
                 TeamArea::InviteOutcome::failed);
        QVERIFY(!store().lastError());
        QVERIFY(!awaitTask(
            store().teams().acceptInvitation(u"00000000-0000-0000-0000-000000000000"_s, m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Accept invitation failed: "_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the complete class.
VORNELO_TEST_GUILESS_MAIN(TeamsTest)
#include "tst_teams.moc"
