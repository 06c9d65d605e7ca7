#include "accounts/AuthStore.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "store/TaskResolve.h"
#include "support/Await.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Lets a whole outcome travel as one column of the summary test's data.
Q_DECLARE_METATYPE(AIApplyOutcome)

namespace {

// The AI gateway as the store sees it, answering from the test.
class GatewayStandIn : public AssistantGateway
{
public:
    // Only reported, not enforced: parse answers without consent too, so a caller that forgets to
    // ask first shows up in the recorded calls.
    bool granted = true;
    std::optional<AIParseResult> answer; // none: the request fails
    QString plainAnswer;
    bool plainFails = false;
    // One line for each request, in order, so a test can check the number of requests as well as
    // their contents.
    QStringList calls;

    bool consentGranted() const override { return granted; }

    // The parameters are taken by value, so they live in the coroutine's own frame and stay valid
    // if the caller's strings go away.
    QCoro::Task<AIParseResult> parse(QString userText, QStringList knownProjects, QString todayISO) override
    {
        // Recorded before the failure below, so a request that fails is counted as well.
        calls.append(u"parse:"_s + userText + u'|' + knownProjects.join(u',') + u'|' + todayISO);
        if (!answer)
            throw std::runtime_error("the model did not answer in time");
        const AIParseResult result = *answer;
        co_return result;
    }

    // Shares no data with parse: it has its own answer and its own switch for failing.
    QCoro::Task<QString> parsePlain(QString userText, QString model, double timeoutSeconds,
                                    QString systemPrompt, Effort effort) override
    {
        // The timeout is printed without decimals when it has none, and the effort as its enum
        // number, as in "|sonnet|120|Write a stand-up.|0".
        calls.append(u"plain:%1|%2|%3|%4|%5"_s.arg(userText, model)
                         .arg(timeoutSeconds)
                         .arg(systemPrompt)
                         .arg(int(effort)));
        if (plainFails)
            throw std::runtime_error("provider error");
        co_return plainAnswer;
    }
};

// The least an item needs: the search reads title and project through functions passed to it, so
// it does not depend on TaskItem.
struct Titled
{
    QString title;
    QString project;
};

} // namespace

// The outcome of an applied AI answer, the task search behind its logged
// minutes, the diagnostics run and the report wording through the gateway,
// and the work that reports count as the user's own.
class AssistantTest : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes.
    QTemporaryDir m_folder;

    // Writes a small script that does nothing and succeeds, and returns its path, or an empty
    // string if the file cannot be written.
    QString executableTool()
    {
        const QString path = m_folder.filePath(u"claude"_s);
        QFile tool(path);
        if (!tool.open(QIODevice::WriteOnly))
            return {};
        tool.write("#!/bin/sh\nexit 0\n");
        tool.close();
        // The execute right for the owner turns the text file into a program that can be started.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    // Runs after each row, so the path set by the diagnostics test does not stay behind in the
    // settings.
    void cleanup() { UserDefaults::open().remove(u"ai.cliPath"_s); }

    void summary_data()
    {
        QTest::addColumn<AIApplyOutcome>("outcome");
        QTest::addColumn<QString>("summary");
        AIApplyOutcome many;
        many.projectsCreated = 2;
        // Left out of the expected text: matched projects are named only when none was created.
        many.projectsMatched = 1;
        many.tasksCreated = 5;
        many.minutesLogged = 120;
        QTest::newRow("everything") << many << u"Created: 2 projects, 5 tasks, 120 min logged."_s;
        AIApplyOutcome matched;
        // The wording stays in the singular and gives no number, even for three.
        matched.projectsMatched = 3;
        QTest::newRow("only matches") << matched << u"Created: matched existing project."_s;
        AIApplyOutcome one;
        one.tasksCreated = 1;
        // Cut, not rounded: 90.5 is shown as 90.
        one.minutesLogged = 90.5;
        QTest::newRow("one task, minutes cut") << one << u"Created: 1 task, 90 min logged."_s;
        AIApplyOutcome half;
        // Anything above zero counts as logged, and the cut comes afterwards, so half a minute
        // reads as 0 min instead of as nothing done.
        half.minutesLogged = 0.5;
        QTest::newRow("half a minute") << half << u"Created: 0 min logged."_s;
        AIApplyOutcome unclear;
        unclear.needsTaskClarification = true;
        QTest::newRow("time without a task")
            << unclear
            << u"I heard the time but could not match a task. Name the task, for example "
               u"\"add 2 hours to Fixing the header\"."_s;
        QTest::newRow("nothing") << AIApplyOutcome{}
                                 << u"Nothing actionable. Try \"New project called X\" or \"Add task Y\"."_s;
        // Starts from the outcome with all its counts, to show that an error replaces them instead
        // of being added.
        AIApplyOutcome failed = many;
        failed.error = u"Pick or name a project first."_s;
        QTest::newRow("error wins") << failed << u"Pick or name a project first."_s;
    }

    void summary()
    {
        QFETCH(AIApplyOutcome, outcome);
        QFETCH(QString, summary);
        QCOMPARE(outcome.summary(), summary);
    }

    // A null title or project stands for one that was not given, and an empty result for no match.
    void resolveTask_data()
    {
        QTest::addColumn<QStringList>("items"); // "title|project"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("found");
        // Two tasks share a title, so only their order or the named project can decide between
        // them.
        const QStringList items{u"Fix header|Website"_s, u"Fix header|Shop"_s, u"Write copy|Website"_s};
        QTest::newRow("earlier of equal scores")
            << items << u"fix header"_s << QString() << u"Fix header|Website"_s;
        QTest::newRow("narrowed to the named project")
            << items << u"fix header"_s << u"shop"_s << u"Fix header|Shop"_s;
        // Shop has no such task. The project is a preference, not a filter, so the search goes on
        // through all the items.
        QTest::newRow("narrowing finds nothing, all items searched")
            << items << u"write copy"_s << u"shop"_s << u"Write copy|Website"_s;
        QTest::newRow("below the threshold") << items << u"deploy"_s << QString() << QString();
        QTest::newRow("no text") << items << QString() << QString() << QString();
        QTest::newRow("no items") << QStringList() << u"fix header"_s << QString() << QString();
    }

    void resolveTask()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, title);
        QFETCH(QString, project);
        QFETCH(QString, found);
        QList<Titled> tasks;
        for (const QString& item : items)
            tasks.append({item.section(u'|', 0, 0), item.section(u'|', 1, 1)});
        std::optional<QString> wanted;
        // Tests for null, not for empty, to keep a missing text apart from one that is given but
        // blank.
        if (!title.isNull())
            wanted = title;
        std::optional<QString> inProject;
        if (!project.isNull())
            inProject = project;
        // The title is passed twice, as the wanted title and as the last text, so the "no text"
        // row leaves both out. A match has to score at least 0.5.
        const auto result = FuzzyMatch::resolveTask(
            tasks, [](const Titled& t) { return t.title; }, [](const Titled& t) { return t.project; }, wanted,
            inProject, wanted, 0.5);
        QCOMPARE(result ? result->item.title + u'|' + result->item.project : QString(), found);
    }

    // The limit is inclusive: a score equal to the threshold is accepted, and one short of it by
    // 1e-9 is not. The score is computed by similarity itself, so no rounded literal can blur the
    // comparison.
    void resolveTaskAcceptsTheThresholdItself()
    {
        const QList<Titled> tasks{{u"alpha"_s, QString()}};
        const double score = FuzzyMatch::similarity(u"alphx"_s, u"alpha"_s);
        const std::optional<QString> wanted = u"alphx"_s;
        const std::optional<QString> none;
        QVERIFY(FuzzyMatch::resolveTask(
            tasks, [](const Titled& t) { return t.title; }, [](const Titled&) { return QString(); }, wanted,
            none, none, score));
        QVERIFY(!FuzzyMatch::resolveTask(
            tasks, [](const Titled& t) { return t.title; }, [](const Titled&) { return QString(); }, wanted,
            none, none, score + 1e-9));
    }

    // Skipped means that consent was missing. A missing tool also leaves result and error empty,
    // but does not count as skipped.
    void diagnostics_data()
    {
        QTest::addColumn<bool>("toolThere");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("no consent, tool there") << true << false << true << QString() << QString() << true;
        QTest::newRow("tool missing, consent granted")
            << false << true << true << QString() << QString() << false;
        // Fields the answer lacks are printed as nil, and 30 minutes with one decimal.
        QTest::newRow("healthy gateway")
            << true << true << true
            << u"intent=create_project, project_name=Diagnostic Test, task_title=nil, "
               u"minutes=30.0"_s
            << QString() << false;
        QTest::newRow("broken gateway")
            << true << true << false << QString() << u"the model did not answer in time"_s << false;
    }

    void diagnostics()
    {
        QFETCH(bool, toolThere);
        QFETCH(bool, granted);
        QFETCH(bool, answers);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(bool, skipped);
        // Fixes the current time at noon UTC. The gateway is given the local date, so the expected
        // text is converted too: 13 hours ahead of UTC it is already 14 December.
        const TestClock clock(QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc()));
        const QString tool = toolThere ? executableTool() : m_folder.filePath(u"missing"_s);
        // The setting and the environment variable get the same path, so the row's tool is found
        // whichever of them is read.
        UserDefaults::open().setValue(u"ai.cliPath"_s, tool);
        qputenv("CLAUDE_CLI_PATH", tool.toUtf8());

        auto gateway = std::make_shared<GatewayStandIn>();
        gateway->granted = granted;
        if (answers) {
            AIParseResult answer;
            answer.intent = u"create_project"_s;
            answer.project_name = u"Diagnostic Test"_s;
            answer.minutes = 30;
            gateway->answer = answer;
        }
        AppStore store;
        Project site;
        site.id = u"p"_s;
        site.name = u"Site"_s;
        // One known project, which must appear in the count and by name in the request.
        store.account().replaceProjects({site});
        store.assistant().setGateway(gateway);
        AuthStore auth;

        const AssistantArea::Diagnostics run = awaitTask(store.assistant().runDiagnostics(auth));
        QCOMPARE(run.claudeCLIPath, tool);
        QCOMPARE(run.claudeBinaryExists, toolThere);
        QCOMPARE(run.projects, 1);
        QCOMPARE(run.aiSmokeResult.value_or(QString()), result);
        QCOMPARE(run.aiSmokeError.value_or(QString()), error);
        QCOMPARE(run.aiSmokeSkipped, skipped);
        // The request needs both the tool and the consent; with either missing the gateway must
        // not be called.
        const bool asked = toolThere && granted;
        QCOMPARE(gateway->calls.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(gateway->calls.first(),
                     u"parse:Test ping. Make a new project called Diagnostic Test.|Site|"_s +
                         clock.now().toTimeZone(QTimeZone::systemTimeZone()).toString(u"yyyy-MM-dd"_s));
        }
        QCOMPARE(store.account().projects().size(), 1); // the answer is never applied
        // Holds for the failing row as well: the error is reported in the diagnostics and does not
        // reach the store.
        QVERIFY(!store.lastError());
    }

    // The caller gets a text or nothing: a missing gateway and a failed request both come back as
    // an empty optional.
    void reportWordingIsAskedOnceAndFailsQuietly()
    {
        AppStore store;
        QVERIFY(!awaitTask(store.assistant().askForWording(u"facts"_s, u"system"_s))); // no gateway

        auto gateway = std::make_shared<GatewayStandIn>();
        gateway->plainAnswer = u"Yesterday: built the header."_s;
        store.assistant().setGateway(gateway);
        QCOMPARE(awaitTask(store.assistant().askForWording(u"minutes: 90"_s, u"Write a stand-up."_s)),
                 std::optional(u"Yesterday: built the header."_s));
        // Comparing the whole list shows that there was one request and no repeat, and that the
        // facts get a heading before they are sent.
        QCOMPARE(gateway->calls, QStringList{u"plain:FACTS:\nminutes: 90|sonnet|120|Write a stand-up.|0"_s});

        gateway->plainFails = true;
        QVERIFY(!awaitTask(store.assistant().askForWording(u"minutes: 90"_s, u"Write a stand-up."_s)));
        QVERIFY(!store.lastError());
    }

    // The region is dropped and the case ignored, so pt-BR gives pt; an empty or unsupported code
    // falls back to en.
    void reportLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Brazilian Portuguese") << u"pt-BR"_s << u"pt"_s;
        QTest::newRow("capitals") << u"NL"_s << u"nl"_s;
        QTest::newRow("Chinese") << u"zh"_s << u"en"_s;
        QTest::newRow("empty") << QString() << u"en"_s;
    }

    void reportLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, answer);
        QCOMPARE(AssistantArea::answerLanguage(lang), answer);
    }

    // An entry belongs to whoever logged it, and a task counts as own when such an entry points to
    // it. Of four tasks t1 and t2 remain: t3 has a teammate's entry and t4 has none.
    void ownWorkLeavesOutTeammates()
    {
        TimeEntry mine;
        mine.id = u"e1"_s;
        mine.task_id = u"t1"_s;
        // The owner differs from the one who logged the time, to show that the latter decides.
        mine.user_id = u"owner"_s;
        mine.logged_by_user_id = u"me"_s;
        TimeEntry old = mine;
        old.id = u"e2"_s;
        old.task_id = u"t2"_s;
        old.user_id = u"me"_s;
        // With nobody recorded as having logged it, the entry falls back to its user id.
        old.logged_by_user_id.reset();
        TimeEntry theirs = mine;
        theirs.id = u"e3"_s;
        theirs.task_id = u"t3"_s;
        theirs.logged_by_user_id = u"mate"_s;
        QList<TaskItem> tasks;
        for (const QString& id : {u"t1"_s, u"t2"_s, u"t3"_s, u"t4"_s}) {
            TaskItem task;
            task.id = id;
            tasks.append(task);
        }
        const auto [entries, ownTasks] = AssistantArea::ownWork({mine, old, theirs}, tasks, u"me"_s);
        QCOMPARE(entries, (QList<TimeEntry>{mine, old}));
        QCOMPARE(ownTasks, (QList<TaskItem>{tasks[0], tasks[1]}));
        // Without a user id there is nobody to filter by, so the teammate's entry is kept too.
        QCOMPARE(AssistantArea::ownWork({mine, theirs}, tasks, std::nullopt).first.size(), 2);
    }
};

VORNELO_TEST_GUILESS_MAIN(AssistantTest)
#include "tst_assistant.moc"
