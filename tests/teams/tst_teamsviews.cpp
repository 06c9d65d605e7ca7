/*
 * Drives the team widgets with simulated keys and clicks, then checks the outcome in the widget's
 * text, in the client store and in the server rows read back with a user's token. Widgets are
 * found by accessible name, so changing such a name breaks these tests even if the screen looks
 * the same. A typical test inserts rows as one or more users, calls refreshAll to bring them into
 * the store, opens a view and waits for loading() to end before it looks at anything. The fixture,
 * the interface language and the stored chart flag are shared between tests, so init and cleanup
 * put the fixture and the language back around each one.
 */
#include "../store/StoreFixture.h"
#include "records/Clock.h"
#include "records/UserDefaults.h"
#include "store/TaskBodies.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "teams/ChartExpandedSetting.h"
#include "teams/views/ContributionHeatmap.h"
#include "teams/views/ProjectChart.h"
#include "teams/views/StatTile.h"
#include "teams/views/TeamActivityView.h"
#include "teams/views/TeamRowButton.h"
#include "teams/views/TeamsView.h"
#include "text/Formats.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/UiTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Returns the first match in findChildren order, or null; root itself is not searched. Visibility
// is judged relative to root, so a hidden page's widget with the same name is passed over, and the
// answer does not depend on the window being exposed yet.
template <typename Widget>
Widget* named(const QWidget& root, const QString& name)
{
    for (Widget* widget : root.findChildren<Widget*>()) {
        if (widget->accessibleName() == name && widget->isVisibleTo(&root))
            return widget;
    }
    return nullptr;
}

// The text of the visible label named `name` inside the visible row named `row`.
QString shownIn(const QWidget& root, const QString& row, const QString& name)
{
    // The search goes row first, then label inside it, because label names such as "Status" repeat
    // in every member row. A missing row or label gives "(none)", so a QCOMPARE fails with
    // readable text instead of following a null pointer.
    const QWidget* line = named<QWidget>(root, row);
    const QLabel* label = line ? named<QLabel>(*line, name) : nullptr;
    return label ? label->text() : u"(none)"_s;
}

// The whole text must match, not a part of it: "Team activity" is not found in a longer sentence.
// Hidden labels do not count.
bool showsText(const QWidget& root, const QString& text)
{
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(&root))
            return true;
    }
    return false;
}

// Reads the value of the visible tile with this accessible name. As in shownIn, "(none)" stands
// for a missing tile and cannot be mistaken for a figure such as "0m".
QString tile(const QWidget& root, const QString& label)
{
    const StatTile* found = named<StatTile>(root, label);
    return found ? found->value() : u"(none)"_s;
}

// The membership of `member` as `reader` sees it, found by its address: a
// pending one does not show whose it is to the team.
TeamMember membershipOf(const TestUser& reader, const QString& teamId, const TestUser& member)
{
    const QList<TeamMember> rows = awaitTask(Supabase::shared().select<TeamMember>(
        u"team_members"_s, reader.token,
        QueryItems{{u"team_id"_s, u"eq."_s + teamId}, {u"email"_s, u"eq."_s + member.email}}));
    // Both no row and several rows throw, so a test cannot go on with the wrong membership, and
    // first() below has a row to return.
    if (rows.size() != 1)
        throw std::runtime_error("no single membership row");
    return rows.first();
}

} // namespace

// The team screens over real rows of vornelo-server: the teams sheet with its
// invitations, the activity dashboard and the project chart card.
class TeamsViewsTest : public QObject
{
    Q_OBJECT

private:
    // Outlives the views, which are locals of the test methods and are built on its store and
    // auth.
    StoreFixture m_fx;

    struct World
    {
        Team team;
        TestUser member;
        Project project;
        TaskItem design;
        TaskItem live;
        // Taken once, so that the entries' day offsets and the running task's start all count from
        // the same moment.
        QDateTime now;
    };

    // A team of the signed-in user with an accepted editor, one team project
    // with a completed task (1h 30m at 100 an hour) and a running one, and
    // entries: 30m now by the user, 1h three days ago by the editor, 999 s ten
    // days ago by the user.
    World seedTeamWorld()
    {
        World world;
        world.now = Clock::now();
        world.team = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
        world.member = StoreFixture::newUser(u"pat"_s);
        StoreFixture::addMember(m_fx.me(), world.team.id, world.member, u"editor"_s);
        world.project = StoreFixture::insertProject(m_fx.me(), u"Site"_s,
                                                    {{u"team_id"_s, world.team.id}, {u"hourly_rate"_s, 100}});
        world.design =
            StoreFixture::insertTask(m_fx.me(), world.project.id, u"Design"_s,
                                     {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 5400}});
        world.live = StoreFixture::insertTask(
            m_fx.me(), world.project.id, u"Live"_s,
            {{u"status"_s, u"in_progress"_s}, {u"started_at"_s, StoreFixture::isoText(world.now)}});
        // Today's total is 1800 s = 30m. The last seven days add 3600 s, giving 5400 s = 1h 30m;
        // the 999 s lie outside that window but inside the chart's 14 days. The odd 999 is easy to
        // recognise in a sum. Tests below rely on these exact numbers.
        StoreFixture::insertEntry(m_fx.me(), world.design, world.now, 1800);
        StoreFixture::insertEntry(world.member, world.design, world.now.addDays(-3), 3600);
        StoreFixture::insertEntry(m_fx.me(), world.design, world.now.addDays(-10), 999);
        // The inserts above do not go through this store, so without the refresh it would know
        // nothing of the new rows.
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        return world;
    }

    // The view is shown but may still be loading when it is returned; callers wait for loading()
    // to end first. The caller owns it, so it is gone before the next init resets the fixture.
    std::unique_ptr<TeamsView> openTeams()
    {
        auto view = std::make_unique<TeamsView>(m_fx.store(), m_fx.auth());
        view->show();
        return view;
    }

    // Types an address and presses Invite, then waits until the view is no longer working, so that
    // callers can read inviteError() and inviteInfo() at once. Both the field and the button must
    // be visible, as they are used without a null check.
    static void invite(TeamsView& view, const QString& typed)
    {
        QLineEdit* field = named<QLineEdit>(view, u"Invite by email"_s);
        // A refused address stays in the field, and keyClicks would type the next one behind it.
        field->clear();
        QTest::keyClicks(field, typed);
        QTest::mouseClick(named<QPushButton>(view, u"Invite"_s), Qt::LeftButton);
        QTRY_VERIFY(!view.inviteWorking());
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    // Runs before every test function and, in pictures, before every data row, so each starts from
    // a reset fixture.
    void init() { m_fx.reset(); }
    // The language belongs to a shared object and would leak into the next test, where English
    // texts are compared. Qt runs cleanup after a failed test too, which a reset at the end of the
    // test body would miss.
    void cleanup() { Loc::shared().setLang(u"en"_s); }

    // The invitee sees the invitation and nothing of the team; after
    // accepting, the team, its members and its projects.
    void invitationAcceptedShowsTheTeamsProjects()
    {
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        const Project shared =
            StoreFixture::insertProject(owner, u"Shared site"_s, {{u"team_id"_s, team.id}});
        awaitTask(Supabase::shared().callRPCReturning<TeamArea::InviteByEmailResult>(
            u"invite_team_member_by_email"_s, owner.token,
            TeamArea::InviteByEmailArgs{team.id, m_fx.me().email, TeamRole::editor}));
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));

        auto view = openTeams();
        QTRY_VERIFY(!view->loading());
        QTRY_VERIFY(showsText(*view, u"Studio invited you as editor."_s));
        QTRY_VERIFY(showsText(*view, u"No teams yet. Create your first one below."_s));
        // A pending invitation must not select the team: access starts with acceptance, so the
        // project's name may not appear either.
        QVERIFY(!view->selectedTeamId());
        QVERIFY(!named<QWidget>(*view, u"Shared site"_s));

        QTest::mouseClick(named<QPushButton>(*view, u"Accept Studio"_s), Qt::LeftButton);
        QTRY_VERIFY(named<QWidget>(*view, u"Shared site"_s));
        // Accepting also selects the team, without a click on its row.
        QCOMPARE(view->selectedTeamId(), team.id);
        QTRY_COMPARE(shownIn(*view, m_fx.me().email, u"Status"_s), u"Active"_s);
        QVERIFY(!named<QWidget>(*view, u"Invitations"_s));
        QVERIFY(membershipOf(owner, team.id, m_fx.me()).accepted_at.has_value());
        // The test does not call refreshAll after the click, so finding the project here shows
        // that accepting brings it into the store as well as onto the sheet.
        const QList<Project>& projects = m_fx.store().account().projects();
        QVERIFY(std::any_of(projects.cbegin(), projects.cend(),
                            [&](const Project& p) { return p.id == shared.id; }));
    }

    // Declining is checked in three places: the sheet drops its invitations section, the store has
    // no pending invitation, and the server row is deleted rather than marked. The row is looked
    // up with the owner's token, since the invitee could simply have lost sight of it.
    void invitationDeclinedLeavesNothing()
    {
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        awaitTask(Supabase::shared().callRPCReturning<TeamArea::InviteByEmailResult>(
            u"invite_team_member_by_email"_s, owner.token,
            TeamArea::InviteByEmailArgs{team.id, m_fx.me().email, TeamRole::viewer}));
        // No refreshAll comes before this, so the view itself has to fetch the invitation.
        auto view = openTeams();
        QTRY_VERIFY(!view->loading());
        QTest::mouseClick(named<QPushButton>(*view, u"Decline Studio"_s), Qt::LeftButton);
        QTRY_VERIFY(!named<QWidget>(*view, u"Invitations"_s));
        QVERIFY(m_fx.store().teams().pendingInvitations(m_fx.me().id).isEmpty());
        const QList<TeamMember> left = awaitTask(Supabase::shared().select<TeamMember>(
            u"team_members"_s, owner.token, QueryItems{{u"email"_s, u"eq."_s + m_fx.me().email}}));
        QVERIFY(left.isEmpty());
    }

    // A team made on the sheet, then invitations with each kind of answer.
    void createdTeamInvitesWithEachOutcome()
    {
        auto view = openTeams();
        QTRY_VERIFY(!view->loading());
        QLineEdit* name = named<QLineEdit>(*view, u"New team name"_s);
        QPushButton* create = named<QPushButton>(*view, u"Create"_s);
        // A name of spaces alone must leave Create disabled; the padded name after it must be
        // stored trimmed, "  Studio  " as "Studio".
        QTest::keyClicks(name, u"   "_s);
        QVERIFY(!create->isEnabled());
        name->clear();
        QTest::keyClicks(name, u"  Studio  "_s);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(view->selectedTeamId().has_value());
        QVERIFY(name->text().isEmpty());
        // The query has no filter, so a size of 1 also shows that the single click did not create
        // a second team.
        const QList<Team> stored =
            awaitTask(Supabase::shared().select<Team>(u"teams"_s, m_fx.me().token, QueryItems{}));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().name, u"Studio"_s);
        const TeamRowButton* row = named<TeamRowButton>(*view, u"Studio"_s);
        QVERIFY(row && row->isSelectedRow());

        const TestUser invitee = StoreFixture::newUser(u"sam"_s);
        auto* role = named<QELSegmentedPicker>(*view, u"Role"_s);
        role->setFocus();
        // Moves the picker off its starting role. The viewer role found later in the stored row
        // therefore comes from this choice and not from a default.
        QTest::keyClick(role, Qt::Key_Right);
        QCOMPARE(role->selectionAs<QString>(), u"viewer"_s);
        // Upper case and outer spaces are typed on purpose: the message and the stored row must
        // carry the address in its plain form, or membershipOf would not find it.
        invite(*view, u"  "_s + invitee.email.toUpper() + u" "_s);
        QCOMPARE(view->inviteInfo(), invitee.email + u" is invited to this team."_s);
        QVERIFY(!view->inviteError());
        QVERIFY(named<QLineEdit>(*view, u"Invite by email"_s)->text().isEmpty());
        const TeamMember pending = membershipOf(m_fx.me(), *view->selectedTeamId(), invitee);
        QCOMPARE(pending.role, TeamRole::viewer);
        QVERIFY(!pending.accepted_at);
        // No user is linked while the invitation is pending, which is why membershipOf searches by
        // address and not by user id.
        QVERIFY(!pending.user_id);
        QTRY_COMPARE(shownIn(*view, invitee.email, u"Status"_s), u"Invited"_s);

        // The order matters: the pending invitee must come last, because that answer empties the
        // field and the check after the loop expects it empty. The other three would leave their
        // text behind.
        const QList<std::pair<QString, QString>> refusals{
            {u"nobody@example.com"_s,
             u"No Vornelo account uses that email yet. Ask them to sign up first."_s},
            {u"  "_s, u"Enter a valid email."_s},
            {u"two@@example.com"_s, u"Enter a valid email."_s},
            {invitee.email,
             invitee.email + u" is already invited to this team; the invitation is pending."_s},
        };
        for (const auto& [typed, shown] : refusals) {
            invite(*view, typed);
            // An answer may arrive as an error or as plain information, as for the address already
            // invited. The error is taken first, then the information, and an empty string if
            // there is neither, which matches no row.
            QCOMPARE(view->inviteError().value_or(view->inviteInfo().value_or(QString())), shown);
        }
        QCOMPARE(named<QLineEdit>(*view, u"Invite by email"_s)->text(), QString()); // emptied by the success
        // The counterpart of the check above: a refused address stays in the field, so the user
        // can correct it.
        invite(*view, u"nobody@example.com"_s);
        QCOMPARE(named<QLineEdit>(*view, u"Invite by email"_s)->text(), u"nobody@example.com"_s);
    }

    // A viewer's invitation and task edit are refused by the backend; the
    // sheet shows the refusal and the row stays as it was.
    void viewerCannotInviteOrEdit()
    {
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Studio"_s);
        const Project project = StoreFixture::insertProject(owner, u"Site"_s, {{u"team_id"_s, team.id}});
        const TaskItem task = StoreFixture::insertTask(owner, project.id, u"Homepage"_s);
        StoreFixture::addMember(owner, team.id, m_fx.me(), u"viewer"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));

        auto view = openTeams();
        QTRY_VERIFY(!view->loading());
        QCOMPARE(view->selectedTeamId(), team.id);
        const TestUser invitee = StoreFixture::newUser(u"sam"_s);
        invite(*view, invitee.email);
        QCOMPARE(view->inviteError(), u"Only the team owner and editors can invite people."_s);
        // Read with the owner's token, so an empty result means that no row was written and not
        // that the viewer is kept from seeing it.
        QVERIFY(
            awaitTask(Supabase::shared().select<TeamMember>(
                          u"team_members"_s, owner.token, QueryItems{{u"email"_s, u"eq."_s + invitee.email}}))
                .isEmpty());

        TaskPatch rename;
        rename.title = u"Renamed"_s;
        // The store call is made directly, without a widget in between, so it is the server that
        // has to hold the line. The owner's view of the row then tells whether the title changed.
        awaitTask(m_fx.store().tasks().updateTaskFields(task, rename, m_fx.auth()));
        const QList<TaskItem> rows = awaitTask(Supabase::shared().select<TaskItem>(
            u"tasks"_s, owner.token, QueryItems{{u"id"_s, u"eq."_s + task.id}}));
        QCOMPARE(rows.first().title, u"Homepage"_s);
    }

    // Expected figures follow from seedTeamWorld: the owner and the editor make 2 members, Live is
    // the one running task, and Design with Live makes 2 tasks. Today is the owner's 30m, and
    // seven days add the editor's 1h to make 1h 30m.
    void dashboardShowsTheTeamsFigures()
    {
        const World world = seedTeamWorld();
        TeamActivityView view(m_fx.store(), m_fx.auth());
        view.show();
        QTRY_VERIFY(!view.loading());
        QCOMPARE(view.currentTeamName(), u"Studio"_s);
        // The first figure is waited for, as it may appear after loading() has ended; the ones
        // after it are then compared without waiting.
        QTRY_COMPARE(tile(view, u"MEMBERS"_s), u"2"_s);
        QCOMPARE(tile(view, u"RUNNING"_s), u"1"_s);
        QCOMPARE(named<StatTile>(view, u"RUNNING"_s)->tint().light(), Theme::success.light());
        QCOMPARE(tile(view, u"PROJECTS"_s), u"1"_s);
        QCOMPARE(tile(view, u"TODAY"_s), u"30m"_s);
        QCOMPARE(tile(view, u"7 DAYS"_s), u"1h 30m"_s);
        QCOMPARE(shownIn(view, m_fx.me().email, u"Today"_s), u"30m"_s);
        // The owner's 999 s from ten days ago must not count here, or the figure would be above
        // 30m.
        QCOMPARE(shownIn(view, m_fx.me().email, u"Seven days"_s), u"today · 7d 30m"_s);
        QCOMPARE(shownIn(view, m_fx.me().email, u"Activity"_s), u"Running: Live"_s);
        QCOMPARE(shownIn(view, world.member.email, u"Today"_s), u"0m"_s);
        QCOMPARE(shownIn(view, world.member.email, u"Seven days"_s), u"today · 7d 1h 0m"_s);
        QCOMPARE(shownIn(view, world.member.email, u"Activity"_s), u"Idle"_s);
        QCOMPARE(shownIn(view, u"Site"_s, u"Tasks"_s), u"2 tasks"_s);
    }

    // Team names are shown as written in the picker, "&" and all.
    void pickerShowsNamesWithAnAmpersand()
    {
        StoreFixture::insertTeam(m_fx.me(), u"QA & Squad"_s);
        StoreFixture::insertTeam(m_fx.me(), u"R&D Crew"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        TeamActivityView view(m_fx.store(), m_fx.auth());
        view.show();
        QTRY_VERIFY(!view.loading());
        QMenu* picker = view.teamPicker()->menu();
        // Sent by hand so that whatever prepares the entries runs without a popup, which would
        // need to be closed again.
        emit picker->aboutToShow();
        QStringList shown;
        for (const QAction* entry : picker->actions())
            shown.append(UiTest::shownMenuText(entry->text()));
        // Sorted because the order of the teams in the menu is not what is tested.
        shown.sort();
        QCOMPARE(shown, (QStringList{u"QA & Squad"_s, u"R&D Crew"_s}));
        QVERIFY(QStringList(shown).contains(view.currentTeamName()));
        QCOMPARE(UiTest::shownMenuText(view.teamPicker()->text()), view.currentTeamName());
    }

    void dashboardWithoutTeams()
    {
        TeamActivityView view(m_fx.store(), m_fx.auth());
        view.show();
        QTRY_VERIFY(!view.loading());
        QVERIFY(!view.teamPicker()->isVisible());
        QTRY_VERIFY(showsText(view, u"No teams yet"_s));
        QVERIFY(showsText(view, u"Team activity"_s));
        QVERIFY(!showsText(view, u"Team-activiteit"_s));

        Loc::shared().setLang(u"nl"_s);
        // A second view is built after the switch, so this covers texts chosen at construction.
        // The next test covers a switch while the view is open.
        TeamActivityView dutch(m_fx.store(), m_fx.auth());
        dutch.show();
        QTRY_VERIFY(!dutch.loading());
        QTRY_VERIFY(showsText(dutch, u"Nog geen teams"_s));
        QVERIFY(showsText(dutch, u"Team-activiteit"_s));
    }

    // The dashboard's window is named in the interface language, and follows
    // a switch while it is open.
    void dashboardWindowTitleFollowsTheLanguage()
    {
        Loc::shared().setLang(u"nl"_s);
        TeamActivityView view(m_fx.store(), m_fx.auth());
        view.show();
        // The window title and the heading inside the window are separate texts: in Dutch the
        // title has no hyphen, while the heading checked in dashboardWithoutTeams does.
        QCOMPARE(view.windowTitle(), u"Teamactiviteit"_s);
        QCOMPARE(view.accessibleName(), u"Teamactiviteit"_s);
        Loc::shared().setLang(u"en"_s);
        // Compared with no wait, so the title has to change during setLang itself and not on a
        // later turn of the event loop.
        QCOMPARE(view.windowTitle(), u"Team activity"_s);
        QCOMPARE(view.accessibleName(), u"Team activity"_s);
    }

    void chartCardShowsTheProjectsTime()
    {
        const World world = seedTeamWorld();
        // The card takes its first state from this stored flag, so the collapsed checks below hold
        // only while it is off.
        QVERIFY(!ChartExpandedSetting::stored(UserDefaults::open()));
        ProjectChart chart(m_fx.store());
        chart.setProject(world.project);
        chart.resize(720, 400);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QVERIFY(!chart.expanded());
        QCOMPARE(chart.collapseButton()->toolTip(), u"Show chart"_s);
        // Design's 5400 s are 1h 30m, and at 100 an hour that makes 150. Live has no time yet.
        QCOMPARE(chart.totalsText(), u"1h 30m · "_s + formatMoney(150, u"EUR"_s));
        // Changes of one task are followed task by task and show what a whole count gives.
        const QLabel* totals = named<QLabel>(chart, u"Totals"_s);
        QVERIFY(totals);
        TaskItem live;
        // The store's own copy of Live is the starting point, so the changes below differ from it
        // only in status and time.
        for (const TaskItem& task : m_fx.store().tasks().tasksByProject().value(world.project.id)) {
            if (task.id == world.live.id)
                live = task;
        }
        // Completing Live and then reopening it makes the totals go both ways: what the first
        // change adds as finished work, the second has to take back.
        for (const TaskStatus status : {TaskStatus::completed, TaskStatus::inProgress}) {
            live.status = status;
            live.time_spent_seconds += 600;
            m_fx.store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(live));
            QCOMPARE(totals->text(), chart.totalsText());
        }
        // Two steps of 600 s add 20m to 1h 30m. The money stays at 150, because Live is in
        // progress again and its time counts in the hours but not in the amount.
        QCOMPARE(totals->text(), u"1h 50m · "_s + formatMoney(150, u"EUR"_s));

        QVERIFY(!chart.barsWidget()); // collapsed, the card has not loaded the charts

        QTest::mouseClick(chart.collapseButton(), Qt::LeftButton);
        QVERIFY(chart.expanded());
        QTRY_VERIFY(chart.barsWidget() && chart.barsWidget()->isVisible());
        QVERIFY(ChartExpandedSetting::stored(UserDefaults::open()));
        ProjectChart other(m_fx.store());
        QVERIFY(other.expanded()); // one flag for every project's card

        // One bar per day with today last, at index 13. Three days ago is 13 - 3 = 10 with 3600 s
        // = 1.0, and ten days ago is 13 - 10 = 3 with 999 s. The sum then shows that the other
        // days are empty.
        const QList<double> hours = chart.barHours();
        QCOMPARE(hours.size(), 14);
        QCOMPARE(hours.at(13), 0.5);
        QCOMPARE(hours.at(10), 1.0);
        QCOMPARE(hours.at(3), 999 / 3600.0);
        QCOMPARE(std::accumulate(hours.cbegin(), hours.cend(), 0.0), (1800 + 3600 + 999) / 3600.0);

        QVERIFY(chart.personRow()->isVisible());
        QTest::mouseClick(named<QPushButton>(chart, u"Heatmap"_s), Qt::LeftButton);
        QCOMPARE(chart.tab(), ProjectChart::ChartTab::heatmap);
        // Visible is not enough: until the layout has given the heatmap its full height,
        // squareRect could aim the pointer at the wrong spot.
        QTRY_VERIFY(chart.heatmap()->isVisible() &&
                    chart.heatmap()->height() >= chart.heatmap()->sizeHint().height());
        // Reads the days afresh at each call, so the same lambda gives 6399 before the person
        // filter is set and 3600 after it.
        const auto total = [&] {
            qint64 seconds = 0;
            for (const HeatmapDays::DayBucketSummary& day : chart.heatmap()->days())
                seconds += day.totalSeconds;
            return seconds;
        };
        QCOMPARE(total(), 1800 + 3600 + 999);
        QTRY_VERIFY(named<QPushButton>(chart, world.member.email)); // chips made afresh show on the next turn
        QTest::mouseClick(named<QPushButton>(chart, world.member.email), Qt::LeftButton);
        QCOMPARE(chart.personFilter(), world.member.email);
        QCOMPARE(total(), 3600);
        QCOMPARE(chart.barHours(), hours); // the filter leaves the bars alone

        // Hovering today's square shows it; leaving the grid clears it.
        QTest::mouseMove(chart.heatmap(), chart.heatmap()->squareRect(111).center().toPoint());
        QTRY_VERIFY(chart.heatmap()->hovered().has_value());
        QCOMPARE(chart.heatmap()->hovered()->totalSeconds, 0); // the member logged nothing today
        // Two pixels from the top right corner is still inside the widget but on no square, so the
        // hover must clear without the pointer leaving the heatmap.
        QTest::mouseMove(chart.heatmap(), QPoint(chart.heatmap()->width() - 2, 2));
        QTRY_VERIFY(!chart.heatmap()->hovered());

        // Collapsing writes the flag back as well, so the setting follows the card both ways.
        QTest::mouseClick(chart.collapseButton(), Qt::LeftButton);
        QVERIFY(!ChartExpandedSetting::stored(UserDefaults::open()));
    }

    void pictures_data() { UiTest::addLookRows(); }

    // Runs once for each row of scheme and language, and saves five pictures whose names end in
    // that row's suffix, so rows do not overwrite each other.
    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        Loc::shared().setLang(language);
        // Has to be a named local: the scheme lasts as long as this object, and a temporary would
        // end before the first picture.
        const UiTest::SchemeScope look(scheme);
        const QString suffix = UiTest::lookSuffix(scheme, language);
        const World world = seedTeamWorld();

        auto teams = openTeams();
        QTRY_VERIFY(!teams->loading());
        QVERIFY(!Screenshots::save(teams.get(), u"teams-sheet"_s + suffix).isNull());

        TeamActivityView dashboard(m_fx.store(), m_fx.auth());
        dashboard.show();
        QTRY_VERIFY(!dashboard.loading());
        QVERIFY(!Screenshots::save(&dashboard, u"team-activity"_s + suffix).isNull());
        teams->hide(); // the pointer below reaches the chart's window, not these
        dashboard.hide();

        QWidget page;
        page.resize(760, 420);
        auto* column = new QVBoxLayout(&page);
        // The layout makes page the parent, so page deletes the chart. The stretch below it takes
        // the spare height, leaving the card at its own size at the top.
        auto* chart = new ProjectChart(m_fx.store());
        column->addWidget(chart);
        column->addStretch(1);
        chart->setProject(world.project);
        // Set outright, since a new card starts from the stored flag, which may be on.
        chart->setExpanded(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!Screenshots::save(&page, u"project-chart-collapsed"_s + suffix).isNull());
        chart->setExpanded(true);
        // The accessible name is translated too, so the chip is looked up by the text of the
        // current language.
        QTRY_VERIFY(named<QPushButton>(page, Loc::shared().t(u"chart.everyone"_s))); // the chips, drawn
        QVERIFY(!Screenshots::save(&page, u"project-chart-expanded"_s + suffix).isNull());
        chart->setTab(ProjectChart::ChartTab::heatmap);
        QTRY_VERIFY(chart->heatmap()->isVisible() &&
                    chart->heatmap()->height() >= chart->heatmap()->sizeHint().height());
        QTest::mouseMove(chart->heatmap(),
                         QPoint(chart->heatmap()->width() - 2, 2)); // away from where it was
        // Today is square 111, so 108 is three days ago, the day of the editor's 1h entry: the
        // picture shows a day with time on it.
        QTest::mouseMove(chart->heatmap(), chart->heatmap()->squareRect(108).center().toPoint());
        QTRY_VERIFY(chart->heatmap()->hovered().has_value());
        QVERIFY(!Screenshots::save(&page, u"project-chart-heatmap"_s + suffix).isNull());
    }
};

VORNELO_TEST_MAIN(TeamsViewsTest)
#include "tst_teamsviews.moc"
