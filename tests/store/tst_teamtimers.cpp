// Two members of one team at work at once, each signed in to one
// vornelo-server with a store of their own: each person's timer is their
// own. A start stops only the starter's timers; another member's run is
// neither stopped, completed, deleted nor booked by anyone else; the feed
// keeps to the tasks a member sees; and a member who leaves the team, or is
// made a viewer, while their timer runs keeps that time as theirs.
#include "StoreFixture.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "teams/HeatmapDays.h"
#include "teams/TeamActivityFigures.h"
#include "teams/TeamWorkRows.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TeamTimersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init();
    void cleanup();

    void eachSeesOnlyTheirOwnTimer();
    void actionsLeaveAnotherMembersRun_data();
    void actionsLeaveAnotherMembersRun();
    void backendKeepsARunItsRunners();
    void feedKeepsToTheTasksAMemberSees();
    void leavingTheTeamKeepsTheRunningTime_data();
    void leavingTheTeamKeepsTheRunningTime();
    void teamFiguresAreTheSameForEveryMember();
    void refusedWritesSaySoAndShowTheStoredRow();
    void textSavedOverAnUnseenChangeKeepsBoth();

private:
    // The owner's store is the fixture's; the editor signs in to a second.
    AppStore& owner() { return m_fx.store(); }
    AppStore& editor() { return *m_editorStore; }
    const TestUser& ownerUser() const { return m_fx.me(); }

    QList<TimeEntry> entriesOf(const TaskItem& task) const
    {
        return awaitTask(Supabase::shared().select<TimeEntry>(u"time_entries"_s, m_fx.me().token,
                                                              {{u"task_id"_s, u"eq."_s + task.id}}));
    }
    TaskItem rowOf(const TaskItem& task) const
    {
        return awaitTask(TaskArea::fetchTask(task.id, m_fx.me().token)).value();
    }
    void reloadBoth()
    {
        awaitTask(owner().sync().refreshAll(m_fx.auth()));
        awaitTask(editor().sync().refreshAll(*m_editorAuth));
    }

    StoreFixture m_fx;
    std::optional<TestClock> m_clock;
    TestUser m_editor;
    std::unique_ptr<AuthStore> m_editorAuth;
    std::unique_ptr<AppStore> m_editorStore;
    TimerStore m_ownerTimer;
    TimerStore m_editorTimer;
    Team m_team;
    Project m_project;
    TaskItem m_ownerTask;
    TaskItem m_editorTask;
};

void TeamTimersTest::init()
{
    m_fx.reset();
    QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    m_clock.emplace(start);
    m_editor = StoreFixture::newUser(u"editor"_s);
    m_editorAuth = std::make_unique<AuthStore>();
    awaitTask(m_editorAuth->signIn(m_editor.email, testPassword()));
    QVERIFY(m_editorAuth->userId() == m_editor.id);
    m_editorStore = m_fx.secondStore();

    m_team = StoreFixture::insertTeam(ownerUser(), u"Studio"_s);
    StoreFixture::addMember(ownerUser(), m_team.id, m_editor, u"editor"_s);
    m_project = StoreFixture::insertProject(ownerUser(), u"Site"_s, {{u"team_id"_s, m_team.id}});
    m_ownerTask = StoreFixture::insertTask(ownerUser(), m_project.id, u"Owner's task"_s);
    m_editorTask = StoreFixture::insertTask(m_editor, m_project.id, u"Editor's task"_s);
    owner().tasks().setTimerStore(&m_ownerTimer);
    editor().tasks().setTimerStore(&m_editorTimer);
    reloadBoth();
}

void TeamTimersTest::cleanup()
{
    m_editorStore.reset();
    m_editorAuth.reset();
    m_clock.reset();
}

void TeamTimersTest::eachSeesOnlyTheirOwnTimer()
{
    QVERIFY(awaitTask(editor().tasks().startTimer(m_editorTask, *m_editorAuth)));
    m_clock->advance(300);
    reloadBoth();

    // The owner sees the editor's task run, and whose run it is, but no timer of her own.
    const TaskItem seen = StoreFixture::heldTask(owner(), m_editorTask).value();
    QCOMPARE(seen.status, TaskStatus::inProgress);
    QCOMPARE(seen.started_by, m_editor.id);
    QVERIFY(!owner().tasks().runningTask());
    QVERIFY(!m_ownerTimer.activeTaskId());
    QCOMPARE(owner().tasks().othersRunner(seen), m_editor.id);
    QCOMPARE(owner().account().teammateName(m_editor.id), m_editor.email);
    // The editor's bar and window show the editor's own.
    QCOMPARE(editor().tasks().runningTask().value().id, m_editorTask.id);
    QCOMPARE(m_editorTimer.activeTaskId(), m_editorTask.id);
    QVERIFY(!editor().tasks().othersRunner(StoreFixture::heldTask(editor(), m_editorTask).value()));

    // Both run timers at once; each store shows its own.
    QVERIFY(awaitTask(owner().tasks().startTimer(m_ownerTask, m_fx.auth())));
    reloadBoth();
    QCOMPARE(owner().tasks().runningTask().value().id, m_ownerTask.id);
    QCOMPARE(editor().tasks().runningTask().value().id, m_editorTask.id);
    QCOMPARE(rowOf(m_editorTask).started_by, m_editor.id);
    QCOMPARE(rowOf(m_ownerTask).started_by, ownerUser().id);
}

void TeamTimersTest::actionsLeaveAnotherMembersRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("start of another task") << u"start"_s;
    QTest::newRow("mark done") << u"done"_s;
    QTest::newRow("bulk mark done") << u"bulk"_s;
    QTest::newRow("delete") << u"delete"_s;
    QTest::newRow("bulk delete") << u"bulkDelete"_s;
    QTest::newRow("stop") << u"stop"_s;
}

// Whatever the owner does, the editor's run stays the editor's: no entry
// is written in the owner's name and the task runs on.
void TeamTimersTest::actionsLeaveAnotherMembersRun()
{
    QFETCH(QString, action);
    const TaskItem started = awaitTask(editor().tasks().startTimer(m_editorTask, *m_editorAuth)).value();
    m_clock->advance(3043);
    awaitTask(owner().sync().refreshAll(m_fx.auth()));
    const TaskItem seen = StoreFixture::heldTask(owner(), m_editorTask).value();
    AuthStore& auth = m_fx.auth();

    if (action == u"start"_s)
        awaitTask(owner().tasks().startTimer(m_ownerTask, auth));
    else if (action == u"done"_s)
        awaitTask(owner().tasks().setTaskStatus(seen, TaskStatus::completed, auth));
    else if (action == u"bulk"_s)
        awaitTask(owner().tasks().bulkUpdateStatus({m_ownerTask.id, seen.id}, TaskStatus::completed, auth));
    else if (action == u"delete"_s)
        awaitTask(owner().tasks().deleteTask(seen, auth));
    else if (action == u"bulkDelete"_s)
        awaitTask(owner().tasks().bulkDelete({seen.id}, auth));
    else
        awaitTask(owner().tasks().stopTimer(seen, auth));

    const TaskItem row = rowOf(m_editorTask);
    QCOMPARE(row.status, TaskStatus::inProgress);
    QCOMPARE(row.started_at, started.started_at);
    QCOMPARE(row.started_by, m_editor.id);
    QVERIFY(entriesOf(m_editorTask).isEmpty());
    if (action != u"start"_s) {
        const QString expected =
            teamWorkText(u"runByOther"_s, Loc::currentCode()).replace(u"{name}"_s, m_editor.email);
        QCOMPARE(owner().lastError().value_or(QString()), expected);
    } else {
        QCOMPARE(owner().tasks().runningTask().value().id, m_ownerTask.id);
    }
    if (action == u"bulk"_s)
        QCOMPARE(rowOf(m_ownerTask).status, TaskStatus::completed);

    // The editor's own stop books the whole run as the editor's.
    awaitTask(editor().sync().refreshAll(*m_editorAuth));
    m_clock->advance(7);
    QVERIFY(awaitTask(
        editor().tasks().stopTimer(StoreFixture::heldTask(editor(), m_editorTask).value(), *m_editorAuth)));
    const QList<TimeEntry> entries = entriesOf(m_editorTask);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().user_id, m_editor.id);
    QCOMPARE(entries.first().logged_by_user_id, m_editor.id);
    QCOMPARE(entries.first().duration_seconds, 3050);
}

// Through the row interface itself nobody but the runner ends or restarts
// a run, or changes the status of its task; the runner is recorded from the
// token, whatever the request names.
void TeamTimersTest::backendKeepsARunItsRunners()
{
    const QJsonObject startedByOwner{{u"started_at"_s, u"2026-12-13T09:00:00Z"_s},
                                     {u"status"_s, u"in_progress"_s},
                                     {u"started_by"_s, ownerUser().id}};
    const QList<TaskItem> started = awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, m_editor.token, {{u"id"_s, u"eq."_s + m_editorTask.id}}, startedByOwner));
    QCOMPARE(started.value(0).started_by, m_editor.id);

    const QList<QJsonObject> refused{
        {{u"started_at"_s, QJsonValue::Null}, {u"status"_s, u"not_started"_s}},
        {{u"started_at"_s, u"2026-12-13T10:00:00Z"_s}},
        {{u"status"_s, u"completed"_s}},
    };
    for (const QJsonObject& patch : refused) {
        bool forbidden = false;
        try {
            awaitTask(Supabase::shared().update<TaskItem>(u"tasks"_s, ownerUser().token,
                                                          {{u"id"_s, u"eq."_s + m_editorTask.id}}, patch));
        } catch (const SupabaseError& error) {
            forbidden = error.status() == 403;
        }
        QVERIFY2(forbidden, qPrintable(QString::fromUtf8(QJsonDocument(patch).toJson())));
    }
    QCOMPARE(rowOf(m_editorTask).started_at, started.value(0).started_at);
    // Other columns of the task stay open to the team's writers.
    const QList<TaskItem> renamed = awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, ownerUser().token, {{u"id"_s, u"eq."_s + m_editorTask.id}},
        QJsonObject{{u"title"_s, u"Renamed"_s}}));
    QCOMPARE(renamed.value(0).started_by, m_editor.id);
}

void TeamTimersTest::feedKeepsToTheTasksAMemberSees()
{
    // The owner's task is not the editor's and not assigned to them: a
    // reload leaves it out of the editor's lists, and so does the feed.
    QVERIFY(!StoreFixture::heldTask(editor(), m_ownerTask));
    TaskItem changed = rowOf(m_ownerTask);
    changed.title = u"Changed by the owner"_s;
    editor().sync().applyRealtimeChange(RealtimeClient::Change::taskUpdated(changed));
    QVERIFY(!StoreFixture::heldTask(editor(), m_ownerTask));

    // Assigned to the editor, it is shown; unassigned again, it goes.
    TaskItem assigned = changed;
    assigned.attachments =
        TaskAttachments{QList<TaskAssignee>{{m_editor.id, m_editor.email}}, {}, {}, {}, {}};
    editor().sync().applyRealtimeChange(RealtimeClient::Change::taskUpdated(assigned));
    QVERIFY(StoreFixture::heldTask(editor(), m_ownerTask));
    editor().sync().applyRealtimeChange(RealtimeClient::Change::taskUpdated(changed));
    QVERIFY(!StoreFixture::heldTask(editor(), m_ownerTask));
}

void TeamTimersTest::leavingTheTeamKeepsTheRunningTime_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("removed by the owner") << u"removed"_s;
    QTest::newRow("left") << u"left"_s;
    QTest::newRow("made a viewer") << u"viewer"_s;
}

void TeamTimersTest::leavingTheTeamKeepsTheRunningTime()
{
    QFETCH(QString, how);
    // The editor runs the owner's task, which only the team lets them reach.
    const TaskItem started = awaitTask(editor().tasks().startTimer(m_ownerTask, *m_editorAuth)).value();
    const QueryItems membership{{u"team_id"_s, u"eq."_s + m_team.id}, {u"user_id"_s, u"eq."_s + m_editor.id}};
    if (how == u"removed"_s)
        awaitTask(Supabase::shared().deleteFrom(u"team_members"_s, ownerUser().token, membership));
    else if (how == u"left"_s)
        awaitTask(Supabase::shared().deleteFrom(u"team_members"_s, m_editor.token, membership));
    else
        awaitTask(Supabase::shared().update<TeamMember>(u"team_members"_s, ownerUser().token, membership,
                                                        QJsonObject{{u"role"_s, u"viewer"_s}}));

    // The team stopped the run and wrote it as the editor's.
    const TaskItem row = rowOf(m_ownerTask);
    QCOMPARE(row.status, TaskStatus::notStarted);
    QVERIFY(!row.started_at && !row.started_by);
    const QList<TimeEntry> entries = entriesOf(m_ownerTask);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().user_id, m_editor.id);
    QCOMPARE(entries.first().logged_by_user_id, m_editor.id);
    QCOMPARE(entries.first().logged_by_email, m_editor.email);
    QCOMPARE(entries.first().started_at.left(19), started.started_at.value().left(19));
    QCOMPARE(row.time_spent_seconds, entries.first().duration_seconds);

    // The editor's Stop, pressed before the window heard of it: a viewer
    // finds the run ended; one who is out of the team, and can no longer
    // reach the task, is told why nothing more was stopped.
    const std::optional<TaskItem> stopped = awaitTask(editor().tasks().stopTimer(started, *m_editorAuth));
    if (how == u"viewer"_s) {
        QCOMPARE(stopped.value().status, TaskStatus::notStarted);
        QVERIFY(!editor().tasks().runningTask());
    } else {
        QVERIFY(!stopped);
        const QString expected =
            teamWorkText(u"timerNoLongerYours"_s, Loc::currentCode()).replace(u"{task}"_s, started.title);
        QCOMPARE(editor().lastError().value_or(QString()), expected);
        // The next read of the teams says why the team's project went.
        awaitTask(editor().account().loadTeams(*m_editorAuth));
        QCOMPARE(editor().lastError().value_or(QString()),
                 teamWorkText(u"leftTeam"_s, Loc::currentCode()).replace(u"{team}"_s, m_team.name));
    }
    QCOMPARE(entriesOf(m_ownerTask).size(), 1);
}

// The dashboard and the heatmap read the team's rows over their whole
// period: a viewer, and an editor who sees only their own tasks, get the
// owner's figures; a day three months back counts.
void TeamTimersTest::teamFiguresAreTheSameForEveryMember()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_clock.emplace(now);
    StoreFixture::insertEntry(ownerUser(), m_ownerTask, now.addSecs(-600), 3600);
    StoreFixture::insertEntry(m_editor, m_editorTask, now.addSecs(-1200), 1800);
    StoreFixture::insertEntry(m_editor, m_editorTask, now.addDays(-3), 7200);
    StoreFixture::insertEntry(ownerUser(), m_ownerTask, now.addDays(-90), 14400);
    reloadBoth();
    // The editor's store holds neither the owner's task nor its entries.
    QVERIFY(!StoreFixture::heldTask(editor(), m_ownerTask));

    const ActivityMoment moment = ActivityMoment::current();
    const QDateTime weekStart = moment.startOfDay(now.addDays(-8));
    QList<TeamActivity::Summary> seen;
    for (auto [store, auth] : {std::pair(&owner(), &m_fx.auth()), std::pair(&editor(), m_editorAuth.get())}) {
        TeamWorkRows rows(*store);
        rows.follow({m_project.id}, weekStart, auth);
        QTRY_VERIFY_WITH_TIMEOUT(rows.isRead(), 10000);
        seen.append(TeamActivity::figures(rows.lists(), m_team.id, moment).summary);
    }
    QCOMPARE(seen.at(0).weekSeconds, 3600 + 1800 + 7200);
    QCOMPARE(seen.at(1), seen.at(0));

    // Sixteen weeks of the project, as its heatmap reads them.
    TeamWorkRows project(editor());
    project.follow({m_project.id}, moment.startOfDay(now.addDays(-111)), m_editorAuth.get());
    QTRY_VERIFY_WITH_TIMEOUT(project.isRead(), 10000);
    const QList<HeatmapDays::DayBucketSummary> days =
        HeatmapDays::compute(project.lists(), m_project.id, 16, std::nullopt, moment);
    qint64 total = 0;
    for (const HeatmapDays::DayBucketSummary& day : days)
        total += day.totalSeconds;
    QCOMPARE(total, 3600 + 1800 + 7200 + 14400);
}

// A member made a viewer while their window is open: a retitle, a start and
// a quick add are refused by the row rules; each says so in the interface's
// words, and the stored row shows again.
void TeamTimersTest::refusedWritesSaySoAndShowTheStoredRow()
{
    awaitTask(Supabase::shared().update<TeamMember>(
        u"team_members"_s, ownerUser().token,
        {{u"team_id"_s, u"eq."_s + m_team.id}, {u"user_id"_s, u"eq."_s + m_editor.id}},
        QJsonObject{{u"role"_s, u"viewer"_s}}));
    const TaskItem shown = StoreFixture::heldTask(editor(), m_editorTask).value();
    TaskPatch retitle;
    retitle.title = u"Retitled by a viewer"_s;
    for (int round = 0; round < 2; ++round) {
        editor().setLastError(std::nullopt);
        if (round == 0)
            awaitTask(editor().tasks().updateTaskFields(shown, retitle, *m_editorAuth));
        else
            awaitTask(editor().tasks().saveSeenTaskText(shown, retitle, *m_editorAuth));
        QCOMPARE(editor().lastError().value_or(QString()),
                 teamWorkText(u"writeRefused"_s, Loc::currentCode()));
        QCOMPARE(StoreFixture::heldTask(editor(), m_editorTask).value().title, m_editorTask.title);
    }
    QCOMPARE(rowOf(m_editorTask).title, m_editorTask.title);

    TaskInsert quick;
    quick.project_id = m_project.id;
    quick.title = u"Quick"_s;
    QVERIFY(!awaitTask(editor().tasks().createTask(quick, *m_editorAuth)));
    const QString failure = editor().lastError().value_or(QString());
    QVERIFY2(failure.endsWith(teamWorkText(u"refusedReason"_s, Loc::currentCode())), qPrintable(failure));
    QVERIFY(!failure.contains(u"HTTP"_s));
}

// Two members on one description: one saves over a text written meanwhile
// by the other. Theirs is saved, and the other text is shown, not lost.
void TeamTimersTest::textSavedOverAnUnseenChangeKeepsBoth()
{
    const TaskItem seenByOwner = StoreFixture::heldTask(owner(), m_editorTask).value();
    TaskPatch editorsText;
    editorsText.description = Json::Nullable<QString>(u"The editor's notes"_s);
    awaitTask(editor().tasks().saveSeenTaskText(StoreFixture::heldTask(editor(), m_editorTask).value(),
                                                editorsText, *m_editorAuth));
    QVERIFY(!editor().lastError());

    TaskPatch ownersText;
    ownersText.description = Json::Nullable<QString>(u"The owner's notes"_s);
    awaitTask(owner().tasks().saveSeenTaskText(seenByOwner, ownersText, m_fx.auth()));
    QCOMPARE(rowOf(m_editorTask).description, u"The owner's notes"_s);
    const QString told = owner().lastError().value_or(QString());
    QVERIFY2(told.endsWith(u"\nThe editor's notes"_s), qPrintable(told));

    // Saved over what the user saw, nothing is said.
    owner().setLastError(std::nullopt);
    ownersText.description = Json::Nullable<QString>(u"The owner's notes, longer"_s);
    awaitTask(owner().tasks().saveSeenTaskText(rowOf(m_editorTask), ownersText, m_fx.auth()));
    QVERIFY(!owner().lastError());
}

VORNELO_TEST_GUILESS_MAIN(TeamTimersTest)
#include "tst_teamtimers.moc"
