#include "SessionLogFixture.h"
#include "records/UserDefaults.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/TrackingSettings.h"
#include "store/StoreFixture.h"
#include "support/HeldGlobalPool.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using SessionLogFixture::at;
using SessionLogFixture::prompt;
using SessionLogFixture::work;
using SessionLogFixture::write;

// The watcher logging coding sessions against vornelo-server: settled bursts
// of mapped folders become tasks with their time, each exactly once, also
// when scans are started side by side or by two running instances.
class SessionWatcherTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<ClaudeWatcher> m_watcher;
    Project m_project;

    QString projects() const { return m_home->filePath(u"projects"_s); }
    static QDateTime start() { return at(u"2026-12-10T09:00:00Z"_s); }

    QList<TaskItem> serverTasks(const QString& projectId)
    {
        return awaitTask(Supabase::shared().select<TaskItem>(
            u"tasks"_s, m_fx.me().token,
            {{u"select"_s, u"*"_s}, {u"project_id"_s, u"eq."_s + projectId}, {u"order"_s, u"title.asc"_s}}));
    }
    QList<TimeEntry> serverEntries(const QString& taskId)
    {
        return awaitTask(Supabase::shared().select<TimeEntry>(
            u"time_entries"_s, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"task_id"_s, u"eq."_s + taskId}}));
    }
    // The seconds of every time entry logged on the project's tasks.
    qint64 loggedSeconds(const QString& projectId)
    {
        qint64 seconds = 0;
        for (const TaskItem& task : serverTasks(projectId)) {
            for (const TimeEntry& entry : serverEntries(task.id))
                seconds += entry.duration_seconds;
        }
        return seconds;
    }
    QStringList serverTitles(const QString& projectId)
    {
        QStringList titles;
        for (const TaskItem& task : serverTasks(projectId))
            titles << task.title;
        return titles;
    }

    // A session of two bursts (10 and 5 minutes of work, an hour apart) in `folder`.
    void writeTwoBursts(const QString& folder, const QString& session, const QDateTime& from)
    {
        QByteArray bytes = prompt(from, u"build the cart"_s, folder) + work(from.addSecs(300), folder) +
                           prompt(from.addSecs(600), u"fix the cart"_s, folder) +
                           prompt(from.addSecs(4200), u"write the docs"_s, folder) +
                           prompt(from.addSecs(4500), u"more docs"_s, folder);
        write(projects(), QString(folder).replace(u'/', u'-'), session, bytes, from.addSecs(4500));
    }

    void scan() { awaitTask(m_watcher->scan(m_fx.store(), m_fx.auth())); }

    // What the signed-in test user's tracking stored.
    QHash<QString, TrackingSettings::LoggedSpan> spans() const
    {
        return TrackingSettings::loggedSpans(m_fx.me().id);
    }
    QSet<QString> keys() const { return TrackingSettings::processedKeys(m_fx.me().id); }

    // The shop, mapped, logs the morning burst of a session whose afternoon
    // burst (from 10:00) is still going on.
    void logMorningOfASessionGoingOn()
    {
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        write(projects(), u"-work-shop"_s, u"on"_s,
              prompt(start(), u"morning"_s) + prompt(start().addSecs(300), u"more"_s) +
                  prompt(start().addSecs(3600), u"after lunch"_s),
              start().addSecs(3600));
        m_clock->set(start().addSecs(3600 + 60));
        scan();
        if (serverTitles(m_project.id) != QStringList{u"[AI] morning"_s})
            qFatal("the morning burst was not logged alone");
    }

    // A session of 10 minutes whose burst is still open (its last prompt is
    // 15 minutes old), logged by hand to a new project; that project, with
    // nothing logged yet.
    Project logOpenSessionByHand()
    {
        const QString folder = u"/work/till"_s;
        write(projects(), u"-work-till"_s, u"open"_s,
              prompt(start(), u"start the till"_s, folder) + work(start().addSecs(300), folder) +
                  prompt(start().addSecs(600), u"more"_s, folder),
              start().addSecs(600));
        m_clock->set(start().addSecs(600 + 900));
        awaitTask(m_watcher->loadLiveSessions());
        awaitTask(m_watcher->createProjectAndLogSession(m_watcher->liveSessions().value(0), m_fx.store(),
                                                        m_fx.auth()));
        const Project till = m_fx.store().account().projects().first();
        if (!serverTasks(till.id).isEmpty())
            qFatal("the open burst was logged at once");
        return till;
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    void init()
    {
        m_fx.reset();
        m_home = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<TestClock>(start().addSecs(3 * 3600));
        SessionLogFixture::forgetTracking();
        m_watcher = std::make_unique<ClaudeWatcher>(projects());
        m_project = StoreFixture::insertProject(m_fx.me(), u"Shop"_s);
        m_fx.store().account().replaceProjects({m_project});
        m_watcher->attach(m_fx.store(), m_fx.auth());
    }

    void cleanup()
    {
        m_watcher.reset();
        m_clock.reset();
    }

    // Two folders mapped to one project: each settled burst becomes a task
    // with its description and its time; a second scan logs nothing more.
    void scanLogsBurstsOfMappedFolders()
    {
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        write(projects(), u"-work-shop-api"_s, u"s-two"_s,
              work(start(), u"/work/shop-api"_s) + work(start().addSecs(45), u"/work/shop-api"_s),
              start().addSecs(45));
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        m_watcher->mapPath(u"/work/shop-api"_s, m_project.id);

        {
            // The logs are read beside Qt's global pool, which paints: held, it is not waited for.
            const HeldGlobalPool held;
            QVERIFY(held.holding());
            scan();
        }
        QCOMPARE(serverTitles(m_project.id),
                 (QStringList{u"[AI] Claude session"_s, u"[AI] build the cart"_s, u"[AI] write the docs"_s}));
        const QList<TaskItem> tasks = serverTasks(m_project.id);
        const TaskItem& cart = tasks[1];
        const QStringList lines = cart.description.value().split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], u"Claude Code session s-one, segment 1 of 2"_s);
        QCOMPARE(lines[1], u"Working dir: /work/shop"_s);
        QCOMPARE(lines[2], u"Prompts in this segment: 2"_s);
        QVERIFY(lines[3].startsWith(u"Window: "_s));
        QCOMPARE(serverEntries(cart.id).value(0).duration_seconds, 600);
        QCOMPARE(serverEntries(tasks[2].id).value(0).duration_seconds, 300);
        // A session without prompts is logged as one whole-session burst.
        QCOMPARE(serverEntries(tasks[0].id).value(0).duration_seconds, 45);
        QCOMPARE(m_fx.store().tasks().tasksByProject().value(m_project.id).size(), 3);

        const ClaudeWatcher::ScanResult result = m_watcher->lastResult().value();
        QCOMPARE(result.foundSessions, 2);
        QCOMPARE(result.loggedSessions, 3);
        QCOMPARE(result.loggedSeconds, 600 + 300 + 45);
        // Logged through the last burst's end, with the number of timestamps read then.
        const QHash<QString, TrackingSettings::LoggedSpan> logged{
            {u"s-one"_s, {start().addSecs(4500), m_project.id, false, 5}},
            {u"s-two"_s, {start().addSecs(45), m_project.id, false, 2}}};
        QCOMPARE(spans(), logged);

        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 3);
        QCOMPARE(m_watcher->lastResult()->loggedSessions, 0);
    }

    // The burst still being worked on waits until it is settled; bursts a
    // session gains after its first logging are logged too.
    void laterBurstsOfALoggedSessionAreLogged()
    {
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        const QByteArray morning = prompt(start(), u"morning"_s) + prompt(start().addSecs(300), u"more"_s) +
                                   prompt(start().addSecs(3600), u"after lunch"_s);
        write(projects(), u"-work-shop"_s, u"long"_s, morning, start().addSecs(3600));
        m_clock->set(start().addSecs(3600 + 60));
        scan();
        QCOMPARE(serverTitles(m_project.id), QStringList{u"[AI] morning"_s});

        write(projects(), u"-work-shop"_s, u"long"_s, prompt(start().addSecs(3900), u"and on"_s),
              start().addSecs(3900), true);
        m_clock->set(start().addSecs(3900 + 60));
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 1);

        m_clock->set(start().addSecs(3900 + 901));
        scan();
        QCOMPARE(serverTitles(m_project.id), (QStringList{u"[AI] after lunch"_s, u"[AI] morning"_s}));
        const TaskItem afternoon = serverTasks(m_project.id).first();
        QCOMPARE(serverEntries(afternoon.id).value(0).duration_seconds, 300);
    }

    void changingTheIdleGap_data()
    {
        QTest::addColumn<qint64>("firstGap");
        QTest::addColumn<qint64>("firstWait");
        QTest::addColumn<qint64>("secondGap");
        QTest::addColumn<qint64>("secondWait");
        QTest::addColumn<int>("firstTasks");
        QTest::addColumn<qint64>("firstSeconds");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<qint64>("seconds");
        // Prompts at 0, 10, 30 and 40 minutes, a line of work at 5: one burst
        // of 40 minutes at a gap of 30 minutes, two of 10 at a gap of 15.
        QTest::newRow("wider, then narrower")
            << 1800LL << 1801LL << 900LL << 1801LL << 1 << 2400LL << 1 << 2400LL;
        QTest::newRow("narrower, then wider")
            << 900LL << 901LL << 1800LL << 1801LL << 2 << 1200LL << 2 << 1200LL;
        // The second burst still going on when the gap widens: the rest of it
        // is logged from where the first one's logging stopped.
        QTest::newRow("narrower while going on, then wider")
            << 900LL << 60LL << 1800LL << 1801LL << 1 << 600LL << 2 << 600LL + 1800;
        QTest::newRow("wider while going on, then narrower")
            << 1800LL << 60LL << 900LL << 901LL << 0 << 0LL << 2 << 1200LL;
    }

    // What was logged stays logged when the idle gap changes: no second of
    // work is logged twice, whichever way the gap goes.
    void changingTheIdleGap()
    {
        QFETCH(qint64, firstGap);
        QFETCH(qint64, firstWait);
        QFETCH(qint64, secondGap);
        QFETCH(qint64, secondWait);
        QFETCH(int, firstTasks);
        QFETCH(qint64, firstSeconds);
        QFETCH(int, tasks);
        QFETCH(qint64, seconds);
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        const QByteArray bytes = prompt(start(), u"plan"_s) + work(start().addSecs(300)) +
                                 prompt(start().addSecs(600), u"build"_s) +
                                 prompt(start().addSecs(1800), u"test"_s) +
                                 prompt(start().addSecs(2400), u"ship"_s);
        write(projects(), u"-work-shop"_s, u"gap"_s, bytes, start().addSecs(2400));

        m_watcher->setIdleGap(firstGap);
        m_clock->set(start().addSecs(2400 + firstWait));
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), firstTasks);
        QCOMPARE(loggedSeconds(m_project.id), firstSeconds);

        m_watcher->setIdleGap(secondGap);
        m_clock->set(start().addSecs(2400 + secondWait));
        scan();
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), tasks);
        QCOMPARE(loggedSeconds(m_project.id), seconds);
    }

    // Logging a session by hand while its last burst goes on leaves that
    // burst to the scans, which log all of it, later work included, to the
    // project the session was logged to.
    void handLoggingLeavesTheOpenBurstToTheScan()
    {
        const QString folder = u"/work/kiosk"_s;
        write(projects(), u"-work-kiosk"_s, u"open"_s,
              prompt(start(), u"start the kiosk"_s, folder) +
                  prompt(start().addSecs(300), u"more"_s, folder) +
                  prompt(start().addSecs(600), u"and more"_s, folder),
              start().addSecs(600));
        m_clock->set(start().addSecs(660));
        awaitTask(m_watcher->loadLiveSessions());
        awaitTask(m_watcher->createProjectAndLogSession(m_watcher->liveSessions().value(0), m_fx.store(),
                                                        m_fx.auth()));
        const Project kiosk = m_fx.store().account().projects().first();
        QCOMPARE(kiosk.name, u"kiosk"_s);
        QVERIFY(serverTasks(kiosk.id).isEmpty());

        QByteArray later;
        for (int second = 1200; second <= 3600; second += 600)
            later += prompt(start().addSecs(second), u"go on"_s, folder);
        write(projects(), u"-work-kiosk"_s, u"open"_s, later, start().addSecs(3600), true);
        m_clock->set(start().addSecs(3600 + 901));
        scan();
        QCOMPARE(serverTitles(kiosk.id), QStringList{u"[AI] start the kiosk"_s});
        QCOMPARE(loggedSeconds(kiosk.id), 3600);
        QVERIFY(m_watcher->pendingPaths().isEmpty());
        scan();
        QCOMPARE(serverTasks(kiosk.id).size(), 1);
    }

    // Logged by hand with tracking off, the burst still going on is logged
    // to the new project once it settles: no scan is needed for it.
    void handLoggingLogsTheOpenBurstOnceSettled()
    {
        const Project till = logOpenSessionByHand();

        m_clock->set(start().addSecs(600 + 901));
        QTRY_COMPARE_WITH_TIMEOUT(serverTitles(till.id), QStringList{u"[AI] start the till"_s}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(loggedSeconds(till.id), 600, 20000);
        QVERIFY(!m_watcher->isPolling());
    }

    void openBurstOutlivesAQuit_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::newRow("tracking off") << false;
        QTest::newRow("tracking on") << true;
    }

    // Logged by hand while its last burst still goes on, the burst waits
    // across a quit: the next start logs it once it has settled, and the
    // start after that logs nothing more.
    void openBurstOutlivesAQuit()
    {
        QFETCH(bool, tracking);
        const Project till = logOpenSessionByHand();
        m_watcher.reset(); // the program quits before the burst settles

        TrackingSettings::setEnabled(tracking);
        m_clock->set(start().addSecs(600 + 3600));
        for (int run = 0; run < 2; ++run) {
            m_watcher = std::make_unique<ClaudeWatcher>(projects());
            m_watcher->attach(m_fx.store(), m_fx.auth());
            QTRY_VERIFY_WITH_TIMEOUT(
                TrackingSettings::awaitedSessions(m_fx.me().id).isEmpty() && !m_watcher->isScanning(), 20000);
            QCOMPARE(serverTitles(till.id), QStringList{u"[AI] start the till"_s});
            QCOMPARE(loggedSeconds(till.id), 600);
            m_watcher.reset();
        }
    }

    void burstKeysOfAnEarlierVersionAreReadOnce_data()
    {
        QTest::addColumn<bool>("scanFirst");
        QTest::newRow("scanned, then the gap narrows") << true;
        QTest::newRow("the gap narrows before any scan") << false;
    }

    // Burst keys an earlier version stored under the gap of its day keep
    // meaning the work they meant after the user picks another gap: the hour
    // logged then is not logged again.
    void burstKeysOfAnEarlierVersionAreReadOnce()
    {
        QFETCH(bool, scanFirst);
        // A short burst, then an hour of prompts 10 minutes apart with work
        // between: two bursts at a gap of 15 minutes, nine at a gap of 5.
        QByteArray bytes = prompt(start(), u"plan"_s) + prompt(start().addSecs(300), u"more"_s);
        for (int second = 3600; second <= 7200; second += 600)
            bytes += prompt(start().addSecs(second), u"hour"_s) + work(start().addSecs(second + 300));
        write(projects(), u"-work-shop"_s, u"old"_s, bytes, start().addSecs(7500));
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        m_watcher->setIdleGap(900);
        TrackingSettings::setProcessedKeys(m_fx.me().id, {u"old:seg0"_s, u"old:seg1"_s});
        if (scanFirst)
            scan();
        m_watcher->setIdleGap(300);
        scan();
        scan();
        QVERIFY(serverTasks(m_project.id).isEmpty());
        QVERIFY(keys().isEmpty());
        QCOMPARE(spans().value(u"old"_s).through, start().addSecs(7200));
    }

    // Burst keys that an earlier version stored still count as logged, and
    // give way to what is logged now.
    void burstKeysOfAnEarlierVersionCount()
    {
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        TrackingSettings::setProcessedKeys(m_fx.me().id, {u"s-one:seg0"_s, u"other:seg0"_s});
        scan();
        QCOMPARE(serverTitles(m_project.id), QStringList{u"[AI] write the docs"_s});
        QCOMPARE(keys(), QSet<QString>{u"other:seg0"_s});
        QCOMPARE(spans().value(u"s-one"_s).through, start().addSecs(4500));
    }

    // Unmapped folders and folders mapped to a project the store does not
    // hold are pending, largest first; sessions under 30 seconds are passed by.
    void pendingFolders()
    {
        const auto session = [this](const QString& folder, const QString& id, int seconds) {
            write(projects(), QString(folder).replace(u'/', u'-'), id,
                  work(start(), folder) + work(start().addSecs(seconds), folder), start().addSecs(seconds));
        };
        session(u"/small"_s, u"a"_s, 600);
        session(u"/big"_s, u"b"_s, 900);
        session(u"/big"_s, u"c"_s, 900);
        session(u"/short"_s, u"d"_s, 29);
        session(u"/gone"_s, u"e"_s, 30);
        m_watcher->mapPath(u"/gone"_s, u"00000000-0000-0000-0000-000000000000"_s);

        scan();
        const QList<ClaudeWatcher::PendingPath> expected{
            {u"/big"_s, 2, 1800}, {u"/small"_s, 1, 600}, {u"/gone"_s, 1, 30}};
        QCOMPARE(m_watcher->pendingPaths(), expected);
        QCOMPARE(m_watcher->lastResult()->pendingSessions, 4);
        QCOMPARE(m_watcher->lastResult()->foundSessions, 5);

        awaitTask(m_watcher->dismissPath(u"/big"_s));
        QCOMPARE(m_watcher->pendingPaths().size(), 2);
        QCOMPARE(keys(), (QSet<QString>{u"b"_s, u"c"_s}));
        m_watcher->mapPath(u"/big"_s, m_project.id);
        scan();
        QVERIFY(serverTasks(m_project.id).isEmpty());
    }

    // A failed task insert is reported and its burst tried again by the next
    // scan; nothing is marked meanwhile.
    void failedInsertIsRetried()
    {
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        const Project gone = StoreFixture::insertProject(m_fx.me(), u"Gone"_s);
        awaitTask(
            Supabase::shared().deleteFrom(u"projects"_s, m_fx.me().token, {{u"id"_s, u"eq."_s + gone.id}}));
        m_fx.store().account().replaceProjects({m_project, gone});
        m_watcher->mapPath(u"/work/shop"_s, gone.id);
        scan();
        QVERIFY(m_fx.store().lastError().value_or(QString()).startsWith(u"Create task failed: "_s));
        QVERIFY(spans().isEmpty());
        QCOMPARE(m_watcher->lastResult()->loggedSessions, 0);

        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 2);
    }

    // Scans started side by side, by this program and by a second running
    // instance (another watcher on the same lock file), log each burst once.
    void scansNeverOverlap()
    {
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        const QString lock = m_home->filePath(u"shared.lock"_s);
        m_watcher = std::make_unique<ClaudeWatcher>(projects(), lock);
        ClaudeWatcher other(projects(), lock);

        int running = 3;
        const auto counted = [&running](QCoro::Task<void> scan) -> QCoro::Task<void> {
            co_await std::move(scan);
            --running;
        };
        counted(m_watcher->scan(m_fx.store(), m_fx.auth()));
        counted(m_watcher->scan(m_fx.store(), m_fx.auth()));
        counted(other.scan(m_fx.store(), m_fx.auth()));
        QTRY_COMPARE_WITH_TIMEOUT(running, 0, 30000);
        QCOMPARE(serverTasks(m_project.id).size(), 2);
        QCOMPARE(spans().value(u"s-one"_s).through, start().addSecs(4500));
    }

    // Signed out, a scan creates nothing and keeps the keys, yet publishes
    // its pending folders (without an account's mappings, every folder with
    // work) and result.
    void scanWithoutASignedInUser()
    {
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        writeTwoBursts(u"/elsewhere"_s, u"s-two"_s, start());
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        awaitTask(m_fx.auth().signOut());
        scan();
        QVERIFY(keys().isEmpty());
        QVERIFY(spans().isEmpty());
        QCOMPARE(m_watcher->pendingPaths().size(), 2);
        QCOMPARE(m_watcher->lastResult()->loggedSessions, 0);
        QCOMPARE(m_watcher->lastScanAt(), Clock::now());
    }

    // The review logs the bursts kept under their edited titles, with the
    // short description; a burst switched off is never logged by a scan.
    void reviewedBursts()
    {
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        const ParsedSession session = awaitTask([this]() -> QCoro::Task<ParsedSession> {
            co_await m_watcher->loadLiveSessions();
            co_return m_watcher->liveSessions().value(0);
        }());
        QCOMPARE(session.segments.size(), 2);
        awaitTask(m_watcher->logReviewed(
            session, m_project.id,
            [](const SessionSegment& burst) -> std::optional<QString> {
                if (burst.index == 1)
                    return std::nullopt;
                return u"Cart, by hand"_s;
            },
            m_fx.store(), m_fx.auth()));
        const QList<TaskItem> tasks = serverTasks(m_project.id);
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks[0].title, u"[AI] Cart, by hand"_s);
        QCOMPARE(tasks[0].description,
                 u"Claude Code session s-one, segment 1 of 2\nWorking dir: /work/shop\nPrompts: 2"_s);
        // Both bursts count as logged, the one switched off too.
        QCOMPARE(spans().value(u"s-one"_s),
                 (TrackingSettings::LoggedSpan{start().addSecs(4500), m_project.id, true, 5}));

        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 1);

        // Forgotten, the session is logged again by the next scan.
        awaitTask(m_watcher->forgetSession(session));
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 3);
    }

    // A project made for a folder is selected, mapped and scanned into; one
    // made for a session gets that session alone.
    void projectsMadeFromFoldersAndSessions()
    {
        writeTwoBursts(u"/work/garden"_s, u"g"_s, start());
        m_watcher->attach(m_fx.store(), m_fx.auth());
        awaitTask(m_watcher->createProjectAndMap(u"/work/garden"_s, m_fx.store(), m_fx.auth()));
        const Project made = m_fx.store().account().projects().first();
        QCOMPARE(made.name, u"garden"_s);
        QCOMPARE(made.description, u"Auto-created for Claude sessions in /work/garden"_s);
        QCOMPARE(m_fx.store().view().selectedProjectId(), made.id);
        QCOMPARE(m_watcher->pathMappings().value(u"/work/garden"_s), made.id);
        QCOMPARE(serverTasks(made.id).size(), 2);

        writeTwoBursts(u"/work/pond"_s, u"p"_s, start());
        awaitTask(m_watcher->loadLiveSessions());
        const auto pond = std::find_if(m_watcher->liveSessions().begin(), m_watcher->liveSessions().end(),
                                       [](const ParsedSession& s) { return s.sessionId == u"p"_s; });
        awaitTask(m_watcher->createProjectAndLogSession(*pond, m_fx.store(), m_fx.auth()));
        const Project forSession = m_fx.store().account().projects().first();
        QCOMPARE(forSession.name, u"pond"_s);
        QCOMPARE(serverTasks(forSession.id).size(), 2);
        QVERIFY(!m_watcher->pathMappings().contains(u"/work/pond"_s));
    }

    void oneSessionInTwoFolders_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("a linked folder") << true;
        QTest::newRow("a copied folder") << false;
    }

    // The same session in two folders of logs is one session: its bursts are
    // logged once, and the page lists it once.
    void oneSessionInTwoFolders()
    {
        QFETCH(bool, linked);
        writeTwoBursts(u"/work/shop"_s, u"s-one"_s, start());
        const QString again = projects() + u"/-work-shop-again"_s;
        if (linked) {
            QVERIFY(QFile::link(projects() + u"/-work-shop"_s, again));
        } else {
            QVERIFY(QDir().mkpath(again));
            QVERIFY(QFile::copy(projects() + u"/-work-shop/s-one.jsonl"_s, again + u"/s-one.jsonl"_s));
        }
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        scan();
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 2);
        QCOMPARE(loggedSeconds(m_project.id), 900);
        QCOMPARE(m_watcher->lastResult()->foundSessions, 1);
        awaitTask(m_watcher->loadLiveSessions());
        QCOMPARE(m_watcher->liveSessions().size(), 1);
    }

    void correctedMappingIsFollowed_data()
    {
        QTest::addColumn<bool>("remapped");
        QTest::newRow("unmapped") << false;
        QTest::newRow("mapped to another project") << true;
    }

    // A session already partly logged follows its folder's mapping of the
    // moment: unmapped, its unlogged work is pending again; mapped anew, the
    // new work goes to the new project.
    void correctedMappingIsFollowed()
    {
        QFETCH(bool, remapped);
        logMorningOfASessionGoingOn();

        const Project other = StoreFixture::insertProject(m_fx.me(), u"Other"_s);
        m_fx.store().account().replaceProjects({m_project, other});
        m_watcher->mapPath(u"/work/shop"_s, remapped ? std::optional(other.id) : std::nullopt);
        m_clock->set(start().addSecs(3600 + 901));
        scan();
        scan();
        QCOMPARE(serverTitles(m_project.id), QStringList{u"[AI] morning"_s});
        if (remapped) {
            QCOMPARE(serverTitles(other.id), QStringList{u"[AI] after lunch"_s});
            QVERIFY(m_watcher->pendingPaths().isEmpty());
        } else {
            const QList<ClaudeWatcher::PendingPath> pending{{u"/work/shop"_s, 1, 300}};
            QCOMPARE(m_watcher->pendingPaths(), pending);
            m_watcher->mapPath(u"/work/shop"_s, m_project.id);
            scan();
            QCOMPARE(serverTitles(m_project.id), (QStringList{u"[AI] after lunch"_s, u"[AI] morning"_s}));
        }
    }

    // Work stamped before the moment logged through (the clock was set back
    // after the logging) is logged once, when it has settled.
    void workStampedBeforeWhatWasLogged()
    {
        m_watcher->mapPath(u"/work/shop"_s, m_project.id);
        write(projects(), u"-work-shop"_s, u"back"_s,
              prompt(start(), u"first"_s) + prompt(start().addSecs(600), u"then"_s), start().addSecs(600));
        scan();
        QCOMPARE(loggedSeconds(m_project.id), 600);

        // An hour back: new work stamped 07:00 to 07:20, before the logged 09:10.
        const QDateTime back = start().addSecs(-2 * 3600);
        write(projects(), u"-work-shop"_s, u"back"_s,
              prompt(back, u"after the clock went back"_s) + work(back.addSecs(600)) +
                  prompt(back.addSecs(1200), u"more"_s),
              start().addSecs(3 * 3600 + 60), true);
        m_clock->set(back.addSecs(1200 + 60));
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 1);
        m_clock->set(back.addSecs(1200 + 901));
        scan();
        scan();
        QCOMPARE(serverTasks(m_project.id).size(), 2);
        QCOMPARE(loggedSeconds(m_project.id), 600 + 1200);
        m_clock->set(start().addSecs(5 * 3600));
        scan();
        QCOMPARE(loggedSeconds(m_project.id), 600 + 1200);
    }

    // Mappings and what was logged belong to the account that made them: a
    // second account on this machine sees none of the first's folders and
    // leaves the first's sessions alone, also when it maps the same folder.
    void mappingsAndLoggedWorkPerAccount()
    {
        logMorningOfASessionGoingOn();

        const TestUser second = StoreFixture::newUser(u"second"_s);
        const Project theirs = StoreFixture::insertProject(second, u"Theirs"_s);
        awaitTask(m_fx.auth().signIn(second.email, testPassword()));
        m_fx.store().account().replaceProjects({theirs});
        m_watcher->attach(m_fx.store(), m_fx.auth());
        QVERIFY(m_watcher->pathMappings().isEmpty());
        m_watcher->mapPath(u"/work/shop"_s, theirs.id);
        m_clock->set(start().addSecs(3600 + 901));
        scan();
        QCOMPARE(awaitTask(Supabase::shared().select<TaskItem>(
                               u"tasks"_s, second.token,
                               {{u"select"_s, u"*"_s}, {u"project_id"_s, u"eq."_s + theirs.id}}))
                     .size(),
                 0);

        awaitTask(m_fx.auth().signIn(m_fx.me().email, testPassword()));
        m_fx.store().account().replaceProjects({m_project});
        m_watcher->attach(m_fx.store(), m_fx.auth());
        QCOMPARE(m_watcher->pathMappings(), (QHash<QString, QString>{{u"/work/shop"_s, m_project.id}}));
        scan();
        QCOMPARE(serverTitles(m_project.id), (QStringList{u"[AI] after lunch"_s, u"[AI] morning"_s}));
    }

    // What the earlier version kept for the machine's user moves once to the
    // account whose projects it names, at the account's first start; what
    // names no project goes to the first account that starts. A session
    // logged before is never logged again, by either account.
    void earlierPerMachineRecordsMoveToTheirAccounts()
    {
        const TestUser second = StoreFixture::newUser(u"second"_s);
        const Project theirs = StoreFixture::insertProject(second, u"Theirs"_s);
        QList<Project> mine{m_project};
        for (int index = 1; index < 5; ++index)
            mine << StoreFixture::insertProject(m_fx.me(), u"Mine %1"_s.arg(index));
        // As the earlier version wrote them: 40 folders, 300 sessions a year.
        QVariantMap mappings;
        QHash<QString, QString> myMappings, theirMappings;
        for (int folder = 0; folder < 40; ++folder) {
            const QString cwd = u"/work/repo-%1"_s.arg(folder);
            const QString projectId = folder < 30 ? mine[folder % 5].id : theirs.id;
            mappings.insert(cwd, projectId);
            (folder < 30 ? myMappings : theirMappings).insert(cwd, projectId);
        }
        mappings.insert(u"/work/shop"_s, m_project.id);
        myMappings.insert(u"/work/shop"_s, m_project.id);
        QVariantMap spans;
        QSet<QString> mySessions, theirSessions, unowned;
        for (int session = 0; session < 300; ++session) {
            const QString id = u"old-%1"_s.arg(session);
            const QString projectId = session < 245   ? mine[session % 5].id
                                      : session < 295 ? theirs.id
                                                      : QString();
            QVariantMap fields{{u"project"_s, projectId}};
            fields.insert(u"through"_s, start().addDays(-session).toString(Qt::ISODateWithMs));
            spans.insert(id, fields);
            (session < 245 ? mySessions : session < 295 ? theirSessions : unowned).insert(id);
        }
        // A session of the shop logged through its first burst, going on since.
        spans.insert(u"on"_s, QVariantMap{{u"project"_s, m_project.id},
                                          {u"through"_s, start().addSecs(300).toString(Qt::ISODateWithMs)}});
        mySessions.insert(u"on"_s);
        write(projects(), u"-work-shop"_s, u"on"_s,
              prompt(start(), u"morning"_s) + prompt(start().addSecs(300), u"more"_s) +
                  prompt(start().addSecs(3600), u"after lunch"_s) +
                  prompt(start().addSecs(3900), u"and on"_s),
              start().addSecs(3900));
        {
            QSettings settings = UserDefaults::open();
            settings.setValue(u"claude_path_mappings"_s, mappings);
            settings.setValue(u"claude_logged_spans"_s, spans);
            settings.setValue(u"claude_processed_sessions"_s,
                              QStringList{u"dismissed-1"_s, u"dismissed-2"_s});
            settings.setValue(u"claude_awaited_sessions"_s, QStringList{u"old-0"_s});
            settings.sync();
        }
        const auto sessionIds = [](const QString& account) {
            const QHash<QString, TrackingSettings::LoggedSpan> held = TrackingSettings::loggedSpans(account);
            return QSet<QString>(held.keyBegin(), held.keyEnd());
        };

        // The second account starts first.
        awaitTask(m_fx.auth().signIn(second.email, testPassword()));
        m_fx.store().account().replaceProjects({theirs});
        m_watcher->attach(m_fx.store(), m_fx.auth());
        QCOMPARE(m_watcher->pathMappings(), theirMappings);
        QCOMPARE(sessionIds(second.id), theirSessions + unowned);
        QCOMPARE(TrackingSettings::processedKeys(second.id),
                 (QSet<QString>{u"dismissed-1"_s, u"dismissed-2"_s}));
        m_watcher->mapPath(u"/work/shop"_s, theirs.id);
        m_clock->set(start().addSecs(3900 + 901));
        scan();
        QVERIFY(awaitTask(Supabase::shared().select<TaskItem>(
                              u"tasks"_s, second.token,
                              {{u"select"_s, u"*"_s}, {u"project_id"_s, u"eq."_s + theirs.id}}))
                    .isEmpty());

        // Then the first, twice: its records move once, and the shop's new work is logged once.
        awaitTask(m_fx.auth().signIn(m_fx.me().email, testPassword()));
        m_fx.store().account().replaceProjects(mine);
        for (int run = 0; run < 2; ++run) {
            m_watcher->attach(m_fx.store(), m_fx.auth());
            QCOMPARE(m_watcher->pathMappings(), myMappings);
            QCOMPARE(sessionIds(m_fx.me().id), mySessions);
            QVERIFY(TrackingSettings::loggedSpans(m_fx.me().id).value(u"old-0"_s).chosen);
            QVERIFY(keys().isEmpty());
            scan();
            QCOMPARE(serverTitles(m_project.id), QStringList{u"[AI] after lunch"_s});
            QCOMPARE(loggedSeconds(m_project.id), 300);
        }
        const QSettings settings = UserDefaults::open();
        for (const QString& key : {u"claude_path_mappings"_s, u"claude_logged_spans"_s,
                                   u"claude_processed_sessions"_s, u"claude_awaited_sessions"_s})
            QVERIFY2(!settings.contains(key), qPrintable(key));
        QCOMPARE(sessionIds(second.id), theirSessions + unowned);
    }

    // Attached with tracking on, the watcher scans at once and keeps polling
    // until tracking is switched off.
    void pollingFollowsTheSwitch()
    {
        m_watcher = std::make_unique<ClaudeWatcher>(projects());
        m_watcher->setEnabled(true);
        QVERIFY(!m_watcher->isPolling());
        QVERIFY(TrackingSettings::enabled());
        m_watcher->attach(m_fx.store(), m_fx.auth());
        QVERIFY(m_watcher->isPolling());
        QTRY_VERIFY(m_watcher->lastScanAt().has_value());
        m_watcher->setEnabled(false);
        QVERIFY(!m_watcher->isPolling());
        QVERIFY(!ClaudeWatcher().enabled());
    }
};

VORNELO_TEST_GUILESS_MAIN(SessionWatcherTest)
#include "tst_sessionwatcher.moc"
