/*
 * Builds AI answers by hand, runs them through the store's assistant area and checks the result
 * from up to three sides: the returned outcome, the state the store ends in, and the rows read
 * back from the server. The fixture is reset before each test, and the helpers at the top work on
 * its store and its signed-in user. Rows that a test inserts straight on the server are followed
 * by a reload before the answer is applied, so that the store has them to match against. Progress
 * messages are recorded as they change, so a test that reads them starts following before it
 * applies.
 */
#include "StoreFixture.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Applying a fixed AI answer to the store against vornelo-server: matched and
// new projects, their tasks with prices and priorities, logged minutes, the
// progress line, and what fails on the way.
class AIApplyTest : public QObject
{
    Q_OBJECT

private:
    // Holds the store, the auth state and the test user that the helpers share; init resets it, so
    // no test may count on rows of an earlier one.
    StoreFixture m_fx;
    // Filled by the connection made in followProgress, in the order in which the messages appear.
    QStringList m_progress;

    AppStore& store() { return m_fx.store(); }

    // A failed check in here leaves this helper by default, not the calling test, which is marked
    // as failed but runs on.
    void reload()
    {
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QVERIFY(!store().lastError());
    }

    // Call this once in a test and before apply: a second call would add a second connection, and
    // each message would then be recorded twice.
    void followProgress()
    {
        m_progress.clear();
        // The end of the progress line is recorded too, as "(none)", so a test can tell a cleared
        // line from one that stopped at its last message.
        connect(&store(), &AppStore::aiProgressChanged, this,
                [this] { m_progress.append(store().aiProgress().value_or(u"(none)"_s)); });
    }

    // Waits for the whole apply, so the outcome and the store have settled when this returns. A
    // test that must act in the middle of an apply calls applyAIResult itself.
    AIApplyOutcome apply(const AIParseResult& answer)
    {
        return awaitTask(store().assistant().applyAIResult(answer, m_fx.auth()));
    }

    // Minutes, prices, due date and description stay unset unless the test fills them in
    // afterwards.
    static AITaskDraft draft(const QString& title, std::optional<QString> priority = std::nullopt)
    {
        AITaskDraft task;
        task.title = title;
        // The priority is passed on as the raw word of the answer; turning it into a TaskPriority
        // is part of what is tested.
        task.priority = std::move(priority);
        return task;
    }

    // The task list is set even when it is empty, so a draft made here differs from one whose
    // optional list is absent.
    static AIProjectDraft projectDraft(const QString& name, QList<AITaskDraft> tasks = {})
    {
        AIProjectDraft project;
        project.name = name;
        project.tasks = std::move(tasks);
        return project;
    }

    // Reads from the server with the test user's token, past the store, so a row that exists only
    // in the store's memory is not mistaken for a saved one. The oldest row comes first, the
    // reverse of the store's task order.
    template <typename Row>
    QList<Row> serverRows(const QString& table)
    {
        return awaitTask(Supabase::shared().select<Row>(
            table, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"order"_s, u"created_at.asc"_s}}));
    }

    // Searches the store's list by exact name, case included. An unknown name gives an empty
    // project, whose empty id then makes the caller's comparison fail.
    const Project& storedProject(const QString& name)
    {
        // Static because a reference to it is returned, which must outlive the call.
        static const Project none;
        for (const Project& project : store().account().projects()) {
            if (project.name == name)
                return project;
        }
        return none;
    }

    // A project the store has no tasks for gives an empty list.
    QList<TaskItem> tasksOf(const QString& projectId)
    {
        return store().tasks().tasksByProject().value(projectId);
    }

    // Changes the profile row on the server behind the store's back, so it has to come before
    // reload.
    void setDefaultRate(double rate)
    {
        awaitTask(Supabase::shared().update<AnyRow>(u"profiles"_s, m_fx.me().token,
                                                    {{u"id"_s, u"eq."_s + m_fx.me().id}},
                                                    QJsonObject{{u"default_hourly_rate"_s, rate}}));
    }

private slots:
    // The server is started once for the whole class; only the fixture is renewed between tests.
    void initTestCase() { StoreFixture::startServer(); }
    // Qt Test runs this before each test function and before each row of a data-driven one.
    void init() { m_fx.reset(); }

    // Five drafts go in: website is matched, the blank one is dropped with its task, Alpha is
    // created, the second alpha matches the Alpha made a moment before, and Beta is created. That
    // gives 2 created, 2 matched and 4 tasks: Header, Plan, Build and Extra.
    void answerWithProjectsCreatesAndMatchesDraftByDraft()
    {
        // An amount that none of the drafts carries, so finding 42 on Beta proves that it came
        // from the profile.
        setDefaultRate(42);
        const Team crew = StoreFixture::insertTeam(m_fx.me(), u"Crew"_s);
        const Project website = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        reload();
        followProgress();

        AITaskDraft header = draft(u"Header"_s, u"HIGH"_s);
        // A fraction on purpose: 90.5 minutes are 5430 seconds, which must reach both the time
        // entry and the task's total uncut.
        header.minutes = 90.5;
        AITaskDraft plan = draft(u"Plan"_s, u"Low"_s);
        plan.total_price = 300;
        // Not one of the known priority words, so the task ends up with medium; HIGH and Low are
        // recognised whatever their case.
        AITaskDraft build = draft(u"Build"_s, u"urgent"_s);
        build.hourly_rate = 50;
        build.description = u"All of it"_s;
        AIProjectDraft alpha = projectDraft(u"Alpha"_s, {plan, build});
        // Given together with a total price, the hourly rate loses: the row is billed as fixed at
        // 1500 and its rate stays empty.
        alpha.hourly_rate = 80;
        alpha.total_price = 1500;
        // Differs from the team's name in case only and must still find its id.
        alpha.team_name = u"crew"_s;
        AIProjectDraft beta = projectDraft(u"Beta"_s);
        // In a list of projects a rate of zero counts as not given, whereas a project named on its
        // own keeps its zero, as a later test shows.
        beta.hourly_rate = 0;
        AIParseResult answer;
        answer.intent = u"start_timer"_s; // the fields decide, not the intent
        answer.project_name = u"Ignored"_s;
        answer.minutes = 30;
        // The space and line break around the name are trimmed before matching, and a name of
        // nothing but spaces makes the draft void.
        answer.projects = QList<AIProjectDraft>{projectDraft(u" website\n"_s, {header}),
                                                projectDraft(u"  "_s, {draft(u"Lost"_s)}), alpha,
                                                projectDraft(u"alpha"_s, {draft(u"Extra"_s)}), beta};

        const AIApplyOutcome outcome = apply(answer);

        const Project& alphaRow = storedProject(u"Alpha"_s);
        const Project& betaRow = storedProject(u"Beta"_s);
        QCOMPARE(outcome.projectsCreated, 2);
        QCOMPARE(outcome.projectsMatched, 2);
        QCOMPARE(outcome.tasksCreated, 4);
        QCOMPARE(outcome.minutesLogged, 90.5);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.newProjectIds, (QStringList{alphaRow.id, betaRow.id}));
        // The focus goes to the first project created, Alpha, although website was matched before
        // it.
        QCOMPARE(outcome.focusProjectId, std::optional(alphaRow.id));
        QCOMPARE(outcome.focusTaskId, std::optional(outcome.newTaskIds.first()));
        // The summary cuts 90.5 to 90, and it leaves out the matched projects because others were
        // created.
        QCOMPARE(outcome.summary(), u"Created: 2 projects, 4 tasks, 90 min logged."_s);
        // Beta was created last, so it is the selected project and stands first in the store's
        // list.
        QCOMPARE(store().view().selectedProjectId(), std::optional(betaRow.id));
        QCOMPARE(store().account().projects().first().id, betaRow.id);
        QVERIFY(!store().aiProgress());
        QVERIFY(!store().lastError());
        // Positions count all the drafts, the blank one included: Alpha is 3 of 5 although it is
        // the second to be handled. A match in a list is reported with the draft's trimmed
        // spelling, not the stored one.
        QCOMPARE(m_progress,
                 (QStringList{u"Matched existing project \"website\"."_s, u"Adding task 1 of 1: Header"_s,
                              u"Logging 90 min on Header"_s, u"Creating project 3 of 5: Alpha"_s,
                              u"Adding task 1 of 2: Plan"_s, u"Adding task 2 of 2: Build"_s,
                              u"Matched existing project \"alpha\"."_s, u"Adding task 1 of 1: Extra"_s,
                              u"Creating project 5 of 5: Beta"_s, u"(none)"_s}));

        // What the server holds.
        QCOMPARE(alphaRow.team_id, std::optional(crew.id));
        QCOMPARE(alphaRow.total_price, std::optional(1500.0));
        QVERIFY(!alphaRow.hourly_rate);
        QCOMPARE(alphaRow.billing.value().model, BillingModel::fixed);
        QCOMPARE(betaRow.hourly_rate, std::optional(42.0)); // no usable rate: the profile's
        QVERIFY(!betaRow.team_id);
        const QList<TaskItem> alphaTasks = tasksOf(alphaRow.id);
        // Tasks were added as Plan, Build, Extra and are read here as Extra, Build, Plan, so the
        // indexes below run from newest to oldest.
        QCOMPARE(alphaTasks.size(), 3);
        QCOMPARE(alphaTasks[0].title, u"Extra"_s); // new rows go first
        const TaskItem& buildRow = alphaTasks[1];
        QCOMPARE(buildRow.priority, TaskPriority::medium);
        QCOMPARE(buildRow.hourly_rate, std::optional(50.0));
        QCOMPARE(buildRow.billing.value().unit_price, std::optional(50.0));
        QCOMPARE(buildRow.description, std::optional(u"All of it"_s));
        QCOMPARE(alphaTasks[2].priority, TaskPriority::low);
        QCOMPARE(alphaTasks[2].total_price, std::optional(300.0));
        const TaskItem headerRow = tasksOf(website.id).value(0);
        QCOMPARE(headerRow.priority, TaskPriority::high);
        QCOMPARE(headerRow.time_spent_seconds, 5430);
        const QList<TimeEntry> entries = serverRows<TimeEntry>(u"time_entries"_s);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].duration_seconds, 5430);
        // Four rows and no fifth: the task "Lost" of the blank project was not put anywhere else.
        QCOMPARE(serverRows<TaskItem>(u"tasks"_s).size(), 4);
    }

    // A project list that is present decides even if nothing in it is usable: the task title
    // beside it is not taken up instead, and the outcome equals an untouched one.
    void answerWithOnlyBlankProjectsDoesNothing()
    {
        AIParseResult answer;
        answer.projects = QList<AIProjectDraft>{projectDraft(u" "_s, {draft(u"Task"_s)})};
        answer.task_title = u"Something"_s;
        const AIApplyOutcome outcome = apply(answer);
        QCOMPARE(outcome, AIApplyOutcome{});
        QCOMPARE(outcome.summary(), u"Nothing actionable. Try \"New project called X\" or \"Add task Y\"."_s);
        QVERIFY(serverRows<AnyRow>(u"projects"_s).isEmpty());
    }

    // The task and its time are saved in separate steps, so the task stays when its time is
    // refused. 600000 minutes are about 417 days.
    void minutesThatWereNotLoggedDoNotCount()
    {
        AITaskDraft tooLong = draft(u"Forever"_s);
        tooLong.minutes = 600000; // more than a year: refused
        AIParseResult answer;
        answer.projects = QList<AIProjectDraft>{projectDraft(u"Long"_s, {tooLong})};

        const AIApplyOutcome outcome = apply(answer);

        QCOMPARE(outcome.tasksCreated, 1);
        QCOMPARE(outcome.minutesLogged, 0.0);
        // The refusal is reported through the store's last error, and the minutes in the outcome
        // remain at zero.
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Log time failed: "_s));
        QVERIFY(serverRows<AnyRow>(u"time_entries"_s).isEmpty());
    }

    // One refused task must not end the loop: the draft after it is still inserted, and the count
    // covers the two that were saved.
    void failedTaskInsertLeavesTheOthers()
    {
        AITaskDraft broken = draft(u"Broken"_s);
        // The draft is sent with this text as it is, and the server answers with HTTP 400.
        broken.due_date = u"not a date"_s;
        AIParseResult answer;
        answer.projects =
            QList<AIProjectDraft>{projectDraft(u"Mixed"_s, {draft(u"First"_s), broken, draft(u"Last"_s)})};

        const AIApplyOutcome outcome = apply(answer);

        QCOMPARE(outcome.tasksCreated, 2);
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Create task failed: HTTP 400"_s));
        QCOMPARE(outcome.focusTaskId, std::optional(outcome.newTaskIds.first()));
        QCOMPARE(tasksOf(storedProject(u"Mixed"_s).id)[0].title, u"Last"_s);
    }

    // Each row names a project against a single stored one, "Garden shed".
    void namedProjectIsMatchedExactlyThenByLikeness_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("target"); // empty: a new project
        QTest::newRow("case ignored") << u"  garden SHED "_s << u"Garden shed"_s;
        // One letter too many, so an exact comparison fails and likeness has to find it.
        QTest::newRow("alike enough") << u"Garden shedd"_s << u"Garden shed"_s;
        QTest::newRow("not alike") << u"Roof"_s << QString();
    }

    // Uses the fields for a single project instead of a list, which has its own rules for the rate
    // and the progress text.
    void namedProjectIsMatchedExactlyThenByLikeness()
    {
        QFETCH(QString, named);
        QFETCH(QString, target);
        StoreFixture::insertProject(m_fx.me(), u"Garden shed"_s);
        reload();
        followProgress();
        AIParseResult answer;
        answer.project_name = named;
        // Zero here is a real value: a new project is stored with a rate of 0, not with the
        // profile's default.
        answer.project_hourly_rate = 0;

        const AIApplyOutcome outcome = apply(answer);

        if (target.isEmpty()) {
            const Project& created = storedProject(named.trimmed());
            QCOMPARE(outcome.projectsCreated, 1);
            QCOMPARE(created.hourly_rate, std::optional(0.0)); // sent as given
            QCOMPARE(outcome.focusProjectId, std::optional(created.id));
            QCOMPARE(m_progress.first(), u"Creating project: "_s + named.trimmed());
        } else {
            QCOMPARE(outcome.projectsMatched, 1);
            QCOMPARE(outcome.focusProjectId, std::optional(storedProject(target).id));
            // Here the message quotes the stored name, so the user sees which project a misspelt
            // name was taken for.
            QCOMPARE(m_progress.first(), u"Matched existing project \""_s + target + u"\"."_s);
            // Matched projects are mentioned because none was created.
            QCOMPARE(outcome.summary(), u"Created: matched existing project."_s);
        }
        QVERIFY(!store().aiProgress());
    }

    // Two destinations in one answer: the drafts become tasks of the named project Site, while the
    // minutes look for the task that fits the title best, even outside that project.
    void draftsGoToTheProjectAndMinutesToTheBestTask()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const Project other = StoreFixture::insertProject(m_fx.me(), u"Other"_s);
        const TaskItem footer = StoreFixture::insertTask(m_fx.me(), other.id, u"Fix the footer"_s);
        reload();
        AITaskDraft withMinutes = draft(u"Copy"_s);
        withMinutes.minutes = 45; // minutes of a draft are not logged here
        withMinutes.description = u"not sent"_s;
        AIParseResult answer;
        answer.project_name = u"site"_s;
        answer.tasks = QList<AITaskDraft>{withMinutes, draft(u"Images"_s, u"high"_s)};
        // Close to "Fix the footer" but not equal, so it is found by likeness.
        answer.task_title = u"fix footer"_s; // names a task of another project
        answer.minutes = 20;

        const AIApplyOutcome outcome = apply(answer);

        QCOMPARE(outcome.tasksCreated, 2);
        // Only the answer's own 20 minutes count, not the 45 of the draft; they arrive as one
        // entry of 1200 seconds.
        QCOMPARE(outcome.minutesLogged, 20.0);
        QVERIFY(!outcome.needsTaskClarification);
        QCOMPARE(tasksOf(site.id).size(), 2);
        // The last task is Copy, since it was inserted first and newer rows go before it.
        QVERIFY(!tasksOf(site.id).last().description);
        const QList<TimeEntry> entries = serverRows<TimeEntry>(u"time_entries"_s);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].task_id, footer.id);
        QCOMPARE(entries[0].duration_seconds, 1200);
    }

    // The time of a task that exists goes on it: no second task of that title.
    void namedTaskThatExistsTakesTheMinutes_data()
    {
        // Decides whether the existing task lies in Site, which is selected, or in Other.
        QTest::addColumn<bool>("inTheSelectedProject");
        QTest::addColumn<QString>("summary");
        // A task found in the selected project is also counted as already there; one found
        // elsewhere just takes the time.
        QTest::newRow("the selected project's")
            << true << u"Created: 90 min logged. Already there: 1 task."_s;
        QTest::newRow("another project's") << false << u"Created: 90 min logged."_s;
    }

    void namedTaskThatExistsTakesTheMinutes()
    {
        QFETCH(bool, inTheSelectedProject);
        QFETCH(QString, summary);
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const Project other = StoreFixture::insertProject(m_fx.me(), u"Other"_s);
        const TaskItem older = StoreFixture::insertTask(m_fx.me(), inTheSelectedProject ? site.id : other.id,
                                                        u"Homepage hero refactor"_s);
        reload();
        // The answer names no project, so the selected one takes that place.
        store().view().setSelectedProjectId(site.id);
        followProgress();
        AIParseResult answer;
        answer.intent = u"log_time"_s;
        // Differs from the stored title in case and surrounding white space, which must not lead
        // to a new task.
        answer.task_title = u" homepage hero refactor\n"_s;
        answer.minutes = 90;

        const AIApplyOutcome outcome = apply(answer);

        QCOMPARE(outcome.tasksCreated, 0);
        QCOMPARE(outcome.minutesLogged, 90.0);
        // The focus stays on the selected project even in the row where the time goes to a task of
        // the other one.
        QCOMPARE(outcome.focusProjectId, std::optional(site.id));
        QCOMPARE(serverRows<TaskItem>(u"tasks"_s).size(), 1);
        const QList<TimeEntry> entries = serverRows<TimeEntry>(u"time_entries"_s);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].task_id, older.id);
        QCOMPARE(entries[0].duration_seconds, 5400);
        QCOMPARE(outcome.summary(), summary);
    }

    // A second run of the same answer makes nothing: its projects, tasks and
    // time are there. A run after one that failed half-way makes only what is
    // missing.
    void runningAnAnswerAgainAddsOnlyWhatIsMissing()
    {
        // Inserted beforehand, so Website is matched from the first run on, while Logo is created
        // in that run and matched later.
        const Project website = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        reload();
        AITaskDraft header = draft(u"Header"_s, u"high"_s);
        header.minutes = 90;
        AITaskDraft footer = draft(u"Footer"_s);
        footer.minutes = 30;
        footer.due_date = u"not a date"_s; // refused: the first run fails half-way
        AITaskDraft copy = draft(u"Copy"_s);
        copy.minutes = 45;
        AIParseResult answer;
        answer.projects = QList<AIProjectDraft>{projectDraft(u"Website"_s, {header, footer}),
                                                projectDraft(u"Logo"_s, {copy})};

        const AIApplyOutcome first = apply(answer);
        QCOMPARE(first.tasksCreated, 2);
        // Header's 90 and Copy's 45. Footer was not created, so its 30 minutes had no task to go
        // to, and this still counts as one failure, not two.
        QCOMPARE(first.minutesLogged, 135.0);
        QCOMPARE(first.failures, 1);
        QVERIFY(
            first.summary().endsWith(u" Not everything could be saved; Create again finishes the rest."_s));

        // The user mends the refused date in the review and creates again.
        (*answer.projects)[0].tasks->last().due_date.reset();
        // Only Footer and its 30 minutes are left to write. Header and Copy are recognised by
        // title, and their 135 minutes by the entries of the first run.
        const AIApplyOutcome second = apply(answer);
        QCOMPARE(second.projectsCreated, 0);
        QCOMPARE(second.projectsMatched, 2);
        QCOMPARE(second.tasksCreated, 1);
        QCOMPARE(second.tasksMatched, 2);
        QCOMPARE(second.minutesLogged, 30.0);
        QCOMPARE(second.minutesAlreadyLogged, 135.0);
        QCOMPARE(second.failures, 0);
        QCOMPARE(second.summary(),
                 u"Created: matched existing project, 1 task, 30 min logged. Already there: 2 "
                 u"tasks, 135 min logged."_s);

        const AIApplyOutcome third = apply(answer);
        QCOMPARE(third.tasksCreated, 0);
        QCOMPARE(third.minutesLogged, 0.0);
        // With tasks matched and nothing written, the summary says so instead of naming the
        // matched project.
        QCOMPARE(third.summary(), u"Nothing new: everything in this draft is there already."_s);

        QCOMPARE(serverRows<Project>(u"projects"_s).size(), 2);
        QStringList titles;
        for (const TaskItem& task : serverRows<TaskItem>(u"tasks"_s))
            titles.append(task.title);
        titles.sort();
        QCOMPARE(titles, (QStringList{u"Copy"_s, u"Footer"_s, u"Header"_s}));
        qint64 seconds = 0;
        for (const TimeEntry& entry : serverRows<TimeEntry>(u"time_entries"_s))
            seconds += entry.duration_seconds;
        // 90, 45 and 30 minutes, each once: a run that logged anything again would raise the sum.
        QCOMPARE(seconds, qint64(165 * 60));
        QCOMPARE(tasksOf(website.id).size(), 2);
    }

    // What the review shows is what the apply writes: the plan names the
    // projects and tasks that exist, and the time logged on them a moment ago.
    void thePlanShowsWhatExists()
    {
        // Applies the answer first, then plans the same answer twice: against the store, where
        // everything exists, and against a snapshot that knows only the team.
        const Team crew = StoreFixture::insertTeam(m_fx.me(), u"Crew"_s);
        const Project website = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const TaskItem header = StoreFixture::insertTask(m_fx.me(), website.id, u"Header"_s);
        reload();
        // Neither the exclamation mark nor the small letter may hide the stored task "Header".
        AITaskDraft headerDraft = draft(u"header!"_s);
        headerDraft.minutes = 20;
        // The two titles differ only in case, so the second draft stands for the same task as the
        // first.
        AIProjectDraft alpha = projectDraft(u"Alpha"_s, {draft(u"Plan"_s), draft(u"plan"_s)});
        alpha.team_name = u"CREW"_s;
        alpha.hourly_rate = 80;
        AIParseResult answer;
        answer.projects = QList<AIProjectDraft>{projectDraft(u"website"_s, {headerDraft}), alpha};
        // This apply writes the entry that the plan must then recognise as time already logged.
        QCOMPARE(apply(answer).minutesLogged, 20.0);

        const std::optional<QList<TimeEntry>> recent = awaitTask(AssistantArea::recentEntries(m_fx.auth()));
        QVERIFY(recent);
        QCOMPARE(recent->size(), 1);
        // The plan takes the projects and tasks from the store, but the time entries have to be
        // fetched first and handed in.
        const AIApplyPlan plan = store().assistant().planOf(answer, *recent);
        QCOMPARE(plan.projects.size(), 2);
        QCOMPARE(plan.projects[0].existingId, std::optional(website.id));
        QCOMPARE(plan.projects[0].tasks[0].existingId, std::optional(header.id));
        QVERIFY(plan.projects[0].tasks[0].loggedAt);
        QCOMPARE(plan.projects[1].existingId, std::optional(storedProject(u"Alpha"_s).id));
        // Both drafts point to one row, which shows that the apply made a single task of them.
        QCOMPARE(plan.projects[1].tasks[1].existingId, plan.projects[1].tasks[0].existingId);
        QVERIFY(!plan.writesAnything());

        // Against an account without these rows: what would be made, with its values.
        AIApplyPlan::Snapshot empty;
        // With the team known, the plan can resolve "CREW" to an id, although it finds no project
        // or task.
        empty.teams = {crew};
        const AIApplyPlan fresh = AIApplyPlan::make(answer, empty, QDateTime::currentDateTimeUtc());
        QVERIFY(!fresh.projects[1].existingId);
        QCOMPARE(fresh.projects[1].teamId, std::optional(crew.id));
        QCOMPARE(fresh.projects[1].hourlyRate, std::optional(80.0));
        // No row exists to point to, so the duplicate refers to the earlier draft by its index
        // within the project.
        QCOMPARE(fresh.projects[1].tasks[1].sameAs, std::optional<qsizetype>(0));
        QVERIFY(fresh.writesAnything());
    }

    // A selected project is not enough to log time: without a task title the apply asks for one
    // and writes no entry.
    void minutesWithoutATaskAskForOne()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        reload();
        store().view().setSelectedProjectId(site.id);
        AIParseResult answer;
        answer.minutes = 30;

        const AIApplyOutcome outcome = apply(answer);

        QVERIFY(outcome.needsTaskClarification);
        QCOMPARE(outcome.minutesLogged, 0.0);
        QVERIFY(outcome.summary().startsWith(u"I heard the time but could not match a task."_s));
        QVERIFY(serverRows<AnyRow>(u"time_entries"_s).isEmpty());
    }

    // A switch of account while drafts are applied ends the apply: nothing of
    // it is written into the account signed in after it.
    void accountSwitchEndsTheApply()
    {
        const TestUser other = StoreFixture::newUser(u"switched"_s);
        followProgress();
        AIParseResult answer;
        QList<AIProjectDraft> drafts;
        // The many drafts keep the apply running long enough to switch in the middle, and the
        // numbers keep each one a project of its own.
        for (int i = 1; i <= 200; ++i)
            drafts.append(projectDraft(u"Draft %1"_s.arg(i)));
        answer.projects = drafts;
        // Kept in a variable instead of being awaited: a QCoro task starts at once and goes on
        // whenever the event loop runs.
        QCoro::Task<AIApplyOutcome> applying = store().assistant().applyAIResult(answer, m_fx.auth());
        // Spins the event loop until the second draft is announced, so the switch falls in the
        // middle of the work.
        QTRY_VERIFY(m_progress.contains(u"Creating project 2 of 200: Draft 2"_s));

        m_fx.auth().rememberCurrentAccount();
        m_fx.auth().endLocalSession();
        awaitTask(m_fx.auth().signIn(other.email, testPassword()));
        // The task can only be moved, and waiting for it here shows that a stopped apply still
        // returns an outcome.
        const AIApplyOutcome outcome = awaitTask(std::move(applying));

        QVERIFY(outcome.projectsCreated < 200);
        // Read with the second user's own token, because the rows of interest are those in that
        // account.
        const QList<Project> theirs =
            awaitTask(Supabase::shared().select<Project>(u"projects"_s, other.token, {}));
        QVERIFY2(theirs.isEmpty(), qPrintable(theirs.value(0).name));
        // At most the insert under way at the switch lands, in the first account.
        const qsizetype mine = serverRows<Project>(u"projects"_s).size();
        // An insert may reach the server without being counted, if its reply comes after the
        // switch: with 1 counted, 1 or 2 rows are right.
        QVERIFY(mine >= outcome.projectsCreated && mine <= outcome.projectsCreated + 1);
    }

    // Three ways to end without a project: none named or selected, a create that fails, and no
    // session.
    void singleProjectFailures()
    {
        AIParseResult nothing;
        AIApplyOutcome outcome = apply(nothing);
        QCOMPARE(outcome.error, std::optional(u"Pick or name a project first."_s));
        QCOMPARE(outcome.summary(), u"Pick or name a project first."_s);

        AIParseResult unwritable;
        unwritable.project_name = u"New one"_s;
        // JSON has no notation for NaN, so this rate cannot be saved; the create fails, and the
        // task named beside it is not made either.
        unwritable.project_hourly_rate = std::numeric_limits<double>::quiet_NaN();
        unwritable.task_title = u"Never made"_s;
        outcome = apply(unwritable);
        QVERIFY(outcome.error.value_or(QString()).startsWith(u"Create project failed: "_s));
        QCOMPARE(store().lastError(), outcome.error);
        QCOMPARE(outcome.tasksCreated, 0);
        QVERIFY(!store().aiProgress());

        // Clears the error of the case before, or the last check could not show that the
        // signed-out case sets none.
        store().setLastError(std::nullopt);
        m_fx.auth().endLocalSession();
        AIParseResult signedOut;
        signedOut.project_name = u"Any"_s;
        outcome = apply(signedOut);
        // Without a session the reason is found in the outcome alone, while a failed create also
        // sets the store's last error.
        QCOMPARE(outcome.error, std::optional(u"Create project failed (no row returned)."_s));
        QVERIFY(!store().lastError());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
VORNELO_TEST_GUILESS_MAIN(AIApplyTest)
#include "tst_aiapply.moc"
